// The former search (see baseline.h), unchanged but for its namespace and the seed mixer, which
// is rules::mix (the same function).
#include "baseline.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace baseline {


namespace {

constexpr int kMaxPly = 64;
constexpr int kInfinity = 32000;
constexpr int kDecided = kWinScore - kPlyScore * kMaxPly;  // beyond this: a win or a loss

enum : uint8_t { kBoundUpper = 1, kBoundLower = 2, kBoundExact = 3 };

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
int toTable(int score, int ply) {
  if (score > kDecided) return score + kPlyScore * ply;
  if (score < -kDecided) return score - kPlyScore * ply;
  return score;
}
int fromTable(int score, int ply) {
  if (score > kDecided) return score - kPlyScore * ply;
  if (score < -kDecided) return score + kPlyScore * ply;
  return score;
}

int historySlot(Move m) { return m.from + 1; }  // 0 for a clone

}  // namespace

LevelSettings levelSettings(int level) {
  level = std::clamp(level, 2, kMaxLevel);
  switch (level) {
    case 2:
      return LevelSettings{3, 20'000, 0};
    case 3:
      return LevelSettings{kMaxPly - 4, 25'000, 0};
    default:
      // A draw is worth ten stones less to the top level: where the line it sees ends level,
      // it plays on for a win as long as it stays within nine stones of even. An exposed stone
      // costs it a quarter of a stone, and it plays what its last, unfinished iteration found.
      return LevelSettings{kMaxPly - 4, 600'000, 0, 10, kStoneScore / 4, true};
  }
}

uint64_t Searcher::budget(int level) { return levelSettings(level).budget; }

struct Searcher::Memory {
  std::vector<Entry> table;
  uint64_t mask = 0;
  uint16_t generation = 0;

  MoveList lists[kMaxPly];
  int order[kMaxPly][kMaxMoves];
  Move killers[kMaxPly][2];
  int history[2][kSquares + 1][kSquares];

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
  bool aborted = false;
  std::atomic<uint64_t>* progress = nullptr;
  const std::atomic<bool>* stop = nullptr;

  explicit Memory(size_t tableBytes) {
    size_t entries = 1;
    while (entries * 2 * sizeof(Entry) <= tableBytes) entries *= 2;
    table.assign(entries, Entry{});
    mask = entries - 1;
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

  int terminalScore(const Position& p, int ply) const {
    const Verdict v = verdict(p);
    if (v.outcome == Outcome::Draw) return p.toMove == rootSide ? -contempt : contempt;
    const int winner = v.outcome == Outcome::Player1Wins ? 1 : 2;
    const int margin = v.stones1 > v.stones2 ? v.stones1 - v.stones2 : v.stones2 - v.stones1;
    const int score = kWinScore + margin - kPlyScore * ply;
    return winner == p.toMove ? score : -score;
  }

  // The stone difference; with `exposure`, less the stones of the side to move that the other
  // side can take (next to an empty square it reaches), plus the other side's that it can take.
  int evaluate(const Position& p) const {
    const Bits mine = p.mine();
    const Bits theirs = p.theirs();
    int value = kStoneScore * (popcount(mine) - popcount(theirs));
    if (exposure != 0) {
      const Bits empty = p.empty();
      const int exposedMine = popcount(mine & grow1(grow2(theirs) & empty));
      const int exposedTheirs = popcount(theirs & grow1(grow2(mine) & empty));
      value -= exposure * (exposedMine - exposedTheirs);
    }
    return value;
  }

  // One ply from the horizon, in the middle of a game, every move leads to a position valued by
  // the stone difference alone: the value is the difference now plus the most one move gains (two
  // per converted stone, one more for a clone), found without making the moves. Only where no
  // move is likely to end the game: the enemy keeps stones (one move converts at most 8) and
  // has empty squares within its reach to spare.
  static bool frontierIsQuiet(const Position& p) {
    return popcount(p.theirs()) >= 9 && popcount(grow2(p.theirs()) & p.empty()) >= 6;
  }

  // The most enemy stones next to one square of `targets` (0 for none), from the counts of
  // enemy neighbours of every square kept bit-sliced in `slices` (bit j of the count in slices[j]).
  static int mostAround(const Bits slices[4], Bits targets) {
    int most = 0;
    for (int j = 3; j >= 0; --j) {
      if (targets & slices[j]) {
        targets &= slices[j];
        most |= 1 << j;
      }
    }
    return targets ? most : 0;
  }

  int bestGainValue(const Position& p) const {
    const Bits theirs = p.theirs();
    const Bits empty = p.empty();
    // The number of enemy neighbours of every square, added up shift by shift; the padding rows
    // and the bits past the last column catch whatever a shift carries off the board.
    Bits slices[4] = {0, 0, 0, 0};
    const Bits shifted[8] = {theirs << 1,  theirs >> 1,  theirs << kStride, theirs >> kStride,
                             theirs << (kStride - 1), theirs >> (kStride - 1),
                             theirs << (kStride + 1), theirs >> (kStride + 1)};
    for (const Bits x : shifted) {
      Bits carry = x;
      for (int j = 0; j < 4 && carry; ++j) {
        const Bits next = slices[j] & carry;
        slices[j] ^= carry;
        carry = next;
      }
    }
    const Bits clones = grow1(p.mine()) & empty;
    const Bits jumps = grow2(p.mine()) & empty & ~clones;
    int gain = clones ? 1 + 2 * mostAround(slices, clones) : 0;
    if (jumps) gain = std::max(gain, 2 * mostAround(slices, jumps));
    return evaluate(p) + gain * kStoneScore;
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

  // Swaps the best remaining move to position i and returns it.
  Move pick(int ply, int i) {
    MoveList& list = lists[ply];
    int best = i;
    for (int j = i + 1; j < list.size; ++j) {
      if (order[ply][j] > order[ply][best]) best = j;
    }
    std::swap(list.moves[i], list.moves[best]);
    std::swap(order[ply][i], order[ply][best]);
    return list.moves[i];
  }

  int negamax(const Position& p, uint64_t hash, int depth, int alpha, int beta, int ply) {
    if (canAbort && (nodes >= budget || (stop && stop->load(std::memory_order_relaxed)))) {
      aborted = true;
      return 0;
    }
    ++nodes;
    if (progress && (nodes & 4095) == 0) progress->store(nodes, std::memory_order_relaxed);

    const Bits mine = p.mine();
    if (!mine || !(grow2(mine) & p.empty())) return terminalScore(p, ply);
    if (depth <= 0 || ply >= kMaxPly - 1) return evaluate(p);
    if (depth == 1 && frontierIsQuiet(p)) return bestGainValue(p);

    Entry& entry = table[hash & mask];
    Move ttMove{kClone, -1};
    if (entry.key == hash && entry.generation == generation) {
      ttMove = entry.move;
      if (entry.depth >= depth) {
        const int s = fromTable(entry.score, ply);
        if (entry.bound == kBoundExact || (entry.bound == kBoundLower && s >= beta) ||
            (entry.bound == kBoundUpper && s <= alpha)) {
          return s;
        }
      }
    }

    generateMoves(p, lists[ply]);
    scoreMoves(p, ply, ttMove);
    const int originalAlpha = alpha;
    int best = -kInfinity;
    Move bestMove = lists[ply].moves[0];
    const int count = lists[ply].size;
    for (int i = 0; i < count; ++i) {
      const Move m = pick(ply, i);
      const Position child = makeMove(p, m);
      const uint64_t h = childHash(p, hash, m);
      int v;
      if (i == 0) {
        v = -negamax(child, h, depth - 1, -beta, -alpha, ply + 1);
      } else {
        v = -negamax(child, h, depth - 1, -alpha - 1, -alpha, ply + 1);
        if (v > alpha && v < beta && !aborted) {
          v = -negamax(child, h, depth - 1, -beta, -alpha, ply + 1);
        }
      }
      if (aborted) return 0;
      if (v > best) {
        best = v;
        bestMove = m;
        if (v > alpha) {
          alpha = v;
          if (alpha >= beta) {
            if (popcount(neighbours(m.to) & p.theirs()) == 0 && !(m == killers[ply][0])) {
              killers[ply][1] = killers[ply][0];
              killers[ply][0] = m;
            }
            history[p.toMove - 1][historySlot(m)][m.to] += depth * depth;
            break;
          }
        }
      }
    }

    entry.key = hash;
    entry.generation = generation;
    entry.depth = static_cast<int8_t>(depth);
    entry.move = bestMove;
    entry.score = static_cast<int16_t>(toTable(best, ply));
    entry.bound = best <= originalAlpha ? kBoundUpper : best >= beta ? kBoundLower : kBoundExact;
    return best;
  }
};

Searcher::Searcher(size_t tableBytes) : m_(std::make_unique<Memory>(tableBytes)) {}
Searcher::~Searcher() = default;

void Searcher::clear() {
  std::fill(m_->table.begin(), m_->table.end(), Entry{});
  m_->generation = 0;
}

SearchResult Searcher::search(const Position& p, int level, uint64_t seed,
                              std::atomic<uint64_t>* progress, const std::atomic<bool>* stop) {
  return searchWith(p, levelSettings(level), seed ^ (static_cast<uint64_t>(level) << 56), progress,
                    stop);
}

SearchResult Searcher::searchWith(const Position& p, const LevelSettings& settings, uint64_t seed,
                                  std::atomic<uint64_t>* progress,
                                  const std::atomic<bool>* stop) {
  Memory& m = *m_;
  m.newSearch();
  m.budget = settings.budget;
  m.progress = progress;
  m.stop = stop;
  m.rootSide = p.toMove;
  m.contempt = settings.contempt * kStoneScore;
  m.exposure = settings.exposure;
  SearchResult result;

  const Bits mine = p.mine();
  if (!mine || !(grow2(mine) & p.empty())) {
    if (progress) progress->store(0, std::memory_order_relaxed);
    return result;
  }

  const uint64_t rootHash = hashOf(p);
  MoveList& rootList = m.lists[0];
  generateMoves(p, rootList);
  m.rootCount = rootList.size;
  for (int i = 0; i < m.rootCount; ++i) {
    m.rootMoves[i] = rootList.moves[i];
    m.rootValues[i] = 0;
    m.rootIndex[i] = i;
  }
  ++m.nodes;  // the root

  // The last finished iteration (or the unfinished one, where it counts): its best value and
  // the moves valued alike.
  int finishedBest = 0;
  Move chosenMoves[kMaxMoves];
  int chosenCount = 0;

  const int marginScore = settings.margin * kStoneScore;
  const int maxDepth = std::clamp(settings.maxDepth, 1, kMaxPly - 4);
  for (int depth = 1; depth <= maxDepth; ++depth) {
    m.canAbort = depth > 1;
    int best = -kInfinity;
    int bestIndex = 0;
    int finished = 0;  // root moves searched to this depth
    for (int i = 0; i < m.rootCount; ++i) m.candidate[i] = false;
    for (int i = 0; i < m.rootCount; ++i) {
      const Move mv = m.rootMoves[i];
      const Position child = makeMove(p, mv);
      const uint64_t h = Memory::childHash(p, rootHash, mv);
      int v;
      if (i == 0) {
        v = -m.negamax(child, h, depth - 1, -kInfinity, kInfinity, 1);
        if (m.aborted) break;
        best = v;
        m.candidate[0] = true;
      } else {
        // Is this move at least the best value minus the margin?
        const int bound = best - marginScore;
        v = -m.negamax(child, h, depth - 1, -bound, -bound + 1, 1);
        if (m.aborted) break;
        if (v >= bound) {
          if (v > best) {
            const int exact = -m.negamax(child, h, depth - 1, -kInfinity, -best, 1);
            if (m.aborted) break;
            if (exact > best) {
              best = exact;
              bestIndex = i;
              v = exact;
              // Earlier moves proven only against the old bound may no longer be alike.
              for (int j = 0; j < i; ++j) {
                if (m.candidate[j] && m.rootValues[j] < best - marginScore) m.candidate[j] = false;
              }
            } else {
              v = best;
            }
          }
          m.candidate[i] = true;
        }
      }
      m.rootValues[i] = v;
      finished = i + 1;
    }
    // An iteration cut off by the budget counts where the level lets it and its first move, the
    // last iteration's best, is valued at this depth: the moves alike among those searched are
    // then a choice at least as well founded.
    if (m.aborted && !(settings.useUnfinished && finished > 0)) break;
    finishedBest = best;
    chosenCount = 0;
    for (int i = 0; i < finished; ++i) {
      if (m.candidate[i]) chosenMoves[chosenCount++] = m.rootMoves[i];
    }
    if (m.aborted) break;
    result.depth = depth;

    // The next iteration tries the best first, then the others by their values.
    m.rootValues[bestIndex] = kInfinity;
    int perm[kMaxMoves];
    for (int i = 0; i < m.rootCount; ++i) perm[i] = i;
    std::sort(perm, perm + m.rootCount, [&m](int a, int b) {
      if (m.rootValues[a] != m.rootValues[b]) return m.rootValues[a] > m.rootValues[b];
      return m.rootIndex[a] < m.rootIndex[b];
    });
    Move movesCopy[kMaxMoves];
    int valuesCopy[kMaxMoves];
    int indexCopy[kMaxMoves];
    for (int i = 0; i < m.rootCount; ++i) {
      movesCopy[i] = m.rootMoves[perm[i]];
      valuesCopy[i] = m.rootValues[perm[i]];
      indexCopy[i] = m.rootIndex[perm[i]];
    }
    for (int i = 0; i < m.rootCount; ++i) {
      m.rootMoves[i] = movesCopy[i];
      m.rootValues[i] = valuesCopy[i];
      m.rootIndex[i] = indexCopy[i];
    }

    // A decided game needs no deeper look.
    if (best > kDecided || best < -kDecided) break;
  }

  result.found = true;
  result.score = finishedBest;
  const uint64_t pickIndex =
      chosenCount > 1 ? mix(seed ^ mix(rootHash)) % static_cast<uint64_t>(chosenCount) : 0;
  result.move = chosenMoves[pickIndex];
  result.nodes = m.nodes;
  if (progress) progress->store(m.nodes, std::memory_order_relaxed);
  return result;
}

}  // namespace baseline
