// A replay tool hosts a game; the other side is this test's own session, which sends what a
// broken or hostile program would, or a program that is killed in the middle of the game. The
// game must refuse what it does not allow (the connection ends, the other side reads that its
// change was refused), stop the game, show the end, and go on as a local game.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/session.h"
#include "support.h"

namespace netgame_test {
namespace {

using namespace std::chrono_literals;

// The host's script: START and its first move (0,0) -> (1,0), then it waits for `changes` of
// the other side, dumps, and starts a local game.
std::string hostScript(uint16_t port, int changes) {
  return "option --host " + std::to_string(port) +
         "\nstep\nwait-net 0\ntick\n" + kStart + "\nticks 10\n" + clickSquare(6, 6, 0, 0) + "\n" +
         clickSquare(6, 6, 1, 0) + "\nticks 40\ndump\nwait-net " + std::to_string(changes) +
         "\nticks 40\ndump\n" + kStart + "\nticks 10\ndump\n";
}

// Joins 127.0.0.1:port as the guest, trying until the host waits there.
bool join(net::Session& session, uint16_t port) {
  net::SessionSettings s;
  s.role = net::Role::Guest;
  s.gameVersion = "test";
  s.address = net::Address{"127.0.0.1", port};
  for (int attempt = 0; attempt < 200; ++attempt) {
    session.start(s);
    if (session.waitForChanges(0, 2s)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The position after START and the host's first move, guest to move.
rules::Position afterHostMove() {
  const rules::Position start = rules::startPosition(6, 6);
  return rules::makeMove(start, rules::Move{rules::kClone, static_cast<int8_t>(rules::squareOf(1, 0))});
}

net::Change guestMove(int fc, int fr, int tc, int tr, uint64_t hash) {
  return net::moveChange(fc, fr, tc, tr, hash);
}
uint64_t hashAfterGuest(int tc, int tr) {
  return rules::hashOf(rules::makeMove(afterHostMove(), rules::Move{rules::kClone, static_cast<int8_t>(rules::squareOf(tc, tr))}));
}

struct Hostile {
  const char* name;
  std::vector<net::Change> sent;  // in order; the last is the one refused
  int applied;                    // of them, applied before the refusal
  net::EndKind theySee;           // the ending on the sending side
};

class HostilePeer : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostilePeer, IsRefusedAndTheGameGoesOnLocally) {
  const Hostile& h = GetParam();
  const uint16_t port = freePort();
  const std::string script = writeTemp(std::string(h.name) + "_host.txt", hostScript(port, static_cast<int>(h.sent.size())));
  const std::string errPath = writeTemp(std::string(h.name) + "_host.err", "");
  Child host({ZOLBAX_REPLAY, script}, errPath);

  net::Session peer;
  ASSERT_TRUE(join(peer, port));
  ASSERT_TRUE(peer.waitForChanges(2, 10s)) << "START and the host's move did not come";
  for (const net::Change& c : h.sent) ASSERT_TRUE(peer.send(c));

  const std::vector<std::string> out = stateLines(host.readAll());
  EXPECT_EQ(host.wait(), 0) << readFile(errPath);
  ASSERT_EQ(out.size(), 3u) << readFile(errPath);
  EXPECT_EQ(field(out[0], "net"), "\"connected\"");
  EXPECT_EQ(field(out[0], "currentPlayer"), "2");
  // Refused: the connection has ended on this side's word, the game has stopped, the board
  // holds what was applied before.
  EXPECT_EQ(field(out[1], "net"), "\"lost\"");
  EXPECT_EQ(field(out[1], "netApplied"), std::to_string(h.applied));
  EXPECT_EQ(field(out[1], "gameRunning"), "0");
  // The other side reads why.
  for (int i = 0; i < 200 && peer.state() != net::State::Lost; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(peer.status().ending.kind, h.theySee) << peer.status().message;
  // START now plays a local game.
  EXPECT_EQ(field(out[2], "gameRunning"), "1");
  EXPECT_EQ(field(out[2], "net"), "\"lost\"");
}

const net::EndKind kRefused = net::EndKind::TheyRefused;

INSTANTIATE_TEST_SUITE_P(
    Changes, HostilePeer,
    ::testing::Values(
        Hostile{"move_out_of_turn",
                {guestMove(5, 0, 4, 0, hashAfterGuest(4, 0)), guestMove(4, 0, 3, 0, 0)}, 1, kRefused},
        Hostile{"square_off_the_board", {guestMove(5, 0, 6, 0, 0)}, 0, kRefused},
        Hostile{"stone_not_its_own", {guestMove(5, 5, 4, 4, 0)}, 0, kRefused},
        Hostile{"move_after_stop", {net::stopChange(), guestMove(5, 0, 4, 0, hashAfterGuest(4, 0))}, 1,
                kRefused},
        Hostile{"hash_differs", {guestMove(5, 0, 4, 0, hashAfterGuest(4, 0) ^ 1)}, 0,
                net::EndKind::PositionsDiffer},
        Hostile{"start_while_running", {net::startChange()}, 0, kRefused},
        Hostile{"board_size_while_running", {net::boardSizeChange(0, 1)}, 0, kRefused},
        Hostile{"colour_of_the_other_player", {net::stopChange(), net::colourChange(1, 0, 1)}, 1,
                kRefused}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// The other program is killed in the middle of the game: wait-lost sees the end, the next tick
// stops the game and shows it, and the program goes on to a local game.
TEST(KilledPeer, ShowsLostAndTheProgramGoesOn) {
  const uint16_t port = freePort();
  const std::string script = writeTemp("killed_host.txt",
      "option --host " + std::to_string(port) + "\nstep\ndump\nwait-net 1\nticks 10\ndump\nwait-lost\n"
      "tick\ndump\n" + kStart + "\nticks 10\ndump\n");
  const std::string errPath = writeTemp("killed_host.err", "");
  Child host({ZOLBAX_REPLAY, script}, errPath);
  std::string line;
  ASSERT_TRUE(host.readLine(line)) << readFile(errPath);
  EXPECT_EQ(field(line, "net"), "\"waiting\"");
  // Now that the host waits, the other program joins and sends START.
  Child other({ZOLBAX_NET_PEER, std::to_string(port)}, writeTemp("killed_peer.err", ""));
  ASSERT_TRUE(host.readLine(line)) << readFile(errPath);
  EXPECT_EQ(field(line, "gameRunning"), "1");
  EXPECT_EQ(field(line, "net"), "\"connected\"");
  other.kill();
  EXPECT_EQ(other.wait(), 128 + SIGKILL);
  const std::vector<std::string> rest = stateLines(host.readAll());
  EXPECT_EQ(host.wait(), 0);
  ASSERT_EQ(rest.size(), 2u) << readFile(errPath);
  EXPECT_EQ(field(rest[0], "net"), "\"lost\"");
  EXPECT_EQ(field(rest[0], "gameRunning"), "0");
  EXPECT_EQ(field(rest[1], "gameRunning"), "1");
}

// A wait-net for changes that never come ends the run with exit status 3 once the other side
// has gone; a guest that finds nobody waiting keeps trying until the end of its wait.
TEST(WaitNet, EndsWithThreeWhenTheChangesNeverCome) {
  const uint16_t port = freePort();
  const std::string script = writeTemp("nobody.txt", "option --join 127.0.0.1:" + std::to_string(port) +
                                                         "\nstep\ndump\nwait-net 0\ndump\n");
  const std::string errPath = writeTemp("nobody.err", "");
  const auto begun = std::chrono::steady_clock::now();
  Child guest({ZOLBAX_REPLAY, script}, errPath);
  const std::vector<std::string> out = guest.readAll();
  EXPECT_EQ(guest.wait(), 3);
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 9s);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(field(out[0], "net"), "\"connecting\"");
  EXPECT_EQ(field(out[1], "exit"), "3");
}

}  // namespace
}  // namespace netgame_test
