// The computer opponent: how it scores moves, how it chooses among them and how many numbers
// it draws, that the fast search agrees with the plain one everywhere, the commit of its move,
// and whole games against it through the replay tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/match.h"
#include "game/computer.h"
#include "game/effects.h"
#include "gfx/display.h"
#include "support/computer_reference.h"
#include "support/fixture.h"
#include "ui/drawing.h"

namespace {

using testsupport::ProgramTest;

// Generator states whose next draw is odd (41) and even (6334): program start, and program
// start after two draws.
constexpr uint32_t kOddNext = 1;
constexpr uint32_t kEvenNext = 3357800067u;

// How many draws lead from one generator state to another (-1: none within 100,000).
int drawsBetween(uint32_t before, uint32_t after) {
  for (int n = 0; n <= 100000; ++n) {
    if (before == after) return n;
    drawFrom(before);
  }
  return -1;
}

// A board written as one string of owner digits per row, row 0 first; character c of row r is
// square (c, r).
struct Position {
  OwnerGrid grid{};
  int32_t cols = 0, rows = 0;
};
Position positionOf(const std::vector<std::string>& rows) {
  Position p;
  p.rows = static_cast<int32_t>(rows.size());
  p.cols = static_cast<int32_t>(rows[0].size());
  for (int r = 0; r < p.rows; ++r) {
    for (int c = 0; c < p.cols; ++c) p.grid.owner[c][r] = rows[r][c] - '0';
  }
  return p;
}

struct Move {
  int fromCol, fromRow, toCol, toRow, isJump;
  bool operator==(const Move&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Move& m) {
  return out << (m.isJump ? "jump " : "clone ") << "(" << m.fromCol << "," << m.fromRow << ")->("
             << m.toCol << "," << m.toRow << ")";
}
Move moveOf(const CandidateMove& m) { return {m.fromCol, m.fromRow, m.toCol, m.toRow, m.isJump}; }
constexpr Move kNoMove{-1, -1, -1, -1, -1};

// The kept record of a move, or null.
const CandidateMove* find(const CandidateList& list, int fc, int fr, int tc, int tr) {
  for (int i = 0; i < list.count; ++i) {
    const CandidateMove& m = list.moves[i];
    if (m.fromCol == fc && m.fromRow == fr && m.toCol == tc && m.toRow == tr) return &m;
  }
  return nullptr;
}

std::string describe(const CandidateMove& m) {
  std::ostringstream o;
  o << moveOf(m) << " gain " << m.gain << " reply " << m.reply << " net " << m.net;
  return o.str();
}

// The search and the choice, fast and plain, on one position from one generator state.
struct Outcome {
  Move move = kNoMove;
  int32_t index = -1;
  int32_t draws = 0;
  uint32_t rngAfter = 0;
};
Outcome runFast(const Position& p, uint32_t rng, CandidateList& list) {
  searchCandidates(p.grid, p.cols, p.rows, list);
  Outcome o;
  o.index = chooseCandidate(list, rng, o.draws);
  if (o.index >= 0) o.move = moveOf(list.moves[o.index]);
  o.rngAfter = rng;
  return o;
}
Outcome runReference(const Position& p, uint32_t rng, CandidateList& list) {
  reference::search(p.grid, p.cols, p.rows, list);
  Outcome o;
  o.index = reference::choose(list, rng, o.draws);
  if (o.index >= 0) o.move = moveOf(list.moves[o.index]);
  o.rngAfter = rng;
  return o;
}

// ---- the choice among scored moves ----------------------------------------------------------

struct Scored {
  int net;
  int isJump;
};
struct ChoiceCase {
  const char* name;
  std::vector<Scored> moves;
  uint32_t rng;
  int chosen;
  int draws;
};
const ChoiceCase kChoices[] = {
    {"the best starts at the first net, not at 0: all negative, the first is not the best",
     {{-5, 1}, {-3, 0}, {-4, 0}, {-3, 1}}, kOddNext, 1, 0},
    {"a clone as first record draws, and the draw changes nothing (odd)", {{2, 0}}, kOddNext, 0, 1},
    {"a clone as first record draws, and the draw changes nothing (even)", {{2, 0}}, kEvenNext, 0, 1},
    {"a clone equal to a jump before it takes over on an odd draw", {{2, 1}, {2, 0}}, kOddNext, 1, 1},
    {"a clone equal to a jump before it stays behind on an even draw", {{2, 1}, {2, 0}}, kEvenNext, 0, 1},
    {"a jump equal to a clone before it never takes over (odd)", {{2, 0}, {2, 1}}, kOddNext, 0, 1},
    {"a jump equal to a clone before it never takes over (even)", {{2, 0}, {2, 1}}, kEvenNext, 0, 1},
    {"a jump equal to the best jump never takes over", {{2, 1}, {2, 1}, {1, 0}}, kOddNext, 0, 0},
    {"clones equal to the best so far draw although a higher net follows",
     {{1, 0}, {1, 0}, {3, 1}}, kOddNext, 2, 2},
    {"after the best rises, a clone of the new best draws (odd, odd)",
     {{1, 0}, {3, 1}, {3, 0}}, kOddNext, 2, 2},
    {"after the best rises, a clone of the new best draws (even, even)",
     {{1, 0}, {3, 1}, {3, 0}}, kEvenNext, 1, 2},
    {"a clone of the old best draws no more once the best has risen",
     {{1, 1}, {3, 0}, {1, 0}, {1, 0}}, kEvenNext, 1, 0},
    // Draws from state 1: 41 odd, 18467 odd, 6334 even, 26500 even.
    {"the last winning clone stands", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, kOddNext, 1, 4},
    {"a higher net displaces whatever won a draw before", {{0, 1}, {0, 0}, {4, 1}}, kOddNext, 2, 1},
    {"nothing to choose", {}, kOddNext, -1, 0},
};

TEST(ComputerChoice, BestNetFirstFoundWithDrawsForEqualClones) {
  for (const ChoiceCase& c : kChoices) {
    SCOPED_TRACE(c.name);
    CandidateList list;
    for (const Scored& s : c.moves) {
      CandidateMove& m = list.moves[list.count++];
      m.net = s.net;
      m.isJump = static_cast<uint8_t>(s.isJump);
      m.toCol = list.count;  // tells the records apart
    }
    list.generated = list.count;
    uint32_t rng = c.rng;
    int32_t draws = -1;
    EXPECT_EQ(chooseCandidate(list, rng, draws), c.chosen);
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(drawsBetween(c.rng, rng), c.draws) << "the generator moved by the draws taken";

    uint32_t refRng = c.rng;
    int32_t refDraws = -1;
    EXPECT_EQ(reference::choose(list, refRng, refDraws), c.chosen) << "the plain choice";
    EXPECT_EQ(refDraws, c.draws);
    EXPECT_EQ(refRng, rng);
  }
}

TEST(ComputerChoice, GeneratorStepsFromOneAndStaysInRange) {
  uint32_t state = 1;
  const int32_t first[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int32_t want : first) EXPECT_EQ(drawFrom(state), want);
  EXPECT_EQ(drawsBetween(1, kEvenNext), 2);
  for (int i = 0; i < 100000; ++i) {
    const int32_t r = drawFrom(state);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

// ---- hand-made positions --------------------------------------------------------------------

struct PositionCase {
  const char* name;
  std::vector<std::string> rows;
  uint32_t rng;
  Move move;
  int draws;
};
const PositionCase kPositions[] = {
    // The only empty square is next to the only computer stone; it turns four stones and
    // leaves nothing for a reply.
    {"single move, a clone: one draw",
     {"21111", "01111", "11111", "11111", "11111"}, kOddNext, {0, 0, 0, 1, 0}, 1},
    {"single move, a clone: one draw whatever it shows",
     {"21111", "01111", "11111", "11111", "11111"}, kEvenNext, {0, 0, 0, 1, 0}, 1},
    {"single move, a jump: no draw", {"21011", "11111", "11111", "11111", "11111"}, kOddNext,
     {0, 0, 2, 0, 1}, 0},
    // Both moves are jumps into (0, 4) turning three stones; leaving (2, 3) opens a square
    // next to five computer stones (net -2), leaving (2, 4) one next to four (net -1).
    {"every net negative: the least negative, found second",
     {"11121", "22111", "11121", "11221", "01212"}, kOddNext, {2, 4, 0, 4, 1}, 0},
    // (2, 0) jumps to (0, 1) or clones to (1, 0); both end at net 1, the jump found first.
    {"a jump found before a clone of equal net: the clone takes over on an odd draw",
     {"10212", "01111", "11111", "11101", "01111"}, kOddNext, {2, 0, 1, 0, 0}, 1},
    {"a jump found before a clone of equal net: it stays on an even draw",
     {"10212", "01111", "11111", "11101", "01111"}, kEvenNext, {2, 0, 0, 1, 1}, 1},
    // (1, 1) clones to (1, 0) (gain 5, reply 0) or jumps to (1, 3) (gain 8, reply 3).
    {"a clone found before a jump of equal net: the jump never takes over (odd)",
     {"10111", "12111", "11111", "10110", "11101"}, kOddNext, {1, 1, 1, 0, 0}, 1},
    {"a clone found before a jump of equal net: the jump never takes over (even)",
     {"10111", "12111", "11111", "10110", "11101"}, kEvenNext, {1, 1, 1, 0, 0}, 1},
    // Two clones of net 1 draw before the jump of net 6 is found.
    {"clones draw at the best so far though a better jump follows",
     {"10102", "11110", "11111", "11011", "11112"}, kOddNext, {4, 4, 2, 3, 1}, 2},
    // Two corners each watched by three computer stones: every clone fills one and leaves the
    // other (net -2); every jump opens a square next to five (net -5). Six clones draw.
    {"six equal clones, the last odd draw wins (41 18467 6334 26500 19169 15724)",
     {"02220", "22222", "11111", "11111", "11111"}, kOddNext, {3, 1, 4, 0, 0}, 6},
    {"six equal clones, the last odd draw wins (6334 26500 19169 15724 11478 29358)",
     {"02220", "22222", "11111", "11111", "11111"}, kEvenNext, {1, 1, 0, 0, 0}, 6},
    {"no move at all: nothing chosen, nothing drawn",
     {"12111", "11111", "11111", "11111", "11112"}, kOddNext, kNoMove, 0},
    {"a board that is not square", {"2101111", "1111111", "1111111", "1111111", "1111111"},
     kOddNext, {0, 0, 2, 0, 1}, 0},
};

TEST(ComputerSearch, HandMadePositionsGiveTheirMoveAndDraws) {
  for (const PositionCase& c : kPositions) {
    SCOPED_TRACE(c.name);
    const Position p = positionOf(c.rows);
    CandidateList fast, plain;
    const Outcome f = runFast(p, c.rng, fast);
    const Outcome r = runReference(p, c.rng, plain);
    EXPECT_EQ(f.move, c.move);
    EXPECT_EQ(f.draws, c.draws);
    EXPECT_EQ(drawsBetween(c.rng, f.rngAfter), c.draws);
    EXPECT_EQ(r.move, c.move) << "the plain search";
    EXPECT_EQ(r.draws, c.draws) << "the plain search";
  }
}

struct ScoreCase {
  const char* name;
  std::vector<std::string> rows;
  Move move;
  int gain, reply;
};
const ScoreCase kScores[] = {
    {"a jump that turns nothing gains 0", {"20000", "00000", "00000", "00000", "00001"},
     {0, 0, 2, 2, 1}, 0, 1},
    {"a clone that turns nothing gains 1", {"20000", "00000", "00000", "00000", "00001"},
     {0, 0, 1, 1, 0}, 1, 1},
    {"no player-1 stone: no reply", {"20000", "00000", "00000", "00000", "00000"},
     {0, 0, 1, 1, 0}, 1, 0},
    // The only square left empty is the one the jump vacated; the human moving there turns
    // the two stones the jump itself turned.
    {"the vacated square is empty and the turned stones are the computer's",
     {"21011", "11111", "11111", "11111", "11111"}, {0, 0, 2, 0, 1}, 5, 2},
    {"the vacated square counts with the stones that stay",
     {"22011", "21111", "11111", "11111", "11111"}, {0, 0, 2, 0, 1}, 4, 3},
    // The clone turns (2, 0) and (2, 1); (3, 0) stays empty beside them.
    {"the stones a clone turns count for the reply", {"20101", "11111", "11111", "11111", "11111"},
     {0, 0, 1, 0, 0}, 5, 2},
    // Player 1's stones are three steps from the only empty squares.
    // Player 1's one stone reaches columns 4 to 6; the squares next to the computer's stones
    // lie in columns 0 to 2.
    {"empty squares out of player 1's reach give no reply",
     {"2000001", "0000000", "0000000", "0000000", "0000000"}, {0, 0, 1, 1, 0}, 1, 0},
    {"a square next to eight computer stones", {"22222", "20202", "22222", "11111", "11111"},
     {0, 0, 1, 1, 0}, 1, 8},
};

TEST(ComputerSearch, GainAndReplyOfSingleMoves) {
  for (const ScoreCase& c : kScores) {
    SCOPED_TRACE(c.name);
    const Position p = positionOf(c.rows);
    CandidateList fast;
    searchCandidates(p.grid, p.cols, p.rows, fast);
    const CandidateMove* m = find(fast, c.move.fromCol, c.move.fromRow, c.move.toCol, c.move.toRow);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->isJump, c.move.isJump);
    EXPECT_EQ(m->gain, c.gain);
    EXPECT_EQ(m->reply, c.reply);
    EXPECT_EQ(m->net, c.gain - c.reply);
    const CandidateMove plain = reference::scoreMove(p.grid, p.cols, p.rows, c.move.fromCol,
                                                     c.move.fromRow, c.move.toCol - c.move.fromCol,
                                                     c.move.toRow - c.move.fromRow);
    EXPECT_EQ(plain.gain, c.gain) << "the plain score";
    EXPECT_EQ(plain.reply, c.reply) << "the plain score";
  }
}

TEST(ComputerSearch, MovesAreFoundBySourceThenDisplacement) {
  // Two stones, each with its own empty squares; the order is source column, source row,
  // column displacement, row displacement.
  const Position p = positionOf({"00000", "02000", "00000", "00000", "00002"});
  CandidateList list;
  searchCandidates(p.grid, p.cols, p.rows, list);
  std::vector<Move> want;
  for (const auto& [c, r] : {std::pair{1, 1}, std::pair{4, 4}}) {
    for (int dc = -2; dc <= 2; ++dc) {
      for (int dr = -2; dr <= 2; ++dr) {
        const int tc = c + dc, tr = r + dr;
        if (tc < 0 || tc >= 5 || tr < 0 || tr >= 5 || (dc == 0 && dr == 0)) continue;
        want.push_back({c, r, tc, tr, (dc < -1 || dc > 1 || dr < -1 || dr > 1) ? 1 : 0});
      }
    }
  }
  ASSERT_EQ(list.count, static_cast<int32_t>(want.size()));
  EXPECT_EQ(list.generated, list.count);
  for (int i = 0; i < list.count; ++i) EXPECT_EQ(moveOf(list.moves[i]), want[i]) << i;
}

TEST(ComputerSearch, OnlyTheFirst300MovesCompete) {
  // Computer stones on every even column and row of a 10 x 10 board make 315 moves; the one
  // player-1 stone in the corner takes one of them. Only (8, 8) can clone next to it and win
  // it (net 2), and its moves come last: (8, 8)->(8, 9) is the 311th move found.
  const Position p = positionOf({"2020202020", "0000000000", "2020202020", "0000000000",
                                 "2020202020", "0000000000", "2020202020", "0000000000",
                                 "2020202020", "0000000001"});
  CandidateList fast, plain;
  const Outcome f = runFast(p, kOddNext, fast);
  const Outcome r = runReference(p, kOddNext, plain);
  EXPECT_EQ(fast.count, 300);
  EXPECT_EQ(fast.generated, 314);
  EXPECT_EQ(plain.count, 300);
  EXPECT_EQ(plain.generated, 314);
  EXPECT_EQ(find(fast, 8, 8, 8, 9), nullptr) << "found after the list was full";

  const CandidateMove late = reference::scoreMove(p.grid, p.cols, p.rows, 8, 8, 0, 1);
  EXPECT_EQ(late.net, 2) << describe(late);
  ASSERT_GE(f.index, 0);
  EXPECT_LT(f.index, 300);
  EXPECT_EQ(fast.moves[f.index].net, 1) << describe(fast.moves[f.index]);
  for (int i = 0; i < fast.count; ++i) ASSERT_LE(fast.moves[i].net, 1) << describe(fast.moves[i]);
  EXPECT_EQ(f.move, r.move);
  EXPECT_EQ(f.draws, r.draws);
  EXPECT_GT(f.draws, 1);
}

// ---- the fast search against the plain one ---------------------------------------------------

void expectSameLists(const CandidateList& fast, const CandidateList& plain) {
  ASSERT_EQ(fast.count, plain.count);
  ASSERT_EQ(fast.generated, plain.generated);
  for (int i = 0; i < fast.count; ++i) {
    const CandidateMove& a = fast.moves[i];
    const CandidateMove& b = plain.moves[i];
    ASSERT_TRUE(moveOf(a) == moveOf(b) && a.gain == b.gain && a.reply == b.reply && a.net == b.net)
        << "record " << i << ": " << describe(a) << " against " << describe(b);
  }
}

std::string render(const Position& p) {
  std::string s;
  for (int r = 0; r < p.rows; ++r) {
    for (int c = 0; c < p.cols; ++c) s += static_cast<char>('0' + p.grid.owner[c][r]);
    s += '\n';
  }
  return s;
}

TEST(ComputerSearch, FastSearchAgreesWithThePlainOneOnRandomPositions) {
  std::mt19937 random(20240611u);
  int fullLists = 0, withDraws = 0, negative = 0;
  for (int n = 0; n < 6000; ++n) {
    Position p;
    p.cols = std::uniform_int_distribution<int>(5, 10)(random);
    p.rows = std::uniform_int_distribution<int>(5, 10)(random);
    // Anything from a nearly empty to a nearly full board, with either side ahead.
    const double empty = std::uniform_real_distribution<double>(0.02, 0.95)(random);
    const double twos = std::uniform_real_distribution<double>(0.05, 0.95)(random);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Squares outside play hold leftovers that must not be read.
    for (int c = 0; c < kMaxBoard; ++c) {
      for (int r = 0; r < kMaxBoard; ++r) p.grid.owner[c][r] = (c + r) % 3;
    }
    for (int c = 0; c < p.cols; ++c) {
      for (int r = 0; r < p.rows; ++r) {
        p.grid.owner[c][r] = unit(random) < empty ? 0 : unit(random) < twos ? 2 : 1;
      }
    }
    const uint32_t rng = random();
    CandidateList fast, plain;
    const Outcome f = runFast(p, rng, fast);
    const Outcome r = runReference(p, rng, plain);
    SCOPED_TRACE(render(p));
    expectSameLists(fast, plain);
    ASSERT_EQ(f.index, r.index);
    ASSERT_EQ(f.draws, r.draws);
    ASSERT_EQ(f.rngAfter, r.rngAfter);
    fullLists += fast.generated > kMaxCandidates;
    withDraws += f.draws > 1;
    negative += f.index >= 0 && fast.moves[f.index].net < 0;
  }
  // The positions reach the cases that matter.
  EXPECT_GT(fullLists, 50);
  EXPECT_GT(withDraws, 1000);
  EXPECT_GT(negative, 50);
}

// ---- the move on the game board --------------------------------------------------------------

// A started program with a running game against the computer on the given board, the
// computer to move, and no animation running.
void setUpGame(const std::vector<std::string>& rows) {
  ASSERT_FALSE(testsupport::startUp().has_value());
  ASSERT_TRUE(lockBackBuffer());
  game.boardRows = static_cast<int32_t>(rows.size());
  game.boardCols = static_cast<int32_t>(rows[0].size());
  resetBoard();
  for (GrowEffect& g : effects.grows) g.frames = 0;
  game.players[1].pieces = game.players[2].pieces = 0;
  for (int r = 0; r < game.boardRows; ++r) {
    for (int c = 0; c < game.boardCols; ++c) {
      cellAt(c, r).owner = rows[r][c] - '0';
      if (cellAt(c, r).owner != 0) game.players[cellAt(c, r).owner].pieces += 1;
    }
  }
  game.gameRunning = 1;
  game.opponent = Opponent::Computer;
  game.currentPlayer = 2;
  headless::machine.sounds.clear();
}

using testsupport::runningGrows;

TEST_F(ProgramTest, ComputerCloneQueuesTheGrowthAndPassesTheTurn) {
  setUpGame({"10212", "01111", "11111", "11101", "01111"});
  game.rng = kOddNext;
  computerMove();
  EXPECT_EQ(drawsBetween(kOddNext, game.rng), 1);
  ASSERT_EQ(runningGrows(), 1);
  const GrowEffect& g = effects.grows[0];
  EXPECT_EQ(g.col, 1);
  EXPECT_EQ(g.row, 0);
  EXPECT_EQ(g.frames, 5);
  EXPECT_EQ(g.player, 2);
  EXPECT_EQ(g.convertAfter, 1);
  EXPECT_EQ(game.players[2].pieces, 3);
  EXPECT_EQ(game.turnDone, 1);
  EXPECT_EQ(effects.jumpInFlight, 0);
  EXPECT_EQ(cellAt(1, 0).owner, 0) << "the square is taken when the stone has grown";
  EXPECT_EQ(headless::machine.sounds, std::vector<std::string>{"clone"});
}

TEST_F(ProgramTest, ComputerJumpStartsTheFlightWithTheTargetFirst) {
  // The same position from an even draw: the jump (2, 0) -> (0, 1) found first stays.
  setUpGame({"10212", "01111", "11111", "11101", "01111"});
  game.rng = kEvenNext;
  computerMove();
  EXPECT_EQ(drawsBetween(kEvenNext, game.rng), 1);
  EXPECT_EQ(effects.jumpInFlight, 1);
  EXPECT_EQ(effects.jump.fromCol, 2);
  EXPECT_EQ(effects.jump.fromRow, 0);
  EXPECT_EQ(effects.jump.toCol, 0);
  EXPECT_EQ(effects.jump.toRow, 1);
  EXPECT_EQ(effects.jump.player, 2);
  EXPECT_EQ(cellAt(2, 0).owner, 0) << "the source square empties";
  EXPECT_EQ(game.players[2].pieces, 1);
  EXPECT_EQ(game.turnDone, 0) << "the turn passes when the stone lands";
  EXPECT_EQ(runningGrows(), 0);
  EXPECT_EQ(headless::machine.sounds, std::vector<std::string>{"jump"});
}

TEST_F(ProgramTest, ComputerWithoutAMoveDoesNothing) {
  setUpGame({"12111", "11111", "11111", "11111", "11112"});
  computerMove();
  EXPECT_EQ(game.rng, 1u);
  EXPECT_EQ(runningGrows(), 0);
  EXPECT_EQ(effects.jumpInFlight, 0);
  EXPECT_EQ(game.turnDone, 0);
  EXPECT_TRUE(headless::machine.sounds.empty());
}

TEST_F(ProgramTest, ComputerPlaysWhatThePlainSearchChoosesOnTheGameBoard) {
  // The game board's squares outside play hold stones of an earlier, larger board.
  setUpGame({"2020202", "0000000", "0012100", "0000000", "2000001", "0000000"});
  for (int c = 0; c < kMaxBoard; ++c) {
    for (int r = 0; r < kMaxBoard; ++r) {
      if (!inPlay(c, r)) cellAt(c, r).owner = 2;
    }
  }
  const Position p = positionOf({"2020202", "0000000", "0012100", "0000000", "2000001", "0000000"});
  CandidateList plain;
  const Outcome want = runReference(p, 1, plain);
  ASSERT_GE(want.index, 0);
  computerMove();
  EXPECT_EQ(game.rng, want.rngAfter);
  if (want.move.isJump) {
    EXPECT_EQ(effects.jumpInFlight, 1);
    EXPECT_EQ((Move{effects.jump.fromCol, effects.jump.fromRow, effects.jump.toCol, effects.jump.toRow, 1}),
              want.move);
  } else {
    ASSERT_EQ(runningGrows(), 1);
    EXPECT_EQ(effects.grows[0].col, want.move.toCol);
    EXPECT_EQ(effects.grows[0].row, want.move.toRow);
  }
}

// ---- whole games through the replay tool -----------------------------------------------------

// The fields of a state line that the game below needs.
struct State {
  std::vector<std::string> owners;
  int currentPlayer = 0, gameRunning = 0, gameOver = 0, jumpInFlight = 0, flipsActive = 0;
  bool grows = false;
  int pieces[2] = {0, 0}, wins[2] = {0, 0};
  uint32_t rng = 0;
  std::string line;
};

int intField(const std::string& line, const std::string& key) {
  const auto at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::stoi(line.substr(at + key.size() + 3));
}
State parseState(const std::string& line) {
  State s;
  s.line = line;
  s.currentPlayer = intField(line, "currentPlayer");
  s.gameRunning = intField(line, "gameRunning");
  s.gameOver = intField(line, "gameOver");
  s.jumpInFlight = intField(line, "jumpInFlight");
  s.flipsActive = intField(line, "flipsActive");
  s.rng = static_cast<uint32_t>(std::stoul(line.substr(line.find("\"rng\":") + 6)));
  s.grows = line.find("\"grows\":[]") == std::string::npos;
  auto pair = [&](const std::string& key, int out[2]) {
    const auto at = line.find("\"" + key + "\":[") + key.size() + 4;
    std::sscanf(line.c_str() + at, "%d,%d", &out[0], &out[1]);
  };
  pair("pieces", s.pieces);
  pair("wins", s.wins);
  const auto start = line.find("\"owners\":[") + 10;
  const auto end = line.find(']', start);
  std::string list = line.substr(start, end - start);
  for (size_t q = list.find('"'); q != std::string::npos; q = list.find('"', list.find('"', q + 1) + 1)) {
    const size_t close = list.find('"', q + 1);
    s.owners.push_back(list.substr(q + 1, close - q - 1));
  }
  return s;
}

// Centre of square (c, r) on the 6 x 6 board (interior from 405 + 65c, 195 + 65r).
std::string clickOn(int c, int r) {
  return "click " + std::to_string(405 + 65 * c + 29) + " " + std::to_string(195 + 65 * r + 29) + "\n";
}

// The human's move: the one that wins the most stones (a clone counts its new stone), the
// first found on a tie; none when player 1 cannot move.
bool humanMove(const std::vector<std::string>& owners, int& fc, int& fr, int& tc, int& tr) {
  const int rows = static_cast<int>(owners.size()), cols = static_cast<int>(owners[0].size());
  auto at = [&](int c, int r) { return owners[r][c] - '0'; };
  int best = -1;
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (at(c, r) != 1) continue;
      for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
          const int x = c + dc, y = r + dr;
          if (x < 0 || x >= cols || y < 0 || y >= rows || at(x, y) != 0) continue;
          int gain = (dc < -1 || dc > 1 || dr < -1 || dr > 1) ? 0 : 1;
          for (int i = x - 1; i <= x + 1; ++i) {
            for (int j = y - 1; j <= y + 1; ++j) {
              if (i >= 0 && i < cols && j >= 0 && j < rows && at(i, j) == 2) ++gain;
            }
          }
          if (gain > best) {
            best = gain;
            fc = c, fr = r, tc = x, tr = y;
          }
        }
      }
    }
  }
  return best >= 0;
}

