#include "game/computer.h"

#include "game/moves.h"
#include "io/sound.h"

ComputerState computer;

void resetComputer() { computer = ComputerState{}; }

int32_t drawFrom(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

int32_t drawRandom() { return drawFrom(computer.rng); }

void copyOwners(OwnerGrid& grid) {
  for (int c = 0; c < game.boardCols; ++c) {
    for (int r = 0; r < game.boardRows; ++r) grid.owner[c][r] = cellAt(c, r).owner;
  }
}

// ---- search ---------------------------------------------------------------------------------
//
// Scoring a move means: put it on a copy of the board, turn the player-1 stones around its
// target, and find the empty square within reach of a player-1 stone that has the most
// player-2 stones around it (its "value"; 0 for a square that is not empty or out of reach).
// Done literally that is a scan of the whole board per move. But a move changes the board
// only near its target:
// - every clone onto a target leaves the same board, and that board differs from the
//   untouched one only within three steps of the target (the target fills, the stones around
//   it turn, and the turned stones' reach of two steps ends there);
// - a jump onto the same target leaves that board with its source emptied, which changes the
//   values of the source and its eight neighbours only.
// So the untouched board's values are counted once by level (0 to 8), each target's board is
// worked out once from them by redoing the 7 x 7 block around it, and each jump then adjusts
// nine squares of its target's board. The best reply is the highest level that still has a
// square. The results are the same as the literal scan's, move for move.

namespace {

constexpr int kLevels = 9;  // a square has 0 to 8 player-2 stones around it
constexpr int kReach = 3;   // a target's board differs from the untouched one this far out
constexpr int kBlock = 2 * kReach + 1;

struct BaseBoard {
  int32_t cols, rows;
  int8_t own[kMaxBoard][kMaxBoard];
  int8_t twos[kMaxBoard][kMaxBoard];   // player-2 stones in the 3 x 3 block around the square
  int8_t reach[kMaxBoard][kMaxBoard];  // player-1 stones within two steps of the square
  int8_t value[kMaxBoard][kMaxBoard];  // twos when empty and reached, else 0
  int8_t levels[kLevels];              // squares of each value
};

// The board after a clone onto one target, kept for the jumps onto the same target.
struct TargetBoard {
  int8_t ready;
  int8_t turned;            // player-1 stones the move turns
  int8_t reply;
  int8_t levels[kLevels];   // squares of each value on this board
  int8_t c0, r0;            // the block's top left square
  // Within the block (clipped to the board): player-2 stones around each square, and whether
  // the square is empty and whether a player-1 stone reaches it.
  int8_t twos[kBlock][kBlock];
  uint8_t empty[kBlock][kBlock];
  uint8_t reached[kBlock][kBlock];
};

inline int lo(int v, int d) { return v > d ? v - d : 0; }
inline int hi(int v, int d, int n) { return v + d < n ? v + d : n - 1; }

inline int8_t topLevel(const int8_t levels[kLevels]) {
  for (int v = kLevels - 1; v > 0; --v) {
    if (levels[v] > 0) return static_cast<int8_t>(v);
  }
  return 0;
}

void prepareBase(const OwnerGrid& grid, int32_t cols, int32_t rows, BaseBoard& b) {
  b.cols = cols;
  b.rows = rows;
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      b.own[c][r] = static_cast<int8_t>(grid.owner[c][r]);
      b.twos[c][r] = 0;
      b.reach[c][r] = 0;
    }
  }
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (b.own[c][r] == 2) {
        for (int i = lo(c, 1); i <= hi(c, 1, cols); ++i) {
          for (int j = lo(r, 1); j <= hi(r, 1, rows); ++j) ++b.twos[i][j];
        }
      } else if (b.own[c][r] == 1) {
        for (int i = lo(c, 2); i <= hi(c, 2, cols); ++i) {
          for (int j = lo(r, 2); j <= hi(r, 2, rows); ++j) ++b.reach[i][j];
        }
      }
    }
  }
  for (int v = 0; v < kLevels; ++v) b.levels[v] = 0;
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      b.value[c][r] = (b.own[c][r] == 0 && b.reach[c][r] > 0) ? b.twos[c][r] : int8_t{0};
      ++b.levels[b.value[c][r]];
    }
  }
}

