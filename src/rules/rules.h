// The rules of the game as plain values: a position, its moves, making a move, the end of a
// game. Standard library only: no globals, no state, no I/O. Everything here is a pure function
// of its arguments, so a search may call it from any thread.
//
// Squares. A board has 5 to 10 columns and 5 to 10 rows. Square (col, row) has the index
// col x kStride + row; the rows 10 and 11 of every column are padding that never holds a stone.
// Ascending index order is therefore column by column, row by row within a column, the order in
// which the game scans its board. The padding lets a shift of the whole bit set by a direction
// (row +-1 or +-2, column +-1 or +-2, or both) never carry a stone from one column into a square
// in play of another: whatever leaves the board lands on padding or past the top bit, and one
// mask with the squares in play removes it.
//
// Moves. A stone moves to an empty square in play whose column and row each differ from its own
// by at most 2. With both differences at most 1 it is a clone: a new stone grows on the target
// and the source stays. A clone is identified by its target alone, whichever own stone it grows
// from (Move::from is kClone). With a difference of 2 it is a jump: the stone leaves its square
// and lands on the target (Move::from is the source). When the stone has arrived, every enemy
// stone on the up to 8 squares around the target changes side; converted stones convert nothing.
// The turn then passes. There is no passing: a side without a move does not move at all.
//
// The end. The side to move is judged when it is its turn: without stones it loses (the other
// side receives every empty square); with stones but without a move, the other side receives
// every empty square and the larger count wins, equal counts are a draw. Otherwise the game runs.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rules {

__extension__ typedef unsigned __int128 Bits;  // one bit per square index, 0 to 119

constexpr int kMinSize = 5;
constexpr int kMaxSize = 10;
constexpr int kStride = 12;                  // indices per column
constexpr int kSquares = kMaxSize * kStride;  // indices 0 to 119
constexpr int8_t kClone = -1;                 // Move::from of a clone

constexpr int squareOf(int col, int row) { return col * kStride + row; }
constexpr int colOf(int square) { return square / kStride; }
constexpr int rowOf(int square) { return square % kStride; }
constexpr Bits bit(int square) { return Bits{1} << square; }

// The stones in a word, written out rather than std::popcount: without a target that has the
// instruction, g++ calls a library routine for every word. g++ and clang read this form as the
// instruction where the target has it (the build gives rules/ the instruction on x86-64, see
// ZOLBAX_POPCNT in CMakeLists.txt).
inline int popcount64(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}
inline int popcount(Bits b) {
  return popcount64(static_cast<uint64_t>(b)) + popcount64(static_cast<uint64_t>(b >> 64));
}


// The lowest index in a non-empty set.
inline int lowest(Bits b) {
  const uint64_t low = static_cast<uint64_t>(b);
  return low ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(b >> 64));
}

// ---- constant tables -------------------------------------------------------------------------

namespace detail {

// The squares (col + dc, row + dr) of a 10 x 10 board for every offset with |dc|, |dr| in
// [lo, hi] reached by Chebyshev distance exactly 1 (ring 1) or exactly 2 (ring 2).
constexpr Bits ring(int square, int distance) {
  Bits b = 0;
  const int c = colOf(square), r = rowOf(square);
  if (r >= kMaxSize) return 0;
  for (int dc = -distance; dc <= distance; ++dc) {
    for (int dr = -distance; dr <= distance; ++dr) {
      const int d = (dc < 0 ? -dc : dc) > (dr < 0 ? -dr : dr) ? (dc < 0 ? -dc : dc)
                                                              : (dr < 0 ? -dr : dr);
      if (d != distance) continue;
      const int tc = c + dc, tr = r + dr;
      if (tc < 0 || tc >= kMaxSize || tr < 0 || tr >= kMaxSize) continue;
      b |= bit(squareOf(tc, tr));
    }
  }
  return b;
}

struct Tables {
  Bits inPlay[kMaxSize + 1][kMaxSize + 1];  // [cols][rows]
  Bits ring1[kSquares];  // the 8 neighbours (fewer at an edge)
  Bits ring2[kSquares];  // the 16 squares two steps away (fewer at an edge)
  uint64_t zobrist[2][kSquares];
  uint64_t zobristSide;
};

// How far one step of the splitmix generator moves its state on.
constexpr uint64_t kSplitmixStep = 0x9E3779B97F4A7C15ull;

constexpr uint64_t splitmix(uint64_t& state) {
  state += kSplitmixStep;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr Tables makeTables() {
  Tables t{};
  uint64_t seed = 0x5A0B'A7C0'FFEE'0001ull;
  for (int cols = 0; cols <= kMaxSize; ++cols) {
    for (int rows = 0; rows <= kMaxSize; ++rows) {
      Bits all = 0;
      for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) all |= bit(squareOf(c, r));
      }
      t.inPlay[cols][rows] = all;
    }
  }
  for (int s = 0; s < kSquares; ++s) {
    t.ring1[s] = ring(s, 1);
    t.ring2[s] = ring(s, 2);
    t.zobrist[0][s] = splitmix(seed);
    t.zobrist[1][s] = splitmix(seed);
  }
  t.zobristSide = splitmix(seed);
  return t;
}

