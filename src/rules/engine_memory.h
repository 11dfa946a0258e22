// The search's memory and the pieces the search runs on (the table, the evaluation, the
// ordering, the repetitions), shared by the files of the search: engine_root.cpp (the root) and
// engine_search.cpp (the search below the root). Internal to rules/.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "rules/engine.h"

namespace rules {

namespace engine_detail {

inline constexpr int kMaxPly = kMaxSearchPly;
inline constexpr int kInfinity = 32000;
inline constexpr int kDecided = kWinScore - kPlyScore * kMaxPly;  // beyond this: a win or a loss

// The bound of a stored value; kResolved added where every line under it reached the end of the
// game (no value of the evaluation, none from the table without it): the value then holds for
// any depth.
enum : uint8_t { kBoundUpper = 1, kBoundLower = 2, kBoundExact = 3, kResolved = 4 };

struct Entry {
  uint64_t key = 0;
  int16_t score = 0;
  Move move;
  int8_t depth = 0;
  uint8_t bound = 0;
  uint16_t generation = 0;
};
static_assert(sizeof(Entry) == 16);

// A win's value counts the plies to it from the root; the table stores it from the node instead,
// so that the same position reached at another ply reads its true distance.
inline int toTable(int score, int ply) {
  if (score > kDecided) return score + kPlyScore * ply;
  if (score < -kDecided) return score - kPlyScore * ply;
  return score;
}
inline int fromTable(int score, int ply) {
  if (score > kDecided) return score - kPlyScore * ply;
  if (score < -kDecided) return score + kPlyScore * ply;
  return score;
}

inline int historySlot(Move m) { return m.from + 1; }  // 0 for a clone


// Game positions a search may meet again: a small filter of their hashes, then the list.
inline constexpr int kFilterBits = 4096;
inline constexpr int kMaxRemembered = 1024;

// A move that gains the most stones (two per converted stone, one more for a clone), found
// without listing the moves: the lowest such target, a clone where one reaches it and gains as
// much, else a jump from the lowest own stone two steps away. The side to move must have a move.
inline Move mostGaining(const Position& p) {
  const Bits empty = p.empty();
  Bits planes[4];
  neighbourCounts(p.theirs(), planes);
  Bits clones = grow1(p.mine()) & empty;
  Bits jumps = grow2(p.mine()) & empty & ~clones;
  const int cloneGain = clones ? 1 + 2 * narrowToMost(planes, clones) : -1;
  const int jumpGain = jumps ? 2 * narrowToMost(planes, jumps) : -1;
  if (cloneGain >= jumpGain) return Move{kClone, static_cast<int8_t>(lowest(clones))};
  const int to = lowest(jumps);
  return Move{static_cast<int8_t>(lowest(jumpRing(to) & p.mine())), static_cast<int8_t>(to)};
}

}  // namespace engine_detail

using namespace engine_detail;

struct Searcher::Memory {
  std::vector<Entry> table;
  uint64_t mask = 0;
  uint16_t generation = 0;

  MoveList lists[kMaxPly];
  int order[kMaxPly][kMaxMoves];
  Move killers[kMaxPly][2];
  int history[2][kSquares + 1][kSquares];

  // The line searched: the hash of the position at each ply, and the ply of the last clone at or
  // before it (0 for none: no position before a clone repeats after it).
  uint64_t path[kMaxPly];
  int sinceClone[kMaxPly];
  // The game's positions since its last clone, as far as they could repeat.
  uint64_t remembered[kMaxRemembered];
  int rememberedCount = 0;
  uint64_t filter[kFilterBits / 64];

  // The root's moves in the order the next iteration tries them, with their last values.
  Move rootMoves[kMaxMoves];
  int rootValues[kMaxMoves];
  int rootIndex[kMaxMoves];  // position in the first generated list, a tie-break
  int rootCount = 0;
  bool candidate[kMaxMoves];

  // The running search.
  uint64_t nodes = 0;
  uint64_t budget = 0;
  bool canAbort = false;
  int rootSide = 1;
  int contempt = 0;
  int exposure = 0;
  bool exactEndings = false;
  bool stageTableMove = false;
  bool stageBestGain = false;
  bool reduceLateMoves = false;
  uint64_t guesses = 0;  // values taken from the evaluation (or from the table built on them)
  bool aborted = false;
  std::atomic<uint64_t>* progress = nullptr;
  const std::atomic<bool>* stop = nullptr;

