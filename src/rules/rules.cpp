#include "rules/rules.h"

namespace rules {

Position startPosition(int cols, int rows) {
  Position p;
  p.cols = static_cast<int8_t>(cols);
  p.rows = static_cast<int8_t>(rows);
  p.toMove = 1;
  p.stones[0] = bit(squareOf(0, 0)) | bit(squareOf(cols - 1, rows - 1));
  p.stones[1] = bit(squareOf(cols - 1, 0)) | bit(squareOf(0, rows - 1));
  return p;
}

Verdict verdict(const Position& p) {
  Verdict v;
  v.stones1 = p.count(1);
  v.stones2 = p.count(2);
  const int mover = p.toMove;
  const bool noStones = p.mine() == 0;
  if (!noStones && hasMove(p, mover)) return v;
  // The other side receives every empty square.
  const int fill = popcount(p.empty());
  if (mover == 1) {
    v.stones2 += fill;
  } else {
    v.stones1 += fill;
  }
  if (noStones) {
    // Without stones the side to move loses, whatever the counts.
    v.outcome = mover == 1 ? Outcome::Player2Wins : Outcome::Player1Wins;
  } else if (v.stones1 > v.stones2) {
    v.outcome = Outcome::Player1Wins;
  } else if (v.stones2 > v.stones1) {
    v.outcome = Outcome::Player2Wins;
  } else {
    v.outcome = Outcome::Draw;
  }
  return v;
}

uint64_t hashOf(const Position& p) {
  uint64_t h = p.toMove == 2 ? zobristSideKey() : 0;
  for (int player = 1; player <= 2; ++player) {
    for (Bits b = p.of(player); b; b &= b - 1) h ^= zobristKey(player, lowest(b));
  }
  return h;
}

namespace {

bool parseSize(std::string_view text, int& value) {
  if (text == "10") {
    value = 10;
    return true;
  }
  if (text.size() == 1 && text[0] >= '0' + kMinSize && text[0] <= '9') {
    value = text[0] - '0';
    return true;
  }
  return false;
}

}  // namespace

bool parsePosition(std::string_view text, Position& out) {
  const size_t x = text.find('x');
  if (x != std::string_view::npos) {
    int cols = 0, rows = 0;
    if (!parseSize(text.substr(0, x), cols) || !parseSize(text.substr(x + 1), rows)) return false;
    out = startPosition(cols, rows);
    return true;
  }
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon + 2 != text.size()) return false;
  const char side = text[colon + 1];
  if (side != '1' && side != '2') return false;
  Position p;
  p.toMove = static_cast<int8_t>(side - '0');
  int cols = -1, row = 0, col = 0;
  for (size_t i = 0; i <= colon; ++i) {
    const char ch = text[i];
    if (ch == '/' || ch == ':') {
      if (cols < 0) cols = col;
      if (col != cols || ++row > kMaxSize) return false;
      col = 0;
      continue;
    }
    if (ch < '0' || ch > '2' || col >= kMaxSize || row >= kMaxSize) return false;
    if (ch != '0') p.stones[ch - '1'] |= bit(squareOf(col, row));
    ++col;
  }
  if (cols < kMinSize || row < kMinSize) return false;
  p.cols = static_cast<int8_t>(cols);
  p.rows = static_cast<int8_t>(row);
  out = p;
  return true;
}

std::string formatPosition(const Position& p) {
  std::string s;
  for (int r = 0; r < p.rows; ++r) {
    if (r > 0) s += '/';
    for (int c = 0; c < p.cols; ++c) s += static_cast<char>('0' + p.ownerAt(c, r));
  }
  s += ':';
  s += static_cast<char>('0' + p.toMove);
  return s;
}