// Plays a whole game against the computer on the default 6 x 6 board: START, then the human
// moves above, each followed by enough ticks for every animation and the computer's answer.
// Returns the script; `states` receives the state after the start and after each human move.
std::string playWholeGame(std::vector<State>& states) {
  std::string script = "tick\nclick 179 169\nticks 10\n";
  for (int turn = 0; turn < 60; ++turn) {
    auto run = testsupport::replay(script + "dump\n");
    EXPECT_EQ(run.status, 0) << run.err;
    if (run.lines.size() < 2) {
      ADD_FAILURE() << "no state line";
      return script;
    }
    State s = parseState(run.lines[run.lines.size() - 2]);
    // Wait while anything still moves.
    if (s.gameRunning && (s.grows || s.jumpInFlight || s.flipsActive || s.currentPlayer != 1)) {
      script += "ticks 20\n";
      continue;
    }
    states.push_back(s);
    script += "dump\n";
    if (!s.gameRunning) break;
    int fc, fr, tc, tr;
    if (!humanMove(s.owners, fc, fr, tc, tr)) {
      ADD_FAILURE() << "player 1 to move without a move, but the game runs: " << s.line;
      break;
    }
    script += clickOn(fc, fr) + clickOn(tc, tr) + "ticks 60\n";
  }
  return script;
}

