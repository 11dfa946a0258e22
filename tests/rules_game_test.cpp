// The game and the rules core agree: random games played through the frame step, the human's
// moves committed as a click would commit them and the computer's made by the game itself, end
// each move (once nothing animates) on the board that the rules' makeMove gives, and the game
// ends when and as the rules' verdict says, fill included.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "game/match.h"
#include "game/computer.h"
#include "game/effects.h"
#include "game/moves.h"
#include "gfx/display.h"
#include "moves_support.h"
#include "rules/reply_search.h"
#include "rules/rules.h"
#include "support/fixture.h"

namespace {

using testsupport::ProgramTest;

bool animating() { return anyGrowActive() || effects.jumpInFlight || effects.flipsActive; }

// Ticks until nothing animates, the turn has passed and `toMove` is to move, or the game is
// over and its fill has grown. False when that never happens.
bool settle(int toMove) {
  for (int n = 0; n < 3000; ++n) {
    if (!animating() && !game.turnDone &&
        (game.gameOver || (game.gameRunning && game.currentPlayer == toMove))) {
      return true;
    }
    if (testsupport::tick().has_value()) return false;
  }
  return false;
}

std::string boardText() {
  return rules::formatPosition(positionOnBoard(game.currentPlayer));
}

struct Config {
  int cols, rows;
  int opponentMode;  // 1: against the computer, 2: two humans
};

class RulesGame : public ProgramTest, public ::testing::WithParamInterface<Config> {};

TEST_P(RulesGame, RandomGamesEndEachMoveOnTheRulesBoardAndEndAsTheVerdictSays) {
  const Config config = GetParam();
  const bool againstComputer = config.opponentMode == 1;
  std::mt19937 random(static_cast<uint32_t>(config.cols * 100 + config.rows * 10 + config.opponentMode));
  int ended = 0, computerMoves = 0, jumps = 0;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("game " + std::to_string(round));
    testsupport::resetAll();
    movesupport::startGame(config.cols, config.rows, config.opponentMode);
    if (HasFatalFailure()) return;
    rules::Position expected = rules::startPosition(config.cols, config.rows);
    // The start stones, as resetBoard's growths leave them.
    std::vector<std::string> rows(static_cast<size_t>(config.rows), std::string(static_cast<size_t>(config.cols), '.'));
    for (int c = 0; c < config.cols; ++c) {
      for (int r = 0; r < config.rows; ++r) {
        const int owner = expected.ownerAt(c, r);
        if (owner) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<char>('0' + owner);
      }
    }
    movesupport::layOwners(rows);
    ASSERT_TRUE(unlockBackBuffer());
    uint32_t shadowRng = game.rng;
    const int wins1 = game.players[1].wins, wins2 = game.players[2].wins;
    for (int move = 0; move < 1000; ++move) {
      ASSERT_TRUE(settle(expected.toMove)) << "move " << move << " on " << boardText();
      if (game.gameOver) break;  // the board holds the fill now
      ASSERT_EQ(positionOnBoard(expected.toMove), expected)
          << "move " << move << ": the game's " << boardText() << ", the rules' "
          << rules::formatPosition(expected);
      ASSERT_EQ(game.players[1].pieces, expected.count(1));
      ASSERT_EQ(game.players[2].pieces, expected.count(2));
      ASSERT_EQ(rules::verdict(expected).outcome, rules::Outcome::Running)
          << "the game runs on " << rules::formatPosition(expected);
      ASSERT_EQ(game.currentPlayer, expected.toMove);
      // A move of the human to move, as a click commits it.
      rules::MoveList legal;
      rules::generateMoves(expected, legal);
      ASSERT_GT(legal.size, 0);
      const rules::Move m = legal.moves[random() % static_cast<unsigned>(legal.size)];
      ASSERT_TRUE(lockBackBuffer());
      if (m.isJump()) {
        startJump(rules::colOf(m.to), rules::rowOf(m.to), rules::colOf(m.from), rules::rowOf(m.from));
        ++jumps;
      } else {
        commitClone(rules::colOf(m.to), rules::rowOf(m.to));
      }
      ASSERT_TRUE(unlockBackBuffer());
      expected = rules::makeMove(expected, m);
      // Against the computer, its reply follows within the same settling, chosen by the rules
      // from the generator's state.
      if (againstComputer && rules::verdict(expected).outcome == rules::Outcome::Running) {
        const rules::ReplyChoice reply = rules::chooseByReply(expected, shadowRng);
        ASSERT_TRUE(reply.found);
        expected = rules::makeMove(expected, reply.candidate.move());
        ++computerMoves;
      }
    }
    if (!game.gameOver) continue;  // a long game: every move was checked, its end is not reached
    ASSERT_TRUE(settle(expected.toMove));
    ++ended;
    const rules::Verdict verdict = rules::verdict(expected);
    ASSERT_NE(verdict.outcome, rules::Outcome::Running) << "the game ended on " << rules::formatPosition(expected);
    // The fill has grown: every stone where the rules have it, every empty square owned, the
    // counts as the verdict's.
    const rules::Position filled = positionOnBoard(expected.toMove);
    EXPECT_EQ(filled.stones[0] & expected.stones[0], expected.stones[0]) << boardText();
    EXPECT_EQ(filled.stones[1] & expected.stones[1], expected.stones[1]) << boardText();
    EXPECT_EQ(filled.empty(), rules::Bits{0}) << boardText();
    EXPECT_EQ(filled.count(1), verdict.stones1) << rules::formatPosition(expected);
    EXPECT_EQ(filled.count(2), verdict.stones2) << rules::formatPosition(expected);
    EXPECT_EQ(game.players[1].pieces, verdict.stones1);
    EXPECT_EQ(game.players[2].pieces, verdict.stones2);
    EXPECT_EQ(game.players[1].wins - wins1, verdict.outcome == rules::Outcome::Player1Wins ? 1 : 0);
    EXPECT_EQ(game.players[2].wins - wins2, verdict.outcome == rules::Outcome::Player2Wins ? 1 : 0);
    if (againstComputer) {
      EXPECT_EQ(game.rng, shadowRng) << "the computer drew as the rules' choice did";
    }
  }
  // The random games reach what matters: ends, jumps, and the computer's moves when it plays.
  EXPECT_GT(ended, 0);
  EXPECT_GT(jumps, 0);
  if (againstComputer) {
    EXPECT_GT(computerMoves, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RulesGame,
                         ::testing::Values(Config{5, 5, 2}, Config{5, 5, 1}, Config{7, 7, 2},
                                           Config{7, 7, 1}, Config{10, 10, 1}, Config{6, 9, 2},
                                           Config{9, 5, 1}, Config{10, 10, 2}),
                         [](const ::testing::TestParamInfo<Config>& p) {
                           return std::to_string(p.param.cols) + "x" + std::to_string(p.param.rows) +
                                  (p.param.opponentMode == 1 ? "_computer" : "_humans");
                         });

}  // namespace
