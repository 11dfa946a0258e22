// The owner of a game: the board, the counts, the turn, the level-1 generator, the history and
// the moves in flight live here, and only the functions of this header change them.
//
// Whoever produces a move (a click, the computer at any level, the hint, later a player on
// another machine) hands it to commitMove; Backspace goes through takeBackMove; a new board
// through resetBoardState. The animations (game/effects.h) read the board and report what
// they finish through the four functions under "what the animations report", so that a stone
// counts from the tick it starts to grow and the turn passes when its move has landed.
//
// The first file of game/: it includes nothing of game/ and draws nothing.
#pragma once

#include <cstdint>

#include "gfx/layout.h"
#include "rules/reply_search.h"
#include "rules/rules.h"

// A board has 5 to 10 columns and 5 to 10 rows: the rules' limits.
constexpr int kMinBoard = rules::kMinSize;
constexpr int kMaxBoard = rules::kMaxSize;
using rules::otherPlayer;
using layout::kSquarePitch;
// The tally has room for twenty wins a side.
constexpr int kWinsOnTally = 20;
// Moves of one game that can be taken back: the last 2048 (a game rarely has 200).
constexpr int kHistorySize = 2048;

// Who plays player 2.
enum class Opponent : int32_t { Unchosen = 0, Computer = 1, Human = 2 };
// What a square shows while a stone is selected.
enum class Mark : int32_t { None = 0, Clone = 1, Jump = 2 };
// How a game ended. The values are the ones the replay dumps and the tally read.
enum class Result : int32_t { Running = -1, Player1Wins = 0, Player2Wins = 1, Draw = 2 };

struct Cell {
  int32_t owner = 0;     // 0 none, 1 or 2
  int32_t x = 0, y = 0;  // screen position: the square's interior starts 2 pixels up and left
  Mark mark = Mark::None;
  uint8_t selected = 0;  // the selected stone stands here
};

struct PlayerRecord {
  int32_t red = 0, green = 0, blue = 0;  // colour steps 0..15
  int32_t pieces = 0;
  int32_t wins = 0;
};

// What the game had before one move.
struct HistoryEntry {
  rules::Position position;  // owners, size, the side to move
  int32_t pieces[2] = {0, 0};
  uint32_t rng = 0;          // the level-1 generator
  int32_t movesPlayed = 0;
};

struct GameState {
  Cell board[kMaxBoard][kMaxBoard];  // [column][row]
  int32_t boardCols = 0, boardRows = 0;
  PlayerRecord players[3];  // indexed by player number 1 and 2
  uint8_t gameRunning = 0;
  int32_t currentPlayer = 0;
  Opponent opponent = Opponent::Unchosen;
  uint8_t gameOver = 0;
  uint8_t turnDone = 0;
  uint8_t selectionActive = 0;
  int32_t selectedCol = 0, selectedRow = 0;
  uint8_t marksShown = 0;
  int32_t movesPlayed = 0;  // moves committed since the board was last reset
  rules::Move lastMove;     // the move committed last (a network game sends it)
  uint32_t boards = 0;      // boards reset so far: each game searches with a seed of its own
  uint32_t rng = 1;         // the level-1 computer's generator, never reseeded
  // The moves that can be taken back: entries [first, first + count) of a ring.
  HistoryEntry history[kHistorySize];
  int32_t historyFirst = 0, historyCount = 0;
};
extern thread_local GameState game;
void resetGame();

// ---- the moves in flight ------------------------------------------------------------------------

constexpr int kGrowSlots = 100;
constexpr int kFlipSlots = 10;
// A stone grows in this many frames.
constexpr int kGrowFrames = 5;
// A jump flies this many steps before it lands.
constexpr int kJumpSteps = 20;

struct GrowEffect {
  int32_t col = 0, row = 0;
  int32_t frames = 0;  // 0 = free
  int32_t player = 0;
  int32_t convertAfter = 0;
};

struct FlipEffect {
  int32_t col = 0, row = 0;
  int32_t frames = 0;  // 0 = free
  int32_t newOwner = 0;
};

struct JumpFlight {
  int32_t fromCol = 0, fromRow = 0;
  int32_t toCol = 0, toRow = 0;
  int32_t steps = 0;
  int32_t player = 0;
};

struct EffectsState {
  GrowEffect grows[kGrowSlots];
  FlipEffect flips[kFlipSlots];
  uint8_t flipsActive = 0;
  JumpFlight jump;
  int32_t savedPixels[100][100] = {};  // [i][j]; 0 = nothing to restore
  int32_t savedX = 0, savedY = 0;
  uint8_t jumpInFlight = 0;
};
extern thread_local EffectsState effects;
void resetEffects();

