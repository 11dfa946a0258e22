// The human's moves: the gates of move input, the hit boxes, selecting, cancelling and
// committing, the target marks and their brightening, the commit operations, and a whole
// two-player game through the replay tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "game/moves.h"
#include "moves_support.h"
#include "support/alloc_counter.h"

namespace {

using namespace movesupport;
using testsupport::ProgramTest;

// Builds one string per row with a digit per column, 0 for no mark, 1 for a clone target and 2 for
// a jump target, so that an expected grid can be written in a test as the board looks on screen.
// Indexing is [row][column], the reverse of cellAt's column-first order.
std::vector<std::string> marksGrid() {
  std::vector<std::string> rows;
  for (int r = 0; r < game.boardRows; ++r) {
    std::string row;
    for (int c = 0; c < game.boardCols; ++c) row += static_cast<char>('0' + static_cast<int>(cellAt(c, r).mark));
    rows.push_back(row);
  }
  return rows;
}

// Same layout as marksGrid, with 0 for an empty square and otherwise the owning player's number.
// layOwners writes its empty squares as dots, so its rows cannot be compared directly with these.
std::vector<std::string> ownersGrid() {
  std::vector<std::string> rows;
  for (int r = 0; r < game.boardRows; ++r) {
    std::string row;
    for (int c = 0; c < game.boardCols; ++c) row += static_cast<char>('0' + cellAt(c, r).owner);
    rows.push_back(row);
  }
  return rows;
}

// Counts selection flags within the board in play only. A flag set on a cell beyond boardCols or
// boardRows does not show up here and has to be checked on the cell itself, as the clearMarks test
// does with cell (7, 0).
int selectedSquares() {
  int n = 0;
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) n += cellAt(c, r).selected != 0;
  }
  return n;
}

// A channel brightened by 1.6 (clone target) or 1.25 (jump target): the exact product,
// truncated, and 255 when it is above 255.
int brightened(int channel, int mark) {
  // Multiplying before dividing keeps the truncation exact in integers: 152 on a clone target is
  // 2432 / 10 = 243, and 204 on a jump target is 1020 / 4 = 255. A clone channel of 160 gives 256
  // and is capped to 255.
  const int v = mark == 1 ? channel * 16 / 10 : channel * 5 / 4;
  return v > 255 ? 255 : v;
}
// Brightens on the 0 to 255 scale and packs afterwards, so the loss of low bits to the pixel
// format happens once, after truncation and capping.
Pixel16 brightenedPixel(Pixel16 p, int mark) {
  return packRgb(brightened(channelOf(p, "r"), mark), brightened(channelOf(p, "g"), mark),
                 brightened(channelOf(p, "b"), mark));
}

// The screen must be `before` everywhere, except in the interiors of the squares that carry a
// mark, which show the background picture brightened for their mark.
void expectMarkedScreen(const Screen& before) {
  // Both loops stop after five wrong pixels, so a badly drawn screen yields a readable failure
  // instead of one message per pixel.
  int wrong = 0;
  for (int y = 0; y < kScreenHeight && wrong < 5; ++y) {
    for (int x = 0; x < kScreenWidth && wrong < 5; ++x) {
      Pixel16 expected = at(before, x, y);
      for (int c = 0; c < game.boardCols; ++c) {
        for (int r = 0; r < game.boardRows; ++r) {
          const Cell& cell = cellAt(c, r);
          // The interior is 55 x 55 and starts two pixels left of and above the cell's own x and
          // y. With cell.x = 407 it covers columns 405 to 459; the remaining 10 pixels of the
          // 65-pixel pitch are grid line and must stay as they were.
          if (cell.mark != Mark::None && x >= cell.x - 2 && x < cell.x + 53 && y >= cell.y - 2 && y < cell.y + 53) {
            expected = brightenedPixel(bgPixel(x, y), static_cast<int>(cell.mark));
          }
        }
      }
      if (screenAt(x, y) != expected) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << screenAt(x, y) << " instead of " << expected;
        ++wrong;
      }
    }
  }
}

// Clicks at (x, y) straight into the move input, as the frame step would in a tick with a click.
void clickDirect(int x, int y) {
  // Calls handleMoveInput without a tick, so the tests see its effect alone, with no animation
  // step in between. The pending flag is dropped afterwards so that a later direct call does not
  // take the same click again.
  mouse.cursorX = x;
  mouse.cursorY = y;
  mouse.clickPending = true;
  handleMoveInput();
  mouse.clickPending = false;
}

// ---- the gates of move input --------------------------------------------------------------------

