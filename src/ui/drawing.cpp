#include "ui/drawing.h"

#include "game/board.h"
#include "game/levels.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/pcx.h"
#include "ui/text.h"

DrawingState drawing;

void resetDrawing() { drawing = DrawingState{}; }

namespace {

constexpr int kStoneSize = 70;
constexpr int kStoneSheetPitch = 700;
constexpr int kLineCapPitch = 10;
constexpr int kTallyDotPitch = 46;
constexpr int kFacePitch = 70;
// The level's digit beside the computer's face.
constexpr int kLevelMarkX = 1012;
constexpr int kLevelMarkY = 570;
constexpr int kGlassBallPitch = 218;
constexpr int kBackgroundPitch = 1024;

constexpr int kTallyLeft = 60, kTallyTop = 247, kTallyWidth = 170, kTallyHeight = 65;
constexpr int kWinsPerRedraw = 20;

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
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) darkenPixel(x, y);
  }
}

// A line cap's mask: the raw palette index of "linie.pcx", never its colours.
bool inLineCap(int column, int row) {
  return pictures.lineCapImage.image.pixels[row * kLineCapPitch + column] != 0;
}

// Half the background picture's colour, so redrawing the tally never darkens it further.
void shadePixel(int x, int y) {
  const Picture& bg = pictures.backgroundImage;
  const Pixel16 c = bg.colours[bg.image.pixels[y * kBackgroundPitch + x]];
  screenAt(x, y) = packRgb(channelOf(c, "r") / 2, channelOf(c, "g") / 2, channelOf(c, "b") / 2);
}

void drawPlayerTally(int wins, int top) {
  const Picture& dots = pictures.tallyDotImage;
  int x = kTallyLeft;
  for (int group = 0; group < wins / 5; ++group, x += 40) {
    for (int l = 0; l < 24; ++l) {
      for (int k = 0; k < 36; ++k) {
        if (dots.colours[dots.image.pixels[l * kTallyDotPitch + k]] != 0) shadePixel(x + k, top + l);
      }
    }
  }
  for (int single = 0; single < wins % 5; ++single, x += 6) {
    for (int l = 2; l <= 21; ++l) {
      for (int k = 0; k < 4; ++k) shadePixel(x + k, top + l);
    }
  }
}

}  // namespace

void drawBoardGrid(int32_t cols, int32_t rows) {
  const int32_t left = (10 - cols) * kSquarePitch / 2 + 275;
  const int32_t top = (10 - rows) * kSquarePitch / 2 + 65;
  drawing.boardLeft = left;
  drawing.boardTop = top;
  const int32_t right = left + kSquarePitch * cols;  // first column after the last square's line
  const int32_t bottom = top + kSquarePitch * rows;

  // Vertical lines run 20 pixels past the outer horizontal lines, then end in a cap.
  for (int i = 0; i <= cols; ++i) {
    const int x0 = left - 10 + kSquarePitch * i;
    darkenRect(x0, top - 30, x0 + 9, bottom + 19);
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
    for (int j = 0; j < 10; ++j) {
      for (int k = 0; k < 5; ++k) {
        if (inLineCap(k, j)) darkenPixel(left - 35 + k, y0 + j);
        if (inLineCap(k + 5, j)) darkenPixel(right + 20 + k, y0 + j);
      }
    }
  }
  drawing.screenDrawn = 1;
}

void drawModeFaces(int32_t mode) {
  // The chosen face always comes from the highlighted picture.
  const Picture& upper = mode == 1 ? pictures.facesOtherImage : pictures.facesChosenImage;
  const Picture& lower = mode == 1 ? pictures.facesChosenImage : pictures.facesOtherImage;
  blitKeyed(0, 0, 70, 134, 957, 323, upper.image.pixels, upper.colours, kFacePitch, 0);
  blitKeyed(0, 135, 70, 130, 957, 457, lower.image.pixels, lower.colours, kFacePitch, 0);
  // A strong level stands beside the computer's face in the game's own font; level 1 leaves
  // the faces as they always were.
  if (levels.level != 1) {
    const char digit[2] = {static_cast<char>('0' + levels.level), 0};
    drawText(digit, kLevelMarkX, kLevelMarkY);
  }
}

void drawLevelChange(int32_t mode) {
  // The faces are drawn keyed over the background: put the background back first, so that
  // the mark of the previous level does not stay where the new faces leave it showing.
  restoreBackground(kLevelMarkX, kLevelMarkY, 8, 12);
  drawModeFaces(mode);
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
            kStoneSheetPitch, 0);
}

void drawTally() {
  for (int player = 1; player <= 2; ++player) {
    // The tally shows at most twenty wins; the twenty-first starts it over at one.
    if (game.players[player].wins > kWinsPerRedraw) game.players[player].wins -= kWinsPerRedraw;
  }
  eraseCursor();
  const Picture& bg = pictures.backgroundImage;
  blitKeyed(kTallyLeft, kTallyTop, kTallyWidth, kTallyHeight, kTallyLeft, kTallyTop, bg.image.pixels,
            bg.colours, kBackgroundPitch, 0);
  drawPlayerTally(game.players[1].wins, 247);
  drawPlayerTally(game.players[2].wins, 281);
  captureUnderCursor();
}

void drawFullScreen() {
  copyShownPage();
  game.opponentMode = 1;
  drawBackground();
  drawBoardGrid(game.boardCols, game.boardRows);
  // The ball's last row would fall on row 768: the copy clips it.
  const Picture& ball = pictures.glassBallImage;
  blitKeyed(0, 0, ball.image.width, ball.image.height, 0, 337, ball.image.pixels, ball.colours,
            kGlassBallPitch, 0);
  buildStoneColours(1);
  buildStoneColours(2);
  drawModeFaces(game.opponentMode);
}
