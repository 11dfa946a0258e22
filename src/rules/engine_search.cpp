// The search below the root: a negamax with a null window for every move after the first,
// the table, the quiet frontier and the repetitions (engine_memory.h).
#include "rules/engine_memory.h"

namespace rules {

int Searcher::Memory::negamax(const Position& p, uint64_t hash, int depth, int alpha, int beta,
                              int ply) {
  if (canAbort && (nodes >= budget || (stop && stop->load(std::memory_order_relaxed)))) {
    aborted = true;
    return 0;
  }
  ++nodes;
  if (progress && (nodes & 4095) == 0) progress->store(nodes, std::memory_order_relaxed);

  const Bits mine = p.mine();
  const Bits myReach = grow2(mine) & p.empty();
  if (!mine || !myReach) return terminalScore(p, ply);
  if (repeats(ply)) return drawScore(p);
  if (depth <= 0 || ply >= kMaxPly - 1) {
    ++guesses;
    return evaluate(p, myReach);
  }
  if (depth == 1 && frontierIsQuiet(p)) {
    ++guesses;
    return bestGainValue(p);
  }

  Entry& entry = table[hash & mask];
  Move ttMove{kClone, -1};
  if (entry.key == hash && entry.generation == generation) {
    ttMove = entry.move;
    // A value that every line under it reached the end of the game for holds at any depth.
    const bool resolved = exactEndings && (entry.bound & kResolved) != 0;
    if (entry.depth >= depth || resolved) {
      const int s = fromTable(entry.score, ply);
      const int bound = entry.bound & kBoundExact;
      if (bound == kBoundExact || (bound == kBoundLower && s >= beta) ||
          (bound == kBoundUpper && s <= alpha)) {
        if (!resolved) ++guesses;
        return s;
      }
    }
  }
  const uint64_t guessesBefore = guesses;
  const int originalAlpha = alpha;

  // Where the level stages the table's move, it is searched before the others are generated:
  // when it proves the bound, they never are. Without a table's move, the level may stage the
  // move that gains the most instead.
  Move first = ttMove;
  bool staged = stageTableMove && isLegal(p, ttMove);
  bool stagedGain = false;
  if (!staged && stageBestGain) {
    first = mostGaining(p);
    staged = stagedGain = true;
  }
  int stagedValue = 0;
  if (staged) {
    const Position child = makeMove(p, first);
    const uint64_t h = leafNeedsNoHash(depth, first) ? 0 : childHash(p, hash, first);
    enter(ply, h, first);
    stagedValue = -negamax(child, h, depth - 1, -beta, -alpha, ply + 1);
    if (aborted) return 0;
    if (stagedValue >= beta) {
      noteCut(p, ply, depth, first);
      return store(entry, hash, depth, ply, first, stagedValue, originalAlpha, beta,
                   guessesBefore);
    }
  }

  generateMoves(p, lists[ply]);
  if (stagedGain && depth == 1) {
    return restOfLeaves(p, hash, alpha, beta, ply, entry, first, stagedValue, originalAlpha,
                        guessesBefore);
  }
  scoreMoves(p, ply, first);
  int best = -kInfinity;
  Move bestMove = lists[ply].moves[0];
  const int count = lists[ply].size;
  for (int i = 0; i < count; ++i) {
    const Move m = pick(ply, i);
    uint64_t childGuesses = guesses;
    int v;
    if (i == 0 && staged) {
      v = stagedValue;  // the table's move, picked first
      childGuesses = guessesBefore;
    } else {
      const Position child = makeMove(p, m);
      const uint64_t h = leafNeedsNoHash(depth, m) ? 0 : childHash(p, hash, m);
      enter(ply, h, m);
      if (i == 0) {
        v = -negamax(child, h, depth - 1, -beta, -alpha, ply + 1);
      } else {
        const int reduction = lateReduction(depth, i);
        v = -negamax(child, h, depth - 1 - reduction, -alpha - 1, -alpha, ply + 1);
        if (reduction > 0 && v > alpha && !aborted) {
          v = -negamax(child, h, depth - 1, -alpha - 1, -alpha, ply + 1);
        }
        if (v > alpha && v < beta && !aborted) {
          v = -negamax(child, h, depth - 1, -beta, -alpha, ply + 1);
        }
      }
      if (aborted) return 0;
    }
    if (v > best) {
      best = v;
      bestMove = m;
      if (v > alpha) {
        alpha = v;
        if (alpha >= beta) {
          // One move proves the bound: only the guesses under it count.
          guesses = guessesBefore + (guesses - childGuesses);
          noteCut(p, ply, depth, m);
          break;
        }
      }
    }
  }
  return store(entry, hash, depth, ply, bestMove, best, originalAlpha, beta, guessesBefore);
}

// One ply from the horizon, where the move that gains the most did not prove the bound: the node
// most likely needs every move, whose values (leaves) no window changes, so the rest is searched
// in the order generated, each in the full window, without ordering it.
int Searcher::Memory::restOfLeaves(const Position& p, uint64_t hash, int alpha, int beta, int ply,
                                   Entry& entry, Move first, int firstValue, int originalAlpha,
                                   uint64_t guessesBefore) {
  int best = firstValue;
  Move bestMove = first;
  alpha = std::max(alpha, firstValue);
  for (const Move m : lists[ply]) {
    if (m == first) continue;
    const uint64_t childGuesses = guesses;
    const Position child = makeMove(p, m);
    const uint64_t h = leafNeedsNoHash(1, m) ? 0 : childHash(p, hash, m);
    enter(ply, h, m);
    const int v = -negamax(child, h, 0, -beta, -alpha, ply + 1);
    if (aborted) return 0;
    if (v > best) {
      best = v;
      bestMove = m;
      if (v > alpha) {
        alpha = v;
        if (alpha >= beta) {
          guesses = guessesBefore + (guesses - childGuesses);
          noteCut(p, ply, 1, m);
          break;
        }
      }
    }
  }
  return store(entry, hash, 1, ply, bestMove, best, originalAlpha, beta, guessesBefore);
}

// A move that proved a bound: a killer of its ply when it converts nothing, and its history.
void Searcher::Memory::noteCut(const Position& p, int ply, int depth, Move m) {
  if (popcount(neighbours(m.to) & p.theirs()) == 0 && !(m == killers[ply][0])) {
    killers[ply][1] = killers[ply][0];
    killers[ply][0] = m;
  }
  history[p.toMove - 1][historySlot(m)][m.to] += depth * depth;
}

int Searcher::Memory::store(Entry& entry, uint64_t hash, int depth, int ply, Move bestMove,
                            int best, int originalAlpha, int beta, uint64_t guessesBefore) {
  // A win at the next ply beats every later one, whatever the guesses beside it valued.
  if (best >= kWinScore - kPlyScore * (ply + 1)) guesses = guessesBefore;

  entry.key = hash;
  entry.generation = generation;
  entry.depth = static_cast<int8_t>(depth);
  entry.move = bestMove;
  entry.score = static_cast<int16_t>(toTable(best, ply));
  entry.bound = static_cast<uint8_t>(
      (best <= originalAlpha ? kBoundUpper : best >= beta ? kBoundLower : kBoundExact) |
      (guesses == guessesBefore ? kResolved : 0));
  return best;
}

}  // namespace rules
