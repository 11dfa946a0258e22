// The rules as plain values: the notation, the start, the targets of a stone at edges and
// corners, the conversions, the end of a game, the hash, the counts of move sequences against
// the published counts and a plain counter, and the computer's original search against the
// game's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/computer.h"
#include "rules/reply_search.h"
#include "rules/rules.h"
#include "support/computer_reference.h"
#include "support/plain_counter.h"

namespace {

using rules::Bits;
using rules::Move;
using rules::Outcome;
using rules::Position;
using rules::squareOf;

Position parsed(const std::string& text) {
  Position p;
  EXPECT_TRUE(rules::parsePosition(text, p)) << text;
  return p;
}

// ---- notation and start ----------------------------------------------------------------------

TEST(RulesNotation, StartPositionsOfEverySizeReadAndWriteTheCornerStones) {
  for (int cols = rules::kMinSize; cols <= rules::kMaxSize; ++cols) {
    for (int rows = rules::kMinSize; rows <= rules::kMaxSize; ++rows) {
      const Position p = rules::startPosition(cols, rows);
      std::string expected;
      for (int r = 0; r < rows; ++r) {
        if (r > 0) expected += '/';
        for (int c = 0; c < cols; ++c) {
          char ch = '0';
          if ((c == 0 && r == 0) || (c == cols - 1 && r == rows - 1)) ch = '1';
          if ((c == cols - 1 && r == 0) || (c == 0 && r == rows - 1)) ch = '2';
          expected += ch;
        }
      }
      expected += ":1";
      EXPECT_EQ(rules::formatPosition(p), expected);
      EXPECT_EQ(parsed(std::to_string(cols) + "x" + std::to_string(rows)), p);
      EXPECT_EQ(parsed(expected), p);
      EXPECT_EQ(p.count(1), 2);
      EXPECT_EQ(p.count(2), 2);
      EXPECT_EQ(p.empty(), p.inPlay() & ~(p.stones[0] | p.stones[1]));
      EXPECT_EQ(rules::popcount(p.inPlay()), cols * rows);
    }
  }
}

TEST(RulesNotation, AMiddleGameBoardReadsBackAsWritten) {
  const std::string text = "1200000/0211000/0000000/0000000/0000022/0000001:2";
  const Position p = parsed(text);
  EXPECT_EQ(p.cols, 7);
  EXPECT_EQ(p.rows, 6);
  EXPECT_EQ(p.toMove, 2);
  EXPECT_EQ(p.ownerAt(1, 0), 2);
  EXPECT_EQ(p.ownerAt(3, 1), 1);
  EXPECT_EQ(p.ownerAt(6, 5), 1);
  EXPECT_EQ(rules::formatPosition(p), text);
}

TEST(RulesNotation, MalformedTextIsRefusedAndLeavesThePositionAlone) {
  const char* bad[] = {
      "",          "7x",        "x7",           "4x7",        "7x11",       "7x7x",
      "07x7",      "7X7",       "3x10",         "10002/00000/00000/00000/20001",
      "10002/00000/00000/00000/20001:3",        "10002/00000/00000/00000/20001:",
      "10002/00000/00000/00000/20001:12",       "10002/0000/00000/00000/20001:1",
      "10002/00000/00000/00000/2000a:1",        "1000/0000/0000/0000/2000:1",
      "10002/00000/00000/20001:1",              "10002/00000/00000/00000/20001/:1",
      "10000000002/00000000000/00000000000/00000000000/00000000000:1",
  };
  const std::string elevenRows = [] {
    std::string s = "00000";
    for (int i = 0; i < 10; ++i) s += "/00000";
    return s + ":1";
  }();
  Position p = rules::startPosition(6, 6);
  const Position before = p;
  for (const char* text : bad) {
    EXPECT_FALSE(rules::parsePosition(text, p)) << text;
  }
  EXPECT_FALSE(rules::parsePosition(elevenRows, p));
  EXPECT_EQ(p, before);
}

// ---- targets ---------------------------------------------------------------------------------

// A board of one moving stone ('1', player 1 to move), blocking stones ('2') and the targets it
// must have: 'c' an empty clone target, 'j' an empty jump target, '0' empty and out of reach.
struct TargetCase {
  const char* board;
  int clones, jumps;
};

TEST(RulesTargets, AStoneReachesTheEmptySquaresWithinTwoStepsInsideTheBoard) {
  const TargetCase cases[] = {
      // corner of a 5 x 5 board: 3 clone and 5 jump targets
      {"1cj00/ccj00/jjj00/00000/00000", 3, 5},
      // the other corners, on boards of other sizes
      {"0000jc1/0000jcc/0000jjj/0000000/0000000", 3, 5},
      {"000000000/000000000/000000000/000000000/000000000/000000000/000000000/"
       "000000jjj/000000jcc/000000jc1",
       3, 5},
      {"00000/00000/jjj00/ccj00/1cj00", 3, 5},
      // the middle of an edge of a 10 x 10 board
      {"0000000000/0000000000/0000000000/0000000000/0000000000/0000000000/0000000000/"
       "00jjjjj000/00jcccj000/00jc1cj000",
       5, 9},
      // the middle of a 7 x 7 board: all 8 and 16
      {"0000000/0jjjjj0/0jcccj0/0jc1cj0/0jcccj0/0jjjjj0/0000000", 8, 16},
      // next to the last row and column of a 6 x 8 board
      {"000000/000000/000000/000000/00jjjj/00jccc/00jc1c/00jccc", 8, 7},
      // occupied squares are no targets, own or enemy
      {"12j00/c2200/jjj00/00000/00000", 1, 4},
      {"1cj00/c2200/j2200/00000/00000", 2, 2},
      // nothing empty within two steps: no move at all
      {"12200/22200/22200/00000/00000", 0, 0},
  };
  for (const TargetCase& tc : cases) {
    std::string text = tc.board;
    Bits clones = 0, jumps = 0;
    int col = 0, row = 0, source = -1;
    for (char& ch : text) {
      if (ch == '/') {
        ++row;
        col = 0;
        continue;
      }
      if (ch == 'c') clones |= rules::bit(squareOf(col, row));
      if (ch == 'j') jumps |= rules::bit(squareOf(col, row));
      if (ch == '1') source = squareOf(col, row);
      if (ch == 'c' || ch == 'j') ch = '0';
      ++col;
    }
    const Position p = parsed(text + ":1");
    rules::MoveList list;
    rules::generateMoves(p, list);
    Bits gotClones = 0, gotJumps = 0;
    for (const Move& m : list) {
      if (m.isJump()) {
        EXPECT_EQ(m.from, source) << tc.board;
        gotJumps |= rules::bit(m.to);
      } else {
        gotClones |= rules::bit(m.to);
      }
      EXPECT_TRUE(rules::isLegal(p, m)) << tc.board;
    }
    EXPECT_EQ(list.size, tc.clones + tc.jumps) << tc.board;
    EXPECT_EQ(gotClones, clones) << tc.board;
    EXPECT_EQ(gotJumps, jumps) << tc.board;
    EXPECT_EQ(rules::popcount(clones), tc.clones) << tc.board;
    EXPECT_EQ(rules::popcount(jumps), tc.jumps) << tc.board;
    EXPECT_EQ(rules::countMoves(p), list.size) << tc.board;
    EXPECT_EQ(rules::hasMove(p, 1), list.size > 0) << tc.board;
  }
}

TEST(RulesTargets, ACloneIsOneMovePerTargetAJumpOnePerStoneAndTarget) {
  // Two stones share the clone targets between them and each has its own jumps onto (2, 1)
  // and (2, 2).
  const Position p = parsed("11000/00000/00000/00000/00000:1");
  rules::MoveList list;
  rules::generateMoves(p, list);
  int clones = 0, jumpsOnto21 = 0;
  for (const Move& m : list) {
    if (!m.isJump()) ++clones;
    if (m.isJump() && m.to == squareOf(2, 1)) ++jumpsOnto21;
  }
  EXPECT_EQ(clones, 4);  // (2, 0), (0, 1), (1, 1), (2, 1)
  EXPECT_EQ(jumpsOnto21, 1);  // from (0, 0) only: (1, 0) is next to it
  EXPECT_EQ(list.size, 4 + 5 + 6);
}

TEST(RulesTargets, MovesThatBreakTheRulesAreNotLegal) {
  const Position p = parsed("10002/00000/00000/00000/20001:1");
  const Move illegal[] = {
      {rules::kClone, int8_t(squareOf(0, 0))},    // onto an own stone
      {rules::kClone, int8_t(squareOf(4, 0))},    // onto an enemy stone
      {rules::kClone, int8_t(squareOf(2, 0))},    // two steps from every own stone
      {int8_t(squareOf(4, 0)), int8_t(squareOf(2, 0))},  // the enemy's stone
      {int8_t(squareOf(0, 0)), int8_t(squareOf(1, 1))},  // a jump of one step
      {int8_t(squareOf(0, 0)), int8_t(squareOf(3, 0))},  // three steps
      {int8_t(squareOf(0, 0)), int8_t(squareOf(0, 5))},  // outside the board
      {rules::kClone, int8_t(squareOf(5, 0))},    // outside the board
  };
  for (const Move& m : illegal) EXPECT_FALSE(rules::isLegal(p, m)) << int(m.from) << " " << int(m.to);
  EXPECT_TRUE(rules::isLegal(p, Move{rules::kClone, int8_t(squareOf(1, 1))}));
  EXPECT_TRUE(rules::isLegal(p, Move{int8_t(squareOf(0, 0)), int8_t(squareOf(2, 1))}));
}

// ---- conversions -----------------------------------------------------------------------------

struct ConversionCase {
  const char* before;
  int fromCol, fromRow;  // -1: a clone
  int toCol, toRow;
  const char* after;
};

TEST(RulesConversions, TheStonesAroundTheTargetChangeSideAndNothingElse) {
  const ConversionCase cases[] = {
      // a jump into a corner of 5 x 5 turns the three enemy stones around it
      {"02200/22000/10000/00000/00000:1", 0, 2, 0, 0, "11200/11000/00000/00000/00000:2"},
      // converted stones convert nothing further
      {"10000/02200/02220/00000/00000:1", -1, -1, 0, 1, "10000/11200/01220/00000/00000:2"},
      // a jump empties its source and turns the stones around the target only
      {"20000/12000/00000/02020/02220:1", 0, 1, 2, 3, "20000/02000/00000/01110/01110:2"},
      // player 2 converts all eight around a square
      {"111000/101000/111000/000200/000000:2", 3, 3, 1, 1, "222000/222000/222000/000000/000000:1"},
      // the last row of a 10 x 10 board: the first row of the next column is not next to it
      {"0010000000/0000000000/0000000000/0000000000/0000000000/0000000000/0000000000/"
       "0000000000/0200000000/0000000000:2",
       -1, -1, 1, 9, "0010000000/0000000000/0000000000/0000000000/0000000000/0000000000/"
                     "0000000000/0000000000/0200000000/0200000000:1"},
      {"0000000000/0000000000/0000000000/0000000000/0000000000/0000000000/0000000000/"
       "0000000000/0000000000/1200000000:2",
       -1, -1, 0, 8, "0000000000/0000000000/0000000000/0000000000/0000000000/0000000000/"
                     "0000000000/0000000000/2000000000/2200000000:1"},
      // the first row: the last rows of the column before are not next to it
      {"0210000/0000000/0000000/0000000/0000000/0000000/1000000:2", 1, 0, 3, 0,
       "0022000/0000000/0000000/0000000/0000000/0000000/1000000:1"},
      // the right edge: nothing wraps to the left edge
      {"1000021/0000000/0000000/0000000/0000000:2", -1, -1, 6, 1, "1000022/0000002/0000000/0000000/0000000:1"},
      // a stone with nothing around converts nothing
      {"10000/00000/00000/00000/00002:1", -1, -1, 1, 1, "10000/01000/00000/00000/00002:2"},
  };
  for (const ConversionCase& cc : cases) {
    const Position p = parsed(cc.before);
    const Move m{cc.fromCol < 0 ? rules::kClone : int8_t(squareOf(cc.fromCol, cc.fromRow)),
                 int8_t(squareOf(cc.toCol, cc.toRow))};
    ASSERT_TRUE(rules::isLegal(p, m)) << cc.before;
    const Position q = rules::makeMove(p, m);
    EXPECT_EQ(rules::formatPosition(q), cc.after) << cc.before;
    EXPECT_EQ(rules::conversions(p, m), p.theirs() & q.of(p.toMove)) << cc.before;
  }
}

// ---- the end of a game -----------------------------------------------------------------------

struct VerdictCase {
  const char* board;
  Outcome outcome;
  int stones1, stones2;
};

std::string repeatRows(const char* row, int rows) {
  std::string s = row;
  for (int i = 1; i < rows; ++i) s += std::string("/") + row;
  return s;
}

TEST(RulesVerdict, TheSideToMoveIsJudgedAsTheGameJudgesIt) {
  const std::string blockedWithMore = repeatRows("1111220000", 10) + ":1";
  const VerdictCase cases[] = {
      // running: the start, and a side to move that has a move while the other has no stones
      {"10002/00000/00000/00000/20001:1", Outcome::Running, 2, 2},
      {"10000/00000/00000/00000/00001:2", Outcome::Player1Wins, 25, 0},
      {"10000/00000/00000/00000/00001:1", Outcome::Running, 2, 0},
      // no stones: that side loses and the other receives every empty square
      {"22222/22222/22222/22222/22220:1", Outcome::Player2Wins, 0, 25},
      {"110000/000000/000000/000000/000000:2", Outcome::Player1Wins, 30, 0},
      // no move: the other side receives every empty square, then the counts decide
      {"12220/22200/22200/00000/00000:1", Outcome::Player2Wins, 1, 24},
      {"21110/11100/11100/00000/00000:2", Outcome::Player1Wins, 24, 1},
      {blockedWithMore.c_str(), Outcome::Player2Wins, 40, 60},
      // a full board: nothing to fill, the counts decide, equal counts are a draw
      {"111111/111111/111222/222222/222222:1", Outcome::Draw, 15, 15},
      {"111111/111111/111222/222222/222222:2", Outcome::Draw, 15, 15},
      {"11111/11111/11111/22222/22222:2", Outcome::Player1Wins, 15, 10},
      // a draw reached through the fill
      {"111220/111220/111220/111220/111220:1", Outcome::Draw, 15, 15},
  };
  for (const VerdictCase& vc : cases) {
    const Position p = parsed(vc.board);
    const rules::Verdict v = rules::verdict(p);
    EXPECT_EQ(v.outcome, vc.outcome) << vc.board;
    EXPECT_EQ(v.stones1, vc.stones1) << vc.board;
    EXPECT_EQ(v.stones2, vc.stones2) << vc.board;
  }
}

// ---- hashing ---------------------------------------------------------------------------------

TEST(RulesHash, AMoveChangesTheHashByTheKeysOfWhatItChangesAndDistinctPositionsDiffer) {
  std::unordered_map<uint64_t, Position> seen;
  std::vector<Position> layer{rules::startPosition(6, 6)};
  for (int depth = 0; depth < 3; ++depth) {
    std::vector<Position> next;
    for (const Position& p : layer) {
      rules::MoveList list;
      rules::generateMoves(p, list);
      for (const Move& m : list) {
        const Position q = rules::makeMove(p, m);
        uint64_t h = rules::hashOf(p) ^ rules::zobristSideKey();
        for (int player = 1; player <= 2; ++player) {
          for (Bits b = p.of(player) ^ q.of(player); b; b &= b - 1) {
            h ^= rules::zobristKey(player, rules::lowest(b));
          }
        }
        EXPECT_EQ(rules::hashOf(q), h);
        const auto [it, fresh] = seen.emplace(h, q);
        if (!fresh) {
          EXPECT_EQ(it->second, q) << "two positions share hash " << h;
        }
        next.push_back(q);
      }
    }
    layer = std::move(next);
  }
  EXPECT_GT(seen.size(), 1000u);
}

// ---- repetitions -----------------------------------------------------------------------------

TEST(RulesRepetition, AJumpCycleReachesItsThirdRepetitionAfterEightPlies) {
  // Each side has a stone far from the other's: each jumps out and back, no stone converted.
  const Position start = parsed("10000/00000/00000/00000/00002:1");
  const Move cycle[] = {{static_cast<int8_t>(squareOf(0, 0)), static_cast<int8_t>(squareOf(2, 0))},
                        {static_cast<int8_t>(squareOf(4, 4)), static_cast<int8_t>(squareOf(2, 4))},
                        {static_cast<int8_t>(squareOf(2, 0)), static_cast<int8_t>(squareOf(0, 0))},
                        {static_cast<int8_t>(squareOf(2, 4)), static_cast<int8_t>(squareOf(4, 4))}};
  rules::RepetitionCount count;
  Position p = start;
  EXPECT_EQ(count.add(p), 1);
  std::vector<int> timesOfStart;
  for (int ply = 0; ply < 8; ++ply) {
    ASSERT_TRUE(rules::isLegal(p, cycle[ply % 4]));
    p = rules::makeMove(p, cycle[ply % 4]);
    const int times = count.add(p);
    if (p == start) timesOfStart.push_back(times);
    // The positions between come back as often, one cycle behind.
    if (ply < 4) EXPECT_EQ(times, p == start ? 2 : 1) << "ply " << ply;
  }
  EXPECT_EQ(timesOfStart, (std::vector<int>{2, 3}));
  EXPECT_EQ(timesOfStart.back(), rules::kRepetitionsToDraw);
  // The other side to move is another position.
  Position other = start;
  other.toMove = 2;
  EXPECT_EQ(count.add(other), 1);
  count.clear();
  EXPECT_EQ(count.add(start), 1);
}

// ---- counting move sequences -----------------------------------------------------------------

TEST(RulesCount, TheSevenBySevenStartGivesThePublishedCounts) {
  const uint64_t published[] = {16, 256, 6460, 155888, 4752668};
  uint64_t counts[5];
  rules::countSequences(rules::startPosition(7, 7), 5, counts);
  for (int d = 0; d < 5; ++d) EXPECT_EQ(counts[d], published[d]) << "depth " << d + 1;
}

// Positions in the middle of games of every shape, reached by random play from the start.
std::vector<std::string> middleGamePositions() {
  std::vector<std::string> out;
  std::mt19937 random(16);
  const int shapes[][2] = {{5, 5}, {6, 8}, {8, 5}, {7, 7}, {9, 6}, {10, 10}};
  for (const auto& shape : shapes) {
    for (int plies : {6, 18, 40}) {
      Position p = rules::startPosition(shape[0], shape[1]);
      for (int i = 0; i < plies; ++i) {
        rules::MoveList list;
        rules::generateMoves(p, list);
        if (list.size == 0) break;
        p = rules::makeMove(p, list.moves[random() % list.size]);
      }
      out.push_back(rules::formatPosition(p));
    }
  }
  return out;
}

TEST(RulesCount, EverySizeAndMiddleGamesAgreeWithAPlainCounter) {
  std::vector<std::string> positions = middleGamePositions();
  for (const char* start : {"5x5", "5x10", "10x5", "6x9", "8x8", "10x10"}) positions.push_back(start);
  // Ends of games: one side without a move or without stones.
  positions.push_back("12220/22200/22200/00000/00000:1");
  positions.push_back("12220/22200/22200/00000/00000:2");
  positions.push_back("10000/00000/00000/00000/00001:2");
  positions.push_back("10000/00000/00000/00000/00001:1");
  // A clone onto (1,1) takes player 2's last stones; jumps leave squares next to them.
  positions.push_back("12000/20000/00000/00000/00000:1");
  positions.push_back("12100/21000/10000/00000/00000:2");
  for (const std::string& text : positions) {
    const Position p = parsed(text);
    const int depth = p.cols * p.rows > 36 ? 3 : 4;
    uint64_t fast[4], plain[4];
    rules::countSequences(p, depth, fast);
    plaincount::count(plaincount::parse(text), depth, plain);
    for (int d = 0; d < depth; ++d) {
      EXPECT_EQ(fast[d], plain[d]) << text << " depth " << d + 1;
      EXPECT_EQ(rules::countLeaves(p, d + 1), plain[d]) << text << " depth " << d + 1;
    }
  }
}

// ---- counting neighbours ---------------------------------------------------------------------

TEST(RulesNeighbours, TheBitSlicedCountsAreTheStonesAroundEverySquare) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const int cols = 5 + static_cast<int>(random() % 6), rows = 5 + static_cast<int>(random() % 6);
    const Bits inPlay = rules::inPlayMask(cols, rows);
    Bits stones = 0;
    for (int s = 0; s < rules::kSquares; ++s) {
      if ((inPlay & rules::bit(s)) && random() % 3 == 0) stones |= rules::bit(s);
    }
    Bits planes[4];
    rules::neighbourCounts(stones, planes);
    int most = 0;
    Bits targets = 0;
    for (int s = 0; s < rules::kSquares; ++s) {
      if (!(inPlay & rules::bit(s))) continue;
      int count = 0;
      for (int j = 0; j < 4; ++j) count |= ((planes[j] >> s) & 1) ? 1 << j : 0;
      ASSERT_EQ(count, rules::popcount(rules::neighbours(s) & stones)) << "square " << s;
      if (random() % 4 == 0) {
        targets |= rules::bit(s);
        most = std::max(most, count);
      }
    }
    EXPECT_EQ(rules::mostAround(planes, targets), most);
  }
  Bits planes[4];
  rules::neighbourCounts(0, planes);
  EXPECT_EQ(rules::mostAround(planes, rules::inPlayMask(10, 10)), 0);
  EXPECT_EQ(rules::mostAround(planes, 0), 0);
}