TEST_F(ProgramTest, MoveInputTakesAClickOnlyWhenNothingAnimatesAndAHumanIsToMove) {
  struct Case {
    const char* name;
    bool click, jump, flips, grow;
    int player, mode;
    bool selects;
  };
  const Case cases[] = {
      {"all open, two humans", true, false, false, false, 1, 2, true},
      {"all open, player 2 of two humans", true, false, false, false, 2, 2, true},
      {"all open, the human against the computer", true, false, false, false, 1, 1, true},
      {"no click", false, false, false, false, 1, 2, false},
      {"a jump in flight", true, true, false, false, 1, 2, false},
      {"a conversion running", true, false, true, false, 1, 2, false},
      {"a growth running", true, false, false, true, 1, 2, false},
      {"the computer's turn", true, false, false, false, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh state; an effect or a selection left by the previous case
    // would close a gate or turn the click into a second click.
    testsupport::resetAll();
    startGame(6, 6, c.mode);
    layOwners({"......", ".1....", "......", "......", "....2.", "......"});
    effects.jumpInFlight = c.jump;
    effects.flipsActive = c.flips;
    // Slot 37 lies in the middle of the table, so this case passes only if a growth is noticed
    // wherever it sits, not just in the first slot.
    if (c.grow) effects.grows[37] = GrowEffect{5, 0, 3, 2, 0};
    game.currentPlayer = c.player;
    // The two stones stand on the diagonal, at (1, 1) and (4, 4), so one number serves as both
    // column and row. In the computer's turn the click lands on the computer's own stone, so it is
    // the mode and not the choice of square that has to stop it.
    const int col = c.player == 1 ? 1 : 4;
    mouse.cursorX = midX(col, col);
    mouse.cursorY = midY(col, col);
    mouse.clickPending = c.click;
    handleMoveInput();
    EXPECT_EQ(game.selectionActive, c.selects ? 1 : 0);
    EXPECT_EQ(game.marksShown, c.selects ? 1 : 0);
    EXPECT_EQ(selectedSquares(), c.selects ? 1 : 0);
    EXPECT_EQ(cellAt(col, col).mark, Mark::None);
    // Looks at the neighbour towards the middle of the board, (2, 1) for player 1 and (3, 4) for
    // player 2. Both are empty and adjacent, so they must be clone targets once the stone is
    // selected.
    EXPECT_EQ(cellAt(col + (c.player == 1 ? 1 : -1), col).mark, c.selects ? Mark::Clone : Mark::None);
    EXPECT_TRUE(headless::machine.sounds.empty());
  }
}

TEST_F(ProgramTest, TheRightButtonCancelsTheSelectionWhateverTheGatesSay) {
  struct Case {
    const char* name;
    bool right;
    // Runs after the selection has been made and the cursor parked, so it can close a gate or
    // place a new click without disturbing the set-up.
    std::function<void()> state;
    bool cancels;
  };
  const Case cases[] = {
      {"nothing else going on", true, [] {}, true},
      {"a growth running", true, [] { effects.grows[5] = GrowEffect{5, 5, 2, 1, 0}; }, true},
      {"a conversion running", true, [] { effects.flipsActive = 1; }, true},
      {"a jump in flight", true, [] { effects.jumpInFlight = 1; }, true},
      {"the computer's turn", true, [] { game.opponent = Opponent::Computer; game.currentPlayer = 2; }, true},
      // A click on a square with nothing to do in the same call changes nothing about it.
      {"a click on an empty square as well", true,
       [] { mouse.clickPending = true; mouse.cursorX = midX(4, 0); mouse.cursorY = midY(4, 0); }, true},
      {"the right button up", false, [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    startGame(6, 6);
    layOwners({"......", ".1....", "......", "......", "....2.", "......"});
    const Screen before = grab();
    clickDirect(midX(1, 1), midY(1, 1));
    ASSERT_EQ(game.selectionActive, 1);
    const Screen marked = grab();
    park();
    c.state();
    mouse.rightButtonDown = c.right;
    handleMoveInput();
    EXPECT_EQ(game.selectionActive, c.cancels ? 0 : 1);
    EXPECT_EQ(game.marksShown, c.cancels ? 0 : 1);
    EXPECT_EQ(selectedSquares(), c.cancels ? 0 : 1);
    // A stone reaches two squares each way. From (1, 1) that is columns and rows -1 to 3, cut at
    // the edge to 0 to 3: 16 squares less the stone's own make 15.
    int marks = 0;
    for (const std::string& row : marksGrid()) {
      for (char m : row) marks += m != '0';
    }
    EXPECT_EQ(marks, c.cancels ? 0 : 15);  // 8 clone and 7 jump targets from (1, 1)
    // Every marked square is back pixel for pixel.
    EXPECT_EQ(firstDifference(grab(), c.cancels ? before : marked), "");
  }
}

// ---- hit boxes and the rules of a click ---------------------------------------------------------

TEST_F(ProgramTest, AClickHitsTheSquareFromXToXPlus55BoundsIncluded) {
  struct Case {
    int dx, dy;
    bool hits;
  };
  // (x - 1) lies inside the square's interior, (x + 55) in the grid line beside it.
  const Case cases[] = {{0, 0, true},   {55, 55, true}, {55, 0, true},   {0, 55, true},
                        {27, 27, true}, {-1, 27, false}, {27, -1, false}, {56, 27, false},
                        {27, 56, false}, {-1, -1, false}, {56, 56, false}};
  startGame(6, 6);
  layOwners({"......", "......", "......", "..1...", "......", "......"});
  // A reference, not a copy, so the selected flag read after each click is the live one.
  const Cell& cell = cellAt(2, 3);
  // On a 6 x 6 board this puts square (2, 3) at x = 537 and y = 392. Its hit box spans 537 to 592
  // across, while the next column starts at 602, so columns 593 to 601 belong to no square.
  ASSERT_EQ(cell.x, 405 + 65 * 2 + 2);
  ASSERT_EQ(cell.y, 195 + 65 * 3 + 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x + " << c.dx << ", y + " << c.dy);
    // Coordinates of -1 cannot come from a hit, so a miss is seen to leave them untouched rather
    // than to write some other square.
    game.selectedCol = game.selectedRow = -1;
    clickDirect(cell.x + c.dx, cell.y + c.dy);
    EXPECT_EQ(game.selectionActive, c.hits ? 1 : 0);
    EXPECT_EQ(cell.selected, c.hits ? 1 : 0);
    EXPECT_EQ(game.selectedCol, c.hits ? 2 : -1);
    EXPECT_EQ(game.selectedRow, c.hits ? 3 : -1);
    // Without this the next case would click with a selection already active and be judged as a
    // second click, which cancels or commits instead of selecting.
    if (game.selectionActive) clearMarks();
  }
}

TEST_F(ProgramTest, ACornerStoneOnFiveByFiveGetsThreeCloneAndFiveJumpTargets) {
  startGame(5, 5);
  layOwners({"1....", ".....", ".....", ".....", "....2"});
  const Screen before = grab();
  clickDirect(midX(0, 0), midY(0, 0));
  EXPECT_EQ(game.selectionActive, 1);
  EXPECT_EQ(game.marksShown, 1);
  EXPECT_EQ(game.selectedCol, 0);
  EXPECT_EQ(game.selectedRow, 0);
  EXPECT_EQ(cellAt(0, 0).selected, 1);
  EXPECT_EQ(selectedSquares(), 1);
  // The reach is cut to the 3 x 3 block in the corner. Less the stone itself that leaves 8
  // squares, 3 of them adjacent and 5 at distance two.
  const std::vector<std::string> marks = {"01200", "11200", "22200", "00000", "00000"};
  EXPECT_EQ(marksGrid(), marks);
  // The marked interiors are brightened, the selected stone's square is not redrawn and
  // nothing else changes; no sound for a selection.
  expectMarkedScreen(before);
  EXPECT_TRUE(headless::machine.sounds.empty());
}

TEST_F(ProgramTest, AStoneWithNothingInReachCannotBeSelected) {
  startGame(5, 5);
  layOwners({"122..", "222..", "221..", ".....", "....."});
  const Screen before = grab();
  // The remembered coordinates already name the stone about to be clicked, so they say nothing
  // about the outcome; the active flag, the marks and the screen do.
  game.selectedCol = game.selectedRow = 0;
  clickDirect(midX(0, 0), midY(0, 0));
  EXPECT_EQ(game.selectionActive, 0);
  EXPECT_EQ(game.marksShown, 0);
  EXPECT_EQ(selectedSquares(), 0);
  EXPECT_EQ(marksGrid(), std::vector<std::string>(5, "00000"));
  EXPECT_EQ(firstDifference(grab(), before), "");
  EXPECT_TRUE(headless::machine.sounds.empty());
  // The stone at (2, 2) does reach the free squares.
  clickDirect(midX(2, 2), midY(2, 2));
  EXPECT_EQ(game.selectionActive, 1);
  EXPECT_EQ(game.selectedCol, 2);
}

TEST_F(ProgramTest, ASecondClickCancelsCommitsOrDoesNothing) {
  // Nothing means that the first selection stays exactly as it was. That includes a click on
  // another own stone: the selection does not move over to it, the player has to cancel first.
  enum Outcome { Nothing, Cancel, Clone, Jump };
  struct Case {
    const char* name;
    // Squares are 65 pixels apart, so an offset of -65 + 27 is the middle of the neighbour one
    // column or row before. An offset of 60 lies past the last hit column, 55, and short of the
    // next square's first, 65.
    int x, y;  // offsets from square (2, 2)'s x and y
    Outcome outcome;
  };
  // Player 1 at (2, 2) (selected) and (4, 4), player 2 at (3, 2); 6 x 6.
  const Case cases[] = {
      {"the selected stone again", 27, 27, Cancel},
      {"the selected stone at its hit box's far corner", 55, 55, Cancel},
      {"another own stone", 2 * 65 + 27, 2 * 65 + 27, Nothing},
      {"an enemy stone", 65 + 27, 27, Nothing},
      {"an empty square out of reach", 3 * 65 + 27, 3 * 65 + 27, Nothing},
      {"the grid line between two squares", 60, 27, Nothing},
      {"a clone target", -65 + 27, -65 + 27, Clone},
      {"a jump target two columns and one row away", 2 * 65 + 27, 65 + 27, Jump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    startGame(6, 6);
    layOwners({"......", "......", "..12..", "......", "....1.", "......"});
    const Screen before = grab();
    clickDirect(midX(2, 2), midY(2, 2));
    ASSERT_EQ(game.selectionActive, 1);
    const std::vector<std::string> marks = marksGrid();
    const Screen marked = grab();
    // Refers to the live cell, so the checks of its owner and selected flag below see the state
    // after the second click.
    const Cell& source = cellAt(2, 2);
    clickDirect(source.x + c.x, source.y + c.y);
    switch (c.outcome) {
      case Nothing:
        EXPECT_EQ(game.selectionActive, 1);
        EXPECT_EQ(game.selectedCol, 2);
        EXPECT_EQ(game.selectedRow, 2);
        EXPECT_EQ(source.selected, 1);
        EXPECT_EQ(marksGrid(), marks);
        EXPECT_EQ(firstDifference(grab(), marked), "");
        EXPECT_TRUE(headless::machine.sounds.empty());
        break;
      case Cancel:
        EXPECT_EQ(game.selectionActive, 0);
        EXPECT_EQ(game.marksShown, 0);
        EXPECT_EQ(selectedSquares(), 0);
        EXPECT_EQ(marksGrid(), std::vector<std::string>(6, "000000"));
        EXPECT_EQ(firstDifference(grab(), before), "");
        EXPECT_TRUE(headless::machine.sounds.empty());
        break;
      case Clone:
        EXPECT_EQ(game.selectionActive, 0);
        EXPECT_EQ(marksGrid(), std::vector<std::string>(6, "000000"));
        // The marks are gone and the commit itself draws nothing.
        EXPECT_EQ(firstDifference(grab(), before), "");
        // The table was empty, so the growth must be in slot 0.
        EXPECT_EQ(effects.grows[0].col, 1);
        EXPECT_EQ(effects.grows[0].row, 1);
        EXPECT_EQ(effects.grows[0].frames, 5);
        EXPECT_EQ(effects.grows[0].player, 1);
        EXPECT_EQ(effects.grows[0].convertAfter, 1);
        EXPECT_EQ(game.turnDone, 1);
        // The new stone is counted at the commit, two stones becoming three, while the square's
        // owner is still 0. Count and board therefore disagree while the growth is pending.
        EXPECT_EQ(game.players[1].pieces, 3);
        EXPECT_EQ(cellAt(1, 1).owner, 0);
        EXPECT_EQ(effects.jumpInFlight, 0);
        // The sound belongs to the click path: commitClone called directly, as in its own test
        // below, makes none. The same split holds for the jump sound and startJump.
        EXPECT_EQ(headless::machine.sounds, std::vector<std::string>{"clone"});
        break;
      case Jump: {
        EXPECT_EQ(game.selectionActive, 0);
        EXPECT_EQ(marksGrid(), std::vector<std::string>(6, "000000"));
        EXPECT_EQ(effects.jumpInFlight, 1);
        const JumpFlight& j = effects.jump;
        EXPECT_EQ((std::vector<int>{j.fromCol, j.fromRow, j.toCol, j.toRow, j.steps, j.player}),
                  (std::vector<int>{2, 2, 4, 3, 20, 1}));
        EXPECT_EQ(source.owner, 0);
        // A stone in flight belongs to no square and is not counted, so two stones become one
        // here. The turn is not done either, unlike after a clone commit.
        EXPECT_EQ(game.players[1].pieces, 1);
        EXPECT_EQ(game.turnDone, 0);
        EXPECT_FALSE(anyGrowActive());
        // The marks are gone; the source's 50 x 50 shows the background again.
        Screen expected = before;
        for (int y = source.y; y < source.y + 50; ++y) {
          for (int x = source.x; x < source.x + 50; ++x) {
            // Background pixels of value 0 are skipped when the square is restored, so whatever
            // the screen held there, stone pixels included, has to remain in the expected picture.
            if (bgPixel(x, y) != 0) expected[static_cast<size_t>(y) * kScreenWidth + x] = bgPixel(x, y);
          }
        }
        EXPECT_EQ(firstDifference(grab(), expected), "");
        EXPECT_EQ(headless::machine.sounds, std::vector<std::string>{"jump"});
        break;
      }
    }
  }
}

// ---- marks ---------------------------------------------------------------------------------------

// Index i of the background's colour table holds red 8i, green 4i, blue 255 - 8i (each
// modulo 256), so that the interior of a square sees every value each channel can hold.
void rampBackgroundUnder(const Cell& cell) {
  Picture& bg = pictures.backgroundImage;
  for (int i = 0; i < 256; ++i) {
    // The table serves the whole picture, so this recolours the background everywhere, not just
    // under the cell. Index 33, for example, gives red 264 - 256 = 8, green 132 and blue 247.
    bg.colours[i] = packRgb((i * 8) % 256, (i * 4) % 256, 255 - (i * 8) % 256);
  }
  for (int j = 0; j < 55; ++j) {
    for (int i = 0; i < 55; ++i) {
      // The background picture is 1024 pixels wide, and the interior begins two pixels before the
      // cell in both directions. Its 55 x 55 = 3025 pixels run through the 256 indices more than
      // eleven times, so every index occurs.
      bg.image.pixels[(cell.y - 2 + j) * 1024 + cell.x - 2 + i] = static_cast<uint8_t>((i + 55 * j) % 256);
    }
  }
}

TEST_F(ProgramTest, MarksBrightenTheBackgroundBy16And125TruncatingAndSaturating) {
  struct Layout {
    const char* name;
    uint32_t red, green, blue;
  };
  const Layout layouts[] = {{"5-6-5", 0xF800, 0x07E0, 0x001F}, {"5-5-5", 0x7C00, 0x03E0, 0x001F}};
  for (const Layout& l : layouts) {
    // The number does two jobs: it is the column distance from the stone at (2, 2) and also the
    // value of the mark expected there, 1 for a clone target and 2 for a jump target.
    for (int dc : {1, 2}) {
      SCOPED_TRACE(testing::Message() << l.name << (dc == 1 ? ", clone target" : ", jump target"));
      testsupport::resetAll();
      // The pixel layout is set before startGame and before the ramp packs its colours, so that
      // the colour table and the expected pixels agree on it.
      headless::machine.redMask = l.red;
      headless::machine.greenMask = l.green;
      headless::machine.blueMask = l.blue;
      startGame(6, 6);
      layOwners({"......", "......", "..1...", "......", "......", "......"});
      Cell& target = cellAt(2 + dc, 2);
      rampBackgroundUnder(target);
      // Whatever the screen shows there is not used.
      for (int y = target.y - 2; y < target.y + 53; ++y) {
        for (int x = target.x - 2; x < target.x + 53; ++x) screenAt(x, y) = 0xFFFF;
      }
      // Taken after the square was painted white. Expected pixels inside the marked square come
      // from the background, so a mark computed from the screen would show up as white.
      const Screen before = grab();
      markTargets(2, 2, dc, 0);
      EXPECT_EQ(static_cast<int>(target.mark), dc);
      EXPECT_EQ(game.marksShown, 1);
      expectMarkedScreen(before);
      // Marking again gives the same picture.
      const Screen once = grab();
      // A repeat must not brighten twice. A clone channel of 100 becomes 160; taking that from the
      // screen again would give 256, capped to 255.
      markTargets(2, 2, dc, 0);
      EXPECT_EQ(firstDifference(grab(), once), "");
    }
  }
}

TEST_F(ProgramTest, MarkedChannelsSaturateFrom160OnCloneTargetsAndFrom204OnJumpTargets) {
  struct Case {
    int dc;
    int r, g, b;     // background channels (5-6-5 holds each exactly)
    int er, eg, eb;  // brightened, before packing
  };
  // The values sit on both sides of the limit. For clone targets 156 gives 249 (2496 / 10) and 160
  // gives 256, capped to 255. For jump targets 200 gives 250, 204 reaches 255 exactly and 208
  // gives 260, capped. The small values show the truncation: 8 becomes 12, not 13.
  const Case cases[] = {
      {1, 152, 156, 160, 243, 249, 255}, {1, 160, 160, 248, 255, 255, 255},
      {1, 8, 4, 0, 12, 6, 0},            {2, 200, 200, 200, 250, 250, 250},
      {2, 208, 204, 248, 255, 255, 255}, {2, 8, 4, 24, 10, 5, 30},
  };
  startGame(6, 6);
  layOwners({"......", "......", "..1...", "......", "......", "......"});
  Picture& bg = pictures.backgroundImage;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dc " << c.dc << ": " << c.r << "," << c.g << "," << c.b);
    const Cell& target = cellAt(2 + c.dc, 2);
    // One colour entry is rewritten for each case and the whole interior is filled with its index,
    // so that every pixel of the square has the same known background.
    bg.colours[77] = packRgb(c.r, c.g, c.b);
    // Makes sure the green value survives packing; if it were rounded, the brightened values in
    // the table would not apply.
    ASSERT_EQ(channelOf(bg.colours[77], "g"), c.g);
    for (int j = 0; j < 55; ++j) {
      for (int i = 0; i < 55; ++i) bg.image.pixels[(target.y - 2 + j) * 1024 + target.x - 2 + i] = 77;
    }
    markTargets(2, 2, c.dc, 0);
    // Checks the first and last pixel of the 55 x 55 interior, which also pins down both ends of
    // the brightened area.
    EXPECT_EQ(screenAt(target.x - 2, target.y - 2), packRgb(c.er, c.eg, c.eb));
    EXPECT_EQ(screenAt(target.x + 52, target.y + 52), packRgb(c.er, c.eg, c.eb));
  }
}

TEST_F(ProgramTest, ClearMarksRestoresOnlyMarkedSquaresFromTheBackgroundAndDropsTheSelection) {
  startGame(6, 6);
  layOwners({"......", ".1....", "......", "......", "......", "......"});
  clickDirect(midX(1, 1), midY(1, 1));
  ASSERT_EQ(game.selectionActive, 1);
  park();
  // Column 7 does not exist on a 6 x 6 board. The flag must survive, since clearMarks resets
  // selections within the board in play only.
  cellAt(7, 0).selected = 1;  // outside the board in play
  // Junk over a clone target, a jump target and the selected stone's square.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= cellAt(0, 0).x - 2 && x < cellAt(4, 0).x + 53 && y >= cellAt(0, 0).y - 2 && y < cellAt(0, 4).y + 53) {
        screenAt(x, y) = 0xFFFF;
      }
    }
  }
  const Screen junk = grab();
  clearMarks();
  EXPECT_EQ(game.selectionActive, 0);
  EXPECT_EQ(game.marksShown, 0);
  EXPECT_EQ(selectedSquares(), 0);
  EXPECT_EQ(cellAt(7, 0).selected, 1);
  EXPECT_EQ(marksGrid(), std::vector<std::string>(6, "000000"));
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Division truncates towards zero, so an x from 341 to 404 also gives column 0. The interior
      // test therefore has to rule out points left of and above the board before c and r mean
      // anything.
      const int c = (x - 405) / 65, r = (y - 195) / 65;
      const bool interior = x >= 405 && y >= 195 && (x - 405) % 65 < 55 && (y - 195) % 65 < 55;
      // Marked squares: columns and rows 0 to 3 but (1, 1) itself. Colour 0 is left out.
      const bool marked = interior && c <= 3 && r <= 3 && !(c == 1 && r == 1);
      // Three kinds of pixel keep the junk: those outside marked interiors, the selected stone's
      // own square, and background pixels of value 0, which are not drawn.
      const Pixel16 expected = marked && bgPixel(x, y) != 0 ? bgPixel(x, y) : at(junk, x, y);
      ASSERT_EQ(screenAt(x, y), expected) << x << "," << y;
    }
  }
}