inline constexpr Tables kTables = makeTables();

}  // namespace detail

// The seed mixer of everything in rules/, the game and the tools: a 64-bit value to a
// well-spread one (one step of the splitmix generator from state x). Seeds are combined by
// mixing each part and taking the exclusive or.
constexpr uint64_t mix(uint64_t x) {
  uint64_t state = x;
  return detail::splitmix(state);
}

// The up to 8 squares next to a square, and the up to 16 squares two steps away, on a 10 x 10
// board; intersect with Position::inPlay() for a smaller one.
inline Bits neighbours(int square) { return detail::kTables.ring1[square]; }
inline Bits jumpRing(int square) { return detail::kTables.ring2[square]; }

// The squares in play on a cols x rows board (each 0 to 10).
inline Bits inPlayMask(int cols, int rows) { return detail::kTables.inPlay[cols][rows]; }

// Every square within one step of a stone of `b` (the stones included), unclipped: intersect
// with the squares in play.
inline Bits grow1(Bits b) {
  const Bits v = b | (b << 1) | (b >> 1);
  return v | (v << kStride) | (v >> kStride);
}
// Every square within two steps of a stone of `b`, unclipped likewise.
inline Bits grow2(Bits b) {
  const Bits v = b | (b << 1) | (b >> 1) | (b << 2) | (b >> 2);
  return v | (v << kStride) | (v >> kStride) | (v << (2 * kStride)) | (v >> (2 * kStride));
}

// The number of stones of `b` next to every square, bit-sliced: bit j of the count of square s
// is bit s of planes[j] (0 to 8). Unclipped: only the squares in play mean anything.
inline void neighbourCounts(Bits b, Bits (&planes)[4]) {
  const Bits x[8] = {b << 1,           b >> 1,           b << kStride,       b >> kStride,
                     b << (kStride - 1), b >> (kStride - 1), b << (kStride + 1),
                     b >> (kStride + 1)};
  // Adders: three bits of weight w give one of weight w and one of weight 2w.
  const auto add3 = [](Bits a, Bits c, Bits d, Bits& sum, Bits& carry) {
    const Bits t = a ^ c;
    sum = t ^ d;
    carry = (a & c) | (t & d);
  };
  Bits a0, a1, b0, b1, c0, c1, t0, t1;
  add3(x[0], x[1], x[2], a0, a1);
  add3(x[3], x[4], x[5], b0, b1);
  add3(a0, b0, x[6], c0, c1);
  planes[0] = c0 ^ x[7];
  const Bits c2 = c0 & x[7];
  add3(a1, b1, c1, t0, t1);
  planes[1] = t0 ^ c2;
  const Bits t2 = t0 & c2;
  planes[2] = t1 ^ t2;
  planes[3] = t1 & t2;
}

// The largest count of neighbourCounts' planes over the squares of `targets` (not empty),
// leaving in `targets` the squares with that count.
inline int narrowToMost(const Bits (&planes)[4], Bits& targets) {
  int most = 0;
  for (int j = 3; j >= 0; --j) {
    const Bits with = targets & planes[j];
    if (with) {
      targets = with;
      most |= 1 << j;
    }
  }
  return most;
}
// The largest count of neighbourCounts' planes over the squares of `targets`; 0 for none.
inline int mostAround(const Bits (&planes)[4], Bits targets) {
  return targets ? narrowToMost(planes, targets) : 0;
}

