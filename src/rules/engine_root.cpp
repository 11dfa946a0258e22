// The search's root: the iterations, the root moves' windows, the choice among moves valued
// alike, and the Searcher around them.
#include "rules/engine_memory.h"

namespace rules {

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
  m.guesses = 0;
  m.exactEndings = settings.exactEndings;
  m.stageTableMove = settings.stageTableMove;
  m.stageBestGain = settings.stageBestGain;
  m.reduceLateMoves = settings.reduceLateMoves;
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
    const uint64_t guessesBefore = m.guesses;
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

    // Every line reached the end of the game (or a win at once beats everything else): the
    // values are exact, deeper changes nothing.
    if (settings.exactEndings && (m.guesses == guessesBefore || best >= kWinScore - kPlyScore)) {
      result.exact = true;
      break;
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