// ---- the commit operations -------------------------------------------------------------------

TEST_F(ProgramTest, CommitCloneFillsTheFirstFreeSlotCountsAndEndsTheTurnButDrawsNothing) {
  struct Case {
    const char* name;
    std::vector<int> busy;
    int player;
    int slot;  // -1: the table is full
  };
  // Lists every slot number. Dropping the last one leaves slot 99 as the only free place, and the
  // complete list stands for a full table.
  std::vector<int> all;
  for (int i = 0; i < kGrowSlots; ++i) all.push_back(i);
  const Case cases[] = {
      {"empty table", {}, 1, 0},
      {"slots 0, 1 and 3 busy", {0, 1, 3}, 2, 2},
      {"only the last slot free", std::vector<int>(all.begin(), all.end() - 1), 1, 99},
      {"full table", all, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    startGame(6, 6);
    layOwners({"1.....", "......", "......", "......", "......", ".....2"});
    // The slot counts as taken as long as its frames are above 0, so the fillers get 1 to 4
    // frames.
    for (int s : c.busy) effects.grows[s] = GrowEffect{0, 0, 1 + s % 4, 1, 0};
    game.currentPlayer = c.player;
    const Screen before = grab();
    commitClone(3, 4);
    if (c.slot >= 0) {
      const GrowEffect& g = effects.grows[c.slot];
      EXPECT_EQ((std::vector<int>{g.col, g.row, g.frames, g.player, g.convertAfter}),
                (std::vector<int>{3, 4, 5, c.player, 1}));
      EXPECT_EQ(game.turnDone, 1);
      EXPECT_EQ(game.players[c.player].pieces, 2);
    } else {
      // With no free slot the clone does not take place at all: the stone is not counted and the
      // turn stays with the player.
      EXPECT_EQ(game.turnDone, 0);
      EXPECT_EQ(game.players[c.player].pieces, 1);
    }
    // Nothing else: no other slot, no other count, no owner, no picture, no sound.
    int running = 0;
    for (const GrowEffect& g : effects.grows) running += g.frames > 0;
    EXPECT_EQ(running, static_cast<int>(c.busy.size()) + (c.slot >= 0 ? 1 : 0));
    // 3 - player turns 1 into 2 and 2 into 1, giving the opponent.
    EXPECT_EQ(game.players[3 - c.player].pieces, 1);
    EXPECT_EQ(cellAt(3, 4).owner, 0);
    EXPECT_EQ(firstDifference(grab(), before), "");
    EXPECT_TRUE(headless::machine.sounds.empty());
  }
}

TEST_F(ProgramTest, StartJumpEmptiesTheSourceRestoresIts50By50AndFliesWithoutPassingTheTurn) {
  for (int player : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "player " << player);
    testsupport::resetAll();
    startGame(6, 6);
    layOwners({"1.....", "......", "...2..", "......", "......", ".....1"});
    game.currentPlayer = player;
    const int fromCol = player == 1 ? 0 : 3, fromRow = player == 1 ? 0 : 2;
    const Cell& source = cellAt(fromCol, fromRow);
    // Junk over the whole 70 x 70 stone frame and a little beyond.
    for (int y = source.y - 12; y < source.y + 62; ++y) {
      for (int x = source.x - 12; x < source.x + 62; ++x) screenAt(x, y) = 0xFFFF;
    }
    Screen expected = grab();
    const int piecesBefore = game.players[player].pieces;
    // The destination comes first and the source second, the opposite of the order in which the
    // flight's fields are listed below. Player 1 jumps from (0, 0) to (2, 1), player 2 from (3, 2)
    // to (1, 4).
    startJump(player == 1 ? 2 : 1, player == 1 ? 1 : 4, fromCol, fromRow);
    EXPECT_EQ(effects.jumpInFlight, 1);
    const JumpFlight& j = effects.jump;
    EXPECT_EQ((std::vector<int>{j.fromCol, j.fromRow, j.toCol, j.toRow, j.steps, j.player}),
              (std::vector<int>{fromCol, fromRow, player == 1 ? 2 : 1, player == 1 ? 1 : 4, 20, player}));
    EXPECT_EQ(source.owner, 0);
    EXPECT_EQ(game.players[player].pieces, piecesBefore - 1);
    EXPECT_EQ(game.players[3 - player].pieces, player == 1 ? 1 : 2);
    EXPECT_EQ(game.turnDone, 0);
    for (int y = source.y; y < source.y + 50; ++y) {
      for (int x = source.x; x < source.x + 50; ++x) {
        if (bgPixel(x, y) != 0) expected[static_cast<size_t>(y) * kScreenWidth + x] = bgPixel(x, y);
      }
    }
    EXPECT_EQ(firstDifference(grab(), expected), "");
    // The flight's first step is jumpTick's.
    EXPECT_EQ(effects.savedPixels[50][50], 0);
    EXPECT_TRUE(headless::machine.sounds.empty());
  }
}

