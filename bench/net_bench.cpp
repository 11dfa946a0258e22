// The network game's layer over 127.0.0.1: how long a change takes to arrive (one way, spun
// for on the receiving side as a tick would find it, and there and back), how many bytes a
// message and a whole game take on the wire (counted by a relay between the two programs,
// WebSocket framing, upgrade and pings included), and what a flooding peer costs the game's
// side: the time of poll() and status() while a peer floods over and over (each flood is cut
// off and the host waits again, as the game would), and the resident memory before and after.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "net/session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

net::SessionSettings hostSettings(uint16_t port = 0) {
  net::SessionSettings s;
  s.role = net::Role::Host;
  s.address.port = port;
  s.gameVersion = "bench";
  return s;
}

net::SessionSettings guestSettings(uint16_t port) {
  net::SessionSettings s = hostSettings();
  s.role = net::Role::Guest;
  s.address.host = "127.0.0.1";
  s.address.port = port;
  return s;
}

bool connectedBoth(net::Session& a, net::Session& b) {
  const auto limit = Clock::now() + 10s;
  while (a.state() != net::State::Connected || b.state() != net::State::Connected) {
    if (Clock::now() > limit) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The heap's bytes in use, over all of the allocator's arenas.
double heapKiB() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

long residentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A change leaves one side and is spun for on the other, as the first tick after its arrival
// would take it: the figure is the network's part of "commit to the other side's tick".
void BM_OneWay(benchmark::State& state) {
  net::Session host, guest;
  host.start(hostSettings());
  guest.start(guestSettings(host.port()));
  if (!connectedBoth(host, guest)) return state.SkipWithError("no connection");
  std::vector<double> us;
  net::Change got[4];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    host.send(net::moveChange(1, 1, 2, 2, 1234));
    while (guest.poll(got, 4) == 0) {
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
    // A game sends a few changes a second; this keeps inside the peer's budget (64 a second).
    std::this_thread::sleep_for(20ms);
  }
  state.counters["p50_us"] = percentile(us, 0.5);
  state.counters["p99_us"] = percentile(us, 0.99);
  state.counters["max_us"] = percentile(us, 1.0);
}
BENCHMARK(BM_OneWay)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

// There and back: a move, and the other side's answer to it.
void BM_RoundTrip(benchmark::State& state) {
  net::Session host, guest;
  host.start(hostSettings());
  guest.start(guestSettings(host.port()));
  if (!connectedBoth(host, guest)) return state.SkipWithError("no connection");
  std::vector<double> us;
  net::Change got[4];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    host.send(net::moveChange(1, 1, 2, 2, 1234));
    while (guest.poll(got, 4) == 0) {
    }
    guest.send(net::moveChange(3, 3, 4, 4, 5678));
    while (host.poll(got, 4) == 0) {
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
    std::this_thread::sleep_for(20ms);
  }
  state.counters["p50_us"] = percentile(us, 0.5);
  state.counters["max_us"] = percentile(us, 1.0);
}
BENCHMARK(BM_RoundTrip)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// ---- bytes on the wire -----------------------------------------------------------------------

// A relay between guest and host that counts the bytes each way.
class CountingRelay {
 public:
  explicit CountingRelay(uint16_t target) : target_(target) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    listen(listener_, 1);
    thread_ = std::thread([this] { run(); });
  }
  ~CountingRelay() {
    shutdown(listener_, SHUT_RDWR);
    if (client_ >= 0) shutdown(client_, SHUT_RDWR);
    if (server_ >= 0) shutdown(server_, SHUT_RDWR);
    thread_.join();
    for (int fd : {listener_, client_, server_}) {
      if (fd >= 0) close(fd);
    }
  }
  uint16_t port() const { return port_; }
  uint64_t toHost() const { return toHost_; }
  uint64_t toGuest() const { return toGuest_; }

 private:
  void run() {
    client_ = accept(listener_, nullptr, nullptr);
    if (client_ < 0) return;
    server_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(target_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(server_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    std::thread back([this] { pump(server_, client_, toGuest_); });
    pump(client_, server_, toHost_);
    back.join();
  }
  static void pump(int from, int to, std::atomic<uint64_t>& count) {
    char buf[4096];
    for (;;) {
      const ssize_t n = recv(from, buf, sizeof buf, 0);
      if (n <= 0) break;
      count += static_cast<uint64_t>(n);
      if (send(to, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
    }
    shutdown(to, SHUT_WR);
  }
  uint16_t target_, port_ = 0;
  int listener_ = -1, client_ = -1, server_ = -1;
  std::atomic<uint64_t> toHost_{0}, toGuest_{0};
  std::thread thread_;
};

// A game of 60 moves (30 each) with a START, a STOP, two board-size steps and four colour
// steps; bytes counted from the first byte of the upgrade to the last of the goodbye.
void BM_BytesPerGame(benchmark::State& state) {
  for (auto _ : state) {
    net::Session host, guest;
    host.start(hostSettings());
    uint64_t toHost = 0, toGuest = 0, messages = 0;
    {
      CountingRelay relay(host.port());
      guest.start(guestSettings(relay.port()));
      if (!connectedBoth(host, guest)) return state.SkipWithError("no connection");
      const uint64_t greeting = relay.toHost() + relay.toGuest();
      state.counters["greeting_bytes"] = static_cast<double>(greeting);
      host.send(net::boardSizeChange(0, 1));
      guest.send(net::boardSizeChange(1, -1));
      host.send(net::colourChange(1, 0, 1));
      host.send(net::colourChange(1, 0, 1));
      guest.send(net::colourChange(2, 2, -1));
      guest.send(net::colourChange(2, 1, 1));
      host.send(net::startChange());
      for (int i = 0; i < 30; ++i) {
        host.send(net::moveChange(i % 7, 0, i % 7, 1, 0x1111u * i));
        guest.send(net::moveChange(i % 7, 6, i % 7, 5, 0x2222u * i));
      }
      guest.send(net::stopChange());
      host.waitForChanges(34, 10s);
      guest.waitForChanges(34, 10s);
      messages = host.received() + guest.received();
      const uint64_t before = relay.toHost() + relay.toGuest();
      // One move from each side alone, to count its bytes.
      host.send(net::moveChange(0, 0, 1, 1, 1));
      guest.waitForChanges(35, 10s);
      std::this_thread::sleep_for(20ms);
      state.counters["move_bytes_host_to_guest"] = static_cast<double>(relay.toGuest() + relay.toHost() - before);
      const uint64_t before2 = relay.toHost() + relay.toGuest();
      guest.send(net::moveChange(0, 0, 1, 1, 1));
      host.waitForChanges(35, 10s);
      std::this_thread::sleep_for(20ms);
      state.counters["move_bytes_guest_to_host"] = static_cast<double>(relay.toGuest() + relay.toHost() - before2);
      guest.stop();
      std::this_thread::sleep_for(100ms);
      toHost = relay.toHost();
      toGuest = relay.toGuest();
    }
    state.counters["game_bytes_total"] = static_cast<double>(toHost + toGuest);
    state.counters["messages_per_move"] = 1;  // a move is one message; no acknowledgement
    state.counters["changes_in_game"] = static_cast<double>(messages);
  }
}
BENCHMARK(BM_BytesPerGame)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- a flooding peer -------------------------------------------------------------------------

// Connects over and over and, once past the upgrade and the hello, writes well-formed changes
// as fast as the socket takes them, until the host cuts it off.
void floodForever(const std::atomic<uint16_t>& port, const std::atomic<bool>& running, std::atomic<uint64_t>& floods) {
  std::string hello, changes;
  auto frame = [](const uint8_t* b, size_t n) {
    std::string f{char(0x82), char(0x80 | n), 0, 0, 0, 0};
    return f + std::string(reinterpret_cast<const char*>(b), n);
  };
  uint8_t buf[net::kMaxMessageSize];
  hello = frame(buf, net::encodeMessage(net::helloMessage(net::Role::Guest, "flood"), buf));
  for (uint32_t seq = 1; seq <= 4000; ++seq) {
    net::Change c = net::colourChange(1, 0, 1);
    c.sequence = seq;
    changes += frame(buf, net::encodeMessage(net::changeMessage(c), buf));
  }
  const std::string upgrade =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  while (running) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval t{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port.load());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        send(fd, upgrade.data(), upgrade.size(), MSG_NOSIGNAL) > 0) {
      char answer[1024];
      recv(fd, answer, sizeof answer, 0);
      send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
      size_t at = 0;
      while (running && at < changes.size()) {
        const ssize_t n = send(fd, changes.data() + at, changes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      ++floods;
    }
    close(fd);
    std::this_thread::sleep_for(1ms);
  }
}

// The game's side of a flood: each iteration is one tick's worth of network calls (status, then
// poll of what arrived), and when the flood has been cut off the host waits again, as the
// game's player would. Memory is read before and after the floods.
void BM_PollWhileFlooded(benchmark::State& state) {
  net::Session host;
  host.start(hostSettings());
  std::atomic<uint16_t> port{host.port()};
  std::atomic<bool> running{true};
  std::atomic<uint64_t> floods{0};
  std::thread flooder(floodForever, std::cref(port), std::cref(running), std::ref(floods));
  // Let the first floods settle the allocator before the first reading.
  std::this_thread::sleep_for(300ms);
  // Every page of the timings touched before the first reading, so that they don't count.
  std::vector<double> us(static_cast<size_t>(state.max_iterations), 1.0);
  size_t ticks = 0;
  const long before = residentKiB();
  net::Change got[net::Session::kInboxSize];
  uint64_t taken = 0, restarts = 0;
  const double heapBefore = heapKiB();
  double heapMiddle = 0;
  long middle = 0;
  for (auto _ : state) {
    if (ticks == us.size() / 2) {
      middle = residentKiB();
      heapMiddle = heapKiB();
    }
    const auto t0 = Clock::now();
    const net::State s = host.state();
    taken += host.poll(got, net::Session::kInboxSize);
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(took);
    us[ticks++] = took * 1e6;
    if (s == net::State::Lost) {
      state.PauseTiming();
      host.start(hostSettings());
      port = host.port();
      ++restarts;
      state.ResumeTiming();
    }
    std::this_thread::sleep_for(200us);
  }
  running = false;
  flooder.join();
  state.counters["poll_p50_us"] = percentile(us, 0.5);
  state.counters["poll_p99_us"] = percentile(us, 0.99);
  state.counters["poll_max_us"] = percentile(us, 1.0);
  state.counters["floods_cut_off"] = static_cast<double>(restarts);
  state.counters["changes_taken"] = static_cast<double>(taken);
  state.counters["rss_before_KiB"] = static_cast<double>(before);
  state.counters["rss_middle_KiB"] = static_cast<double>(middle);
  state.counters["heap_before_KiB"] = heapBefore;
  state.counters["heap_middle_KiB"] = heapMiddle;
  state.counters["heap_after_KiB"] = heapKiB();
  state.counters["rss_after_KiB"] = static_cast<double>(residentKiB());
}
BENCHMARK(BM_PollWhileFlooded)->UseManualTime()->Iterations(60000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