// ---- the computer's original search ----------------------------------------------------------

OwnerGrid gridOf(const Position& p) {
  OwnerGrid grid{};
  for (int c = 0; c < p.cols; ++c) {
    for (int r = 0; r < p.rows; ++r) grid.owner[c][r] = p.ownerAt(c, r);
  }
  return grid;
}

// Random boards of every size and density, player 2 to move, many with more than 300 moves:
// the same list, choice and draws as the plain search (a scratch board and a full scan for the
// reply per move, the computer's original way).
TEST(RulesReplySearch, ListsChoosesAndDrawsExactlyAsThePlainSearchDoes) {
  std::mt19937 random(2024);
  int checked = 0, overfull = 0, withJumpChosen = 0, withDraws = 0;
  CandidateList game;
  rules::CandidateList ours;
  for (int round = 0; round < 4000; ++round) {
    Position p;
    p.cols = static_cast<int8_t>(5 + random() % 6);
    p.rows = static_cast<int8_t>(5 + random() % 6);
    p.toMove = 2;
    const unsigned ones = random() % 100, twos = random() % 100;
    for (int c = 0; c < p.cols; ++c) {
      for (int r = 0; r < p.rows; ++r) {
        const unsigned roll = random() % 100;
        if (roll < ones / 2) p.stones[0] |= rules::bit(squareOf(c, r));
        else if (roll < ones / 2 + twos / 2) p.stones[1] |= rules::bit(squareOf(c, r));
      }
    }
    const OwnerGrid grid = gridOf(p);
    reference::search(grid, p.cols, p.rows, game);
    rules::searchCandidates(p, ours);
    ASSERT_EQ(ours.generated, game.generated) << rules::formatPosition(p);
    ASSERT_EQ(ours.count, game.count) << rules::formatPosition(p);
    for (int i = 0; i < game.count; ++i) {
      const CandidateMove& g = game.moves[i];
      const rules::Candidate& o = ours.moves[i];
      ASSERT_EQ(rules::colOf(o.from), g.fromCol) << rules::formatPosition(p) << " #" << i;
      ASSERT_EQ(rules::rowOf(o.from), g.fromRow) << rules::formatPosition(p) << " #" << i;
      ASSERT_EQ(rules::colOf(o.to), g.toCol) << rules::formatPosition(p) << " #" << i;
      ASSERT_EQ(rules::rowOf(o.to), g.toRow) << rules::formatPosition(p) << " #" << i;
      ASSERT_EQ(o.isJump, g.isJump != 0) << rules::formatPosition(p) << " #" << i;
      ASSERT_EQ(o.gain, g.gain) << rules::formatPosition(p) << " #" << i;
      ASSERT_EQ(o.reply, g.reply) << rules::formatPosition(p) << " #" << i;
      ASSERT_EQ(o.net, g.net) << rules::formatPosition(p) << " #" << i;
      ASSERT_TRUE(rules::isLegal(p, o.move()));
    }
    const uint32_t seed = static_cast<uint32_t>(random());
    uint32_t gameRng = seed, ourRng = seed;
    int32_t gameDraws = -1;
    int ourDraws = -2;
    const int32_t gameChoice = reference::choose(game, gameRng, gameDraws);
    const int ourChoice = rules::chooseCandidate(ours, ourRng, ourDraws);
    ASSERT_EQ(ourChoice, gameChoice) << rules::formatPosition(p);
    ASSERT_EQ(ourDraws, gameDraws);
    ASSERT_EQ(ourRng, gameRng);
    uint32_t again = seed;
    const rules::ReplyChoice choice = rules::chooseByReply(p, again);
    ASSERT_EQ(choice.found, gameChoice >= 0);
    if (choice.found) {
      ASSERT_EQ(choice.candidate.to, ours.moves[gameChoice].to);
      ASSERT_EQ(choice.candidate.from, ours.moves[gameChoice].from);
      if (game.moves[gameChoice].isJump) ++withJumpChosen;
    }
    ASSERT_EQ(again, gameRng);
    ASSERT_EQ(choice.found, rules::hasMove(p, 2));
    ++checked;
    if (game.generated > rules::kMaxCandidates) ++overfull;
    if (gameDraws > 1) ++withDraws;
  }
  // The random boards reach the cases that matter.
  EXPECT_EQ(checked, 4000);
  EXPECT_GT(overfull, 50);
  EXPECT_GT(withJumpChosen, 50);
  EXPECT_GT(withDraws, 500);
}

TEST(RulesReplySearch, ASideWithoutAMoveHasNoCandidate) {
  const Position p = parsed("21110/11100/11100/00000/00000:2");
  uint32_t rng = 1;
  const rules::ReplyChoice choice = rules::chooseByReply(p, rng);
  EXPECT_FALSE(choice.found);
  EXPECT_EQ(choice.draws, 0);
  EXPECT_EQ(rng, 1u);
}

}  // namespace
