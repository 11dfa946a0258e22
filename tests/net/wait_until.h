// Waiting in the network tests: a condition polled every 2 ms, for at most 10 s.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace nettest {

// Waits (at most 10 s) until `done` holds. False when it never did.
inline bool waitUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace nettest
