#include "game/marks.h"

#include "game/effects.h"
#include "game/match.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/pcx.h"

MarksState marksState;

void resetMarks() { marksState = MarksState{}; }

namespace {

constexpr int kInterior = 55;
constexpr double kCloneBrightening = 1.6;
constexpr double kJumpBrightening = 1.25;
// The hint's target: every channel raised by a share of its own and a fixed amount, so that a
// dark square too becomes clearly bright (three times the unlit square's luminance and more).
constexpr double kHintBrightening = 1.5;
constexpr int kHintLift = 64;
// The hint's stone and a take-back's squares stand on the light of a clone target.
constexpr double kStoneBrightening = kCloneBrightening;

uint16_t brighten(uint8_t channel, double factor, int lift = 0) {
  const double v = static_cast<double>(channel) * factor + lift;
  return v > 255.0 ? 255 : static_cast<uint16_t>(v);
}

// Draws the interior of the square at `cell` from the background picture, every channel
// brightened. Worked out from the picture, never from the screen, so that a square lit twice
// looks the same and the light can be taken off from the same source.
void lightSquare(const Cell& cell, double factor, int lift) {
  const Picture& bg = pictures.backgroundImage;
  const int32_t left = cell.x - 2;
  const int32_t top = cell.y - 2;
  eraseCursor();
  markChanged(left, top, kInterior, kInterior);
  for (int j = 0; j < kInterior; ++j) {
    const uint8_t* src = bg.image.pixels + (top + j) * bg.image.width + left;
    Pixel16* dst = screenRow(top + j) + left;
    for (int i = 0; i < kInterior; ++i) {
      const Pixel16 p = bg.colours[src[i]];
      dst[i] = packRgb(brighten(channelOf(p, "r"), factor, lift),
                       brighten(channelOf(p, "g"), factor, lift),
                       brighten(channelOf(p, "b"), factor, lift));
    }
  }
  captureUnderCursor();
}

// The square as it is without any light: the background and its stone.
void unlightSquare(int32_t col, int32_t row) {
  const Cell& cell = cellAt(col, row);
  eraseCursor();
  restoreBackground(cell.x - 2, cell.y - 2, kInterior, kInterior);
  captureUnderCursor();
  drawSquare(col, row);
}

// Forgets the light without drawing.
void dropFlash() {
  marksState.flashTicks = 0;
  for (auto& column : marksState.flashed) {
    for (bool& square : column) square = false;
  }
}

void markTarget(int32_t col, int32_t row, int32_t dc, int32_t dr, bool hint) {
  game.marksShown = 1;
  Cell& target = cellAt(col + dc, row + dr);
  const bool jump = dc < -1 || dc > 1 || dr < -1 || dr > 1;
  target.mark = jump ? Mark::Jump : Mark::Clone;
  if (hint) {
    lightSquare(target, kHintBrightening, kHintLift);
  } else {
    lightSquare(target, jump ? kJumpBrightening : kCloneBrightening, 0);
  }
}

}  // namespace

void markTargets(int32_t col, int32_t row, int32_t dc, int32_t dr) {
  markTarget(col, row, dc, dr, false);
}

void markHint(int32_t col, int32_t row, int32_t dc, int32_t dr) {
  Cell& stone = cellAt(col, row);
  stone.selected = 1;
  game.selectedCol = col;
  game.selectedRow = row;
  game.selectionActive = 1;
  lightSquare(stone, kStoneBrightening, 0);
  drawStoneOver(col, row);
  marksState.hintCol = col;
  marksState.hintRow = row;
  markTarget(col, row, dc, dr, true);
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
  if (marksState.hintCol >= 0) {
    const int32_t col = marksState.hintCol, row = marksState.hintRow;
    marksState.hintCol = marksState.hintRow = -1;
    if (inPlay(col, row)) unlightSquare(col, row);
  }
}

void flashSquares(const bool (&changed)[kMaxBoard][kMaxBoard]) {
  dropFlash();
  for (int col = 0; col < game.boardCols; ++col) {
    for (int row = 0; row < game.boardRows; ++row) {
      if (!changed[col][row]) continue;
      marksState.flashed[col][row] = true;
      marksState.flashTicks = kFlashTicks;
      lightSquare(cellAt(col, row), kStoneBrightening, 0);
      drawStoneOver(col, row);
    }
  }
}

void flashTick() {
  if (marksState.flashTicks <= 0) return;
  marksState.flashTicks -= 1;
  const bool still = settled() && !game.selectionActive;
  if (marksState.flashTicks > 0 && still) return;
  marksState.flashTicks = 0;
  for (int col = 0; col < game.boardCols; ++col) {
    for (int row = 0; row < game.boardRows; ++row) {
      if (!marksState.flashed[col][row]) continue;
      marksState.flashed[col][row] = false;
      // A target marked since keeps its mark; the hint's stone its light.
      if (cellAt(col, row).mark != Mark::None) continue;
      if (col == marksState.hintCol && row == marksState.hintRow) continue;
      unlightSquare(col, row);
    }
  }
}
