#include "game/moves.h"

#include "game/board.h"
#include "game/effects.h"
#include "game/levels.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "io/sound.h"

namespace {

constexpr int kInterior = 55;
constexpr int kHitSize = 55;  // the hit box runs from x to x + 55, both included
constexpr double kCloneBrightening = 1.6;
constexpr double kJumpBrightening = 1.25;

bool humanToMove() { return !(game.currentPlayer == 2 && game.opponentMode == 1); }

bool cursorHits(const Cell& cell) {
  return mouse.cursorX >= cell.x && mouse.cursorX <= cell.x + kHitSize && mouse.cursorY >= cell.y &&
         mouse.cursorY <= cell.y + kHitSize;
}

uint16_t brighten(uint8_t channel, double factor) {
  const double v = static_cast<double>(channel) * factor;
  return v > 255.0 ? 255 : static_cast<uint16_t>(v);
}

void selectStone(int32_t col, int32_t row) {
  Cell& cell = cellAt(col, row);
  cell.selected = 1;
  game.selectedCol = col;
  game.selectedRow = row;
  game.selectionActive = 1;
  // The rules say which squares the stone reaches; the marks are drawn in the board's order.
  const int from = squareOn(col, row);
  const rules::Bits targets =
      (rules::neighbours(from) | rules::jumpRing(from)) & positionOnBoard(game.currentPlayer).empty();
  for (int dc = -2; dc <= 2; ++dc) {
    for (int dr = -2; dr <= 2; ++dr) {
      if (inPlay(col + dc, row + dr) && (targets & rules::bit(squareOn(col + dc, row + dr)))) {
        markTargets(col, row, dc, dr);
      }
    }
  }
  // A stone with nothing in reach leaves no selection behind.
  if (!game.marksShown) clearMarks();
}

}  // namespace

void handleMoveInput() {
  if (mouse.clickPending && !effects.jumpInFlight && !effects.flipsActive && !anyGrowActive() &&
      humanToMove() && !thinkingNow()) {
    handleBoardClick();
  }
  // The right button cancels whatever the gates above decided.
  if (mouse.rightButtonDown && game.selectionActive) clearMarks();
}

void handleBoardClick() {
  for (int col = 0; col < game.boardCols; ++col) {
    for (int row = 0; row < game.boardRows; ++row) {
      Cell& cell = cellAt(col, row);
      if (!cursorHits(cell)) continue;
      if (cell.owner == game.currentPlayer) {
        if (cell.selected) {
          clearMarks();
        } else if (!game.selectionActive) {
          selectStone(col, row);
        }
      }
      if (cell.mark == 1) {
        clearMarks();
        commitClone(col, row);
        playEffect(soundBank.sndClone);
      }
      if (cell.mark == 2) {
        clearMarks();
        startJump(col, row, game.selectedCol, game.selectedRow);
        playEffect(soundBank.sndJump);
      }
    }
  }
}

void markTargets(int32_t col, int32_t row, int32_t dc, int32_t dr) {
  game.marksShown = 1;
  Cell& target = cellAt(col + dc, row + dr);
  const bool jump = dc < -1 || dc > 1 || dr < -1 || dr > 1;
  target.mark = jump ? 2 : 1;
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
      if (cell.mark <= 0) continue;
      eraseCursor();
      restoreBackground(cell.x - 2, cell.y - 2, kInterior, kInterior);
      captureUnderCursor();
      cell.mark = 0;
    }
  }
  for (int col = 0; col < game.boardCols; ++col) {
    for (int row = 0; row < game.boardRows; ++row) cellAt(col, row).selected = 0;
  }
}

void commitClone(int32_t col, int32_t row) {
  // The growth raises the mover's count; the turn passes only when a slot was free.
  rememberBeforeMove();
  if (queueGrow(col, row, game.currentPlayer, 1)) {
    game.turnDone = 1;
    game.movesPlayed += 1;
  } else {
    forgetLastNote();
  }
}

void startJump(int32_t toCol, int32_t toRow, int32_t fromCol, int32_t fromRow) {
  // A jump counts as played when it takes off; the turn passes only when it lands.
  rememberBeforeMove();
  game.movesPlayed += 1;
  effects.jumpInFlight = 1;
  effects.jump = JumpFlight{fromCol, fromRow, toCol, toRow, kJumpSteps, game.currentPlayer};
  Cell& source = cellAt(fromCol, fromRow);
  eraseCursor();
  restoreBackground(source.x, source.y, kRestoreSize, kRestoreSize);
  captureUnderCursor();
  source.owner = 0;
  game.players[game.currentPlayer].pieces -= 1;
}
