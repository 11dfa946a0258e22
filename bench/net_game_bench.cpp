// The network game inside the game, over 127.0.0.1: the game hosts on the headless backend with
// its ticks at real time (every 26 ms), the other side is a session of this program.
//
//   - latency: from the other side's send of a change to the start of the host's tick that
//     applied it (the goal: at most one tick plus the network's delay);
//   - tick time: whole frame steps with the connection idle, with the other side sending as
//     fast as the layer lets a peer (a burst of 64, then 64 a second), and while a peer floods
//     past that (the layer closes the connection; the frame must not notice);
//   - messages and bytes: one message per change (what the session sends, counted);
//   - memory: the process's resident size (VmRSS, and its peak VmHWM), the heap in use and the
//     two queues of the connection (changes waiting for the game, messages waiting to go out)
//     before, during and after a peer that sends at its limit, peers that flood past it over
//     and over (each cut off, the host waits again with W, as its player would), and a peer
//     that reads nothing while the game sends to it.
//
// Prints its figures; no assertions (speed is measured here, never in the tests).
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "ui/panel.h"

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

// The host's link: the session the game uses, kept in reach of the bench to read its queues.
class BenchLink final : public PeerLink {
 public:
  explicit BenchLink(const net::SessionSettings& settings) { session.start(settings); }
  net::State state() const override { return session.state(); }
  net::Ending ending() const override { return session.status().ending; }
  bool send(const net::Change& change) override { return session.send(change); }
  size_t poll(net::Change* out, size_t capacity) override { return session.poll(out, capacity); }
  void end(net::ByeReason reason) override { session.end(reason); }
  uint64_t received() const override { return session.received(); }
  bool waitForChanges(uint64_t count, std::chrono::milliseconds timeout) override {
    return session.waitForChanges(count, timeout);
  }
  uint16_t port() const override { return session.port(); }
  net::Session session;
};

BenchLink* hostLink() { return static_cast<BenchLink*>(netGame.link.get()); }

// One line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* key) {
  long value = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, key, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
    }
    std::fclose(f);
  }
  return value;
}

struct Memory {
  long rss = 0, peak = 0;
  double heap = 0;  // KiB in use, over all of the allocator's arenas
  size_t inbox = 0, outgoing = 0, pending = 0;
};

Memory memoryNow() {
  Memory m;
  m.rss = statusKiB("VmRSS");
  m.peak = statusKiB("VmHWM");
  m.heap = static_cast<double>(mallinfo2().uordblks) / 1024.0;
  if (netGame.link) {
    const net::Session::Backlog b = hostLink()->session.backlog();
    m.inbox = b.inbox;
    m.outgoing = b.outgoing;
  }
  m.pending = netGame.pendingCount;
  return m;
}

void reportMemory(const char* when, const Memory& m) {
  std::printf("  %-50s VmRSS %6ld KiB, VmHWM %6ld KiB, heap %7.1f KiB, queues: in %3zu, out %3zu, pending %2zu\n",
              when, m.rss, m.peak, m.heap, m.inbox, m.outgoing, m.pending);
}

// The largest figures seen over a phase.
struct MemoryMax {
  Memory top;
  void see(const Memory& m) {
    top.rss = std::max(top.rss, m.rss);
    top.peak = std::max(top.peak, m.peak);
    top.heap = std::max(top.heap, m.heap);
    top.inbox = std::max(top.inbox, m.inbox);
    top.outgoing = std::max(top.outgoing, m.outgoing);
    top.pending = std::max(top.pending, m.pending);
  }
};

bool joinHost(net::Session& peer, uint16_t port) {
  net::SessionSettings s;
  s.role = net::Role::Guest;
  s.gameVersion = "bench";
  s.address = net::Address{"127.0.0.1", port};
  peer.start(s);
  runFor(5, [&] { return peer.state() == net::State::Connected && netGame.seen == net::State::Connected; });
  return netGame.seen == net::State::Connected;
}

// A guest on a raw socket, so that it adds no thread and no heap to the measured process: the
// WebSocket upgrade and a hello (masked with zeros, as a client's frames must be). With a small
// receive buffer when it is to read nothing. The socket, or -1.
int rawGuest(uint16_t port, bool smallReceiveBuffer) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  const int small = 2048;
  if (smallReceiveBuffer) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  timeval t{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string upgrade =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  char answer[1024];
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      send(fd, upgrade.data(), upgrade.size(), MSG_NOSIGNAL) <= 0 || recv(fd, answer, sizeof answer, 0) <= 0) {
    close(fd);
    return -1;
  }
  uint8_t buf[net::kMaxMessageSize];
  const size_t n = net::encodeMessage(net::helloMessage(net::Role::Guest, "raw"), buf);
  std::string hello{char(0x82), char(0x80 | n), 0, 0, 0, 0};
  hello.append(reinterpret_cast<const char*>(buf), n);
  send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
  return fd;
}

