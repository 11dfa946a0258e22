#include "ui/drawing.h"

#include "game/match.h"
#include "game/levels.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "gfx/pcx.h"
#include "io/sound.h"
#include "gfx/layout.h"
#include "ui/text.h"

DrawingState drawing;

void resetDrawing() { drawing = DrawingState{}; }

using layout::kBallTop;

namespace {

// The level's digit beside the computer's face.
constexpr int kLevelMarkX = 1012;
constexpr int kLevelMarkY = 570;

using layout::kTallyHeight;
using layout::kTallyLeft;
using layout::kTallyTop;
using layout::kTallyWidth;

// The darkening factor of the grid lines, in single precision as the grid has always used it.
constexpr float kGridDarkening = 0.64f;

// One channel scaled by the grid factor. The product is formed in double precision, where an
// 8-bit value times the single-precision constant is exact, and then truncated: 200 gives
// 127, where a single-precision product would round up to 128.0 first.
uint16_t darkenChannel(uint8_t value) {
  return static_cast<uint16_t>(static_cast<double>(value) * static_cast<double>(kGridDarkening));
}

// Reads the pixel back from the screen, so a pixel under two strips is darkened twice.
void darkenPixel(int x, int y) {
  Pixel16& p = screenAt(x, y);
  p = packRgb(darkenChannel(channelOf(p, "r")), darkenChannel(channelOf(p, "g")),
              darkenChannel(channelOf(p, "b")));
}

void darkenRect(int left, int top, int right, int bottom) {
  markChanged(left, top, right - left + 1, bottom - top + 1);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) darkenPixel(x, y);
  }
}

// A line cap's mask: the raw palette index of "linie.pcx", never its colours.
bool inLineCap(int column, int row) {
  const IndexedImage& cap = pictures.lineCapImage.image;
  return cap.pixels[row * cap.width + column] != 0;
}

// Half the background picture's colour, so redrawing the tally never darkens it further.
void shadePixel(int x, int y) {
  const Picture& bg = pictures.backgroundImage;
  const Pixel16 c = bg.colours[bg.image.pixels[y * bg.image.width + x]];
  screenAt(x, y) = packRgb(channelOf(c, "r") / 2, channelOf(c, "g") / 2, channelOf(c, "b") / 2);
}

void drawPlayerTally(int wins, int top) {
  const Picture& dots = pictures.tallyDotImage;
  int x = kTallyLeft;
  for (int group = 0; group < wins / 5; ++group, x += 40) {
    markChanged(x, top, 36, 24);
    for (int l = 0; l < 24; ++l) {
      for (int k = 0; k < 36; ++k) {
        if (dots.colours[dots.image.pixels[l * dots.image.width + k]] != 0) shadePixel(x + k, top + l);
      }
    }
  }
  for (int single = 0; single < wins % 5; ++single, x += 6) {
    markChanged(x, top + 2, 4, 20);
    for (int l = 2; l <= 21; ++l) {
      for (int k = 0; k < 4; ++k) shadePixel(x + k, top + l);
    }
  }
}

}  // namespace

void drawBoardGrid(int32_t cols, int32_t rows) {
  const int32_t left = layout::boardLeft(cols);
  const int32_t top = layout::boardTop(rows);
  drawing.boardLeft = left;
  drawing.boardTop = top;
  const int32_t right = left + kSquarePitch * cols;  // first column after the last square's line
  const int32_t bottom = top + kSquarePitch * rows;

  // Vertical lines run 20 pixels past the outer horizontal lines, then end in a cap.
  for (int i = 0; i <= cols; ++i) {
    const int x0 = left - 10 + kSquarePitch * i;
    darkenRect(x0, top - 30, x0 + 9, bottom + 19);
    markChanged(x0, top - 35, 10, 5);
    markChanged(x0, bottom + 20, 10, 5);
    for (int j = 0; j < 5; ++j) {
      for (int k = 0; k < 10; ++k) {
        if (inLineCap(k, j)) darkenPixel(x0 + k, top - 35 + j);
        if (inLineCap(k, j + 5)) darkenPixel(x0 + k, bottom + 20 + j);
      }
    }
  }
  for (int i = 0; i <= rows; ++i) {
    const int y0 = top - 10 + kSquarePitch * i;
    darkenRect(left - 30, y0, right + 19, y0 + 9);
    markChanged(left - 35, y0, 5, 10);
    markChanged(right + 20, y0, 5, 10);
    for (int j = 0; j < 10; ++j) {
      for (int k = 0; k < 5; ++k) {
        if (inLineCap(k, j)) darkenPixel(left - 35 + k, y0 + j);
        if (inLineCap(k + 5, j)) darkenPixel(right + 20 + k, y0 + j);
      }
    }
  }
  drawing.screenDrawn = 1;
}