  explicit Memory(size_t tableBytes) : table(entriesFor(tableBytes), Entry{}) {
    mask = table.size() - 1;
  }

  static size_t entriesFor(size_t tableBytes) {
    size_t entries = 1;
    while (entries * 2 * sizeof(Entry) <= tableBytes) entries *= 2;
    return entries;
  }

  void newSearch() {
    if (++generation == 0) {
      std::fill(table.begin(), table.end(), Entry{});
      generation = 1;
    }
    std::memset(killers, 0xFF, sizeof killers);  // from -1, to -1: matches no move
    std::memset(history, 0, sizeof history);
    nodes = 0;
    aborted = false;
  }

  // Keeps the game's last kMaxRemembered positions, newest first (positions with another number
  // of stones than the root's never match).
  void remember(const uint64_t* hashes, size_t count) {
    rememberedCount = 0;
    std::memset(filter, 0, sizeof filter);
    for (size_t i = count; i-- > 0 && rememberedCount < kMaxRemembered;) {
      const uint64_t h = hashes[i];
      remembered[rememberedCount++] = h;
      filter[(h >> 6) % (kFilterBits / 64)] |= uint64_t{1} << (h & 63);
    }
  }

  // How often the game has seen a position (counted up to 2).
  int timesInGame(uint64_t h) const {
    if (!(filter[(h >> 6) % (kFilterBits / 64)] & (uint64_t{1} << (h & 63)))) return 0;
    int times = 0;
    for (int i = 0; i < rememberedCount && times < 2; ++i) times += remembered[i] == h;
    return times;
  }

  // Whether the position at `ply` (its hash in path[ply]) stands on the board for the third time
  // in the game, which ends it as a draw: the game has seen it twice and the line searched has
  // had no clone since the root. (A repetition within the line searched is not scored: the other
  // side need not repeat, and a value that depends on the line would mislead the table.)
  bool repeats(int ply) const { return sinceClone[ply] == 0 && timesInGame(path[ply]) >= 2; }

  int drawScore(const Position& p) const { return p.toMove == rootSide ? -contempt : contempt; }

  int terminalScore(const Position& p, int ply) const {
    const Verdict v = verdict(p);
    if (v.outcome == Outcome::Draw) return drawScore(p);
    const int winner = v.outcome == Outcome::Player1Wins ? 1 : 2;
    const int margin = v.stones1 > v.stones2 ? v.stones1 - v.stones2 : v.stones2 - v.stones1;
    const int score = kWinScore + margin - kPlyScore * ply;
    return winner == p.toMove ? score : -score;
  }

  // The stone difference; with `exposure`, less the stones of the side to move that the other
  // side can take (next to an empty square it reaches), plus the other side's that it can take.
  int evaluate(const Position& p) const { return evaluate(p, grow2(p.mine()) & p.empty()); }
  // The same, given the empty squares the side to move reaches (which the search has at hand).
  int evaluate(const Position& p, Bits myReach) const {
    const Bits mine = p.mine();
    const Bits theirs = p.theirs();
    int value = kStoneScore * (popcount(mine) - popcount(theirs));
    if (exposure != 0) {
      const Bits empty = p.empty();
      const int exposedMine = popcount(mine & grow1(grow2(theirs) & empty));
      const int exposedTheirs = popcount(theirs & grow1(myReach));
      value -= exposure * (exposedMine - exposedTheirs);
    }
    return value;
  }

  // The most stones one move of the side to move gains: two per converted stone, one more for a
  // clone.
  static int bestGain(const Position& p) {
    const Bits empty = p.empty();
    Bits planes[4];
    neighbourCounts(p.theirs(), planes);
    const Bits clones = grow1(p.mine()) & empty;
    const Bits jumps = grow2(p.mine()) & empty & ~clones;
    int gain = clones ? 1 + 2 * mostAround(planes, clones) : 0;
    if (jumps) gain = std::max(gain, 2 * mostAround(planes, jumps));
    return gain;
  }