// What a flooding peer writes at once: 200 well-formed colour steps (the burst is 64), or a frame
// that announces a message of a mebibyte and sends 64 KiB of it.
std::string floodBytes(bool huge) {
  std::string bytes;
  if (huge) {
    bytes = {char(0x82), char(0x80 | 127), 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0};
    bytes.append(64 * 1024, char(3));
    return bytes;
  }
  uint8_t buf[net::kMaxMessageSize];
  for (uint32_t seq = 1; seq <= 200; ++seq) {
    net::Change c = net::colourChange(2, 0, seq % 2 ? 1 : -1);
    c.sequence = seq;
    const size_t n = net::encodeMessage(net::changeMessage(c), buf);
    bytes += std::string{char(0x82), char(0x80 | n), 0, 0, 0, 0};
    bytes.append(reinterpret_cast<const char*>(buf), n);
  }
  return bytes;
}

// The host's player presses W after a loss: the game waits again (on a new free port).
bool waitAgain() {
  netKey('W');
  runFor(2, [] { return netGame.seen == net::State::Waiting; });
  return netGame.seen == net::State::Waiting;
}

}  // namespace

int main() {
  headless::reset();
  machine.baseDirectory = std::getenv("ZOLBAX_BUILD_DIR") ? std::getenv("ZOLBAX_BUILD_DIR") : ZOLBAX_BUILD_DIR;
  resetProgramState();
  configureNetGame(net::Role::Host, net::Address{"", 0});  // a free port
  netGame.makeLink = [](const NetGame& g) -> std::unique_ptr<PeerLink> {
    net::SessionSettings settings;
    settings.role = g.role;
    settings.address = g.address;
    settings.gameVersion = "bench";
    return std::make_unique<BenchLink>(settings);
  };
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
  const Memory idle = memoryNow();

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
  MemoryMax atLimit;
  for (int burst = 0; burst < 40; ++burst) peer.send(net::colourChange(2, burst % 3, burst % 2 ? -1 : 1));
  const auto fastStart = Clock::now();
  int sentFast = 0;
  while (msSince(fastStart) < 3000 && peer.state() == net::State::Connected) {
    if (sentFast < msSince(fastStart) * 0.05) {
      peer.send(net::colourChange(2, sentFast % 3, sentFast % 2 ? -1 : 1));
      ++sentFast;
    }
    const double t = pass();
    if (t >= 0) busy.push_back(t);
    atLimit.see(memoryNow());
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
  const Memory firstFlood = memoryNow();

  // Floods over and over from a raw socket: the host waits again, the peer greets and writes
  // 200 changes at once (the burst is 64) or a frame of a mebibyte; the layer cuts it off.
  constexpr int kFloods = 40;
  const std::string changesFlood = floodBytes(false), hugeFlood = floodBytes(true);
  MemoryMax flooded;
  Memory tenthFlood;
  int cutOff = 0;
  for (int round = 0; round < kFloods; ++round) {
    if (!waitAgain()) break;
    const int fd = rawGuest(netGame.link->port(), false);
    runFor(2, [] { return netGame.seen == net::State::Connected; });
    const std::string& bytes = round % 2 ? hugeFlood : changesFlood;
    if (fd >= 0) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    runFor(2, [&] {
      flooded.see(memoryNow());
      return netGame.seen == net::State::Lost;
    });
    const net::EndKind end = netGame.link->ending().kind;
    if (end == net::EndKind::Flood || end == net::EndKind::BadWebSocket) ++cutOff;
    if (fd >= 0) close(fd);
    if (round == 9) tenthFlood = memoryNow();
  }
  std::printf("%-52s %d of %d\n", "floods cut off (too many, or too large)", cutOff, kFloods);

  // A peer that reads nothing while this side's player steps its colour (four changes a pass,
  // far more than a hand makes): the messages wait in the transport's queue until it is full,
  // or a write waits longer than the heartbeat; either way the connection ends.
  MemoryMax silent;
  int sentToSilent = 0;
  std::string silentEnd = "the peer could not greet";
  if (waitAgain()) {
    const int fd = rawGuest(netGame.link->port(), true);
    runFor(5, [] { return netGame.seen == net::State::Connected; });
    const auto start = Clock::now();
    while (fd >= 0 && netGame.seen == net::State::Connected && msSince(start) < 15000) {
      for (int i = 0; i < 4; ++i, ++sentToSilent) panel.localPress(Red1, sentToSilent % 2 != 0);
      pass();
      silent.see(memoryNow());
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    runFor(1, [] { return netGame.seen == net::State::Lost; });
    silentEnd = std::string(netStateName()) + ": " + net::endingText(netGame.link->ending());
    std::printf("%-52s %.0f ms, %d colour presses\n", "a peer that reads nothing, until cut off", msSince(start),
                sentToSilent);
    if (fd >= 0) close(fd);
  }
  std::printf("%-52s %s\n", "the host's connection after it", silentEnd.c_str());
  runFor(1, [] { return false; });
  const Memory settled = memoryNow();

  std::printf("memory of the game's process (host):\n");
  reportMemory("connected, idle (before)", idle);
  reportMemory("largest while the peer sends at its limit", atLimit.top);
  reportMemory("after the first flood", firstFlood);
  reportMemory("after 10 more floods", tenthFlood);
  reportMemory("largest over 40 more floods", flooded.top);
  reportMemory("largest while a peer reads nothing", silent.top);
  reportMemory("after all of it, idle", settled);
  shutdownApp();
  return 0;
}
