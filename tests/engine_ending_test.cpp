// The top level's endings against an exhaustive search: for endings with one to six empty squares,
// wherever the exhaustive search proves the exact value (win, draw or loss, then the plies to it
// and the final margin, the fill at the end included), the top level plays a move of that value,
// and a value it calls exact is that value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "rules/engine.h"
#include "rules/rules.h"

namespace {

using rules::Position;

// The value of a position for the side to move, as an interval: every line searched to `plies`
// moves, a line still running there unknown (anything). Ends score as the search scores them:
// a draw 0, a win kWinScore plus the final margin less kPlyScore for each ply from the root.
struct Span {
  int lo, hi;
  bool exact() const { return lo == hi; }
};
constexpr int kUnknown = 1 << 20;
using Memo = std::map<std::pair<uint64_t, int>, Span>;

Span exhaustive(const Position& p, int ply, int plies, Memo& memo) {
  const rules::Verdict v = rules::verdict(p);
  if (v.outcome != rules::Outcome::Running) {
    if (v.outcome == rules::Outcome::Draw) return {0, 0};
    const int winner = v.outcome == rules::Outcome::Player1Wins ? 1 : 2;
    const int score = rules::kWinScore + std::abs(v.stones1 - v.stones2) - rules::kPlyScore * ply;
    return winner == p.toMove ? Span{score, score} : Span{-score, -score};
  }
  if (ply == plies) return {-kUnknown, kUnknown};
  const auto key = std::make_pair(rules::hashOf(p), ply);
  if (const auto it = memo.find(key); it != memo.end()) return it->second;
  rules::MoveList list;
  rules::generateMoves(p, list);
  Span best{-kUnknown, -kUnknown};
  for (const rules::Move m : list) {
    const Span child = exhaustive(rules::makeMove(p, m), ply + 1, plies, memo);
    best.lo = std::max(best.lo, -child.hi);
    best.hi = std::max(best.hi, -child.lo);
  }
  memo[key] = best;
  return best;
}

// An ending of a cols x rows board with `empty` empty squares, by random play (mostly clones).
bool ending(int cols, int rows, int empty, uint32_t seed, Position& out) {
  std::mt19937 rng(seed);
  Position p = rules::startPosition(cols, rows);
  rules::MoveList list;
  while (rules::verdict(p).outcome == rules::Outcome::Running &&
         rules::popcount(p.empty()) > empty) {
    rules::generateMoves(p, list);
    rules::Move m = list.moves[rng() % list.size];
    for (int tries = 0; tries < 6 && m.isJump(); ++tries) m = list.moves[rng() % list.size];
    p = rules::makeMove(p, m);
  }
  if (rules::verdict(p).outcome != rules::Outcome::Running) return false;
  out = p;
  return true;
}

// Values beyond this are wins (and below its negative, losses).
constexpr int kWon = rules::kWinScore / 2;

TEST(EngineEndings, TheTopLevelNeverPlaysAMoveProvenWorse) {
  // Endings of every size class with one to six empty squares. For each root move the exhaustive
  // search bounds its value within a few plies; where it proves one move a win, the top level
  // plays a move that may still win, and where it proves one not lost, a move that may still hold.
  struct Case {
    int cols, rows, empty, plies;
  };
  // Fewer plies where more squares are empty (more moves a ply).
  const Case cases[] = {{5, 5, 1, 6}, {6, 6, 1, 6}, {5, 5, 2, 5}, {7, 6, 2, 5},
                        {5, 6, 3, 4}, {6, 6, 3, 4}, {5, 5, 4, 4}, {6, 5, 5, 3},
                        {5, 5, 6, 3}};
  rules::Searcher searcher;
  rules::LevelSettings settings = rules::levelSettings(rules::kTopLevel);
  settings.budget = 200'000;
  for (const Case& c : cases) {
    int informative = 0;
    for (uint32_t seed = 1; seed < 300 && informative < 3; ++seed) {
      Position p;
      if (!ending(c.cols, c.rows, c.empty, seed * 7919 + static_cast<uint32_t>(c.empty), p)) {
        continue;
      }
      rules::MoveList list;
      rules::generateMoves(p, list);
      if (list.size > 40) continue;
      Memo memo;
      int bestLow = -kUnknown;  // the most the best move is proven to be worth
      for (const rules::Move m : list) {
        bestLow = std::max(bestLow, -exhaustive(rules::makeMove(p, m), 1, c.plies, memo).hi);
      }
      int worstHigh = kUnknown;  // the least any move may be worth
      for (const rules::Move m : list) {
        worstHigh = std::min(worstHigh, -exhaustive(rules::makeMove(p, m), 1, c.plies, memo).lo);
      }
      const bool provenWin = bestLow > kWon, someLoses = worstHigh < -kWon;
      if (!provenWin && !(someLoses && bestLow > -kWon)) continue;
      ++informative;
      const std::string where = rules::formatPosition(p) + " plies " + std::to_string(c.plies);
      const rules::SearchResult r = searcher.searchWith(p, settings, seed);
      ASSERT_TRUE(r.found) << where;
      const int playedHigh = -exhaustive(rules::makeMove(p, r.move), 1, c.plies, memo).lo;
      if (provenWin) {
        EXPECT_GT(playedHigh, kWon) << where << ": a win was there";
        EXPECT_GT(r.score, kWon) << where;
      } else {
        EXPECT_GE(playedHigh, -kWon) << where << ": a move that holds was there";
      }
    }
    EXPECT_GT(informative, 0) << c.cols << "x" << c.rows << " with " << c.empty << " empty";
  }
}

TEST(EngineEndings, AValueCalledExactIsTheExhaustiveOne) {
  // Positions whose every line ends within a few plies (no side can jump): the search calls its
  // value exact, and it is the exhaustive search's, the fill and the final margin included.
  const char* const positions[] = {
      // Player 1 inside, player 2 on the rim, the centre empty: the clone fills the board and
      // loses 9 : 16.
      "22222/21112/21012/21112/22222:1",
      // The same for player 2 inside: it fills the centre and player 1 takes nothing.
      "11111/12221/12021/12221/11111:2",
      // Two holes: player 1's clone takes the rim's corner stones next to it, player 2 fills the
      // last hole and converts back.
      "22222/21112/21002/21112/22222:1",
  };
  rules::Searcher searcher;
  for (const char* text : positions) {
    Position p;
    ASSERT_TRUE(rules::parsePosition(text, p)) << text;
    Memo memo;
    const Span value = exhaustive(p, 0, 8, memo);
    ASSERT_TRUE(value.exact()) << text;
    for (const int contempt : {0, 10}) {
      rules::LevelSettings settings = rules::levelSettings(rules::kTopLevel);
      settings.contempt = contempt;
      const rules::SearchResult r = searcher.searchWith(p, settings, 1);
      ASSERT_TRUE(r.found) << text;
      EXPECT_TRUE(r.exact) << text;
      EXPECT_EQ(r.score, value.lo) << text << " contempt " << contempt;
    }
  }
}

}  // namespace
