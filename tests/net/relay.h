// A relay between a guest and a host on 127.0.0.1 for the tests of joining a game again: it
// passes one TCP connection at a time byte for byte, drops what one side sends while that way is
// held (lost on the wire), and cut() closes both sockets at once, as a broken network would.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace net_test {

class Relay {
 public:
  explicit Relay(uint16_t target) : target_(target) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 4);
    socklen_t size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~Relay() {
    running_ = false;
    thread_.join();
    closePair();
    close(listener_);
  }
  uint16_t port() const { return port_; }
  void hold(bool toGuest, bool toHost) {
    holdToGuest_ = toGuest;
    holdToHost_ = toHost;
  }
  uint64_t dropped() const { return dropped_; }
  // While paused, a new connection waits, unanswered, in the listener's queue.
  void pause(bool paused) { paused_ = paused; }
  void cut() { cutAsked_ = true; }

 private:
  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  void closePair() {
    if (guest_ >= 0) close(guest_);
    if (host_ >= 0) close(host_);
    guest_ = host_ = -1;
  }
  // Moves what `from` has to `to`, or drops it; false when `from` has closed.
  bool pump(int from, int to, bool held) {
    char buf[4096];
    const ssize_t n = read(from, buf, sizeof buf);
    if (n <= 0) return false;
    if (held) {
      dropped_ += static_cast<uint64_t>(n);
      return true;
    }
    return send(to, buf, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
  }
  void run() {
    while (running_) {
      if (cutAsked_.exchange(false)) closePair();
      pollfd fds[3] = {{paused_ ? -1 : listener_, POLLIN, 0}, {guest_, POLLIN, 0}, {host_, POLLIN, 0}};
      if (poll(fds, 3, 10) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        const int guest = accept(listener_, nullptr, nullptr);
        closePair();
        // The host may not wait yet: tried for eight seconds (a replay tool waits ten).
        for (int tries = 0; tries < 400 && running_; ++tries) {
          const int host = socket(AF_INET, SOCK_STREAM, 0);
          sockaddr_in a = loopback(target_);
          if (connect(host, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            guest_ = guest;
            host_ = host;
            break;
          }
          close(host);
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (guest_ < 0) close(guest);
        continue;
      }
      const bool fine = (!(fds[1].revents & (POLLIN | POLLHUP)) || pump(guest_, host_, holdToHost_)) &&
                        (!(fds[2].revents & (POLLIN | POLLHUP)) || pump(host_, guest_, holdToGuest_));
      if (!fine) closePair();
    }
  }

  uint16_t target_ = 0, port_ = 0;
  int listener_ = -1, guest_ = -1, host_ = -1;
  std::atomic<bool> running_{true}, cutAsked_{false}, holdToGuest_{false}, holdToHost_{false}, paused_{false};
  std::atomic<uint64_t> dropped_{0};
  std::thread thread_;
};

}  // namespace net_test
