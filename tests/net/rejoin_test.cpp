// Joining the same game again: a host and a guest talk through a relay on 127.0.0.1 that the
// test cuts as a broken network would (both sockets closed, no goodbye), after holding back what
// one side or both sent (lost on the wire). Both sides keep the game; when both join again, each
// gets exactly the changes it lacked, once, in order, and the numbering goes on. A kept game that
// was dropped, or a guest that is somebody else, makes a new game; a side that lacks more than
// the other keeps is refused with its own line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/session.h"
#include "wait_until.h"
#include "relay.h"

namespace {

using namespace std::chrono_literals;
using net_test::Relay;

net::SessionSettings settingsFor(net::Role role, uint16_t port) {
  net::SessionSettings s;
  s.role = role;
  s.address.host = "127.0.0.1";
  s.address.port = port;
  s.gameVersion = "test";
  s.transport.heartbeat = 2000ms;
  s.transport.handshake = 2000ms;
  return s;
}

using nettest::waitUntil;

// A change that says which it is: the n-th of its side (the hash field carries n).
net::Change numbered(uint64_t n) { return net::moveChange(1, 1, 2, 2, n); }

std::vector<uint64_t> takeAll(net::Session& s) {
  std::vector<uint64_t> got;
  net::Change c[net::Session::kInboxSize];
  const size_t n = s.poll(c, net::Session::kInboxSize);
  for (size_t i = 0; i < n; ++i) got.push_back(c[i].hash);
  return got;
}

std::vector<uint64_t> range(uint64_t from, uint64_t to) {
  std::vector<uint64_t> v;
  for (uint64_t i = from; i <= to; ++i) v.push_back(i);
  return v;
}

struct Break {
  const char* name;
  int lostToGuest, lostToHost;  // changes of each side lost on the wire before the cut
  bool hostDropsTheGame;        // the host's minute is over before the guest comes back
  bool resumes;                 // expected: the game goes on
  net::EndKind hostEnds;        // expected when it does not come up (None: it comes up)
};

class Rejoin : public ::testing::TestWithParam<Break> {};

TEST_P(Rejoin, EachSideGetsWhatItLackedOnceAndInOrder) {
  const Break& c = GetParam();
  net::Session host, guest;
  ASSERT_TRUE(host.start(settingsFor(net::Role::Host, 0)));
  Relay relay(host.port());
  ASSERT_TRUE(guest.start(settingsFor(net::Role::Guest, relay.port())));
  ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Connected && guest.state() == net::State::Connected; }));
  EXPECT_FALSE(host.resumed());

  // Two changes each way arrive; then some are lost on the wire, and the network breaks.
  for (uint64_t i = 1; i <= 2; ++i) {
    host.send(numbered(i));
    guest.send(numbered(100 + i));
  }
  ASSERT_TRUE(waitUntil([&] { return host.received() == 2 && guest.received() == 2; }));
  relay.hold(c.lostToGuest > 0, c.lostToHost > 0);
  for (int i = 0; i < c.lostToGuest; ++i) host.send(numbered(3 + static_cast<uint64_t>(i)));
  for (int i = 0; i < c.lostToHost; ++i) guest.send(numbered(103 + static_cast<uint64_t>(i)));
  // Each change is at least 20 bytes on the wire.
  const uint64_t lostBytes = 20u * static_cast<uint64_t>(c.lostToGuest + c.lostToHost);
  ASSERT_TRUE(waitUntil([&] { return relay.dropped() >= lostBytes; }));
  relay.cut();
  ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Lost && guest.state() == net::State::Lost; }));
  EXPECT_EQ(host.status().ending.kind, net::EndKind::PeerClosed);
  EXPECT_TRUE(host.keeps());
  EXPECT_TRUE(guest.keeps());
  relay.hold(false, false);
  EXPECT_EQ(takeAll(host), range(101, 102));
  EXPECT_EQ(takeAll(guest), range(1, 2));

  if (c.hostDropsTheGame) host.forget();
  ASSERT_EQ(host.rejoin(), !c.hostDropsTheGame);
  if (c.hostDropsTheGame) {
    ASSERT_TRUE(host.start(settingsFor(net::Role::Host, host.port())));
  }
  ASSERT_TRUE(guest.rejoin());
  if (c.hostEnds != net::EndKind::None) {
    ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Lost && guest.state() == net::State::Lost; }));
    EXPECT_EQ(host.status().ending.kind, c.hostEnds);
    EXPECT_EQ(guest.status().ending.kind, net::EndKind::TheyRefused);
    return;
  }
  ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Connected && guest.state() == net::State::Connected; }));
  EXPECT_EQ(host.resumed(), c.resumes);
  EXPECT_EQ(guest.resumed(), c.resumes);
  EXPECT_FALSE(guest.keeps());

  // One more change each way: after the lost ones when the game goes on, the first of a new game
  // otherwise.
  host.send(numbered(50));
  guest.send(numbered(150));
  std::vector<uint64_t> toGuest = c.resumes ? range(3, 2 + static_cast<uint64_t>(c.lostToGuest)) : std::vector<uint64_t>{};
  std::vector<uint64_t> toHost = c.resumes ? range(103, 102 + static_cast<uint64_t>(c.lostToHost)) : std::vector<uint64_t>{};
  toGuest.push_back(50);
  toHost.push_back(150);
  ASSERT_TRUE(waitUntil([&] { return guest.received() >= (c.resumes ? 2 : 0) + toGuest.size(); }));
  ASSERT_TRUE(waitUntil([&] { return host.received() >= (c.resumes ? 2 : 0) + toHost.size(); }));
  std::this_thread::sleep_for(50ms);  // nothing more comes: no change twice
  EXPECT_EQ(takeAll(guest), toGuest);
  EXPECT_EQ(takeAll(host), toHost);
  EXPECT_EQ(host.state(), net::State::Connected);
  EXPECT_EQ(guest.state(), net::State::Connected);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, Rejoin,
    ::testing::Values(Break{"nothing_lost", 0, 0, false, true, net::EndKind::None},
                      Break{"lost_both_ways", 3, 2, false, true, net::EndKind::None},
                      Break{"as_many_lost_as_kept", static_cast<int>(net::Session::kHistory), 0, false, true,
                            net::EndKind::None},
                      Break{"more_lost_than_kept", static_cast<int>(net::Session::kHistory) + 1, 0, false, false,
                            net::EndKind::CannotRejoin},
                      Break{"host_dropped_the_game", 2, 1, true, false, net::EndKind::None}),
    [](const ::testing::TestParamInfo<Break>& info) { return std::string(info.param.name); });

