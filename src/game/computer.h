// The computer opponent (always player 2): one move ahead, one reply deep.
//
// Every legal move of player 2 is tried on a scratch board and scored as the stones it wins
// minus the most player-2 stones that player 1 could convert with one move afterwards. The
// first move with the best score is played, except that a later clone with the same score
// takes its place when it wins a draw from the generator. The search and the choice are the
// rules' (rules/reply_search.h) on the board as it stands; the game keeps the generator and
// commits the move.
#pragma once

#include <cstdint>

#include "game/board.h"
#include "rules/reply_search.h"

struct ComputerState {
  uint32_t rng = 1;  // never reseeded
};
extern ComputerState computer;
void resetComputer();

// Draws the next number 0..32767 from the generator.
int32_t drawRandom();
// The same step on a generator state of the caller's: state = state x 214013 + 2531011,
// yielding bits 16 to 30 of the new state.
int32_t drawFrom(uint32_t& state);

// Plays player 2's move: searches, chooses, commits through commitClone or startJump and
// plays the move's sound. Does nothing when player 2 has no legal move (the frame step never
// calls it then).
void computerMove();

// ---- the search on an owner grid --------------------------------------------------------------
//
// The rules' search and choice in the game's terms (squares by column and row), for the tests
// and the benchmark that look at them on a board of their own.

constexpr int kMaxCandidates = rules::kMaxCandidates;

// One tried move of player 2.
struct CandidateMove {
  int32_t fromCol = 0, fromRow = 0;  // the moving stone
  int32_t toCol = 0, toRow = 0;      // the empty target
  int32_t gain = 0;   // 1 for a clone, 0 for a jump, plus one per converted player-1 stone
  int32_t reply = 0;  // most player-2 stones one move of player 1 converts afterwards
  int32_t net = 0;    // gain - reply
  uint8_t isJump = 0;
};

// Owners of the squares, [column][row]: 0 empty, 1 or 2. Only the squares in play are read.
struct OwnerGrid {
  int32_t owner[kMaxBoard][kMaxBoard];
};

// The moves in the order they are found: source column, source row, column displacement,
// row displacement, all ascending. Only the first kMaxCandidates are kept; `generated` counts
// every move found, kept or not.
struct CandidateList {
  CandidateMove moves[kMaxCandidates];
  int32_t count = 0;
  int32_t generated = 0;
};

// Finds and scores every move of player 2 on a cols x rows board.
void searchCandidates(const OwnerGrid& grid, int32_t cols, int32_t rows, CandidateList& list);

// Chooses among the kept moves and returns the index of the chosen one, -1 for an empty list.
// Every clone whose net equals the best so far takes one draw from `rng`, the first move
// included; `draws` receives how many were taken.
int32_t chooseCandidate(const CandidateList& list, uint32_t& rng, int32_t& draws);

// The owners of the game board's squares in play.
void copyOwners(OwnerGrid& grid);
