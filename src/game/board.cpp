/*
 * Holds the one global game state and the steps that begin and end a game on it. A reset places
 * the squares and queues the start stones; judging waits until stones have stopped moving, asks
 * the rules whether the player to move can go on, and otherwise fills the board and records the
 * result.
 */
#include "game/board.h"

#include "game/effects.h"
#include "game/levels.h"

GameState game;

void resetGame() { game = GameState{}; }

namespace {

// Gives every empty square in play to `player`, column by column, without conversions.
void fillEmptySquares(int player) {
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      if (cellAt(c, r).owner == 0) queueGrow(c, r, player, 0);
    }
  }
}

}  // namespace

rules::Position positionOnBoard(int toMove) {
  rules::Position p;
  p.cols = static_cast<int8_t>(game.boardCols);
  p.rows = static_cast<int8_t>(game.boardRows);
  p.toMove = static_cast<int8_t>(toMove);
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      const int32_t owner = cellAt(c, r).owner;
      // Stones are one bit set per player, with player 1 at index 0.
      if (owner == 1 || owner == 2) p.stones[owner - 1] |= rules::bit(squareOn(c, r));
    }
  }
  return p;
}

void resetBoardState(int32_t left, int32_t top) {
  game.gameOver = 0;
  game.movesPlayed = 0;
  clearHistory();
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) {
      Cell& cell = cellAt(c, r);
      cell.x = left + kSquarePitch * c + 2;
      cell.y = top + kSquarePitch * r + 2;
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
  // The counts must be cleared before the start stones are queued, because queueing already counts
  // them.
  game.players[1].pieces = 0;
  game.players[2].pieces = 0;
  const int lastCol = game.boardCols - 1;
  const int lastRow = game.boardRows - 1;
  // Each player gets two opposite corners: on a 5 by 5 board player 1 has (0,0) and (4,4), player
  // 2 has (4,0) and (0,4).
  queueGrow(0, 0, 1, 0);
  queueGrow(lastCol, 0, 2, 0);
  queueGrow(lastCol, lastRow, 1, 0);
  queueGrow(0, lastRow, 2, 0);
}

void keepWinsOnTally() {
  for (int player = 1; player <= 2; ++player) {
    if (game.players[player].wins > kWinsOnTally) game.players[player].wins -= kWinsOnTally;
  }
}

int32_t judgeEndOfGame() {
  // Until growing and jumping stones have landed, the squares' owners are incomplete and could
  // wrongly show a player without a move.
  if (anyGrowActive() || effects.jumpInFlight) return -1;
  const int mover = game.currentPlayer;
  const int other = otherPlayer(mover);
  if (game.players[mover].pieces == 0) {
    // A player without stones loses whatever the counts would say.
    fillEmptySquares(other);
    recordResult(other - 1);
    return other - 1;
  }
  if (rules::hasMove(positionOnBoard(mover), mover)) return -1;
  // A blocked player can still win: with 26 stones to 20 and 3 empty squares on a 7 by 7 board,
  // the fill makes it 26 to 23.
  fillEmptySquares(other);
  // The counts already include the fill that has just been queued.
  const int32_t first = game.players[1].pieces;
  const int32_t second = game.players[2].pieces;
  const int32_t result = first > second ? 0 : (second > first ? 1 : 2);
  recordResult(result);
  return result;
}

void recordResult(int32_t result) {
  game.gameRunning = 0;
  game.gameOver = 1;
  // Results are numbered from 0 but players from 1, hence the + 1. A draw, 2, adds no win.
  if (result == 0 || result == 1) {
    game.players[result + 1].wins += 1;
    keepWinsOnTally();
  }
}

void chooseDefaultOpponent() { game.opponentMode = 1; }