// Works out the board after a clone onto (tc, tr).
void prepareTarget(const BaseBoard& b, int tc, int tr, TargetBoard& t) {
  const int cols = b.cols, rows = b.rows;
  t.c0 = static_cast<int8_t>(lo(tc, kReach));
  t.r0 = static_cast<int8_t>(lo(tr, kReach));
  const int c1 = hi(tc, kReach, cols), r1 = hi(tr, kReach, rows);
  int8_t lostReach[kBlock][kBlock] = {};
  for (int c = t.c0; c <= c1; ++c) {
    for (int r = t.r0; r <= r1; ++r) t.twos[c - t.c0][r - t.r0] = b.twos[c][r];
  }
  // The new stone on the target, then each turned stone: one more player-2 stone around its
  // neighbours, one player-1 stone less within its reach.
  for (int i = lo(tc, 1); i <= hi(tc, 1, cols); ++i) {
    for (int j = lo(tr, 1); j <= hi(tr, 1, rows); ++j) ++t.twos[i - t.c0][j - t.r0];
  }
  int turned = 0;
  for (int c = lo(tc, 1); c <= hi(tc, 1, cols); ++c) {
    for (int r = lo(tr, 1); r <= hi(tr, 1, rows); ++r) {
      if (b.own[c][r] != 1) continue;
      ++turned;
      for (int i = lo(c, 1); i <= hi(c, 1, cols); ++i) {
        for (int j = lo(r, 1); j <= hi(r, 1, rows); ++j) ++t.twos[i - t.c0][j - t.r0];
      }
      for (int i = lo(c, 2); i <= hi(c, 2, cols); ++i) {
        for (int j = lo(r, 2); j <= hi(r, 2, rows); ++j) ++lostReach[i - t.c0][j - t.r0];
      }
    }
  }
  t.turned = static_cast<int8_t>(turned);
  for (int v = 0; v < kLevels; ++v) t.levels[v] = b.levels[v];
  for (int c = t.c0; c <= c1; ++c) {
    for (int r = t.r0; r <= r1; ++r) {
      const int i = c - t.c0, j = r - t.r0;
      // Only the target fills and only player-1 stones next to it turn.
      const bool empty = b.own[c][r] == 0 && !(c == tc && r == tr);
      const bool reached = b.reach[c][r] - lostReach[i][j] > 0;
      t.empty[i][j] = empty;
      t.reached[i][j] = reached;
      --t.levels[b.value[c][r]];
      ++t.levels[empty && reached ? t.twos[i][j] : 0];
    }
  }
  t.reply = topLevel(t.levels);
  t.ready = 1;
}

// The best reply after a jump from (fc, fr) onto the target of `t`: the source empties, so it
// and its neighbours have one player-2 stone less around them.
int8_t jumpReply(const BaseBoard& b, TargetBoard& t, int fc, int fr) {
  const int c1 = hi(fc, 1, b.cols), r1 = hi(fr, 1, b.rows);
  int8_t best = 0;
  for (int c = lo(fc, 1); c <= c1; ++c) {
    for (int r = lo(fr, 1); r <= r1; ++r) {
      const int i = c - t.c0, j = r - t.r0;
      if (t.empty[i][j] && t.reached[i][j]) --t.levels[t.twos[i][j]];
      const bool nowEmpty = t.empty[i][j] || (c == fc && r == fr);
      if (nowEmpty && t.reached[i][j] && t.twos[i][j] - 1 > best) {
        best = static_cast<int8_t>(t.twos[i][j] - 1);
      }
    }
  }
  const int8_t rest = topLevel(t.levels);
  for (int c = lo(fc, 1); c <= c1; ++c) {
    for (int r = lo(fr, 1); r <= r1; ++r) {
      const int i = c - t.c0, j = r - t.r0;
      if (t.empty[i][j] && t.reached[i][j]) ++t.levels[t.twos[i][j]];
    }
  }
  return rest > best ? rest : best;
}

}  // namespace

void searchCandidates(const OwnerGrid& grid, int32_t cols, int32_t rows, CandidateList& list) {
  BaseBoard base;
  prepareBase(grid, cols, rows, base);
  TargetBoard targets[kMaxBoard][kMaxBoard];
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) targets[c][r].ready = 0;
  }
  list.count = 0;
  list.generated = 0;
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (base.own[c][r] != 2) continue;
      for (int dc = -2; dc <= 2; ++dc) {
        const int tc = c + dc;
        if (tc < 0 || tc >= cols) continue;
        for (int dr = -2; dr <= 2; ++dr) {
          const int tr = r + dr;
          if (tr < 0 || tr >= rows || base.own[tc][tr] != 0) continue;
          ++list.generated;
          if (list.count == kMaxCandidates) continue;  // found, but not kept
          TargetBoard& t = targets[tc][tr];
          if (!t.ready) prepareTarget(base, tc, tr, t);
          CandidateMove& m = list.moves[list.count++];
          m.fromCol = c;
          m.fromRow = r;
          m.toCol = tc;
          m.toRow = tr;
          m.isJump = (dc == -2 || dc == 2 || dr == -2 || dr == 2) ? 1 : 0;
          m.gain = (m.isJump ? 0 : 1) + t.turned;
          m.reply = m.isJump ? jumpReply(base, t, c, r) : t.reply;
          m.net = m.gain - m.reply;
        }
      }
    }
  }
}

int32_t chooseCandidate(const CandidateList& list, uint32_t& rng, int32_t& draws) {
  draws = 0;
  if (list.count == 0) return -1;
  int32_t best = list.moves[0].net;
  int32_t chosen = 0;
  for (int32_t i = 0; i < list.count; ++i) {
    const CandidateMove& m = list.moves[i];
    if (m.net == best && m.isJump == 0) {
      const int32_t r = drawFrom(rng);
      ++draws;
      if ((r * 37) % 2 == 1) chosen = i;  // an odd draw
    }
    if (m.net > best) {
      best = m.net;
      chosen = i;
    }
  }
  return chosen;
}

void computerMove() {
  OwnerGrid grid;
  copyOwners(grid);
  CandidateList list;
  searchCandidates(grid, game.boardCols, game.boardRows, list);
  int32_t draws = 0;
  const int32_t chosen = chooseCandidate(list, computer.rng, draws);
  if (chosen < 0) return;
  const CandidateMove& m = list.moves[chosen];
  if (m.isJump) {
    startJump(m.toCol, m.toRow, m.fromCol, m.fromRow);
    playEffect(soundBank.sndJump);
  } else {
    commitClone(m.toCol, m.toRow);
    playEffect(soundBank.sndClone);
  }
}
