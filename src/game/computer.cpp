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
// Scoring a move means: put it on a copy of the board, convert the player-1 stones around its
// target, and find the empty square within reach of a player-1 stone that has the most
// player-2 stones around it. Done literally that costs a scan of the whole board per move.
// A move changes the board only near its target, though: the target fills, the stones around
// it turn, and a jump's source (at most two steps away) empties. A square's reply value can
// therefore change only within three steps of the target, where the turned stones' reach ends.
// So the values of the untouched board are worked out once, the best of them outside the
// 7 x 7 block around a target is read from prefix maxima, and only the block is recomputed
// for each move.

namespace {

struct BaseBoard {
  int32_t cols, rows;
  int8_t own[kMaxBoard][kMaxBoard];
  int8_t twos[kMaxBoard][kMaxBoard];     // player-2 stones in the 3 x 3 block around the square
  int8_t reach[kMaxBoard][kMaxBoard];    // player-1 stones within two steps of the square
  // Reply value of each square: its `twos` when it is empty and a player-1 stone reaches it.
  // Best values over column ranges [0, c) and [c, cols), and within column c over row ranges
  // [0, r) and [r, rows).
  int8_t colsBefore[kMaxBoard + 1], colsFrom[kMaxBoard + 1];
  int8_t rowsBefore[kMaxBoard][kMaxBoard + 1], rowsFrom[kMaxBoard][kMaxBoard + 1];
};

inline int8_t maxOf(int8_t a, int8_t b) { return a > b ? a : b; }
inline int absOf(int v) { return v < 0 ? -v : v; }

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
      const int8_t o = b.own[c][r];
      if (o == 2) {
        for (int i = c > 0 ? c - 1 : 0; i <= c + 1 && i < cols; ++i) {
          for (int j = r > 0 ? r - 1 : 0; j <= r + 1 && j < rows; ++j) ++b.twos[i][j];
        }
      } else if (o == 1) {
        for (int i = c > 1 ? c - 2 : 0; i <= c + 2 && i < cols; ++i) {
          for (int j = r > 1 ? r - 2 : 0; j <= r + 2 && j < rows; ++j) ++b.reach[i][j];
        }
      }
    }
  }
  int8_t colBest[kMaxBoard];
  for (int c = 0; c < cols; ++c) {
    b.rowsBefore[c][0] = 0;
    for (int r = 0; r < rows; ++r) {
      const int8_t v = (b.own[c][r] == 0 && b.reach[c][r] > 0) ? b.twos[c][r] : int8_t{0};
      b.rowsBefore[c][r + 1] = maxOf(b.rowsBefore[c][r], v);
    }
    b.rowsFrom[c][rows] = 0;
    for (int r = rows - 1; r >= 0; --r) {
      const int8_t v = (b.own[c][r] == 0 && b.reach[c][r] > 0) ? b.twos[c][r] : int8_t{0};
      b.rowsFrom[c][r] = maxOf(b.rowsFrom[c][r + 1], v);
    }
    colBest[c] = b.rowsBefore[c][rows];
  }
  b.colsBefore[0] = 0;
  for (int c = 0; c < cols; ++c) b.colsBefore[c + 1] = maxOf(b.colsBefore[c], colBest[c]);
  b.colsFrom[cols] = 0;
  for (int c = cols - 1; c >= 0; --c) b.colsFrom[c] = maxOf(b.colsFrom[c + 1], colBest[c]);
}

// Scores the move from (fc, fr) to (tc, tr) on the base board.
void scoreMove(const BaseBoard& b, int fc, int fr, int tc, int tr, bool jump, CandidateMove& m) {
  const int cols = b.cols, rows = b.rows;
  int convCol[8], convRow[8];
  int turned = 0;
  for (int i = tc > 0 ? tc - 1 : 0; i <= tc + 1 && i < cols; ++i) {
    for (int j = tr > 0 ? tr - 1 : 0; j <= tr + 1 && j < rows; ++j) {
      if (b.own[i][j] == 1) {
        convCol[turned] = i;
        convRow[turned] = j;
        ++turned;
      }
    }
  }

  const int c0 = tc > 3 ? tc - 3 : 0, c1 = tc + 3 < cols ? tc + 3 : cols - 1;
  const int r0 = tr > 3 ? tr - 3 : 0, r1 = tr + 3 < rows ? tr + 3 : rows - 1;
  int8_t best = maxOf(b.colsBefore[c0], b.colsFrom[c1 + 1]);
  for (int c = c0; c <= c1; ++c) {
    best = maxOf(best, maxOf(b.rowsBefore[c][r0], b.rowsFrom[c][r1 + 1]));
  }

  for (int c = c0; c <= c1; ++c) {
    const int dcT = absOf(c - tc);
    for (int r = r0; r <= r1; ++r) {
      const int drT = absOf(r - tr);
      const int8_t o = b.own[c][r];
      // After the move the square must be empty: not the target, not a turned stone; a
      // jump's source becomes empty.
      if (dcT == 0 && drT == 0) continue;
      const bool isSource = jump && c == fc && r == fr;
      if (o != 0 && !isSource) continue;
      int reach = b.reach[c][r];
      int twos = b.twos[c][r];
      if (dcT <= 1 && drT <= 1) ++twos;  // the stone on the target
      if (jump && absOf(c - fc) <= 1 && absOf(r - fr) <= 1) --twos;  // the stone that left
      for (int k = 0; k < turned; ++k) {
        const int dc = absOf(c - convCol[k]), dr = absOf(r - convRow[k]);
        if (dc <= 2 && dr <= 2) {
          --reach;
          if (dc <= 1 && dr <= 1) ++twos;
        }
      }
      if (reach > 0 && twos > best) best = static_cast<int8_t>(twos);
    }
  }

  m.fromCol = fc;
  m.fromRow = fr;
  m.toCol = tc;
  m.toRow = tr;
  m.gain = (jump ? 0 : 1) + turned;
  m.reply = best;
  m.net = m.gain - m.reply;
  m.isJump = jump ? 1 : 0;
}

}  // namespace

void searchCandidates(const OwnerGrid& grid, int32_t cols, int32_t rows, CandidateList& list) {
  BaseBoard base;
  prepareBase(grid, cols, rows, base);
  // A clone's board depends on its target only, so clones onto the same square from different
  // stones score the same; each target is scored once.
  int16_t cloneScored[kMaxBoard][kMaxBoard];  // index into the list + 1; 0 = not yet
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) cloneScored[c][r] = 0;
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
          CandidateMove& m = list.moves[list.count];
          const bool jump = dc == -2 || dc == 2 || dr == -2 || dr == 2;
          if (!jump && cloneScored[tc][tr] != 0) {
            m = list.moves[cloneScored[tc][tr] - 1];
            m.fromCol = c;
            m.fromRow = r;
          } else {
            scoreMove(base, c, r, tc, tr, jump, m);
            if (!jump) cloneScored[tc][tr] = static_cast<int16_t>(list.count + 1);
          }
          ++list.count;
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