// ---- through the frame step -------------------------------------------------------------------

TEST_F(ProgramTest, TheRightButtonHeldWhileClickingAStoneSelectsAndCancelsInOneTick) {
  startGame(6, 6);
  layOwners({"......", ".1....", "......", "......", "....2.", "......"});
  unlockBackBuffer();
  // Set to a square other than the one clicked. Finding (1, 1) there afterwards proves that the
  // selection was really made and then cancelled, since cancelling leaves these coordinates alone.
  game.selectedCol = game.selectedRow = 5;
  pressAt(midX(1, 1), midY(1, 1));
  const Screen before = grab();
  releaseLeft();
  headless::machine.rightDown = true;
  ASSERT_FALSE(testsupport::tick().has_value());
  // The click selected (1, 1), and the right button took it back in the same tick.
  EXPECT_EQ(game.selectedCol, 1);
  EXPECT_EQ(game.selectedRow, 1);
  EXPECT_EQ(game.selectionActive, 0);
  EXPECT_EQ(game.marksShown, 0);
  EXPECT_EQ(selectedSquares(), 0);
  EXPECT_EQ(marksGrid(), std::vector<std::string>(6, "000000"));
  EXPECT_EQ(firstDifferenceOnBoard(grab(), before), "");
  // The one sound is the frame step's for the click itself; neither selecting nor cancelling adds
  // another.
  EXPECT_EQ(headless::machine.sounds, std::vector<std::string>{"click"});
}