TEST(ComputerGame, WholeGameAgainstTheComputerEndsWithItsResultAndTally) {
  std::vector<State> states;
  const std::string script = playWholeGame(states);
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.front().gameRunning, 1) << "START began the game: " << states.front().line;
  EXPECT_EQ(states.front().pieces[0], 2);
  EXPECT_EQ(states.front().pieces[1], 2);

  // Every turn, the computer answered: the board changed and, for its clones, the generator
  // moved on.
  int computerTurns = 0;
  for (size_t i = 1; i < states.size(); ++i) {
    EXPECT_NE(states[i].owners, states[i - 1].owners) << i;
    computerTurns += states[i].rng != states[i - 1].rng;
  }
  EXPECT_GT(computerTurns, 0);

  const State& end = states.back();
  ASSERT_EQ(end.gameOver, 1) << end.line;
  EXPECT_EQ(end.gameRunning, 0);
  // After the fill has grown, every square is taken and the counts match the board.
  auto run = testsupport::replay(script + "ticks 10\ndump\n");
  ASSERT_GE(run.lines.size(), 2u);
  const State settled = parseState(run.lines[run.lines.size() - 2]);
  int count[3] = {0, 0, 0};
  for (const std::string& row : settled.owners) {
    for (char ch : row) ++count[ch - '0'];
  }
  EXPECT_EQ(count[1], settled.pieces[0]) << settled.line;
  EXPECT_EQ(count[2], settled.pieces[1]) << settled.line;
  const int winsWanted[2] = {settled.pieces[0] > settled.pieces[1] ? 1 : 0,
                             settled.pieces[1] > settled.pieces[0] ? 1 : 0};
  EXPECT_EQ(end.wins[0], winsWanted[0]) << end.line;
  EXPECT_EQ(end.wins[1], winsWanted[1]) << end.line;
  EXPECT_NE(end.line.find("\"result\""), std::string::npos) << "the result sound: " << end.line;
  std::cout << "game of " << states.size() - 1 << " human moves, " << settled.pieces[0] << " : "
            << settled.pieces[1] << "\n";
}

TEST(ComputerGame, SamePlayFromStartGivesTheSameComputerMoves) {
  std::vector<State> states;
  const std::string script = playWholeGame(states);
  ASSERT_GE(states.size(), 3u);
  const auto first = testsupport::replay(script);
  const auto second = testsupport::replay(script);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.lines, second.lines);
  ASSERT_EQ(first.lines.size(), states.size() + 1);
  for (size_t i = 0; i < states.size(); ++i) EXPECT_EQ(first.lines[i], states[i].line) << i;
}

}  // namespace
