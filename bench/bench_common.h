// What several benchmarks share: the thread's processor clock, and the positions of one game.
#pragma once

#include <ctime>
#include <cstdint>
#include <vector>

#include "rules/reply_search.h"
#include "rules/rules.h"

namespace benchcommon {

// Processor time of this thread in seconds: unlike the wall clock it does not count the time
// the thread waited for a core, which on a busy machine swamps the maximum.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double threadMs() { return threadSeconds() * 1e3; }

// The phases of one game of the original computer against itself (a fixed generator state):
// the start, and the positions after 10, 20, ... moves while the game runs.
inline std::vector<rules::Position> gamePositions(int size) {
  std::vector<rules::Position> out;
  rules::Position p = rules::startPosition(size, size);
  uint32_t rng = 12345;
  for (int ply = 0; rules::verdict(p).outcome == rules::Outcome::Running; ++ply) {
    if (ply % 10 == 0) out.push_back(p);
    p = rules::makeMove(p, rules::chooseByReply(p, rng).candidate.move());
  }
  return out;
}

}  // namespace benchcommon
