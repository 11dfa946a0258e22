// A sparring partner written apart from the computer's search (rules/engine.h): a small engine of
// its own, for zolbax-match to measure our levels against something that does not share their
// ideas ("spar", "spar:NODES" and "spar@MS" there). It shares only the rules (positions, moves,
// the end of a game, the hash keys). Bitboards, a hash updated move by move, iterative deepening,
// a principal-variation search with a transposition table of its own, ordering by the table's
// move, the stones a move converts and two killers a ply, and an evaluation of the stone
// difference plus a little safety (own stones next to an empty square the other side reaches
// count a little less). Its budget is counted in its own nodes, or ended by a stop flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "rules/rules.h"

namespace spar {

struct Result {
  bool found = false;
  rules::Move move;
  int score = 0;
  int depth = 0;
  uint64_t nodes = 0;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The move of the side to move within `nodes` nodes, or until `stop` is set (the first
  // iteration always finishes; a cut-off iteration does not count); `seed` breaks ties among the
  // root moves of equal value.
  Result think(const rules::Position& p, uint64_t nodes, uint64_t seed,
               const std::atomic<bool>* stop = nullptr);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace spar