void drawModeFaces(Opponent opponent) {
  // The chosen face always comes from the highlighted picture.
  const bool computer = opponent == Opponent::Computer;
  const Picture& upper = computer ? pictures.facesOtherImage : pictures.facesChosenImage;
  const Picture& lower = computer ? pictures.facesChosenImage : pictures.facesOtherImage;
  blitKeyed(0, 0, 70, 134, 957, 323, upper.image.pixels, upper.colours, upper.image.width, 0);
  blitKeyed(0, 135, 70, 130, 957, 457, lower.image.pixels, lower.colours, lower.image.width, 0);
  // A strong level stands beside the computer's face in the game's own font; level 1 leaves
  // the faces as they always were until a player chooses a level.
  if (levels.level != 1 || levels.levelChosen) {
    const char digit[2] = {static_cast<char>('0' + levels.level), 0};
    drawText(digit, kLevelMarkX, kLevelMarkY);
  }
}

void drawLevelChange(Opponent opponent) {
  // The faces are drawn keyed over the background: put the background back first, so that
  // the mark of the previous level does not stay where the new faces leave it showing.
  restoreBackground(kLevelMarkX, kLevelMarkY, 8, 12);
  drawModeFaces(opponent);
}

void buildStoneColours(int32_t player) {
  const PlayerRecord& shade = game.players[player];
  const ColourTable base = pictures.stoneImage.colours;
  ColourTable tint = pictures.stoneColours[player];
  auto raise = [](uint8_t value, int32_t level) -> uint16_t {
    const int32_t sum = value + 8 * level;
    return static_cast<uint16_t>(sum > 255 ? 255 : sum);
  };
  // Entries 0 and 255 keep the stone picture's own colours.
  for (int i = 1; i <= 254; ++i) {
    const Pixel16 c = base[i];
    tint[i] = packRgb(raise(channelOf(c, "r"), shade.red), raise(channelOf(c, "g"), shade.green),
                      raise(channelOf(c, "b"), shade.blue));
  }
  const int32_t previewX = player == 1 ? 37 : 142;
  blitKeyed(0, 0, kStoneSize, kStoneSize, previewX, 51, pictures.stoneImage.image.pixels, tint,
            pictures.stoneImage.image.width, 0);
}

void drawTally() {
  eraseCursor();
  const Picture& bg = pictures.backgroundImage;
  blitKeyed(kTallyLeft, kTallyTop, kTallyWidth, kTallyHeight, kTallyLeft, kTallyTop, bg.image.pixels,
            bg.colours, bg.image.width, 0);
  drawPlayerTally(game.players[1].wins, 247);
  drawPlayerTally(game.players[2].wins, 281);
  captureUnderCursor();
}

void drawFullScreen() {
  copyShownPage();
  drawBackground();
  drawBoardGrid(game.boardCols, game.boardRows);
  // The ball's last row would fall on row 768: the copy clips it.
  const Picture& ball = pictures.glassBallImage;
  blitKeyed(0, 0, ball.image.width, ball.image.height, 0, kBallTop, ball.image.pixels, ball.colours,
            ball.image.width, 0);
  buildStoneColours(1);
  buildStoneColours(2);
  drawModeFaces(game.opponent);
}

void resetBoard() {
  drawBackground();
  drawBoardGrid(game.boardCols, game.boardRows);
  if (game.players[1].wins > 0 || game.players[2].wins > 0) {
    keepWinsOnTally();
    drawTally();
  }
  drawModeFaces(game.opponent);
  newBoard(drawing.boardLeft, drawing.boardTop);
  buildStoneColours(1);
  buildStoneColours(2);
}

void checkEndOfGame() {
  const Result result = judgeEndOfGame();
  if (result != Result::Running) showResult(result);
}

void announceResult(Result result) {
  recordResult(result);
  showResult(result);
}

namespace {

// The result in the display: the win word under the winner's count, the draw word in the
// middle of the two counts.
struct ResultWords {
  const char* win;
  const char* draw;
  int32_t drawX;
};
constexpr ResultWords kGermanResult{"WINS", "REMIS", 105};
constexpr ResultWords kEnglishResult{"WINS", "DRAW", 109};

}  // namespace

void showResult(Result result) {
  const ResultWords& say = words.language == Language::English ? kEnglishResult : kGermanResult;
  if (result == Result::Player1Wins) {
    drawText(say.win, 57, 147);
    drawTally();
  }
  if (result == Result::Player2Wins) {
    drawText(say.win, 162, 147);
    drawTally();
  }
  if (result == Result::Draw) drawText(say.draw, say.drawX, 147);
  playEffect(soundBank.sndResult);
}

void drawHand() {
  if (game.gameRunning) {
    drawCursor(pictures.handStoneImage.image.pixels,
               pictures.stoneColours[game.currentPlayer == 1 ? 1 : 2]);
  } else {
    drawCursor(pictures.handIdleImage.image.pixels, pictures.handIdleImage.colours);
  }
}
