// The computer's original way of choosing a move, on a rules::Position: one move ahead, one
// reply deep.
//
// Every legal move of the side to move (the game only ever asks for player 2) is tried and scored
// as the stones it wins (1 for a clone, 0 for a jump, plus one per converted enemy stone) minus
// the most of the mover's stones that one enemy move could convert afterwards (the "reply": over
// the empty squares within two steps of an enemy stone, the most mover's stones around one).
// Unlike Position's move list, a clone here is tried once per stone it can grow from: the moves
// are found stone by stone (ascending square, that is column by column and row by row), and for
// each stone target by target (ascending square again), and only the first kMaxCandidates are
// kept. The first move with the best score is chosen, except that a later clone with the same
// score takes its place when it wins a draw from the caller's generator.
//
// No globals: the generator state belongs to the caller and is passed by reference.
#pragma once

#include <cstdint>

#include "rules/rules.h"

namespace rules {

constexpr int kMaxCandidates = 300;

// One tried move.
struct Candidate {
  int8_t from = 0;   // the moving stone's square (also for a clone: the stone it grows from)
  int8_t to = 0;     // the empty target
  int8_t gain = 0;   // 1 for a clone, 0 for a jump, plus one per converted enemy stone
  int8_t reply = 0;  // most of the mover's stones one enemy move converts afterwards
  int8_t net = 0;    // gain - reply
  bool isJump = false;
  // The move as Position's move list names it.
  Move move() const { return Move{isJump ? from : kClone, to}; }
};

struct CandidateList {
  Candidate moves[kMaxCandidates];
  int count = 0;      // kept, at most kMaxCandidates
  int generated = 0;  // every move found, kept or not
};

// The generator: state = state x 214013 + 2531011 (modulo 2^32), yielding bits 16 to 30 of the
// new state, 0 to 32767.
inline int32_t drawFrom(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

// The most of `mover`'s stones around one empty square within two steps of an `enemy` stone
// (0 when there is none): the best conversion count of the enemy's next move. `empty` is the set
// of empty squares in play.
int bestReply(Bits mover, Bits enemy, Bits empty);

// Finds and scores every move of the side to move.
void searchCandidates(const Position& p, CandidateList& list);

// Chooses among the kept moves and returns the index of the chosen one, -1 for an empty list.
// Every clone whose net equals the best so far takes one draw from `rng`, the first move
// included; an odd draw makes it the choice. `draws` receives how many were taken.
int chooseCandidate(const CandidateList& list, uint32_t& rng, int& draws);

// Both together: the move the computer plays, or `found` false when the side has no move.
struct ReplyChoice {
  bool found = false;
  Candidate candidate;
  int draws = 0;
};
ReplyChoice chooseByReply(const Position& p, uint32_t& rng);

}  // namespace rules
