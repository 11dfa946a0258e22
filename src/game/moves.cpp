#include "game/moves.h"

#include "game/effects.h"
#include "game/levels.h"
#include "game/marks.h"
#include "game/match.h"
#include "io/mouse.h"

namespace {

constexpr int kHitSize = 55;  // the hit box runs from x to x + 55, both included

bool cursorHits(const Cell& cell) {
  return mouse.cursorX >= cell.x && mouse.cursorX <= cell.x + kHitSize && mouse.cursorY >= cell.y &&
         mouse.cursorY <= cell.y + kHitSize;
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
      if (cell.mark == Mark::Clone) {
        clearMarks();
        playMove(rules::Move{rules::kClone, static_cast<int8_t>(squareOn(col, row))});
      }
      if (cell.mark == Mark::Jump) {
        clearMarks();
        playMove(rules::Move{static_cast<int8_t>(squareOn(game.selectedCol, game.selectedRow)),
                             static_cast<int8_t>(squareOn(col, row))});
      }
    }
  }
}

