// STAND-IN for the strong levels' search, with the interface the real one will have. It lives
// on this branch only until the real search lands, and goes when that is merged.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/rules.h"

namespace rules {

constexpr int kMaxLevel = 4;

struct SearchResult {
  bool found = false;
  Move move;
  int score = 0;
  int depth = 0;
  uint64_t nodes = 0;
};

class Searcher {
 public:
  explicit Searcher(size_t tableBytes = 16u << 20);
  SearchResult search(const Position& p, int level, uint64_t seed,
                      std::atomic<uint64_t>* progress = nullptr,
                      const std::atomic<bool>* stop = nullptr);
  static uint64_t budget(int level);
  void clear();

 private:
  int negamax(const Position& p, int depth, int alpha, int beta);
  uint64_t nodes_ = 0;
  std::atomic<uint64_t>* progress_ = nullptr;
};

}  // namespace rules
