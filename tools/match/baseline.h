// The computer's search as it was before root values became exact, repetitions were seen and
// the move counting was rebuilt: kept, unchanged but for its namespace, only so that matches can
// measure the levels of today against it ("base2" to "base4" in zolbax-match). Nothing else uses
// it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "rules/rules.h"

namespace baseline {

using namespace rules;


constexpr int kMaxLevel = 4;  // its levels: 2 to 4

struct SearchResult {
  bool found = false;  // false when the side to move has no move (or no stones)
  Move move;
  int score = 0;       // the chosen move's value for the side to move (kWinScore and up: a win),
                       // from the unfinished iteration where that one counts
  int depth = 0;       // the deepest iteration finished
  uint64_t nodes = 0;  // positions visited, the root included
};

// Values: one stone is worth kStoneScore (eight points, so that the top level's evaluation can
// weigh less than a stone). A won end of the game is worth kWinScore, less
// kPlyScore for each ply to it from the root, plus the final margin (a point per stone): the
// quickest win first, and between wins as quick the larger margin.
constexpr int kStoneScore = 8;
constexpr int kPlyScore = 128;
constexpr int kWinScore = 20000;

// What a level does: how deep at most, how many nodes at most, how far below the best value a
// root move may be and still be played for variety (in stones), and what a drawn end is worth
// to the side that searches (in stones, taken off: a level with contempt plays on for a win
// where the line it sees ends level; 0 values a draw as even), what an exposed stone costs (in
// points; an exposed stone stands next to an empty square that the other side can reach by a
// clone or a jump, so the other side can take it; 0 counts the stones alone), and whether the
// moves of an iteration cut off by the budget count (the first move of the iteration, the last
// one's best, searched deeper, and any move that proved at least as good; otherwise the last
// finished iteration decides).
struct LevelSettings {
  int maxDepth = 0;
  uint64_t budget = 0;
  int margin = 0;
  int contempt = 0;
  int exposure = 0;
  bool useUnfinished = false;
};
LevelSettings levelSettings(int level);  // 2 to kMaxLevel; anything else clamps into that range

// Owns the transposition table and all search memory, allocated once in the constructor;
// search() allocates nothing. Not thread-safe: one search at a time per object.
class Searcher {
 public:
  explicit Searcher(size_t tableBytes = 16u << 20);
  ~Searcher();
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // The move of the side to move at `level` (2..kMaxLevel; level 1 is the original computer in
  // reply_search.h and is not served here: lower values are treated as 2, higher as kMaxLevel).
  // Deterministic for the same position, level, seed and table size. `progress`, when given,
  // receives the nodes searched so far at least every 4096 nodes (relaxed stores) and the total
  // at the end. `stop`, when given and set, ends the search early with the best move so far.
  // At most budget(level) + kMaxMoves + 1 nodes: the first iteration (one ply) always finishes.
  SearchResult search(const Position& p, int level, uint64_t seed,
                      std::atomic<uint64_t>* progress = nullptr,
                      const std::atomic<bool>* stop = nullptr);

  // The same with explicit settings (for tools and tests; the levels use levelSettings).
  SearchResult searchWith(const Position& p, const LevelSettings& settings, uint64_t seed,
                          std::atomic<uint64_t>* progress = nullptr,
                          const std::atomic<bool>* stop = nullptr);

  // The node budget of a level (for the caller's commit schedule).
  static uint64_t budget(int level);

  // Forget the table (a new game). Searches never depend on earlier ones anyway; this only
  // returns the memory to its start-up state.
  void clear();

 private:
  struct Memory;
  std::unique_ptr<Memory> m_;
};

}  // namespace baseline