TEST_F(ProgramTest, CancellingByClickAndByRightButtonRestoresTheScreenThroughTheFrameStep) {
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "right button" : "click on the selected stone");
    testsupport::resetAll();
    startGame(6, 6);
    layOwners({"......", "......", "..1...", "......", "....2.", "......"});
    unlockBackBuffer();
    pressAt(midX(2, 2), midY(2, 2));
    const Screen before = grab();  // with the hand where it will stay
    releaseLeft();
    ASSERT_FALSE(testsupport::tick().has_value());
    ASSERT_EQ(game.selectionActive, 1);
    // Makes sure the marks were visible first; otherwise the comparison after the cancel would
    // pass on a screen that had never changed.
    ASSERT_NE(firstDifferenceOnBoard(grab(), before), "");
    if (right) {
      headless::machine.rightDown = true;
      ASSERT_FALSE(testsupport::tick().has_value());
      headless::machine.rightDown = false;
    } else {
      clickAt(midX(2, 2), midY(2, 2));
    }
    EXPECT_EQ(game.selectionActive, 0);
    EXPECT_EQ(firstDifferenceOnBoard(grab(), before), "");
  }
}

TEST_F(ProgramTest, ClicksDuringAnyAnimationAreLost) {
  struct Case {
    const char* name;
    std::function<void()> start;  // with the back buffer locked
    int lastsTicks;
  };
  // The jump case hands the turn to player 2 for the moment of startJump, so that the stone from
  // (4, 4) flies as theirs, and then gives it back. With player 1 to move again, the running
  // animation is the only thing that can block the click.
  const Case cases[] = {
      {"a growth", [] { queueGrow(5, 0, 2, 0); }, 5},
      {"a conversion", [] { queueFlip(4, 4, 1); }, 6},
      {"a jump, up to its landing tick", [] { game.currentPlayer = 2; startJump(2, 3, 4, 4); game.currentPlayer = 1; }, 23},
  };
  for (const Case& c : cases) {
    // Samples every third tick while the animation runs: 1 and 4 for a growth or a conversion, 1,
    // 4 and so on up to 22 for a jump.
    for (int clickTick = 1; clickTick < c.lastsTicks; clickTick += 3) {
      SCOPED_TRACE(testing::Message() << c.name << ", click seen in tick " << clickTick);
      testsupport::resetAll();
      startGame(6, 6);
      layOwners({"......", ".1....", "......", "......", "....2.", "......"});
      c.start();
      unlockBackBuffer();
      if (clickTick > 1) {
        ASSERT_FALSE(testsupport::tick(clickTick - 1).has_value());
      }
      pressAt(midX(1, 1), midY(1, 1));
      releaseLeft();
      ASSERT_FALSE(testsupport::tick().has_value());
      EXPECT_EQ(game.selectionActive, 0);
      EXPECT_EQ(marksGrid(), std::vector<std::string>(6, "000000"));
      // The click is used up rather than kept, so it cannot select the stone once the animation
      // ends.
      EXPECT_EQ(mouse.clickPending, false);
    }
  }
}