  // One ply from the horizon, in the middle of a game, every move leads to a position valued by
  // the stone difference alone: the value is the difference now plus the most one move gains (two
  // per converted stone, one more for a clone), found without making the moves. Only where no
  // move is likely to end the game: the enemy keeps stones (one move converts at most 8) and
  // has empty squares within its reach to spare.
  static bool frontierIsQuiet(const Position& p) {
    return popcount(p.theirs()) >= 9 && popcount(grow2(p.theirs()) & p.empty()) >= 6;
  }

  int bestGainValue(const Position& p) const {
    return evaluate(p) + bestGain(p) * kStoneScore;
  }

  static uint64_t childHash(const Position& p, uint64_t h, Move m) {
    const int me = p.toMove, them = 3 - me;
    h ^= zobristKey(me, m.to) ^ zobristSideKey();
    if (m.isJump()) h ^= zobristKey(me, m.from);
    for (Bits t = neighbours(m.to) & p.theirs(); t; t &= t - 1) {
      const int s = lowest(t);
      h ^= zobristKey(me, s) ^ zobristKey(them, s);
    }
    return h;
  }

  // Orders the moves of lists[ply]: the table's move, then by the stones gained (two per
  // conversion, one more for a clone), then killers, then history.
  void scoreMoves(const Position& p, int ply, Move ttMove) {
    const MoveList& list = lists[ply];
    const Bits theirs = p.theirs();
    const int side = p.toMove - 1;
    for (int i = 0; i < list.size; ++i) {
      const Move m = list.moves[i];
      if (m == ttMove) {
        order[ply][i] = 1 << 30;
        continue;
      }
      const int gain = 2 * popcount(neighbours(m.to) & theirs) + (m.isJump() ? 0 : 1);
      int s = gain * (1 << 22);
      if (m == killers[ply][0] || m == killers[ply][1]) s += 1 << 21;
      s += std::min(history[side][historySlot(m)][m.to], (1 << 21) - 1);
      order[ply][i] = s;
    }
  }

  // The move to try i-th: the best remaining one, found by a scan for the first few (a cut
  // usually comes early); past them the rest is sorted once.
  static constexpr int kScanned = 4;
  Move pick(int ply, int i) {
    MoveList& list = lists[ply];
    int* const keys = order[ply];
    if (i < kScanned) {
      int best = i;
      for (int j = i + 1; j < list.size; ++j) {
        if (keys[j] > keys[best]) best = j;
      }
      std::swap(list.moves[i], list.moves[best]);
      std::swap(keys[i], keys[best]);
    } else if (i == kScanned) {
      // Insertion sort, descending; ties keep the generated order.
      for (int j = i + 1; j < list.size; ++j) {
        const Move mv = list.moves[j];
        const int key = keys[j];
        int k = j;
        while (k > i && keys[k - 1] < key) {
          keys[k] = keys[k - 1];
          list.moves[k] = list.moves[k - 1];
          --k;
        }
        keys[k] = key;
        list.moves[k] = mv;
      }
    }
    return list.moves[i];
  }

  // How many plies less deep the i-th move of a node at `depth` is searched first
  // (LevelSettings::reduceLateMoves).
  int lateReduction(int depth, int i) const {
    if (!reduceLateMoves || depth < 4 || i < 3) return 0;
    return depth >= 6 && i >= 10 ? 4 : 2;
  }

  // Whether the child after `m` of a node at `depth` does without its hash: a leaf (evaluated
  // before the table is read) that cannot repeat a game's position (a clone since the root, or
  // no game positions given) never reads it.
  bool leafNeedsNoHash(int depth, Move m) const {
    return depth <= 1 && (!m.isJump() || rememberedCount == 0);
  }

  // Enters the child of the position at `ply` after `m` into the line.
  void enter(int ply, uint64_t childHash, Move m) {
    path[ply + 1] = childHash;
    sinceClone[ply + 1] = m.isJump() ? sinceClone[ply] : ply + 1;
  }

  int negamax(const Position& p, uint64_t hash, int depth, int alpha, int beta, int ply);
  int restOfLeaves(const Position& p, uint64_t hash, int alpha, int beta, int ply, Entry& entry,
                   Move first, int firstValue, int originalAlpha, uint64_t guessesBefore);
  void noteCut(const Position& p, int ply, int depth, Move m);
  int store(Entry& entry, uint64_t hash, int depth, int ply, Move bestMove, int best,
            int originalAlpha, int beta, uint64_t guessesBefore);
};

}  // namespace rules
