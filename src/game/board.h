// The board, the two players and the game flags.
#pragma once

#include <cstdint>

constexpr int kMaxBoard = 10;
constexpr int kSquarePitch = 65;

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

// Draws a fresh board of the current size and queues the four start stones.
void resetBoard();
// Ends the game when the player to move has no stone or no move.
void checkEndOfGame();
// 0: player 1 wins, 1: player 2 wins, 2: a draw.
void announceResult(int result);