// ---- positions and moves ---------------------------------------------------------------------

struct Move {
  int8_t from = kClone;  // the jumping stone's square; kClone for a clone
  int8_t to = 0;         // the empty target square
  bool isJump() const { return from != kClone; }
  friend bool operator==(const Move&, const Move&) = default;
};

// Who owns what on a board of a given size, and whose turn it is. stones[0] are player 1's,
// stones[1] player 2's; toMove is 1 or 2. A value type of 48 bytes; copy it freely.
struct Position {
  Bits stones[2] = {0, 0};
  int8_t cols = 7, rows = 7;
  int8_t toMove = 1;

  Bits mine() const { return stones[toMove - 1]; }
  Bits theirs() const { return stones[2 - toMove]; }
  Bits of(int player) const { return stones[player - 1]; }
  Bits inPlay() const { return inPlayMask(cols, rows); }
  Bits empty() const { return inPlay() & ~(stones[0] | stones[1]); }
  // 0 empty, 1 or 2.
  int ownerAt(int col, int row) const {
    const Bits b = bit(squareOf(col, row));
    return (stones[0] & b) ? 1 : (stones[1] & b) ? 2 : 0;
  }
  int count(int player) const { return popcount(of(player)); }
  friend bool operator==(const Position&, const Position&) = default;
};

inline int otherPlayer(int player) { return 3 - player; }

// The empty board of cols x rows (each 5 to 10) with the four corner stones: player 1 at (0, 0)
// and (cols - 1, rows - 1), player 2 at (cols - 1, 0) and (0, rows - 1); player 1 to move.
Position startPosition(int cols, int rows);

// No position has more moves: with S stones of the side to move and E empty squares (S + E at
// most 100) there are at most E clones and 16 x min(S, E) jumps, 850 at the very most.
constexpr int kMaxMoves = 1024;

// A fixed-capacity move list; no allocation.
struct MoveList {
  Move moves[kMaxMoves];
  int size = 0;
  void push(Move m) { moves[size++] = m; }
  const Move* begin() const { return moves; }
  const Move* end() const { return moves + size; }
};

// The clone targets of the side to move: empty squares next to any of its stones.
inline Bits cloneTargets(const Position& p) { return grow1(p.mine()) & p.empty(); }

// The legal moves of the side to move: first every clone (ascending target), then every jump
// (ascending source, then ascending target). Empty when the side has no move.
inline void generateMoves(const Position& p, MoveList& list) {
  list.size = 0;
  const Bits empty = p.empty();
  for (Bits t = grow1(p.mine()) & empty; t; t &= t - 1) list.push(Move{kClone, int8_t(lowest(t))});
  for (Bits s = p.mine(); s; s &= s - 1) {
    const int from = lowest(s);
    for (Bits t = jumpRing(from) & empty; t; t &= t - 1) {
      list.push(Move{int8_t(from), int8_t(lowest(t))});
    }
  }
}

// The jumps of the stones `mine` into `empty`: the pairs of a stone and an empty square two
// steps away.
inline int countJumps(Bits mine, Bits empty) {
  int n = 0;
  for (Bits s = mine; s; s &= s - 1) n += popcount(jumpRing(lowest(s)) & empty);
  return n;
}

// How many legal moves the side to move has, without listing them.
inline int countMoves(const Position& p) {
  const Bits empty = p.empty();
  return popcount(grow1(p.mine()) & empty) + countJumps(p.mine(), empty);
}

// Whether `player` has a legal move: an empty square in play within two steps of a stone.
inline bool hasMove(const Position& p, int player) {
  return (grow2(p.of(player)) & p.empty()) != 0;
}

// The enemy stones a move of the side to move would convert.
inline Bits conversions(const Position& p, Move m) { return neighbours(m.to) & p.theirs(); }

