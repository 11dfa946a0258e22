#include "rules/engine.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace rules {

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

constexpr uint64_t kTopBudget = 4'000'000;

// Game positions a search may meet again: a small filter of their hashes, then the list.
constexpr int kFilterBits = 4096;
constexpr int kMaxRemembered = 1024;

}  // namespace

LevelSettings levelSettings(int level) {
  level = std::clamp(level, 2, kTopLevel);
  switch (level) {
    case 2:
      return LevelSettings{3, 20'000, 0};
    case 3:
      return LevelSettings{kMaxPly - 4, 25'000, 0};
    case 4:
      // A draw is worth ten stones less to level 4: where the line it sees ends level, it plays
      // on for a win as long as it stays within nine stones of even. An exposed stone costs it a
      // quarter of a stone, and it plays what its last, unfinished iteration found.
      return LevelSettings{kMaxPly - 4, 600'000, 0, 10, kStoneScore / 4, true};
    default:
      // The top level, for the tools: level 4's way with kTopBudget nodes.
      return LevelSettings{kMaxPly - 4, kTopBudget, 0, 10, kStoneScore / 4, true};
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

  int bestGainValue(const Position& p) const {
    const Bits empty = p.empty();
    Bits planes[4];
    neighbourCounts(p.theirs(), planes);
    const Bits clones = grow1(p.mine()) & empty;
    const Bits jumps = grow2(p.mine()) & empty & ~clones;
    int gain = clones ? 1 + 2 * mostAround(planes, clones) : 0;
    if (jumps) gain = std::max(gain, 2 * mostAround(planes, jumps));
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

  // Enters the child of the position at `ply` after `m` into the line.
  void enter(int ply, uint64_t childHash, Move m) {
    path[ply + 1] = childHash;
    sinceClone[ply + 1] = m.isJump() ? sinceClone[ply] : ply + 1;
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
    if (repeats(ply)) return drawScore(p);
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
      enter(ply, h, m);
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
  SearchControl control;
  control.progress = progress;
  control.stop = stop;
  return search(p, level, seed, control);
}

SearchResult Searcher::search(const Position& p, int level, uint64_t seed,
                              const SearchControl& control) {
  return searchWith(p, levelSettings(level), seed ^ (static_cast<uint64_t>(level) << 56),
                    control);
}

SearchResult Searcher::searchWith(const Position& p, const LevelSettings& settings, uint64_t seed,
                                  std::atomic<uint64_t>* progress,
                                  const std::atomic<bool>* stop) {
  SearchControl control;
  control.progress = progress;
  control.stop = stop;
  return searchWith(p, settings, seed, control);
}

SearchResult Searcher::searchWith(const Position& p, const LevelSettings& settings, uint64_t seed,
                                  const SearchControl& control) {
  Memory& m = *m_;
  m.newSearch();
  m.budget = settings.budget;
  m.progress = control.progress;
  m.stop = control.stop;
  m.rootSide = p.toMove;
  m.contempt = settings.contempt * kStoneScore;
  m.exposure = settings.exposure;
  m.remember(control.history, control.history ? control.historySize : 0);
  SearchResult result;

  const Bits mine = p.mine();
  if (!mine || !(grow2(mine) & p.empty())) {
    if (m.progress) m.progress->store(0, std::memory_order_relaxed);
    return result;
  }

  const uint64_t rootHash = hashOf(p);
  m.path[0] = rootHash;
  m.sinceClone[0] = 0;
  MoveList& rootList = m.lists[0];
  generateMoves(p, rootList);
  // Ahead in stones, the side to move leaves out the moves into a position the game has seen,
  // as long as it has another.
  int kept = 0;
  const bool ahead = popcount(mine) > popcount(p.theirs());
  for (int i = 0; i < rootList.size; ++i) {
    const Move mv = rootList.moves[i];
    if (ahead && mv.isJump() && m.timesInGame(Memory::childHash(p, rootHash, mv)) > 0) continue;
    m.rootMoves[kept] = mv;
    m.rootValues[kept] = 0;
    m.rootIndex[kept] = kept;
    ++kept;
  }
  if (kept == 0) {
    for (int i = 0; i < rootList.size; ++i) {
      m.rootMoves[i] = rootList.moves[i];
      m.rootValues[i] = 0;
      m.rootIndex[i] = i;
    }
    kept = rootList.size;
  }
  m.rootCount = kept;
  ++m.nodes;  // the root

  // The last finished iteration (or the unfinished one, where it counts): the moves valued alike
  // and their values.
  Move chosenMoves[kMaxMoves];
  int chosenValues[kMaxMoves];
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
      m.enter(0, h, mv);
      int v;
      if (i == 0) {
        v = -m.negamax(child, h, depth - 1, -kInfinity, kInfinity, 1);
        if (m.aborted) break;
        best = v;
      } else {
        // Exact between the best less the margin and the best; above it, searched again in full.
        const int low = best - marginScore - 1, high = best + 1;
        v = -m.negamax(child, h, depth - 1, -high, -low, 1);
        if (m.aborted) break;
        if (v >= high) {
          v = -m.negamax(child, h, depth - 1, -kInfinity, -best, 1);
          if (m.aborted) break;
          if (v > best) {
            best = v;
            bestIndex = i;
            // Earlier moves valued alike with the old best may no longer be.
            for (int j = 0; j < i; ++j) {
              if (m.candidate[j] && m.rootValues[j] < best - marginScore) m.candidate[j] = false;
            }
          }
        }
      }
      m.candidate[i] = v >= best - marginScore;
      m.rootValues[i] = v;
      finished = i + 1;
    }
    // An iteration cut off by the budget counts where the level lets it and its first move, the
    // last iteration's best, is valued at this depth: the moves alike among those searched are
    // then a choice at least as well founded.
    if (m.aborted && !(settings.useUnfinished && finished > 0)) break;
    chosenCount = 0;
    for (int i = 0; i < finished; ++i) {
      if (m.candidate[i]) {
        chosenValues[chosenCount] = m.rootValues[i];
        chosenMoves[chosenCount++] = m.rootMoves[i];
      }
    }
    if (m.aborted) break;
    result.depth = depth;
    if (control.onIteration) control.onIteration(control.context, depth, best, m.nodes);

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

    // A proven win or loss needs no deeper look.
    if (best > kDecided || best < -kDecided) break;
  }

  result.found = true;
  const uint64_t pickIndex =
      chosenCount > 1 ? mix(seed ^ mix(rootHash)) % static_cast<uint64_t>(chosenCount) : 0;
  result.move = chosenMoves[pickIndex];
  result.score = chosenValues[pickIndex];
  result.nodes = m.nodes;
  if (m.progress) m.progress->store(m.nodes, std::memory_order_relaxed);
  return result;
}

}  // namespace rules
