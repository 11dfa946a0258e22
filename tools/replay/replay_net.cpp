#include "replay_net.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>

#include "app/net_game.h"
#include "app/net_lines.h"

namespace replay {
namespace {

// At most this many changes of the other side wait in a script's stand-in, as in a real
// connection: one more ends it as a flood.
constexpr size_t kFeedSize = net::Session::kInboxSize;

// What the script's `peer` lines have said so far. It outlives the links: a line may come
// before the game has made its first link.
struct PeerFeed {
  bool scripted = false;
  int links = 0;  // links made so far
  net::State state = net::State::Off;
  net::Ending ending;
  bool wasUp = false;
  std::deque<net::Change> inbox;
  uint64_t received = 0;
  // Joining again, as the session does it: a game lost from the other side's vanishing is kept.
  bool keep = false;     // a kept game
  bool again = false;    // the link waits or joins again with it
  bool resumed = false;  // the connection came up again with it (`peer rejoined`)
  net::Ending lost;      // the loss that kept it

  void restart() {
    state = netGame.role == net::Role::Host ? net::State::Waiting : net::State::Connecting;
    ending = net::Ending{};
    wasUp = false;
    inbox.clear();
    received = 0;
    keep = again = resumed = false;
  }
};
thread_local PeerFeed feed;

class ScriptedLink final : public PeerLink {
 public:
  net::State state() const override { return feed.state; }
  net::Ending ending() const override { return feed.ending; }
  bool send(const net::Change&) override { return feed.state == net::State::Connected; }
  size_t poll(net::Change* out, size_t capacity) override {
    size_t n = 0;
    while (n < capacity && !feed.inbox.empty()) {
      out[n++] = feed.inbox.front();
      feed.inbox.pop_front();
    }
    return n;
  }
  void end(net::ByeReason reason) override {
    if (feed.state == net::State::Lost || feed.state == net::State::Off) return;
    feed.state = net::State::Lost;
    feed.ending = net::Ending{reason == net::ByeReason::PositionsDiffer ? net::EndKind::PositionsDiffer
                              : reason == net::ByeReason::Refused      ? net::EndKind::NotAllowed
                                                                        : net::EndKind::LocalStop};
  }
  uint64_t received() const override { return feed.received; }
  bool waitForChanges(uint64_t count, std::chrono::milliseconds) override {
    return feed.wasUp && feed.received >= count;
  }
  uint16_t port() const override { return netGame.address.port; }
  bool keeps() const override { return feed.keep; }
  bool rejoin() override {
    if (!feed.keep || feed.state != net::State::Lost) return false;
    feed.state = netGame.role == net::Role::Host ? net::State::Waiting : net::State::Connecting;
    feed.ending = net::Ending{};
    feed.again = true;
    feed.resumed = false;
    return true;
  }
  bool resumed() const override { return feed.resumed; }
  void forget() override {
    feed.keep = false;
    if (!feed.again) return;
    feed.again = false;
    if (feed.state == net::State::Waiting || feed.state == net::State::Connecting) {
      feed.state = net::State::Lost;
      feed.ending = feed.lost;
    }
  }
};

}  // namespace

std::string checkNetLine(const std::vector<std::string>& w) {
  if (w[0] == "wait-net") {
    bool digits = w.size() == 2 && !w[1].empty() && w[1].size() <= 9;
    for (size_t i = 0; digits && i < w[1].size(); ++i) digits = w[1][i] >= '0' && w[1][i] <= '9';
    return digits ? "" : "wait-net takes a count of changes";
  }
  if (w[0] == "wait-lost") return w.size() == 1 ? "" : "wait-lost takes no arguments";
  if (w[0] == "net-script") {
    return w.size() == 2 && (w[1] == "host" || w[1] == "guest") ? "" : "net-script takes host or guest";
  }
  PeerLine line;
  return readPeerLine(w, line);
}

void gateNetGame() {
  feed = PeerFeed{};
  if (netGame.on) {
    netGame.gated = true;
    netGame.allowance = 0;
  }
}

void scriptNetGame(const std::string& role) {
  configureNetGame(role == "host" ? net::Role::Host : net::Role::Guest, net::Address{"127.0.0.1", net::kDefaultPort});
  netGame.gated = false;
  netGame.allowance = std::numeric_limits<uint64_t>::max();
  feed.scripted = true;
  feed.restart();
  netGame.makeLink = [](const NetGame&) -> std::unique_ptr<PeerLink> {
    // The first link takes what the script has said already; waiting again starts afresh.
    if (feed.links++ > 0) feed.restart();
    return std::make_unique<ScriptedLink>();
  };
}

void peerLine(const std::vector<std::string>& words) {
  PeerLine line;
  if (!feed.scripted || !readPeerLine(words, line).empty()) return;
  if (feed.state == net::State::Lost) return;  // nothing comes after the end
  switch (line.kind) {
    case PeerLine::Kind::Connected:
      if (feed.again) {
        // A new game where the kept one was offered: its changes count from the start.
        feed.inbox.clear();
        feed.received = 0;
      }
      feed.state = net::State::Connected;
      feed.wasUp = true;
      feed.keep = feed.resumed = false;
      break;
    case PeerLine::Kind::Rejoined:
      if (!feed.again) break;
      feed.state = net::State::Connected;
      feed.resumed = true;
      break;
    case PeerLine::Kind::Lost:
      if (feed.state == net::State::Connected) {
        feed.keep = net::keepsGame(line.lost);
        feed.again = false;
        if (feed.keep) feed.lost = net::Ending{line.lost};
      }
      feed.state = net::State::Lost;
      feed.ending = net::Ending{line.lost};
      break;
    case PeerLine::Kind::Change:
      if (feed.inbox.size() >= kFeedSize) {
        feed.state = net::State::Lost;
        feed.ending = net::Ending{net::EndKind::Flood};
        break;
      }
      feed.inbox.push_back(line.change);
      ++feed.received;
      break;
  }
}

bool waitNet(unsigned long long count) {
  return netWaitForChanges(count, std::chrono::seconds(10));
}

bool waitLost() {
  if (feed.scripted) return netGame.link && netGame.link->state() == net::State::Lost;
  return netWaitForEnd(std::chrono::seconds(10));
}

std::string netStateKeys() {
  return std::string(",\"net\":\"") + netStateName() + "\",\"netApplied\":" +
         std::to_string(netGame.on ? netGame.applied : 0);
}

}  // namespace replay