// Only a connection that was up and vanished keeps its game: a goodbye does not, nor a refusal,
// nor a guest that never got in.
TEST(Rejoin, AGoodbyeKeepsNothing) {
  net::Session host, guest;
  ASSERT_TRUE(host.start(settingsFor(net::Role::Host, 0)));
  ASSERT_TRUE(guest.start(settingsFor(net::Role::Guest, host.port())));
  ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Connected && guest.state() == net::State::Connected; }));
  guest.stop();
  ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Lost; }));
  EXPECT_EQ(host.status().ending.kind, net::EndKind::PeerLeft);
  EXPECT_FALSE(host.keeps());
  EXPECT_FALSE(host.rejoin());
  EXPECT_FALSE(guest.rejoin());
}

// Somebody else joins the host that keeps a game: a new game, and the kept one is gone.
TEST(Rejoin, AnotherGuestMakesANewGame) {
  net::Session host, guest, other;
  ASSERT_TRUE(host.start(settingsFor(net::Role::Host, 0)));
  Relay relay(host.port());
  ASSERT_TRUE(guest.start(settingsFor(net::Role::Guest, relay.port())));
  ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Connected && guest.state() == net::State::Connected; }));
  host.send(numbered(1));
  ASSERT_TRUE(waitUntil([&] { return guest.received() == 1; }));
  relay.cut();
  ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Lost; }));
  ASSERT_TRUE(host.rejoin());
  ASSERT_TRUE(other.start(settingsFor(net::Role::Guest, host.port())));
  ASSERT_TRUE(waitUntil([&] { return host.state() == net::State::Connected && other.state() == net::State::Connected; }));
  EXPECT_FALSE(host.resumed());
  EXPECT_FALSE(host.keeps());
  host.send(numbered(7));
  ASSERT_TRUE(waitUntil([&] { return other.received() == 1; }));
  EXPECT_EQ(takeAll(other), std::vector<uint64_t>{7});
}

}  // namespace
