// The computer's search: wins it must find, losses it must avoid (and none it may claim that an
// exhaustive search does not confirm), endings played as the exhaustive search plays them,
// the same answer for the same question, variety among equal moves, the node
// budget, no allocation while searching, legal moves everywhere, and no move where there is none.
//
// The levels are searched with their own settings but a budget of at most kTestBudget nodes
// (capped below), so that the whole file takes well under a second of processor time: what a
// level does with its budget does not depend on the budget's size.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rules/engine.h"
#include "rules/rules.h"
#include "support/alloc_counter.h"
#include "support/engine_cases.h"

namespace {

using rules::Position;

using engine_cases::capped;
using engine_cases::kTestBudget;
using engine_cases::parse;
using engine_cases::playedPositions;

// The exact result of a position within `plies` moves for the side to move: 1 a forced win,
// -1 a forced loss, 0 neither (a draw or not decided so soon). Plain full-width minimax, with
// the results already known kept by position and plies.
using Known = std::map<std::pair<std::string, int>, int>;
int solve(const Position& p, int plies, Known* known = nullptr) {
  const rules::Verdict v = rules::verdict(p);
  if (v.outcome != rules::Outcome::Running) {
    if (v.outcome == rules::Outcome::Draw) return 0;
    const int winner = v.outcome == rules::Outcome::Player1Wins ? 1 : 2;
    return winner == p.toMove ? 1 : -1;
  }
  if (plies == 0) return 0;
  std::pair<std::string, int> key;
  if (known) {
    key = {rules::formatPosition(p), plies};
    const auto it = known->find(key);
    if (it != known->end()) return it->second;
  }
  rules::MoveList list;
  rules::generateMoves(p, list);
  int best = -1;
  for (const rules::Move m : list) {
    best = std::max(best, -solve(rules::makeMove(p, m), plies - 1, known));
    if (best == 1) break;
  }
  if (known) (*known)[key] = best;
  return best;
}


// One searcher for the whole file: its table is allocated once, as the game does.
rules::Searcher& searcher() {
  static rules::Searcher s;
  return s;
}

TEST(EngineTactics, FindsTheForcedWinAndAvoidsTheLoss) {
  // Small endings, exactly solved: in the first group one move (rarely two) wins within three
  // plies and none at once; in the second nearly every move loses within four plies and the
  // rest hold out. The levels must keep the win and avoid the loss.
  struct Case {
    const char* board;
    int plies;  // the horizon of the exact check
  };
  const Case cases[] = {
      {"11222/12211/12202/11122/01211:1", 3}, {"12122/11201/12210/12112/12221:1", 3},
      {"01211/21112/22122/21202/11212:1", 3}, {"11022/21211/11112/21220/11212:1", 3},
      {"11212/22222/21121/12111/11200:1", 3}, {"11212/21102/11101/21211/12122:1", 3},
      {"01220/11111/11212/21222/22211:1", 4}, {"22221/12122/22102/11122/22022:1", 4},
      {"22102/11101/11211/12222/22121:1", 4}, {"22212/21221/11211/12120/22120:1", 4},
      {"22221/11111/02212/12112/02211:1", 4}, {"01011/11212/22222/22112/21112:1", 4},
  };
  for (const Case& c : cases) {
    const Position p = parse(c.board);
    const int best = solve(p, c.plies);
    // Make sure the table holds what it claims: not every move is as good as the best.
    rules::MoveList list;
    rules::generateMoves(p, list);
    int asGood = 0;
    for (const rules::Move m : list) asGood += -solve(rules::makeMove(p, m), c.plies - 1) == best;
    ASSERT_LT(asGood, list.size) << c.board;
    ASSERT_GE(best, 0) << c.board;
    // Level 2 looks three plies ahead: the losses four plies away are beyond it.
    for (int level = c.plies <= 3 ? 2 : 3; level <= rules::kTopLevel; ++level) {
      const rules::SearchResult r = searcher().searchWith(p, capped(level), 1);
      ASSERT_TRUE(r.found);
      ASSERT_TRUE(rules::isLegal(p, r.move));
      EXPECT_EQ(-solve(rules::makeMove(p, r.move), c.plies - 1), best)
          << c.board << " level " << level << " plays " << int(r.move.from) << "->"
          << int(r.move.to);
      if (best == 1) {
        EXPECT_GT(r.score, rules::kWinScore / 2) << c.board << " level " << level;
      }
    }
  }
}

// The plies to the end of a game that a search value claims: a won (or lost) end is worth
// kWinScore less kPlyScore a ply, plus a margin below kPlyScore. 0 when it claims none.
int claimedPlies(int score) {
  const int value = score < 0 ? -score : score;
  if (value < rules::kWinScore / 2) return 0;
  return (rules::kWinScore + rules::kPlyScore - 1 - value) / rules::kPlyScore;
}

TEST(EngineTactics, AMoveIsValuedLostOnlyWhenItIsLost) {
  // Player 1 to move, three empty squares. The clone to (4,0) holds for at least eight plies
  // (the exhaustive search); the clones to (5,0) and (5,2) lose. A search that read a bound as
  // a value once valued the holding clone lost in four plies, stopped deepening and played a
  // losing move for another seed; contempt made it likelier.
  const Position p = parse("212200/212221/112220/112222/111222/111222:1");
  const rules::Move holds{rules::kClone, static_cast<int8_t>(rules::squareOf(4, 0))};
  Known known;
  ASSERT_EQ(-solve(rules::makeMove(p, holds), 7, &known), 0);
  rules::MoveList list;
  rules::generateMoves(p, list);
  for (const rules::Move m : list) {
    if (!(m == holds)) {
      ASSERT_EQ(-solve(rules::makeMove(p, m), 7, &known), -1);
    }
  }
  for (const int contempt : {0, 3, 10, 40}) {
    for (uint64_t seed = 0; seed < 4; ++seed) {
      rules::LevelSettings settings = capped(4);
      settings.contempt = contempt;
      const rules::SearchResult r = searcher().searchWith(p, settings, seed);
      ASSERT_TRUE(r.found);
      EXPECT_EQ(r.move, holds) << "contempt " << contempt << " seed " << seed;
      EXPECT_EQ(claimedPlies(r.score), 0) << "contempt " << contempt << " value " << r.score;
      EXPECT_GT(r.depth, 8) << "contempt " << contempt;
    }
  }
  // Each move's value from the other side, searched after it: a win claimed within n plies is
  // one the exhaustive search finds within n plies, whatever the contempt.
  for (const rules::Move m : list) {
    const Position child = rules::makeMove(p, m);
    for (const int contempt : {0, 10}) {
      rules::LevelSettings settings = capped(4);
      settings.contempt = contempt;
      const rules::SearchResult r = searcher().searchWith(child, settings, 1);
      const int plies = claimedPlies(r.score);
      if (plies > 0) {
        EXPECT_EQ(solve(child, plies, &known), r.score > 0 ? 1 : -1)
            << rules::formatPosition(child) << " contempt " << contempt << " value " << r.score;
      }
      EXPECT_EQ(plies > 0, !(m == holds)) << rules::formatPosition(child) << " " << r.score;
    }
  }
}

TEST(EngineTactics, EndingsArePlayedAsTheExhaustiveSearchPlaysThem) {
  // Ends of games on small boards with one to three empty squares, by random play: where the
  // exhaustive search within five plies finds moves of different results, the top level (and
  // level 4) plays one of the best, and claims a win exactly where there is one.
  std::mt19937 rng(44);
  int checked = 0, wins = 0;
  Known known;
  for (int attempt = 0; attempt < 4000 && checked < 12; ++attempt) {
    Position p = rules::startPosition(5, 5 + static_cast<int>(rng() % 2));
    rules::MoveList list;
    while (rules::verdict(p).outcome == rules::Outcome::Running &&
           rules::popcount(p.empty()) > 1 + static_cast<int>(attempt % 3)) {
      rules::generateMoves(p, list);
      // Mostly clones, so that the board fills.
      rules::Move m = list.moves[rng() % list.size];
      for (int tries = 0; tries < 4 && m.isJump(); ++tries) m = list.moves[rng() % list.size];
      p = rules::makeMove(p, m);
    }
    if (rules::verdict(p).outcome != rules::Outcome::Running) continue;
    rules::generateMoves(p, list);
    if (list.size > 24) continue;
    const int plies = 5;
    std::set<int> results;
    int best = -1;
    for (const rules::Move m : list) {
      const int v = -solve(rules::makeMove(p, m), plies - 1, &known);
      results.insert(v);
      best = std::max(best, v);
    }
    if (results.size() < 2) continue;
    ++checked;
    wins += best == 1;
    for (const int level : {4, rules::kTopLevel}) {
      const rules::SearchResult r = searcher().searchWith(p, capped(level, 60'000), 3);
      ASSERT_TRUE(r.found);
      EXPECT_EQ(-solve(rules::makeMove(p, r.move), plies - 1, &known), best)
          << rules::formatPosition(p) << " level " << level;
      EXPECT_EQ(r.score > rules::kWinScore / 2, best == 1)
          << rules::formatPosition(p) << " level " << level << " value " << r.score;
    }
  }
  EXPECT_EQ(checked, 12);
  EXPECT_GT(wins, 0);
  EXPECT_LT(wins, checked);
}

TEST(EngineTactics, AnUnfinishedIterationCountsWhereItFoundBetter) {
  // Every move but the jump (1,3)->(3,2) loses within four plies. The finished iterations of
  // depths 2 and 3 choose a losing move; the holding jump is found by the next iteration,
  // which the budget cuts off. Only the search that counts its unfinished iteration plays it.
  const Position p = parse("22221/12122/22102/11122/22022:1");
  const rules::Move holds{static_cast<int8_t>(rules::squareOf(1, 3)),
                          static_cast<int8_t>(rules::squareOf(3, 2))};
  ASSERT_EQ(-solve(rules::makeMove(p, holds), 3), 0);
  int heldOnlyWithTheUnfinished = 0;
  for (uint64_t budget = 1; budget <= 400; ++budget) {
    rules::LevelSettings settings{60, budget, 0, 0, 0, false};
    const rules::SearchResult finishedOnly = searcher().searchWith(p, settings, 1);
    settings.useUnfinished = true;
    const rules::SearchResult withUnfinished = searcher().searchWith(p, settings, 1);
    // The same search; only the choice at its end differs.
    ASSERT_EQ(withUnfinished.nodes, finishedOnly.nodes) << "budget " << budget;
    ASSERT_EQ(withUnfinished.depth, finishedOnly.depth) << "budget " << budget;
    const bool finishedHolds = -solve(rules::makeMove(p, finishedOnly.move), 3) == 0;
    const bool unfinishedHolds = -solve(rules::makeMove(p, withUnfinished.move), 3) == 0;
    EXPECT_FALSE(finishedHolds && !unfinishedHolds) << "budget " << budget;
    heldOnlyWithTheUnfinished += unfinishedHolds && !finishedHolds;
  }
  EXPECT_GT(heldOnlyWithTheUnfinished, 0);
}

TEST(EngineTactics, TakesTheLastEnemyStonesOnABigBoard) {
  // Player 2's five stones all stand around (5,5); player 1 reaches it by a clone from (4,4)
  // or by jumps, and dozens of other moves convert some of them or none.
  Position p;
  p.cols = 10;
  p.rows = 10;
  p.toMove = 1;
  for (int s : {rules::squareOf(4, 4), rules::squareOf(0, 0), rules::squareOf(9, 9),
                rules::squareOf(3, 6), rules::squareOf(7, 7)}) {
    p.stones[0] |= rules::bit(s);
  }
  for (int s : {rules::squareOf(5, 4), rules::squareOf(4, 5), rules::squareOf(6, 5),
                rules::squareOf(5, 6), rules::squareOf(6, 4)}) {
    p.stones[1] |= rules::bit(s);
  }
  for (int level = 2; level <= rules::kTopLevel; ++level) {
    const rules::SearchResult r = searcher().searchWith(p, capped(level), 9);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.move.to, rules::squareOf(5, 5)) << "level " << level;
    EXPECT_EQ(rules::verdict(rules::makeMove(p, r.move)).outcome, rules::Outcome::Player1Wins);
  }
}

TEST(EngineTactics, ContemptValuesADrawBelowEvenAndStillPrefersItToALoss) {
  // The last empty square, (0,0), lies among player 1's stones only: the clone into it fills
  // the board 18 : 18, and every jump into it leaves a hole beside player 2's stones and loses.
  const Position p = parse("011222/111222/111222/111222/111222/111222:1");
  ASSERT_EQ(solve(p, 3), 0);
  for (const int contempt : {0, 3}) {
    rules::LevelSettings settings = capped(4);
    settings.contempt = contempt;
    const rules::SearchResult r = searcher().searchWith(p, settings, 1);
    ASSERT_TRUE(r.found);
    EXPECT_FALSE(r.move.isJump()) << "contempt " << contempt;
    EXPECT_EQ(r.move.to, rules::squareOf(0, 0)) << "contempt " << contempt;
    EXPECT_EQ(r.score, -contempt * rules::kStoneScore) << "contempt " << contempt;
  }
}

// ---- the levels ------------------------------------------------------------------------------

TEST(EngineLevels, EachLevelIsDeterministic) {
  const std::vector<Position> positions = {
      rules::startPosition(7, 7), rules::startPosition(10, 10), playedPositions(1, 5)[0],
      parse("1000000022/0000000022/0000000222/0000000222/0000000000/0000000000/0000000000/"
            "0000000111/0000001111/2200001111:1")};
  rules::Searcher other;
  for (const Position& p : positions) {
    for (int level = 2; level <= rules::kTopLevel; ++level) {
      const rules::LevelSettings settings = capped(level, 8000);
      const rules::SearchResult a = searcher().searchWith(p, settings, 77);
      // Another search in between, with other positions in the table, changes nothing.
      searcher().searchWith(rules::startPosition(6, 9), settings, 3);
      const rules::SearchResult b = searcher().searchWith(p, settings, 77);
      // And another searcher of the same size, fresh, gives the same answer.
      const rules::SearchResult c = other.searchWith(p, settings, 77);
      for (const rules::SearchResult& x : {b, c}) {
        EXPECT_EQ(a.move, x.move) << rules::formatPosition(p) << " level " << level;
        EXPECT_EQ(a.nodes, x.nodes) << rules::formatPosition(p) << " level " << level;
        EXPECT_EQ(a.score, x.score);
        EXPECT_EQ(a.depth, x.depth);
      }
    }
  }
  // A level is its settings: search() with a level is searchWith() with that level's settings.
  const Position p = rules::startPosition(5, 5);
  const rules::SearchResult byLevel = searcher().search(p, 2, 5);
  const rules::SearchResult bySettings =
      searcher().searchWith(p, rules::levelSettings(2), 5 ^ (uint64_t{2} << 56));
  EXPECT_EQ(byLevel.move, bySettings.move);
  EXPECT_EQ(byLevel.nodes, bySettings.nodes);
}

TEST(EngineLevels, SeedsVaryTheMoveAmongEqualOnes) {
  // The start position of a square board is symmetric (a half turn, and the mirror in the
  // diagonal through player 1's corners), so every move has equal partners.
  const Position p = rules::startPosition(8, 8);
  for (int level = 2; level <= rules::kTopLevel; ++level) {
    std::set<std::pair<int, int>> moves;
    std::set<int> scores;
    for (uint64_t seed = 0; seed < 12; ++seed) {
      const rules::SearchResult r = searcher().searchWith(p, capped(level, 3000), seed);
      moves.insert({r.move.from, r.move.to});
      scores.insert(r.score);
    }
    EXPECT_GE(moves.size(), 2u) << "level " << level;
    EXPECT_EQ(scores.size(), 1u) << "level " << level;  // only moves of the best value
  }
}

TEST(EngineLevels, LevelsGrowAndTheBudgetHolds) {
  for (int level = 3; level <= rules::kTopLevel; ++level) {
    EXPECT_GT(rules::Searcher::budget(level), rules::Searcher::budget(level - 1));
  }
  // Levels beyond the range are its ends.
  EXPECT_EQ(rules::Searcher::budget(1), rules::Searcher::budget(2));
  EXPECT_EQ(rules::Searcher::budget(rules::kTopLevel + 3), rules::Searcher::budget(rules::kTopLevel));
  std::vector<Position> positions = playedPositions(6, 11);
  positions.push_back(rules::startPosition(10, 10));
  for (const Position& p : positions) {
    for (int level = 2; level <= rules::kTopLevel; ++level) {
      std::atomic<uint64_t> progress{0};
      const rules::LevelSettings settings = capped(level, 6000);
      const rules::SearchResult r =
          searcher().searchWith(p, settings, 4, &progress);
      EXPECT_LE(r.nodes, settings.budget + rules::kMaxMoves + 1)
          << rules::formatPosition(p) << " level " << level;
      EXPECT_EQ(progress.load(), r.nodes);
      EXPECT_GE(r.depth, 1);
    }
  }
  // The top level uses its budget in the middle of a big game: its depth is the budget's.
  const rules::SearchResult top =
      searcher().searchWith(rules::startPosition(10, 10), capped(rules::kTopLevel), 4);
  EXPECT_GT(top.nodes, kTestBudget / 2);
}

TEST(EngineLevels, TheTopLevelGoesDeeperBySearchingLateMovesShallowerFirst) {
  // In the same nodes, the top level with its late moves searched shallower first finishes
  // deeper iterations than without, on the whole over positions of random games.
  const std::vector<Position> positions = playedPositions(8, 5);
  int deeper = 0, shallower = 0;
  for (const Position& p : positions) {
    rules::LevelSettings reduced = capped(rules::kTopLevel, 100'000);
    ASSERT_TRUE(reduced.reduceLateMoves);
    rules::LevelSettings plain = reduced;
    plain.reduceLateMoves = false;
    const rules::SearchResult a = searcher().searchWith(p, reduced, 1);
    const rules::SearchResult b = searcher().searchWith(p, plain, 1);
    ASSERT_TRUE(a.found && b.found) << rules::formatPosition(p);
    EXPECT_TRUE(rules::isLegal(p, a.move)) << rules::formatPosition(p);
    if (a.depth > b.depth) ++deeper;
    if (a.depth < b.depth) ++shallower;
  }
  EXPECT_GE(deeper, 4);
  EXPECT_EQ(shallower, 0);
}

TEST(EngineLevels, ProgressIsReportedWhileSearching) {
  // Reported at least every 4096 nodes: a reader sampling it from another thread sees it grow.
  // Here a stop flag set before the search leaves only the first iteration, which still plays.
  const Position p = rules::startPosition(10, 10);
  std::atomic<bool> stop{true};
  std::atomic<uint64_t> progress{0};
  const rules::SearchResult r = searcher().search(p, rules::kTopLevel, 1, &progress, &stop);
  ASSERT_TRUE(r.found);
  EXPECT_TRUE(rules::isLegal(p, r.move));
  EXPECT_EQ(r.depth, 1);
  EXPECT_LE(r.nodes, static_cast<uint64_t>(rules::kMaxMoves + 1));
  EXPECT_EQ(progress.load(), r.nodes);
}

TEST(EngineLevels, EachFinishedIterationIsReported) {
  struct Seen {
    std::vector<int> depths;
    uint64_t lastNodes = 0;
  } seen;
  rules::SearchControl control;
  control.context = &seen;
  control.onIteration = [](void* context, int depth, int, uint64_t nodes) {
    Seen& s = *static_cast<Seen*>(context);
    s.depths.push_back(depth);
    EXPECT_GE(nodes, s.lastNodes);
    s.lastNodes = nodes;
  };
  const rules::SearchResult r =
      searcher().searchWith(rules::startPosition(7, 7), capped(rules::kTopLevel, 5000), 1, control);
  ASSERT_GE(seen.depths.size(), 2u);
  for (size_t i = 0; i < seen.depths.size(); ++i) EXPECT_EQ(seen.depths[i], static_cast<int>(i) + 1);
  EXPECT_EQ(seen.depths.back(), r.depth);
}

TEST(EngineLevels, SearchingAllocatesNothing) {
  if (!alloccount::available()) GTEST_SKIP() << "the sanitizer owns the allocator";
  const std::vector<Position> positions = {rules::startPosition(10, 10), playedPositions(1, 3)[0]};
  rules::Searcher& s = searcher();  // made (and its memory allocated) before counting
  const uint64_t seen[] = {1, 2, 3};
  rules::SearchControl control;
  control.history = seen;
  control.historySize = 3;
  for (const Position& p : positions) {
    for (int level = 2; level <= rules::kTopLevel; ++level) {
      std::atomic<uint64_t> progress{0};
      control.progress = &progress;
      alloccount::reset();
      alloccount::arm();
      const rules::SearchResult r = s.searchWith(p, capped(level, 5000), 2, control);
      alloccount::disarm();
      EXPECT_TRUE(r.found);
      EXPECT_EQ(alloccount::count(), 0u) << "level " << level;
    }
  }
}

TEST(EngineLevels, AlwaysPlaysALegalMove) {
  // Many positions of every size and phase at the cheap settings, a few at every level.
  const std::vector<Position> positions = playedPositions(400, 21);
  const rules::LevelSettings quick{3, 4000, 1};
  for (size_t i = 0; i < positions.size(); ++i) {
    const Position& p = positions[i];
    const rules::SearchResult r = searcher().searchWith(p, quick, i);
    ASSERT_TRUE(r.found) << rules::formatPosition(p);
    ASSERT_TRUE(rules::isLegal(p, r.move)) << rules::formatPosition(p);
    if (i % 50 == 0) {
      for (int level = 2; level <= rules::kTopLevel; ++level) {
        const rules::SearchResult s = searcher().searchWith(p, capped(level, 3000), i);
        ASSERT_TRUE(s.found);
        ASSERT_TRUE(rules::isLegal(p, s.move)) << rules::formatPosition(p) << " level " << level;
      }
    }
  }
}

TEST(EngineLevels, NoMoveMeansNothingFound) {
  const char* boards[] = {
      "11111/11111/11111/11111/11122:2",  // player 2 has stones and no empty square
      "11111/11111/11111/11111/11110:2",  // player 2 has no stones
      "20000/00000/00000/00000/00000:1",  // player 1 has no stones
      "11111/11111/11122/11111/01111:2",  // player 2's stones are more than two steps away
  };
  for (const char* board : boards) {
    const Position p = parse(board);
    for (int level = 2; level <= rules::kTopLevel; ++level) {
      const rules::SearchResult r = searcher().search(p, level, 0);
      EXPECT_FALSE(r.found) << board << " level " << level;
    }
  }
}

}  // namespace
