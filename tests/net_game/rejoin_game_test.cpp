// Two replay tools play through a relay on 127.0.0.1 that the test cuts in the middle of the
// game, as a broken network would. Both keep the game; the guest joins again with W, the host
// waits again by itself, and the game goes on where it was: both sides agree with the same game
// played at one machine, the host's move made just as the network broke reaches the guest, and
// the host's recording (the guest's news as `peer` lines) replays it. After the minute, or when
// somebody else joins the host first, the kept game is gone.
#include <gtest/gtest.h>

#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/net_game.h"
#include "app/net_lines.h"
#include "net/messages.h"
#include "relay.h"
#include "support.h"

namespace netgame_test {
namespace {

constexpr int kSettleTicks = 40;

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

struct Scripts {
  std::string host, guest, local, recording;
  size_t hostDumpsBeforeBreak = 0;  // the host's state lines printed before the network breaks
  size_t breakDump = 0;             // the index of the state line printed while the game is kept
};

// The first move of the guest's that the host answers, from the third move on: the network
// breaks after it has settled, while the host makes its answer.
size_t breakingMove(const PlayedGame& game) {
  for (size_t i = 2; i + 1 < game.moves.size(); ++i) {
    if (game.before[i].toMove == 2 && game.before[i + 1].toMove == 1) return i;
  }
  return 0;
}

// The guest starts the game; both play it out; after `breakAt` the network breaks (the host's
// answer already clicked), both take the loss, the guest presses W, both wait for each other
// again, and the game goes on.
Scripts buildScripts(const PlayedGame& game, size_t breakAt, uint16_t hostPort, uint16_t relayPort) {
  std::vector<std::string> host{"option --host " + std::to_string(hostPort), "step", "wait-net 0", "tick"};
  std::vector<std::string> guest{"option --join 127.0.0.1:" + std::to_string(relayPort), "step", "wait-net 0", "tick"};
  std::vector<std::string> local{"step", "tick", kTwoHumans, "ticks 3"};
  std::vector<std::string> rec{"net-script host", "step", "peer connected", "tick"};
  int toGuest = 0, toHost = 0;
  std::vector<net::Change> unseen;  // the guest's changes the host's recording has not shown yet
  auto hostWaits = [&] {
    host.push_back("wait-net " + std::to_string(toHost));
    for (const net::Change& c : unseen) rec.push_back(peerChangeLine(c));
    unseen.clear();
  };
  auto all = [&](const std::string& line) {
    for (auto* s : {&host, &guest, &local, &rec}) s->push_back(line);
  };
  auto hostClicks = [&](const std::string& line) {
    for (auto* s : {&host, &local, &rec}) s->push_back(line);
  };
  auto guestClicks = [&](const std::string& line) {
    guest.push_back(line);
    local.push_back(line);
  };
  Scripts out;
  size_t hostDumps = 0;
  auto dump = [&] {
    all("dump");
    ++hostDumps;
  };

  guestClicks(kStart);
  unseen.push_back(net::startChange());
  ++toHost;
  hostWaits();
  all("ticks 10");
  dump();
  for (size_t i = 0; i < game.moves.size(); ++i) {
    int fc, fr, tc, tr;
    moveSquares(game.before[i], game.moves[i], fc, fr, tc, tr);
    const rules::Position after = rules::makeMove(game.before[i], game.moves[i]);
    if (game.before[i].toMove == 1) {
      hostClicks(clickSquare(6, 6, fc, fr));
      hostClicks(clickSquare(6, 6, tc, tr));
      ++toGuest;
      if (i == breakAt + 1) {
        // The network breaks: both take the loss (the host's state line shows it), the guest
        // joins again with W, the host waits by itself; each waits for the other's changes.
        host.push_back("wait-lost");
        rec.push_back(peerLostLine(net::EndKind::PeerClosed));
        guest.push_back("wait-lost");
        for (auto* s : {&host, &guest, &rec}) s->push_back("tick");
        host.push_back("dump");
        rec.push_back("dump");
        out.breakDump = hostDumps++;
        guest.push_back("dump");
        guest.push_back("key w");
        host.push_back("wait-net " + std::to_string(toHost));
        rec.push_back("peer rejoined");
        local.push_back("tick");
        all("tick");
      }
      guest.push_back("wait-net " + std::to_string(toGuest));
    } else {
      guestClicks(clickSquare(6, 6, fc, fr));
      guestClicks(clickSquare(6, 6, tc, tr));
      unseen.push_back(net::moveChange(fc, fr, tc, tr, rules::hashOf(after)));
      ++toHost;
      hostWaits();
    }
    all("ticks " + std::to_string(kSettleTicks));
    dump();
    if (i == breakAt) out.hostDumpsBeforeBreak = hostDumps;
  }
  out.host = join(host);
  out.guest = join(guest);
  out.local = join(local);
  out.recording = join(rec);
  return out;
}

struct ToolRun {
  std::vector<std::string> out;
  int status = -1;
  std::string err;
};

ToolRun runReplay(const std::string& scriptPath, const std::string& name) {
  ToolRun r;
  const std::string errPath = writeTemp(name + ".err", "");
  Child child({ZOLBAX_REPLAY, scriptPath}, errPath);
  r.out = child.readAll();
  r.status = child.wait();
  r.err = readFile(errPath);
  return r;
}

TEST(RejoinGame, TheGameGoesOnAfterTheNetworkBreaksAndAgreesWithOneMachine) {
  const PlayedGame game = playOut(6, 6, 1);
  const size_t breakAt = breakingMove(game);
  ASSERT_GT(breakAt, 0u) << "no move of the guest's that the host answers";
  const uint16_t hostPort = freePort();
  net_test::Relay relay(hostPort);
  const Scripts s = buildScripts(game, breakAt, hostPort, relay.port());
  const std::string hostPath = writeTemp("rejoin_host.txt", s.host);
  const std::string guestPath = writeTemp("rejoin_guest.txt", s.guest);

  // The guest runs on its own; the host's output is read as it comes, and the network breaks
  // once the host has shown the guest's move before the break.
  auto guestRun = std::async(std::launch::async, [&] { return runReplay(guestPath, "rejoin_guest"); });
  const std::string hostErr = writeTemp("rejoin_host.err", "");
  ToolRun host;
  {
    Child child({ZOLBAX_REPLAY, hostPath}, hostErr);
    std::string line;
    size_t dumps = 0;
    while (dumps < s.hostDumpsBeforeBreak && child.readLine(line)) {
      host.out.push_back(line);
      if (line.rfind("{\"tick\":", 0) == 0) ++dumps;
    }
    relay.cut();
    for (const std::string& l : child.readAll()) host.out.push_back(l);
    host.status = child.wait();
    host.err = readFile(hostErr);
  }
  const ToolRun guest = guestRun.get();
  const ToolRun local = runReplay(writeTemp("rejoin_local.txt", s.local), "rejoin_local");
  const ToolRun recording = runReplay(writeTemp("rejoin_recording.txt", s.recording), "rejoin_recording");
  for (const ToolRun* r : std::initializer_list<const ToolRun*>{&host, &guest, &local, &recording}) {
    ASSERT_EQ(r->status, 0) << r->err;
    ASSERT_FALSE(r->out.empty());
    EXPECT_EQ(field(r->out.back(), "exit"), "null") << r->out.back() << r->err;
  }

  std::vector<std::string> h = stateLines(host.out), g = stateLines(guest.out), l = stateLines(local.out),
                           rec = stateLines(recording.out);
  ASSERT_EQ(h.size(), game.moves.size() + 2);
  ASSERT_EQ(g.size(), h.size());
  ASSERT_EQ(rec.size(), h.size());
  for (size_t i = 0; i < h.size(); ++i) EXPECT_EQ(h[i], rec[i]) << "the recording replays dump " << i << " otherwise";
  // While the game is kept: lost, stopped, the board as it was.
  for (const std::vector<std::string>* side : {&h, &g}) {
    const std::string& kept = (*side)[s.breakDump];
    EXPECT_EQ(field(kept, "net"), "\"lost\"");
    EXPECT_EQ(field(kept, "gameRunning"), "0");
  }
  EXPECT_EQ(field(g[s.breakDump], "owners"), field(g[s.breakDump - 1], "owners"));
  h.erase(h.begin() + static_cast<long>(s.breakDump));
  g.erase(g.begin() + static_cast<long>(s.breakDump));
  ASSERT_EQ(l.size(), h.size());
  for (size_t i = 0; i < h.size(); ++i) {
    EXPECT_EQ(sharedFields(h[i]), sharedFields(g[i])) << "host and guest differ at dump " << i;
    EXPECT_EQ(sharedFields(h[i]), sharedFields(l[i])) << "host and one machine differ at dump " << i;
    EXPECT_EQ(field(h[i], "net"), "\"connected\"");
    EXPECT_EQ(field(g[i], "net"), "\"connected\"");
  }
  EXPECT_EQ(field(h.back(), "gameOver"), "1");
  // Every change arrived once: the guest's START and moves, the host's moves.
  size_t guestMoves = 0;
  for (const rules::Position& before : game.before) guestMoves += before.toMove == 2 ? 1 : 0;
  EXPECT_EQ(field(h.back(), "netApplied"), std::to_string(1 + guestMoves));
  EXPECT_EQ(field(g.back(), "netApplied"), std::to_string(game.moves.size() - guestMoves));
}

// The kept game is gone: after its minute (the host's player then waits afresh with W), or when
// somebody else joins the waiting host first (the old guest then finds the host busy). The host
// and the guest start a game, the network breaks, then each case goes its own way.
struct Gone {
  const char* name;
  bool otherJoins;                 // a third program joins the host while the guest is held back
  std::vector<std::string> host;   // the host's lines after it took the loss
  std::vector<std::string> guest;  // the guest's lines after it took the loss and pressed W
  // The last state line of each: net, gameRunning, movesPlayed.
  std::string hostNet, hostRunning, guestNet, guestRunning, guestMoves;
};

class KeptGameGone : public ::testing::TestWithParam<Gone> {};

TEST_P(KeptGameGone, TheNextConnectionIsANewGameOrBusy) {
  const Gone& c = GetParam();
  const uint16_t hostPort = freePort();
  net_test::Relay relay(hostPort);
  const std::string name = std::string("gone_") + c.name;
  // The guest starts the game, the host answers with a move; the network breaks after the host's
  // second state line.
  std::vector<std::string> host{"option --host " + std::to_string(hostPort), "step", "wait-net 0", "tick",
                                "wait-net 1", "ticks 10", clickSquare(6, 6, 0, 0), clickSquare(6, 6, 1, 0),
                                "ticks 40", "dump", "wait-lost", "tick", "dump"};
  std::vector<std::string> guest{"option --join 127.0.0.1:" + std::to_string(relay.port()), "step", "wait-net 0",
                                 "tick", kStart, "wait-net 1", "ticks 50", "dump", "wait-lost", "tick", "key w",
                                 "tick"};
  host.insert(host.end(), c.host.begin(), c.host.end());
  guest.insert(guest.end(), c.guest.begin(), c.guest.end());
  const std::string hostErr = writeTemp(name + "_host.err", ""), guestErr = writeTemp(name + "_guest.err", "");
  Child hostTool({ZOLBAX_REPLAY, writeTemp(name + "_host.txt", join(host))}, hostErr);
  Child guestTool({ZOLBAX_REPLAY, writeTemp(name + "_guest.txt", join(guest))}, guestErr);
  std::vector<std::string> hostOut, guestOut;
  std::string line;
  auto readStateLines = [&](Child& tool, std::vector<std::string>& out, size_t count) {
    while (stateLines(out).size() < count && tool.readLine(line)) out.push_back(line);
  };
  // The network breaks once the guest shows the host's move. The guest's joining again is held
  // back until the host has shown its third state line: after the minute, or after somebody else
  // (joining once the host shows the loss) has started a game.
  readStateLines(guestTool, guestOut, 1);
  relay.pause(true);
  relay.cut();
  std::unique_ptr<Child> other;
  if (c.otherJoins) {
    readStateLines(hostTool, hostOut, 2);
    other = std::make_unique<Child>(std::vector<std::string>{ZOLBAX_NET_PEER, std::to_string(hostPort)},
                                    writeTemp(name + "_other.err", ""));
  }
  readStateLines(hostTool, hostOut, 3);
  relay.pause(false);
  for (const std::string& l : hostTool.readAll()) hostOut.push_back(l);
  for (const std::string& l : guestTool.readAll()) guestOut.push_back(l);
  EXPECT_EQ(hostTool.wait(), 0) << readFile(hostErr);
  EXPECT_EQ(guestTool.wait(), 0) << readFile(guestErr);
  if (other) other->kill();

  const std::vector<std::string> h = stateLines(hostOut), g = stateLines(guestOut);
  ASSERT_GE(h.size(), 3u) << readFile(hostErr);
  ASSERT_GE(g.size(), 2u) << readFile(guestErr);
  EXPECT_EQ(field(h[1], "net"), "\"lost\"");
  EXPECT_EQ(field(h.back(), "net"), c.hostNet);
  EXPECT_EQ(field(h.back(), "gameRunning"), c.hostRunning);
  EXPECT_EQ(field(h.back(), "movesPlayed"), "0");
  EXPECT_EQ(field(h.back(), "pieces"), "[2,2]");
  EXPECT_EQ(field(g.back(), "net"), c.guestNet);
  EXPECT_EQ(field(g.back(), "gameRunning"), c.guestRunning);
  EXPECT_EQ(field(g.back(), "movesPlayed"), c.guestMoves);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptGameGone,
    ::testing::Values(
        // The minute runs out on the host (its box then says the game has ended); its player
        // presses W and waits afresh; the guest, still offering the old game, gets a new one.
        Gone{"after_the_minute", false,
             {"ticks " + std::to_string(kNetKeptTicks), "dump", "key w", "tick", "wait-net 0", "tick", "dump"},
             {"wait-net 0", "tick", "dump"},
             "\"connected\"", "0", "\"connected\"", "0", "0"},
        // Somebody else comes first and starts a game of their own; the old guest is told the
        // host is busy and keeps its game (lost, stopped, the move it saw still on its board).
        Gone{"another_guest_first", true,
             {"wait-net 1", "tick", "ticks 10", "dump"},
             {"wait-lost", "tick", "dump"},
             "\"connected\"", "1", "\"lost\"", "0", "1"}),
    [](const ::testing::TestParamInfo<Gone>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace netgame_test
