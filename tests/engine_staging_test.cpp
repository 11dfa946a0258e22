// The move the top level searches before listing the others where its table has none: it must be
// legal (the search makes it unchecked) and gain as much as any move, on boards of every shape,
// with clones and jumps tied or not, up to a full board but one square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "rules/engine_memory.h"
#include "rules/rules.h"

namespace {

using rules::Move;
using rules::Position;

int gainOf(const Position& p, Move m) {
  return 2 * rules::popcount(rules::conversions(p, m)) + (m.isJump() ? 0 : 1);
}

void expectMostGaining(const Position& p) {
  rules::MoveList list;
  rules::generateMoves(p, list);
  ASSERT_GT(list.size, 0) << rules::formatPosition(p);
  int best = 0;
  for (const Move m : list) best = std::max(best, gainOf(p, m));
  const Move chosen = rules::engine_detail::mostGaining(p);
  ASSERT_TRUE(rules::isLegal(p, chosen)) << rules::formatPosition(p);
  EXPECT_EQ(gainOf(p, chosen), best) << rules::formatPosition(p);
}

TEST(EngineStaging, TheMostGainingMoveIsLegalAndGainsTheMost) {
  struct Case {
    const char* position;
    const char* why;
  };
  const Case cases[] = {
      {"5x5", "the start: only clones gain one"},
      {"10x10", "the largest board"},
      {"10000/02220/02220/02220/00000:1", "a block of the enemy next to a corner stone"},
      {"10000/00222/00222/00222/00000:1", "a block of the enemy two steps away"},
      {"12200/00000/22000/00000/00001:1", "clones and jumps converting alike"},
      {"22222/22222/22222/22222/22210:1", "one empty square, reached by a clone"},
      {"22222/22222/22202/22222/22221:1", "one empty square, reached by a jump alone"},
      {"1000000/0000000/0000000/0000222/0001202/0000222/0000002:1",
       "a jump into a ring of 8 on 7 x 7"},
      {"0000000002/0000000000/0000000000/0000000000/0000000000/1000000000:2",
       "player 2 to move on 10 x 6, nothing to convert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Position p;
    ASSERT_TRUE(rules::parsePosition(c.position, p)) << c.position;
    expectMostGaining(p);
  }
}

// Positions of random games on every board size, each side to move in turn.
TEST(EngineStaging, TheMostGainingMoveHoldsThroughRandomGames) {
  uint64_t state = 42;
  for (int cols = rules::kMinSize; cols <= rules::kMaxSize; ++cols) {
    for (int rows = rules::kMinSize; rows <= rules::kMaxSize; rows += 5 - (cols % 2) * 2) {
      Position p = rules::startPosition(cols, rows);
      rules::MoveList list;
      while (rules::verdict(p).outcome == rules::Outcome::Running) {
        expectMostGaining(p);
        if (HasFatalFailure()) return;
        rules::generateMoves(p, list);
        state = rules::mix(state);
        p = rules::makeMove(p, list.moves[state % static_cast<uint64_t>(list.size)]);
      }
    }
  }
}

}  // namespace
