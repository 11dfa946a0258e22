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

}  // namespace rules
