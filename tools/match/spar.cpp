/*
 * Chooses a move by iterative deepening: think shuffles the root moves and searches them at depth
 * 1, 2 and so on, calling the recursive pvs for the positions below. Move lists, killers, table
 * and node count sit in one State shared by all these calls, so one Engine can't run two searches
 * at once. Scores are from the side to move, so a parent negates what its child returns. Once out
 * is set, returned scores mean nothing and callers drop them.
 */
#include "spar.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace spar {

using rules::Bits;
using rules::Move;
using rules::Position;

namespace {

constexpr int kStone = 16;
constexpr int kWin = 30000;
// Beyond every score the search returns, yet still within the int16_t of Slot::value.
constexpr int kInf = 32500;
constexpr int kMaxDepth = 48;
constexpr int kPlies = 64;

struct Slot {
  uint64_t key = 0;
  int16_t value = 0;
  Move best;
  int8_t depth = -1;
  uint8_t kind = 0;  // 1 at most, 2 at least, 3 exact
  uint32_t age = 0;
};

}  // namespace

struct Engine::State {
  std::vector<Slot> table = std::vector<Slot>(size_t{1} << 20);
  uint32_t age = 0;
  // One list per ply, so a deeper call leaves the lists of the calls above it untouched.
  rules::MoveList moves[kPlies];
  int keys[kPlies][rules::kMaxMoves];
  Move killer[kPlies][2];
  uint64_t nodes = 0, limit = 0;
  bool out = false;
  const std::atomic<bool>* stop = nullptr;

  // Stones, less a little for the own stones next to an empty square the other side reaches
  // (it could take them), from the side to move.
  static int eval(const Position& p) {
    const Bits me = p.mine(), you = p.theirs(), free = p.empty();
    const Bits myReach = rules::grow2(me) & free, yourReach = rules::grow2(you) & free;
    const int weakMe = rules::popcount(me & rules::grow1(yourReach));
    const int weakYou = rules::popcount(you & rules::grow1(myReach));
    // With 10 stones against 8, of which 4 and 1 are weak: 16 * 2 - 3 * (4 - 1) = 23.
    return kStone * (rules::popcount(me) - rules::popcount(you)) - 3 * (weakMe - weakYou);
  }

  // The game's end from the side to move: no stones loses; no move hands the empty squares over.
  static bool ended(const Position& p, int ply, int& value) {
    const Bits me = p.mine();
    if (me && (rules::grow2(me) & p.empty())) return false;
    const int mine = rules::popcount(me);
    // The empty squares go to the other side: 20 stones against 25 with 4 squares empty count as
    // 20 to 29, a loss.
    const int yours = rules::popcount(p.theirs()) + rules::popcount(p.empty());
    if (!me) {
      value = -kWin + ply;
      return true;
    }
    // The ply makes an early win worth more than a late one, and a late loss better than an early
    // one.
    value = mine > yours ? kWin - ply : mine < yours ? -kWin + ply : 0;
    return true;
  }

  // The hash after a move, from the one before: the keys of the squares it changes.
  static uint64_t after(const Position& p, uint64_t k, Move m) {
    const int me = p.toMove, you = 3 - me;
    k ^= rules::zobristKey(me, m.to) ^ rules::zobristSideKey();
    if (m.isJump()) k ^= rules::zobristKey(me, m.from);
    // p is the position before the move, so these neighbours still have the other colour: one key
    // goes out and one comes in for each.
    for (Bits t = rules::neighbours(m.to) & p.theirs(); t; t &= t - 1) {
      const int sq = rules::lowest(t);
      k ^= rules::zobristKey(me, sq) ^ rules::zobristKey(you, sq);
    }
    return k;
  }

  void order(const Position& p, int ply, Move hint) {
    rules::MoveList& list = moves[ply];
    const Bits you = p.theirs();
    for (int i = 0; i < list.size; ++i) {
      const Move m = list.moves[i];
      // A clone converting 2 stones gets 4 * 2 + 3 = 11; a jump converting 3 with 2 own stones
      // around its hole gets 12 - 2 = 10.
      int k = 4 * rules::popcount(rules::neighbours(m.to) & you) + (m.isJump() ? 0 : 3);
      if (m.isJump()) {
        // A jump leaves a hole: worse when own stones stand around it.
        k -= rules::popcount(rules::neighbours(m.from) & p.mine() & ~rules::bit(m.from));
      }
      if (m == killer[ply][0] || m == killer[ply][1]) k += 2;
      if (m == hint) k = 1 << 20;
      keys[ply][i] = k;
    }
  }

  // One step of a selection sort, so a cutoff saves sorting the rest. It needs i to rise by one
  // from 0 after order has filled the keys.
  Move next(int ply, int i) {
    rules::MoveList& list = moves[ply];
    int best = i;
    for (int j = i + 1; j < list.size; ++j) {
      if (keys[ply][j] > keys[ply][best]) best = j;
    }
    std::swap(list.moves[i], list.moves[best]);
    std::swap(keys[ply][i], keys[ply][best]);
    return list.moves[i];
  }

