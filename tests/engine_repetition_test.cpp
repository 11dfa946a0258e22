// The search and the game's earlier positions: a level ahead never plays into a position the game
// has seen; one behind takes a third repetition as a draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rules/engine.h"
#include "rules/rules.h"
#include "support/engine_cases.h"

namespace {

using engine_cases::capped;
using engine_cases::parse;
using engine_cases::playedPositions;
using rules::Position;

rules::Searcher& searcher() {
  static rules::Searcher s;
  return s;
}

TEST(EngineRepetition, AheadTheLevelsNeverPlayIntoAPositionTheGameHasSeen) {
  // Positions where a level, ahead in stones, plays a jump: told that the game has seen the
  // position after it, the level plays another move, into no position the game has seen.
  const std::vector<Position> positions = playedPositions(300, 8);
  int checked = 0;
  for (size_t i = 0; i < positions.size() && checked < 6; ++i) {
    const Position& p = positions[i];
    if (rules::popcount(p.mine()) <= rules::popcount(p.theirs())) continue;
    const rules::LevelSettings settings = capped(rules::kTopLevel, 3000);
    const rules::SearchResult plain = searcher().searchWith(p, settings, i);
    if (!plain.move.isJump()) continue;
    ++checked;
    const uint64_t seen[] = {rules::hashOf(rules::makeMove(p, plain.move)), rules::hashOf(p)};
    rules::SearchControl control;
    control.history = seen;
    control.historySize = 2;
    const rules::SearchResult r = searcher().searchWith(p, settings, i, control);
    ASSERT_TRUE(r.found);
    EXPECT_FALSE(r.move == plain.move) << rules::formatPosition(p);
    EXPECT_NE(rules::hashOf(rules::makeMove(p, r.move)), seen[0]);
  }
  EXPECT_EQ(checked, 6);
}

TEST(EngineRepetition, BehindALevelTakesAThirdRepetitionAsADraw) {
  // Player 1 has one stone against thirty. Its jump to (2,0) leads to a position the game has
  // seen twice: the third time ends the game as a draw, worth the level's contempt, which it
  // takes before any loss of stones. Seen once, the position is just another losing move.
  const Position p = parse("100222/000222/222222/222222/222222/222222:1");
  const rules::Move jump{static_cast<int8_t>(rules::squareOf(0, 0)),
                         static_cast<int8_t>(rules::squareOf(2, 0))};
  ASSERT_TRUE(rules::isLegal(p, jump));
  const uint64_t child = rules::hashOf(rules::makeMove(p, jump));
  const uint64_t twice[] = {child, rules::hashOf(p), child, rules::hashOf(p)};
  for (int level = 2; level <= rules::kTopLevel; ++level) {
    const rules::LevelSettings settings = capped(level, 5000);
    const int draw = -settings.contempt * rules::kStoneScore;
    rules::SearchControl control;
    control.history = twice;
    control.historySize = 4;
    const rules::SearchResult r = searcher().searchWith(p, settings, 1, control);
    EXPECT_EQ(r.move, jump) << "level " << level;
    EXPECT_EQ(r.score, draw) << "level " << level;
    control.historySize = 2;  // seen once
    const rules::SearchResult once = searcher().searchWith(p, settings, 1, control);
    EXPECT_LT(once.score, draw - 8 * rules::kStoneScore) << "level " << level;
    const rules::SearchResult plain = searcher().searchWith(p, settings, 1);
    EXPECT_EQ(once.score, plain.score) << "level " << level;
  }
}
}  // namespace
