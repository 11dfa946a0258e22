// Where things lie on the 1024 x 768 screen: the board's squares, the control panel's buttons
// and glows, the glass ball. One home for these places: the game draws by them, the asset
// forge paints the background around them, and the tests aim at them.
// Constants only; it includes nothing.
#pragma once

namespace layout {

// ---- the board ----------------------------------------------------------------------------------

// From one square's line to the next, across and down.
constexpr int kSquarePitch = 65;
// The top left square's line of a board of `cols` x `rows`: the board stands centred on the
// place of the largest (10 x 10) board, whose line starts at (275, 65).
constexpr int boardLeft(int cols) { return (10 - cols) * kSquarePitch / 2 + 275; }
constexpr int boardTop(int rows) { return (10 - rows) * kSquarePitch / 2 + 65; }

// ---- the control panel --------------------------------------------------------------------------

// A button's rectangle on the screen, all four bounds inclusive.
struct ButtonRect {
  int left, top, right, bottom;
};

// The panel's buttons, in the order of their rectangles below; the glass ball's two areas
// come after them and have no rectangle (their mask is a picture).
enum ButtonId : int {
  ColsDown = 0, ColsUp = 1, RowsDown = 2, RowsUp = 3, Start = 4, Stop = 5, Quit = 6,
  Red1 = 7, Green1 = 8, Blue1 = 9, Red2 = 10, Green2 = 11, Blue2 = 12,
  TwoHumans = 13, VersusComputer = 14, ShowRules = 20, ShowInfo = 21,
};
constexpr int kButtonCount = 15;
constexpr ButtonRect kButtons[kButtonCount] = {
    {48, 162, 64, 175},    // ColsDown
    {99, 162, 116, 175},   // ColsUp
    {32, 178, 46, 187},    // RowsDown
    {31, 212, 45, 224},    // RowsUp
    {153, 160, 205, 178},  // Start
    {153, 188, 205, 206},  // Stop
    {153, 216, 205, 234},  // Quit
    {108, 58, 122, 72},    // Red1
    {107, 75, 124, 90},    // Green1
    {109, 92, 121, 107},   // Blue1
    {214, 57, 228, 71},    // Red2
    {213, 74, 230, 89},    // Green2
    {215, 91, 227, 106},   // Blue2
    {962, 331, 1017, 435}, // TwoHumans
    {962, 489, 1017, 587}, // VersusComputer
};

// The glows of the first seven buttons (the board's size, START, STOP, the quit button): where
// each comes from in the glow picture, its size, and where it lies on the screen.
struct GlowRect {
  int srcX, srcY, width, height, screenX, screenY;
};
constexpr int kGlowItems = 7;
constexpr GlowRect kGlows[kGlowItems] = {
    {0, 38, 10, 3, 51, 169},  {0, 28, 11, 10, 103, 164}, {0, 38, 10, 3, 34, 182},
    {0, 28, 11, 10, 33, 214}, {0, 0, 39, 10, 160, 164},  {0, 11, 23, 9, 167, 193},
    {0, 20, 25, 8, 165, 222},
};

// The tally of wins: player 1's strokes on the upper half, player 2's on the lower.
constexpr int kTallyLeft = 60, kTallyTop = 247, kTallyWidth = 170, kTallyHeight = 65;

// ---- the glass ball -----------------------------------------------------------------------------

// The ball's picture starts at column 0 of this row; its lit picture (both plates lit) covers
// kBallWidth x kBallHeight from there.
constexpr int kBallTop = 337;
constexpr int kBallWidth = 190, kBallHeight = 90;
// The ball's area mask is asked only strictly inside these bounds (screen columns and rows).
constexpr int kBallMaskLeft = 10, kBallMaskRight = 200, kBallMaskTop = 340, kBallMaskBottom = 430;
// The screen columns of the lit picture drawn while the cursor is on a plate: the left plate
// (the rules), the right one (the information).
struct Columns {
  int left, width;
};
constexpr Columns kBallPlates[2] = {{0, 95}, {138, 52}};

}  // namespace layout
