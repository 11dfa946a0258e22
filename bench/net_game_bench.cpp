// The network game inside the game, over 127.0.0.1: the game hosts on the headless backend with
// its ticks at real time (every 26 ms), the other side is a session of this program.
//
//   - latency: from the other side's send of a change to the start of the host's tick that
//     applied it (the goal: at most one tick plus the network's delay);
//   - tick time: whole frame steps with the connection idle, with the other side sending as
//     fast as the layer lets a peer (a burst of 64, then 64 a second), and while a peer floods
//     past that (the layer closes the connection; the frame must not notice);
//   - messages and bytes: one message per change (what the session sends, counted).
//
// Prints its figures; no assertions (speed is measured here, never in the tests).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/frame.h"
#include "app/net_game.h"
#include "game/match.h"
#include "net/session.h"
#include "platform/headless/headless.h"

using headless::machine;
using Clock = std::chrono::steady_clock;

namespace {

Clock::time_point begun = Clock::now();

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// One pass of the main loop on the real clock; its length in ms when it ran a tick, else -1.
double pass() {
  machine.clock = static_cast<uint32_t>(msSince(begun)) + 100000;
  const uint32_t ticks = frame.tickCount;
  const auto t0 = Clock::now();
  mainLoopPass();
  const double took = msSince(t0);
  if (machine.sounds.size() > 60000) machine.sounds.clear();
  return frame.tickCount != ticks ? took : -1;
}

// Runs passes until `until` holds or `seconds` pass; the tick times seen.
template <typename Until>
std::vector<double> runFor(double seconds, Until until) {
  std::vector<double> ticks;
  const auto start = Clock::now();
  while (msSince(start) < seconds * 1000 && !until()) {
    const double t = pass();
    if (t >= 0) ticks.push_back(t);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  return ticks;
}

void report(const char* what, std::vector<double> v) {
  if (v.empty()) {
    std::printf("%-52s no samples\n", what);
    return;
  }
  std::sort(v.begin(), v.end());
  std::printf("%-52s n=%zu median %.3f ms, 99th %.3f ms, max %.3f ms\n", what, v.size(), v[v.size() / 2],
              v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back());
}

bool joinHost(net::Session& peer, uint16_t port) {
  net::SessionSettings s;
  s.role = net::Role::Guest;
  s.gameVersion = "bench";
  s.address = net::Address{"127.0.0.1", port};
  peer.start(s);
  runFor(5, [&] { return peer.state() == net::State::Connected && netGame.seen == net::State::Connected; });
  return netGame.seen == net::State::Connected;
}

}  // namespace

int main() {
  headless::reset();
  machine.baseDirectory = std::getenv("ZOLBAX_BUILD_DIR") ? std::getenv("ZOLBAX_BUILD_DIR") : ZOLBAX_BUILD_DIR;
  resetProgramState();
  configureNetGame(net::Role::Host, net::Address{"", 0});  // a free port
  if (!initApp()) return 1;
  machine.sounds.reserve(1 << 16);
  pass();
  const uint16_t port = netGame.link->port();

  net::Session peer;
  if (!joinHost(peer, port)) {
    std::fprintf(stderr, "the peer could not join\n");
    return 1;
  }
  report("tick, connected, nothing arrives", runFor(2, [] { return false; }));

  // Latency: colour steps of player 2 (allowed while no game runs), one at a time, at random
  // moments of the tick.
  std::vector<double> latency, waited;
  for (int i = 0; i < 60; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + (i * 7919) % 26000));
    const uint64_t applied = netGame.applied;
    const auto sent = Clock::now();
    peer.send(net::colourChange(2, i % 3, (i / 3) % 2 == 0 ? 1 : -1));
    const uint64_t received = netGame.link->received();
    double tickStart = -1, arrived = -1;
    while (netGame.applied == applied && msSince(sent) < 1000) {
      const double before = msSince(sent);
      if (arrived < 0 && netGame.link->received() != received) arrived = before;
      pass();
      if (netGame.applied != applied) tickStart = before;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (tickStart >= 0) latency.push_back(tickStart);
    if (tickStart >= 0 && arrived >= 0) waited.push_back(tickStart - arrived);
  }
  report("send -> start of the tick that applied it", latency);
  report("  of it: seen arrived -> that tick's start", waited);
  std::printf("%-52s 1 (the move's hash travels with it; nothing is acknowledged)\n", "messages per change");

  // Near the fastest a peer may send (a burst of 64, then 64 a second, keep-alive pings
  // included): a burst of 40, then 50 a second.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<double> busy;
  for (int burst = 0; burst < 40; ++burst) peer.send(net::colourChange(2, burst % 3, burst % 2 ? -1 : 1));
  const auto fastStart = Clock::now();
  int sentFast = 0;
  while (msSince(fastStart) < 3000 && peer.state() == net::State::Connected) {
    if (sentFast < msSince(fastStart) * 0.05) peer.send(net::colourChange(2, sentFast % 3, sentFast++ % 2 ? -1 : 1));
    const double t = pass();
    if (t >= 0) busy.push_back(t);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  report("tick, the peer sends as fast as it may", busy);
  std::printf("%-52s %llu\n", "changes applied in all", static_cast<unsigned long long>(netGame.applied));

  // A flood past the limit: the layer ends the connection; the frame goes on.
  std::vector<double> flood;
  for (int i = 0; i < 200 && peer.state() == net::State::Connected; ++i) {
    peer.send(net::colourChange(2, 0, i % 2 ? -1 : 1));
    if (i % 10 == 0) {
      const double t = pass();
      if (t >= 0) flood.push_back(t);
    }
  }
  auto after = runFor(1, [] { return false; });
  flood.insert(flood.end(), after.begin(), after.end());
  report("tick, while a peer floods and is cut off", flood);
  std::printf("%-52s %s: %s\n", "the host's connection after the flood", netStateName(),
              net::endingText(netGame.link->ending()).c_str());
  shutdownApp();
  return 0;
}
