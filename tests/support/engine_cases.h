// Helpers of the search's tests (engine_test.cpp, engine_repetition_test.cpp): positions from
// their notation, a level's settings with a small budget, and positions from random games.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/engine.h"
#include "rules/rules.h"

namespace engine_cases {

using rules::Position;

inline Position parse(const std::string& text) {
  Position p;
  EXPECT_TRUE(rules::parsePosition(text, p)) << text;
  return p;
}

inline constexpr uint64_t kTestBudget = 30'000;

// A level's settings with its budget capped at `budget`.
inline rules::LevelSettings capped(int level, uint64_t budget = kTestBudget) {
  rules::LevelSettings s = rules::levelSettings(level);
  s.budget = std::min(s.budget, budget);
  return s;
}

// A few positions from the middle and the end of games of every size, by random play.
inline std::vector<Position> playedPositions(int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Position> out;
  rules::MoveList list;
  while (static_cast<int>(out.size()) < count) {
    Position p = rules::startPosition(5 + rng() % 6, 5 + rng() % 6);
    const int plies = rng() % 120;
    for (int i = 0; i < plies && rules::verdict(p).outcome == rules::Outcome::Running; ++i) {
      rules::generateMoves(p, list);
      p = rules::makeMove(p, list.moves[rng() % list.size]);
    }
    if (rules::verdict(p).outcome == rules::Outcome::Running) out.push_back(p);
  }
  return out;
}

}  // namespace engine_cases
