// Two replay tools play each other over 127.0.0.1, each side scripted as its player would click,
// waiting with wait-net for the other side's changes. Both sides' state lines must agree with
// each other field for field, and with the same game played at one machine by two players; the
// host's recording (its script with the guest's changes as `peer` lines) replays the same game
// without a network. Where the web build is there, the guest is also the replay tool built for
// WebAssembly under node, joining over node's WebSocket.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "app/net_lines.h"
#include "net/messages.h"
#include "support.h"

namespace netgame_test {
namespace {

// Ticks after a move until everything it started has ended: the jump's 20 steps, the flips,
// the growths.
constexpr int kSettleTicks = 40;

struct Scenario {
  const char* name;
  int cols, rows;  // the board the game is played on (the sides change it from 6 x 6)
  rules::Outcome outcome;
  bool filled;
  bool nodeGuest = false;  // the guest is the web build's replay tool under node
};

// The three scripts of one scenario: host, guest, and the same game at one machine.
struct Scripts {
  std::string host, guest, local, hostRecording;
};

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Builds the scripts. Before the game the host narrows the board, the guest lowers it and
// raises its red (each side waits for the other's change); the guest starts the game. After
// the end the guest presses STOP and START again and the host plays the new game's first move.
Scripts buildScripts(const Scenario& s, const PlayedGame& game, uint16_t port) {
  std::vector<std::string> host{"option --host " + std::to_string(port), "step", "wait-net 0", "tick"};
  std::vector<std::string> guest{"option --join 127.0.0.1:" + std::to_string(port), "step", "wait-net 0", "tick"};
  std::vector<std::string> local{"step", "tick", kTwoHumans, "ticks 3"};
  // The recording replaces the network with the guest's changes as they were taken.
  std::vector<std::string> rec{"net-script host", "step", "peer connected", "tick"};
  int toGuest = 0, toHost = 0;  // changes each side has sent
  std::vector<net::Change> guestSent;
  auto hostWaits = [&] {
    host.push_back("wait-net " + std::to_string(toHost));
    while (static_cast<int>(guestSent.size()) > 0) {
      rec.push_back(peerChangeLine(guestSent.front()));
      guestSent.erase(guestSent.begin());
    }
  };
  auto both = [&](const std::string& line) {
    host.push_back(line);
    rec.push_back(line);
    guest.push_back(line);
    local.push_back(line);
  };
  auto hostClicks = [&](const std::string& line) {
    host.push_back(line);
    rec.push_back(line);
    local.push_back(line);
  };
  auto guestClicks = [&](const std::string& line, const net::Change& change) {
    guest.push_back(line);
    local.push_back(line);
    guestSent.push_back(change);
    ++toHost;
  };

  // The board size: columns on the host, rows on the guest, down to the scenario's board.
  for (int c = 6; c > s.cols; --c) {
    hostClicks(kColsDown);
    ++toGuest;
  }
  guest.push_back("wait-net " + std::to_string(toGuest));
  guest.push_back("tick");
  for (int r = 6; r > s.rows; --r) guestClicks(kRowsDown, net::boardSizeChange(1, -1));
  guestClicks(kRed2Up, net::colourChange(2, 0, 1));
  hostWaits();
  both("tick");
  guestClicks(kStart, net::startChange());
  hostWaits();
  both("ticks 10");
  both("dump");

  for (size_t i = 0; i < game.moves.size(); ++i) {
    int fc, fr, tc, tr;
    moveSquares(game.before[i], game.moves[i], fc, fr, tc, tr);
    const rules::Position after = rules::makeMove(game.before[i], game.moves[i]);
    if (game.before[i].toMove == 1) {
      hostClicks(clickSquare(s.cols, s.rows, fc, fr));
      hostClicks(clickSquare(s.cols, s.rows, tc, tr));
      ++toGuest;
      guest.push_back("wait-net " + std::to_string(toGuest));
    } else {
      guestClicks(clickSquare(s.cols, s.rows, fc, fr), net::moveChange(fc, fr, tc, tr, rules::hashOf(after)));
      guest.push_back(clickSquare(s.cols, s.rows, tc, tr));
      local.push_back(clickSquare(s.cols, s.rows, tc, tr));
      hostWaits();
    }
    both("ticks " + std::to_string(kSettleTicks));
    both("dump");
  }

  // A new game from the guest's side, and the host's first move in it.
  guestClicks(kStop, net::stopChange());
  guestClicks(kStart, net::startChange());
  hostWaits();
  both("ticks 10");
  both("dump");
  hostClicks(clickSquare(s.cols, s.rows, 0, 0));
  hostClicks(clickSquare(s.cols, s.rows, 1, 1));
  ++toGuest;
  guest.push_back("wait-net " + std::to_string(toGuest));
  both("ticks " + std::to_string(kSettleTicks));
  both("dump");
  return Scripts{join(host), join(guest), join(local), join(rec)};
}

struct ToolRun {
  std::vector<std::string> out;
  int status = -1;
  std::string err;
};

ToolRun runReplay(const std::string& scriptPath, const std::string& name, bool underNode = false) {
  ToolRun r;
  const std::string errPath = writeTemp(name + ".err", "");
#ifdef ZOLBAX_WEB_REPLAY
  Child child(underNode ? std::vector<std::string>{ZOLBAX_NODE, ZOLBAX_WEB_REPLAY, scriptPath}
                        : std::vector<std::string>{ZOLBAX_REPLAY, scriptPath}, errPath);
#else
  if (underNode) {
    r.err = "the web build's replay tool was not there when this test was built";
    return r;
  }
  Child child({ZOLBAX_REPLAY, scriptPath}, errPath);
#endif
  r.out = child.readAll();
  r.status = child.wait();
  r.err = readFile(errPath);
  return r;
}

class PairGame : public ::testing::TestWithParam<Scenario> {};

TEST_P(PairGame, BothSidesAgreeWithEachOtherWithOneMachineAndWithTheRecording) {
  const Scenario& s = GetParam();
  const PlayedGame game = findGame(s.cols, s.rows, s.outcome, s.filled);
  ASSERT_FALSE(game.moves.empty()) << "no game ends that way";
  const Scripts scripts = buildScripts(s, game, freePort());
  const std::string name = s.name;
  const std::string hostPath = writeTemp(name + "_host.txt", scripts.host);
  const std::string guestPath = writeTemp(name + "_guest.txt", scripts.guest);
  const std::string localPath = writeTemp(name + "_local.txt", scripts.local);
  const std::string recPath = writeTemp(name + "_recording.txt", scripts.hostRecording);

  auto hostRun = std::async(std::launch::async, [&] { return runReplay(hostPath, name + "_host"); });
  auto guestRun = std::async(std::launch::async, [&] { return runReplay(guestPath, name + "_guest", s.nodeGuest); });
  const ToolRun host = hostRun.get(), guest = guestRun.get();
  const ToolRun local = runReplay(localPath, name + "_local");
  const ToolRun recording = runReplay(recPath, name + "_recording");
  for (const ToolRun* r : {&host, &guest, &local, &recording}) {
    ASSERT_EQ(r->status, 0) << r->err;
    ASSERT_FALSE(r->out.empty());
    EXPECT_EQ(field(r->out.back(), "exit"), "null") << r->out.back() << r->err;
  }

  const std::vector<std::string> h = stateLines(host.out), g = stateLines(guest.out),
                                 l = stateLines(local.out), rec = stateLines(recording.out);
  ASSERT_EQ(h.size(), game.moves.size() + 3);
  ASSERT_EQ(g.size(), h.size());
  ASSERT_EQ(l.size(), h.size());
  ASSERT_EQ(rec.size(), h.size());
  for (size_t i = 0; i < h.size(); ++i) {
    EXPECT_EQ(sharedFields(h[i]), sharedFields(g[i])) << "host and guest differ at dump " << i;
    EXPECT_EQ(sharedFields(h[i]), sharedFields(l[i])) << "host and one machine differ at dump " << i;
    EXPECT_EQ(h[i], rec[i]) << "the recording replays dump " << i << " otherwise";
    EXPECT_EQ(field(h[i], "net"), "\"connected\"");
    EXPECT_EQ(field(g[i], "net"), "\"connected\"");
  }
  // The end: the outcome the rules gave, on both screens; then a new game with its first move.
  const std::string& end = h[h.size() - 3];
  EXPECT_EQ(field(end, "gameOver"), "1");
  const std::string wins = s.outcome == rules::Outcome::Player1Wins   ? "[1,0]"
                           : s.outcome == rules::Outcome::Player2Wins ? "[0,1]"
                                                                      : "[0,0]";
  EXPECT_EQ(field(end, "wins"), wins);
  EXPECT_EQ(field(h[h.size() - 2], "gameRunning"), "1");
  EXPECT_EQ(field(h.back(), "movesPlayed"), "1");
  // Every change of the other side was applied: the guest's size, colour, START, moves, STOP,
  // START; the host's size steps, moves and the new game's first move.
  const size_t guestMoves = game.moves.size() / 2;
  const size_t hostMoves = game.moves.size() - guestMoves;
  EXPECT_EQ(field(h.back(), "netApplied"), std::to_string((6 - s.rows) + 2 + guestMoves + 2));
  EXPECT_EQ(field(g.back(), "netApplied"), std::to_string((6 - s.cols) + hostMoves + 1));
  EXPECT_EQ(field(g.back(), "levels"), "[[13,2,2],[1,0,6]]");
}

INSTANTIATE_TEST_SUITE_P(
    Games, PairGame,
    ::testing::Values(Scenario{"win_5x5", 5, 5, rules::Outcome::Player1Wins, false},
                      Scenario{"loss_5x6", 5, 6, rules::Outcome::Player2Wins, false},
                      Scenario{"draw_6x6", 6, 6, rules::Outcome::Draw, false},
                      Scenario{"fill_5x5", 5, 5, rules::Outcome::Player2Wins, true}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

#ifdef ZOLBAX_WEB_REPLAY
INSTANTIATE_TEST_SUITE_P(
    NodeGuest, PairGame,
    ::testing::Values(Scenario{"win_5x5", 5, 5, rules::Outcome::Player1Wins, false, true},
                      Scenario{"fill_5x5", 5, 5, rules::Outcome::Player2Wins, true, true}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace netgame_test