// The position after a legal move of the side to move, conversions made and the turn passed.
// The move is not checked: pass one of generateMoves' moves.
inline Position makeMove(const Position& p, Move m) {
  Position next = p;
  const int me = p.toMove - 1;
  const Bits turned = neighbours(m.to) & p.stones[1 - me];
  Bits mine = p.stones[me] | bit(m.to) | turned;
  if (m.isJump()) mine &= ~bit(m.from);
  next.stones[me] = mine;
  next.stones[1 - me] = p.stones[1 - me] & ~turned;
  next.toMove = static_cast<int8_t>(otherPlayer(p.toMove));
  return next;
}

// Whether a move is legal for the side to move: a clone to an empty square next to an own
// stone, or a jump of an own stone to an empty square two steps away.
inline bool isLegal(const Position& p, Move m) {
  if (m.to < 0 || m.to >= kSquares || !(p.empty() & bit(m.to))) return false;
  if (!m.isJump()) return (grow1(p.mine()) & bit(m.to)) != 0;
  if (m.from < 0 || m.from >= kSquares || !(p.mine() & bit(m.from))) return false;
  return (jumpRing(m.from) & bit(m.to)) != 0;
}

// ---- the end of a game -----------------------------------------------------------------------

enum class Outcome : int8_t { Running, Player1Wins, Player2Wins, Draw };

struct Verdict {
  Outcome outcome = Outcome::Running;
  // The stones of each player after the fill, when the game has ended; the counts on the board
  // while it runs.
  int stones1 = 0, stones2 = 0;
};

// Judges the side to move as the game does when everything has settled: without stones it has
// lost; without a move the other side receives every empty square and the counts decide.
Verdict verdict(const Position& p);

// ---- hashing ---------------------------------------------------------------------------------

// A Zobrist key per player and square, and one for player 2 to move: the hash of a position is
// the exclusive or of its stones' keys and, with player 2 to move, the side key. The board size
// is not part of the hash; a table should hold positions of one size. makeMove changes the hash
// by the keys of the squares it changes and the side key, for a search that updates it itself.
inline uint64_t zobristKey(int player, int square) {
  return detail::kTables.zobrist[player - 1][square];
}
inline uint64_t zobristSideKey() { return detail::kTables.zobristSide; }
uint64_t hashOf(const Position& p);

// How often each position of a game has stood on the board (the same stones, the same side to
// move). A game between programs ends as a draw when one stands there for the third time
// (kRepetitionsToDraw); between people the game knows no such rule.
constexpr int kRepetitionsToDraw = 3;
class RepetitionCount {
 public:
  // Counts `p` once more and returns how often it has now stood on the board.
  int add(const Position& p) { return ++times_[hashOf(p)]; }
  void clear() { times_.clear(); }

 private:
  std::unordered_map<uint64_t, int> times_;
};

// ---- the board notation ----------------------------------------------------------------------
//
// "CxR" is the start position of that size ("7x7"; C and R from 5 to 10). Otherwise the rows,
// row 0 first, joined by '/', each one character per column ('0' empty, '1', '2'), then ':' and
// the side to move: "10002/00000/00000/00000/20001:1". Every row has the same length; sizes 5 to
// 10.

// Reads the notation into `out`; false (and `out` untouched) for anything malformed.
bool parsePosition(std::string_view text, Position& out);
// Writes the rows and the side to move ("...:1"); parsePosition reads it back.
std::string formatPosition(const Position& p);

// Reads a count or a seed: decimal digits only, at most `maxDigits` of them, no overflow of 64
// bits. False (and `out` untouched) for anything else. The game's options and the tools read
// their numbers, the seed of a level above all, the same way.
inline bool parseUnsigned(std::string_view text, uint64_t& out, size_t maxDigits = 20) {
  if (text.empty() || text.size() > maxDigits) return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  out = v;
  return true;
}

// ---- counting move sequences -----------------------------------------------------------------

// The number of move sequences of each length 1 to depth from `p`: counts[d - 1] for length d.
// A side without a move ends a sequence (there is no passing). The last two plies are counted in
// bulk: the moves after each move of the one before last are counted from what that move changes,
// without making it. counts must hold depth values.
void countSequences(const Position& p, int depth, uint64_t* counts);

// The number of move sequences of exactly `depth` moves (1 or more) from `p`: countSequences'
// last count alone.
uint64_t countLeaves(const Position& p, int depth);

}  // namespace rules