// ---- a whole game ---------------------------------------------------------------------------

struct ReplayOutput {
  // Stays -1 when the tool could not be started or did not end by a normal exit, so it cannot be
  // mistaken for an exit code.
  int status = -1;
  std::vector<std::string> lines;
};

// Writes the script to a temporary file, runs the replay tool on it from the start directory and
// returns the exit code with standard output split into lines. The process id in the file name
// keeps test runs going on at the same time apart.
ReplayOutput runReplayTool(const std::string& script, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".txt");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool opens it.
  std::ofstream(file) << script;
  const std::string command = "cd '" + testsupport::startDirectory() + "' && '" + ZOLBAX_REPLAY + "' '" +
                              file.string() + "'";
  ReplayOutput out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::string text;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  // Waits for the tool to end and returns a wait status, which has to be unpacked before it can be
  // compared with an exit code.
  const int status = ::pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out.lines.push_back(line);
  fs::remove(file);
  return out;
}

// Returns the raw text of a value in one line of JSON, quotes and brackets included, or a marker
// when the key is absent. From "pieces":[2,2],"x":1 the key pieces yields [2,2]. It expects no
// space after the colon and takes the first place where the key occurs.
std::string field(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return "<missing>";
  // The 3 covers the two quotes around the key and the colon.
  const size_t start = at + key.size() + 3;
  size_t end = start;
  int depth = 0;
  for (; end < line.size(); ++end) {
    const char ch = line[end];
    if (ch == '[') ++depth;
    if (ch == ']') --depth;
    // A comma or closing brace ends the value only outside brackets, so arrays, and objects inside
    // them, come back whole. Quotes are not tracked, so a plain string value must not contain
    // either character.
    if (depth == 0 && (ch == ',' || ch == '}')) break;
    if (depth < 0) break;
  }
  return line.substr(start, end - start);
}

