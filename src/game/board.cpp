#include "game/board.h"

#include "game/effects.h"
#include "game/levels.h"
#include "gfx/blit.h"
#include "gfx/language.h"
#include "io/sound.h"
#include "ui/drawing.h"

GameState game;

void resetGame() { game = GameState{}; }

namespace {

int otherPlayer(int player) { return player == 1 ? 2 : 1; }

// The result in the display: the win word under the winner's count, the draw word in the
// middle of the two counts.
struct ResultWords {
  const char* win;
  const char* draw;
  int32_t drawX;
};
constexpr ResultWords kGermanResult{"WINS", "REMIS", 105};
constexpr ResultWords kEnglishResult{"WINS", "DRAW", 109};

// Gives every empty square in play to `player`, column by column, without conversions.
void fillEmptySquares(int player) {
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      if (cellAt(c, r).owner == 0) queueGrow(c, r, player, 0);
    }
  }
}

bool hasLegalMove(int player) {
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      if (cellAt(c, r).owner != player) continue;
      for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
          if (inPlay(c + dc, r + dr) && cellAt(c + dc, r + dr).owner == 0) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

void resetBoard() {
  drawBackground();
  drawBoardGrid(game.boardCols, game.boardRows);
  if (game.players[1].wins > 0 || game.players[2].wins > 0) drawTally();
  drawModeFaces(game.opponentMode);
  game.gameOver = 0;
  game.movesPlayed = 0;
  clearHistory();
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      Cell& cell = cellAt(c, r);
      cell.x = drawing.boardLeft + kSquarePitch * c + 2;
      cell.y = drawing.boardTop + kSquarePitch * r + 2;
      cell.owner = 0;
      cell.mark = 0;
      cell.selected = 0;
    }
  }
  // Nothing of the previous board may survive: no selection, no animation.
  game.selectionActive = 0;
  game.marksShown = 0;
  for (GrowEffect& grow : effects.grows) grow.frames = 0;
  for (FlipEffect& flip : effects.flips) flip.frames = 0;
  buildStoneColours(1);
  buildStoneColours(2);
  game.players[1].pieces = 0;
  game.players[2].pieces = 0;
  const int lastCol = game.boardCols - 1;
  const int lastRow = game.boardRows - 1;
  queueGrow(0, 0, 1, 0);
  queueGrow(lastCol, 0, 2, 0);
  queueGrow(lastCol, lastRow, 1, 0);
  queueGrow(0, lastRow, 2, 0);
}

void checkEndOfGame() {
  if (anyGrowActive() || effects.jumpInFlight) return;
  const int mover = game.currentPlayer;
  const int other = otherPlayer(mover);
  if (game.players[mover].pieces == 0) {
    // A player without stones loses whatever the counts would say.
    fillEmptySquares(other);
    announceResult(other - 1);
    return;
  }
  if (hasLegalMove(mover)) return;
  fillEmptySquares(other);
  // The counts already include the fill that has just been queued.
  const int32_t first = game.players[1].pieces;
  const int32_t second = game.players[2].pieces;
  if (first > second) announceResult(0);
  if (second > first) announceResult(1);
  if (first == second) announceResult(2);
}

void announceResult(int result) {
  const ResultWords& say = words.language == Language::English ? kEnglishResult : kGermanResult;
  game.gameRunning = 0;
  game.gameOver = 1;
  if (result == 0) {
    game.players[1].wins += 1;
    drawText(say.win, 57, 147);
    drawTally();
  }
  if (result == 1) {
    game.players[2].wins += 1;
    drawText(say.win, 162, 147);
    drawTally();
  }
  if (result == 2) drawText(say.draw, say.drawX, 147);
  playEffect(soundBank.sndResult);
}