namespace {

// The moves of `p` and, for each of them, the moves of the other side after it (none when it has
// no stones left), counted target by target without making a move. After a move onto `to` the
// other side keeps `left` (its stones less those converted) and its jumps are its jumps now less
// those of the converted stones and those into `to` (no converted stone is two steps from `to`);
// a jump from `from` adds the other side's moves into the square it leaves: a clone when one of
// `left` stands next to it, and a jump from each of `left` two steps away.
struct TwoPlies {
  uint64_t moves = 0, replies = 0;
};
TwoPlies countTwoPlies(const Position& p) {
  const int me = p.toMove - 1;
  const Bits mine = p.stones[me], theirs = p.stones[1 - me];
  const Bits empty = p.empty();
  // Per square: the jumps of each of their stones, and the stones of theirs two steps from each
  // of mine (the jumps into that square once it is left).
  int8_t jumpsOf[kSquares], jumpsInto[kSquares];
  int theirJumps = 0;
  for (Bits s = theirs; s; s &= s - 1) {
    const int sq = lowest(s);
    jumpsOf[sq] = static_cast<int8_t>(popcount(jumpRing(sq) & empty));
    theirJumps += jumpsOf[sq];
  }
  for (Bits s = mine; s; s &= s - 1) {
    const int sq = lowest(s);
    jumpsInto[sq] = static_cast<int8_t>(popcount(jumpRing(sq) & theirs));
  }
  const Bits clones = grow1(mine) & empty;
  const Bits theirReach = grow1(theirs);
  TwoPlies out;
  for (Bits targets = grow2(mine) & empty; targets; targets &= targets - 1) {
    const int to = lowest(targets);
    const Bits sources = jumpRing(to) & mine;
    const bool clone = (clones & bit(to)) != 0;
    const uint64_t moves = static_cast<uint64_t>(popcount(sources)) + (clone ? 1 : 0);
    out.moves += moves;
    const Bits turned = neighbours(to) & theirs;
    int after = theirJumps - popcount(jumpRing(to) & theirs);
    int intoSources = 0;
    for (Bits f = sources; f; f &= f - 1) intoSources += jumpsInto[lowest(f)];
    Bits reach = theirReach;
    if (turned) {
      const Bits left = theirs & ~turned;
      if (!left) continue;
      reach = grow1(left);
      for (Bits t = turned; t; t &= t - 1) {
        const int sq = lowest(t);
        after -= jumpsOf[sq];
        intoSources -= popcount(jumpRing(sq) & sources);
      }
    }
    after += popcount(reach & empty & ~bit(to));
    out.replies += moves * static_cast<uint64_t>(after) +
                   static_cast<uint64_t>(popcount(sources & reach) + intoSources);
  }
  return out;
}

// Hands `visit` every position one move of the side to move leads to, clones first, then jumps
// by source square, made in place from what the move changes.
template <typename Visit>
void forEachChild(const Position& p, Visit&& visit) {
  const int me = p.toMove - 1;
  const Bits mine = p.stones[me], theirs = p.stones[1 - me];
  const Bits empty = p.empty();
  Position next = p;
  next.toMove = static_cast<int8_t>(otherPlayer(p.toMove));
  for (Bits t = grow1(mine) & empty; t; t &= t - 1) {
    const int to = lowest(t);
    const Bits turned = neighbours(to) & theirs;
    next.stones[me] = mine | bit(to) | turned;
    next.stones[1 - me] = theirs & ~turned;
    visit(next);
  }
  for (Bits s = mine; s; s &= s - 1) {
    const int from = lowest(s);
    for (Bits t = jumpRing(from) & empty; t; t &= t - 1) {
      const int to = lowest(t);
      const Bits turned = neighbours(to) & theirs;
      next.stones[me] = (mine & ~bit(from)) | bit(to) | turned;
      next.stones[1 - me] = theirs & ~turned;
      visit(next);
    }
  }
}

// Adds the moves of `p` (at `ply` moves from the root) to counts[ply] and walks on below, to
// counts[last].
void walk(const Position& p, int ply, int last, uint64_t* counts) {
  if (ply == last) {
    counts[ply] += static_cast<uint64_t>(countMoves(p));
    return;
  }
  if (ply + 1 == last) {
    const TwoPlies two = countTwoPlies(p);
    counts[ply] += two.moves;
    counts[last] += two.replies;
    return;
  }
  uint64_t n = 0;
  forEachChild(p, [&](const Position& next) {
    walk(next, ply + 1, last, counts);
    ++n;
  });
  counts[ply] += n;
}

// The same for the last count alone.
uint64_t leaves(const Position& p, int left) {
  if (left == 1) return static_cast<uint64_t>(countMoves(p));
  if (left == 2) return countTwoPlies(p).replies;
  uint64_t n = 0;
  forEachChild(p, [&](const Position& next) { n += leaves(next, left - 1); });
  return n;
}

}  // namespace

void countSequences(const Position& p, int depth, uint64_t* counts) {
  for (int d = 0; d < depth; ++d) counts[d] = 0;
  if (depth <= 0) return;
  walk(p, 0, depth - 1, counts);
}

uint64_t countLeaves(const Position& p, int depth) { return depth <= 0 ? 0 : leaves(p, depth); }

}  // namespace rules