TEST(WholeGame, TwoHumansPlayAFiveByFiveGameToTheEndThroughTheReplayTool) {
  // Square (c, r) of the 5 x 5 board: x = 439 + 65c, y = 229 + 65r; its middle is 27 further.
  auto square = [](int c, int r) {
    return std::to_string(466 + 65 * c) + " " + std::to_string(256 + 65 * r);
  };
  // Plays one move as two clicks, then waits and dumps. The wait must outlast the growth, flight
  // and conversions of the move, because each dump is expected to show no effect still running.
  auto move = [&](int fc, int fr, int tc, int tr, int settle) {
    return "click " + square(fc, fr) + "\nclick " + square(tc, tr) + "\nticks " + std::to_string(settle) +
           "\ndump\n";
  };
  std::string script =
      "step\n"
      "tick\n"
      "click 990 380\n"  // two humans
      "click 56 168\n"   // one column fewer
      "click 39 182\n"   // one row fewer
      "click 170 168\n"  // start
      "ticks 5\n"
      "dump\n";
  script += move(4, 4, 3, 3, 6);    // 1: player 1 clones
  script += move(4, 0, 4, 2, 35);   // 2: player 2 jumps two rows and takes (3, 3)
  script += move(4, 4, 4, 3, 15);   // 3: player 1 clones and takes (3, 3) and (4, 2) back
  script += move(0, 4, 2, 3, 35);   // 4: player 2 jumps two columns and one row, takes (3, 3)
  script += move(4, 3, 3, 4, 20);   // 5: player 1 clones, takes player 2's last two stones
  const ReplayOutput run = runReplayTool(script, "zolbax-whole-game");
  ASSERT_EQ(run.status, 0);
  // Six dumps, the starting position and one after each of the five moves, and then the closing
  // line that carries the exit field.
  ASSERT_EQ(run.lines.size(), 7u);
  // The strings are the raw JSON that field returns, so they must match character for character.
  // The sounds are those made since the previous dump, which is why each move lists just its own
  // two clicks.
  struct Expect {
    const char* owners;
    const char* pieces;
    const char* player;
    const char* sounds;
  };
  // After the last move player 1 holds 7 stones and player 2 none. The 18 empty squares then go to
  // player 1 as well, which fills the board and gives [25,0].
  const Expect expect[] = {
      {R"(["10002","00000","00000","00000","20001"])", "[2,2]", "1", R"(["click","click","click","click"])"},
      {R"(["10002","00000","00000","00010","20001"])", "[3,2]", "2", R"(["click","click","clone"])"},
      {R"(["10000","00000","00002","00020","20001"])", "[2,3]", "1", R"(["click","click","jump","flip"])"},
      {R"(["10000","00000","00001","00011","20001"])", "[5,1]", "2",
       R"(["click","click","clone","flip","flip"])"},
      {R"(["10000","00000","00001","00221","00001"])", "[4,2]", "1", R"(["click","click","jump","flip"])"},
      {R"(["11111","11111","11111","11111","11111"])", "[25,0]", "2",
       R"(["click","click","clone","flip","flip","result"])"},
  };
  // Index 0 is the position before the first move, so index i matches the numbering of the moves
  // in the script.
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(testing::Message() << "after move " << i << ": " << run.lines[i]);
    EXPECT_EQ(field(run.lines[i], "owners"), expect[i].owners);
    EXPECT_EQ(field(run.lines[i], "pieces"), expect[i].pieces);
    EXPECT_EQ(field(run.lines[i], "currentPlayer"), expect[i].player);
    EXPECT_EQ(field(run.lines[i], "sounds"), expect[i].sounds);
    EXPECT_EQ(field(run.lines[i], "grows"), "[]");
    EXPECT_EQ(field(run.lines[i], "flips"), "[]");
    EXPECT_EQ(field(run.lines[i], "jumpInFlight"), "0");
    EXPECT_EQ(field(run.lines[i], "selectionActive"), "0");
    EXPECT_EQ(field(run.lines[i], "marks"), R"(["00000","00000","00000","00000","00000"])");
    EXPECT_EQ(field(run.lines[i], "opponentMode"), "2");
    EXPECT_EQ(field(run.lines[i], "gameRunning"), i < 5 ? "1" : "0");
    EXPECT_EQ(field(run.lines[i], "gameOver"), i < 5 ? "0" : "1");
  }
  // Player 2 had no stone left when their turn came: player 1 won and the win is counted.
  EXPECT_EQ(field(run.lines[5], "wins"), "[1,0]");
  EXPECT_EQ(field(run.lines[6], "exit"), "null");
}

