// The board, the two players and the game flags.
#pragma once

#include <cstdint>

#include "rules/rules.h"

// A board has 5 to 10 columns and 5 to 10 rows.
constexpr int kMinBoard = 5;
constexpr int kMaxBoard = 10;
constexpr int kSquarePitch = 65;
// The tally has room for twenty wins a side.
constexpr int kWinsOnTally = 20;

struct Cell {
  int32_t owner = 0;     // 0 none, 1 or 2
  int32_t x = 0, y = 0;  // screen position: the square's interior starts 2 pixels up and left
  int32_t mark = 0;      // 0 none, 1 clone target, 2 jump target
  uint8_t selected = 0;  // the selected stone stands here
};

struct PlayerRecord {
  int32_t red = 0, green = 0, blue = 0;  // colour levels 0..15
  int32_t pieces = 0;
  int32_t wins = 0;
};

struct GameState {
  Cell board[kMaxBoard][kMaxBoard];  // [column][row]
  int32_t boardCols = 0, boardRows = 0;
  PlayerRecord players[3];  // indexed by player number 1 and 2
  uint8_t gameRunning = 0;
  int32_t currentPlayer = 0;
  int32_t opponentMode = 0;
  uint8_t gameOver = 0;
  uint8_t turnDone = 0;
  uint8_t selectionActive = 0;
  int32_t selectedCol = 0, selectedRow = 0;
  uint8_t marksShown = 0;
  int32_t movesPlayed = 0;  // moves committed since the board was last reset
};
extern GameState game;
void resetGame();

inline Cell& cellAt(int col, int row) { return game.board[col][row]; }
inline bool inPlay(int col, int row) {
  return col >= 0 && col < game.boardCols && row >= 0 && row < game.boardRows;
}
inline int otherPlayer(int player) { return player == 1 ? 2 : 1; }

// The rules' square index of (col, row).
inline int squareOn(int col, int row) { return rules::squareOf(col, row); }
// The board's owners as a position of the rules, `toMove` (1 or 2) to move. The owners are
// the squares' as they stand: a stone still growing or flying is not on the board yet.
rules::Position positionOnBoard(int toMove);

// A fresh board of the current size whose top left square's line starts at (left, top):
// every square empty at its screen place, no selection, no animation, both counts 0, and
// the four start stones queued. (The grid is drawn by ui/, which then calls this.)
void resetBoardState(int32_t left, int32_t top);
// The tally shows at most twenty wins: the twenty-first starts it over at one.
void keepWinsOnTally();
// Judges the end of the game when the player to move has no stone or no move: fills the
// empty squares for the other player, records the result and returns it (0: player 1 wins,
// 1: player 2 wins, 2: a draw); -1 while the game goes on. The result is read from the
// running counts, which already include the fill just queued.
int32_t judgeEndOfGame();
// The game is over with `result` (as above): the flags, the winner's win, the tally's wrap.
void recordResult(int32_t result);
// The first full screen starts with the computer as the opponent.
void chooseDefaultOpponent();
