#include "game/marks.h"

#include "game/match.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/pcx.h"

namespace {

constexpr int kInterior = 55;
constexpr double kCloneBrightening = 1.6;
constexpr double kJumpBrightening = 1.25;

uint16_t brighten(uint8_t channel, double factor) {
  const double v = static_cast<double>(channel) * factor;
  return v > 255.0 ? 255 : static_cast<uint16_t>(v);
}

}  // namespace

void markTargets(int32_t col, int32_t row, int32_t dc, int32_t dr) {
  game.marksShown = 1;
  Cell& target = cellAt(col + dc, row + dr);
  const bool jump = dc < -1 || dc > 1 || dr < -1 || dr > 1;
  target.mark = jump ? Mark::Jump : Mark::Clone;
  const double factor = jump ? kJumpBrightening : kCloneBrightening;
  // Worked out from the background picture, never from the screen, so that a square marked
  // twice looks the same and clearMarks can restore it from the same source.
  const Picture& bg = pictures.backgroundImage;
  const int32_t left = target.x - 2;
  const int32_t top = target.y - 2;
  eraseCursor();
  markChanged(left, top, kInterior, kInterior);
  for (int j = 0; j < kInterior; ++j) {
    const uint8_t* src = bg.image.pixels + (top + j) * bg.image.width + left;
    Pixel16* dst = screenRow(top + j) + left;
    for (int i = 0; i < kInterior; ++i) {
      const Pixel16 p = bg.colours[src[i]];
      dst[i] = packRgb(brighten(channelOf(p, "r"), factor), brighten(channelOf(p, "g"), factor),
                       brighten(channelOf(p, "b"), factor));
    }
  }
  captureUnderCursor();
}

void clearMarks() {
  game.selectionActive = 0;
  game.marksShown = 0;
  for (int col = 0; col < game.boardCols; ++col) {
    for (int row = 0; row < game.boardRows; ++row) {
      Cell& cell = cellAt(col, row);
      if (cell.mark == Mark::None) continue;
      eraseCursor();
      restoreBackground(cell.x - 2, cell.y - 2, kInterior, kInterior);
      captureUnderCursor();
      cell.mark = Mark::None;
    }
  }
  for (int col = 0; col < game.boardCols; ++col) {
    for (int row = 0; row < game.boardRows; ++row) cellAt(col, row).selected = 0;
  }
}