// ---- no allocation ---------------------------------------------------------------------------

TEST_F(ProgramTest, SelectingMarkingMovingAndEveryAnimationAllocateNothing) {
  if (!alloccount::available()) GTEST_SKIP() << "the sanitizer owns the allocator";
  // The counter itself works.
  alloccount::reset();
  // One allocation and its release must count as one. The operators are called directly because a
  // compiler may remove an unused new expression, which would leave nothing to count.
  alloccount::arm();
  ::operator delete(::operator new(16));
  alloccount::disarm();
  ASSERT_EQ(alloccount::count(), 1u);

  startGame(6, 6);
  layOwners({"1.....", ".2....", "......", "...2..", "......", "......"});
  unlockBackBuffer();
  // The list of recorded sounds grows during the run; reserving its space beforehand keeps the
  // test's own bookkeeping out of the count.
  headless::machine.sounds.reserve(1000);
  alloccount::reset();
  alloccount::arm();
  // A selection and a cancel, a clone converting (1, 1), then player 2 selecting, cancelling
  // with the right button, and jumping next to player 1's new stones to convert two of them.
  clickAt(midX(0, 0), midY(0, 0));
  clickAt(midX(0, 0), midY(0, 0));
  clickAt(midX(0, 0), midY(0, 0));
  clickAt(midX(1, 0), midY(1, 0));
  // Long enough for the growth and the conversion of (1, 1) to finish; a click made earlier would
  // be lost and player 2 could not select.
  testsupport::tick(15);
  clickAt(midX(3, 3), midY(3, 3));
  headless::machine.rightDown = true;
  testsupport::tick();
  headless::machine.rightDown = false;
  clickAt(midX(3, 3), midY(3, 3));
  clickAt(midX(2, 1), midY(2, 1));
  testsupport::tick(35);
  // Counting stops before the checks, which build strings and vectors of their own.
  alloccount::disarm();
  EXPECT_EQ(alloccount::count(), 0u);
  // The moves were made.
  EXPECT_EQ(ownersGrid(),
            (std::vector<std::string>{"120000", "022000", "000000", "000000", "000000", "000000"}));
}

}  // namespace