  int pvs(const Position& p, uint64_t k, int depth, int alpha, int beta, int ply) {
    // The stop flag is read only when the node count is a multiple of 1024. The 0 returned here is
    // no score.
    if (nodes >= limit || ((nodes & 1023) == 0 && stop && stop->load(std::memory_order_relaxed))) {
      out = true;
      return 0;
    }
    ++nodes;
    int value;
    if (ended(p, ply, value)) return value;
    if (depth <= 0 || ply >= kPlies - 1) return eval(p);
    Slot& slot = table[k & (table.size() - 1)];
    Move hint{rules::kClone, -1};
    // Many hashes share a slot, so the whole key must match. The age shuts out results of earlier
    // think calls without clearing the table.
    if (slot.key == k && slot.age == age) {
      hint = slot.best;
      if (slot.depth >= depth) {
        int v = slot.value;
        // Slots hold wins as seen from their own position. A win at ply 7 (29993) is stored from
        // ply 3 as 29996, and read at ply 5 as 29991.
        if (v > kWin - 1000) v -= ply;
        if (v < -kWin + 1000) v += ply;
        if (slot.kind == 3 || (slot.kind == 2 && v >= beta) || (slot.kind == 1 && v <= alpha)) {
          return v;
        }
      }
    }
    rules::generateMoves(p, moves[ply]);
    order(p, ply, hint);
    const int start = alpha;
    int best = -kInf;
    Move bestMove = moves[ply].moves[0];
    for (int i = 0; i < moves[ply].size; ++i) {
      const Move m = next(ply, i);
      const Position child = rules::makeMove(p, m);
      const uint64_t ck = after(p, k, m);
      int v;
      if (i == 0) {
        v = -pvs(child, ck, depth - 1, -beta, -alpha, ply + 1);
      } else {
        // A window of width one only asks whether the move beats alpha. If it does and stays below
        // beta, the full window finds its value.
        v = -pvs(child, ck, depth - 1, -alpha - 1, -alpha, ply + 1);
        if (v > alpha && v < beta && !out) v = -pvs(child, ck, depth - 1, -beta, -alpha, ply + 1);
      }
      if (out) return 0;
      if (v > best) {
        best = v;
        bestMove = m;
      }
      if (v > alpha) alpha = v;
      if (alpha >= beta) {
        // Without this test one move could fill both killer places.
        if (!(m == killer[ply][0])) {
          killer[ply][1] = killer[ply][0];
          killer[ply][0] = m;
        }
        break;
      }
    }
    int stored = best;
    if (stored > kWin - 1000) stored += ply;
    if (stored < -kWin + 1000) stored -= ply;
    // Deeper calls may have rewritten this slot since it was read, so it is checked again; a
    // deeper result from this same search stays.
    if (slot.age != age || slot.depth <= depth) {
      slot.key = k;
      slot.age = age;
      slot.value = static_cast<int16_t>(stored);
      slot.best = bestMove;
      slot.depth = static_cast<int8_t>(depth);
      slot.kind = best <= start ? 1 : best >= beta ? 2 : 3;
    }
    return best;
  }
};

Engine::Engine() : s_(std::make_unique<State>()) {}
Engine::~Engine() = default;

Result Engine::think(const Position& p, uint64_t nodes, uint64_t seed,
                     const std::atomic<bool>* stop) {
  State& s = *s_;
  ++s.age;
  s.nodes = 0;
  s.limit = ~uint64_t{0};
  s.out = false;
  s.stop = nullptr;
  for (auto& k : s.killer) k[0] = k[1] = Move{rules::kClone, -1};
  Result r;
  int ignored;
  if (State::ended(p, 0, ignored)) return r;
  rules::MoveList root;
  rules::generateMoves(p, root);
  // Equal moves in an order the seed chooses.
  uint64_t state = rules::mix(seed ^ rules::hashOf(p));
  // Moves are replaced as best only by a strictly higher score, so among equals the shuffled order
  // decides.
  for (int i = root.size - 1; i > 0; --i) {
    state = rules::mix(state);
    std::swap(root.moves[i], root.moves[state % static_cast<uint64_t>(i + 1)]);
  }
  std::vector<int> values(root.size, 0);
  r.found = true;
  r.move = root.moves[0];
  const uint64_t rootKey = rules::hashOf(p);
  for (int depth = 1; depth <= kMaxDepth; ++depth) {
    // Depth 1 runs without limit or stop flag, so there is always a searched move to return. Its
    // nodes still count towards the budget.
    s.limit = depth == 1 ? ~uint64_t{0} : nodes;
    s.stop = depth == 1 ? nullptr : stop;
    int alpha = -kInf, bestIndex = 0;
    for (int i = 0; i < root.size; ++i) {
      const Position child = rules::makeMove(p, root.moves[i]);
      const uint64_t ck = State::after(p, rootKey, root.moves[i]);
      int v;
      if (i == 0) {
        v = -s.pvs(child, ck, depth - 1, -kInf, kInf, 1);
      } else {
        v = -s.pvs(child, ck, depth - 1, -alpha - 1, -alpha, 1);
        if (v > alpha && !s.out) v = -s.pvs(child, ck, depth - 1, -kInf, -alpha, 1);
      }
      if (s.out) break;
      values[i] = v;
      if (i == 0 || v > alpha) {
        alpha = v;
        bestIndex = i;
      }
    }
    if (s.out) {
      // The unfinished iteration counts where its first move, the last best, was searched.
      break;
    }
    // Reached only by a finished iteration, so r keeps the result of the last full depth.
    r.move = root.moves[bestIndex];
    r.score = alpha;
    r.depth = depth;
    // The best move goes first, giving the next iteration a strong alpha early.
    std::swap(root.moves[0], root.moves[bestIndex]);
    std::swap(values[0], values[bestIndex]);
    if (alpha > kWin - 1000 || alpha < -kWin + 1000) break;
  }
  r.nodes = s.nodes;
  return r;
}

}  // namespace spar