// ---- reading the game ---------------------------------------------------------------------------

inline Cell& cellAt(int col, int row) { return game.board[col][row]; }
inline bool inPlay(int col, int row) {
  return col >= 0 && col < game.boardCols && row >= 0 && row < game.boardRows;
}
// The rules' square index of (col, row).
inline int squareOn(int col, int row) { return rules::squareOf(col, row); }
// The board's owners as a position of the rules, `toMove` (1 or 2) to move. The owners are
// the squares' as they stand: a stone still growing or flying is not on the board yet.
rules::Position positionOnBoard(int toMove);
// The board as a position of the rules with the player to move to move (player 1 before a
// game has a turn).
inline rules::Position positionToMove() { return positionOnBoard(game.currentPlayer == 2 ? 2 : 1); }
// Whether the computer plays the side to move: player 2 against the computer.
bool isComputersTurn();
// Whether a human plays the side to move.
inline bool humanToMove() { return !isComputersTurn(); }
// Whether a growth is under way.
bool anyGrowActive();
// A game runs, is not decided, its turn is open and nothing moves on the board.
bool settled();

// ---- what changes the game ----------------------------------------------------------------------

// Commits `move` of the player to move: notes the game for a take-back, then a clone queues its
// growth (the turn passes once a slot was free; a full table drops the move, note and all) and
// a jump takes off (its stone leaves the source, the turn passes when it lands). Drawing the
// jump's source and the move's sound are the caller's (game/effects.h, playMove). True when a
// clone found a slot or a jump took off.
bool commitMove(const rules::Move& move);
// Takes back the last move (against the computer, its reply and the player's move before it):
// the board's owners, the counts, the turn, the moves played and the generator as they were.
// Only in a settled game (against the computer also while the computer is to move: its search
// is the caller's to abandon); false when there was nothing to take back.
// The squares are not redrawn: the caller compares the owners before and after.
bool takeBackMove();
// A fresh board of the current size whose top left square's line starts at (left, top): every
// square empty at its screen place, no selection, no animation, both counts 0, no history, and
// the four start stones queued. (The grid is drawn by ui/, which then calls this.)
void resetBoardState(int32_t left, int32_t top);
// Ends the turn once its move is done: the other player is to move.
void endTurn();
// The level-1 computer's reply search and choice for player 2, drawing from the game's
// generator.
rules::ReplyChoice chooseLevelOneMove();
// The tally shows at most twenty wins: the twenty-first starts it over at one.
void keepWinsOnTally();
// Judges the end of the game when the player to move has no stone or no move: fills the
// empty squares for the other player, records the result and returns it; Running while the
// game goes on. The result is read from the running counts, which already include the fill
// just queued.
Result judgeEndOfGame();
// The game is over with `result`: the flags, the winner's win, the tally's wrap.
void recordResult(Result result);
// The first full screen starts with the computer as the opponent.
void chooseDefaultOpponent();
// Player 2 is played by `opponent` from now on; a change puts both sides' wins back to 0.
// False when `opponent` played it already (nothing changes).
bool setOpponent(Opponent opponent);
// START: a game runs, player 1 to move. (The board is reset by ui/, which then calls
// resetBoardState.)
void startGame();
// STOP: no game runs; with `putResultAway` a finished game's result is no longer shown either.
void stopGame(bool putResultAway);
// A board of `cols` x `rows` (the caller resets it).
void setBoardSize(int32_t cols, int32_t rows);
// One column (`columns`) or row more (`more`) or fewer, within the rules' limits: at a limit
// nothing changes (the caller resets the board either way).
void stepBoardSize(bool columns, bool more);

// ---- what the animations report -----------------------------------------------------------------

// Queues a stone to grow on (col, row) for `player`; it counts from now on. False when every
// slot is taken: the request is dropped and the stone not counted.
bool queueGrow(int32_t col, int32_t row, int32_t player, int32_t convertAfter);
// Queues a stone to convert to `newOwner`; a full table drops it.
void queueFlip(int32_t col, int32_t row, int32_t newOwner);
// A growth has ended: the square is the player's.
void settleStone(int32_t col, int32_t row, int32_t player);
// A converting stone has shrunk away: its old owner counts one stone less.
void loseStone(int32_t player);
// A jump has landed on (col, row): the square and one more stone are the player's; the turn
// is done.
void landStone(int32_t col, int32_t row, int32_t player);
