// STAND-IN: a plain fixed-depth negamax, only to develop the game against.
#include "rules/engine.h"

namespace rules {

Searcher::Searcher(size_t) {}
void Searcher::clear() {}
uint64_t Searcher::budget(int level) { return level <= 1 ? 0 : 20000ull << (2 * (level - 2)); }

int Searcher::negamax(const Position& p, int depth, int alpha, int beta) {
  ++nodes_;
  if (progress_ != nullptr && (nodes_ & 1023) == 0) progress_->store(nodes_, std::memory_order_relaxed);
  const int diff = p.count(p.toMove) - p.count(otherPlayer(p.toMove));
  if (depth == 0) return diff;
  MoveList list;
  generateMoves(p, list);
  if (list.size == 0) return diff * 100;
  for (const Move& m : list) {
    const int v = -negamax(makeMove(p, m), depth - 1, -beta, -alpha);
    if (v > alpha) alpha = v;
    if (alpha >= beta) break;
  }
  return alpha;
}

SearchResult Searcher::search(const Position& p, int level, uint64_t seed,
                              std::atomic<uint64_t>* progress, const std::atomic<bool>*) {
  SearchResult out;
  nodes_ = 0;
  progress_ = progress;
  MoveList list;
  generateMoves(p, list);
  if (list.size == 0) return out;
  const int depth = level <= 2 ? 1 : level == 3 ? 2 : 3;
  int best = -1000000;
  uint64_t bestKey = 0;
  for (const Move& m : list) {
    const int v = -negamax(makeMove(p, m), depth - 1, -1000000, 1000000);
    const uint64_t key = (seed ^ (uint64_t(m.to) * 0x9E3779B97F4A7C15ull) ^ uint64_t(m.from + 1)) * 0xBF58476D1CE4E5B9ull;
    if (v > best || (v == best && key > bestKey)) {
      best = v;
      bestKey = key;
      out.move = m;
    }
  }
  out.found = true;
  out.score = best;
  out.depth = depth;
  out.nodes = nodes_;
  if (progress != nullptr) progress->store(nodes_);
  return out;
}

}  // namespace rules
