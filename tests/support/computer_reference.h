// The level-1 computer's search in the game's terms (squares by column and row, an owner grid),
// and the same search written the plain way, move by move on a fresh scratch board with a full
// scan for the best reply, with its choice written the same way. The plain one is the yardstick
// for the rules' searchCandidates and chooseCandidate: both must give the same list, the same
// choice and the same draws in every position. Used by the tests and the benchmark.
#pragma once

#include <cstdint>

#include "game/match.h"
#include "rules/reply_search.h"
#include "rules/rules.h"

constexpr int kMaxCandidates = rules::kMaxCandidates;

// One tried move of player 2.
struct CandidateMove {
  int32_t fromCol = 0, fromRow = 0;  // the moving stone
  int32_t toCol = 0, toRow = 0;      // the empty target
  int32_t gain = 0;   // 1 for a clone, 0 for a jump, plus one per converted player-1 stone
  int32_t reply = 0;  // most player-2 stones one move of player 1 converts afterwards
  int32_t net = 0;    // gain - reply
  uint8_t isJump = 0;
};

// Owners of the squares, [column][row]: 0 empty, 1 or 2. Only the squares in play are read.
struct OwnerGrid {
  int32_t owner[kMaxBoard][kMaxBoard];
};

// The moves in the order they are found: source column, source row, column displacement,
// row displacement, all ascending. Only the first kMaxCandidates are kept; `generated` counts
// every move found, kept or not.
struct CandidateList {
  CandidateMove moves[kMaxCandidates];
  int32_t count = 0;
  int32_t generated = 0;
};

using rules::drawFrom;

// The rules' search on an owner grid, player 2 to move, in the game's terms.
inline void searchCandidates(const OwnerGrid& grid, int32_t cols, int32_t rows, CandidateList& list) {
  rules::Position p;
  p.cols = static_cast<int8_t>(cols);
  p.rows = static_cast<int8_t>(rows);
  p.toMove = 2;
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      const int32_t owner = grid.owner[c][r];
      if (owner == 1 || owner == 2) p.stones[owner - 1] |= rules::bit(rules::squareOf(c, r));
    }
  }
  rules::CandidateList found;
  rules::searchCandidates(p, found);
  list.count = found.count;
  list.generated = found.generated;
  for (int i = 0; i < found.count; ++i) {
    const rules::Candidate& f = found.moves[i];
    CandidateMove& m = list.moves[i];
    m.fromCol = rules::colOf(f.from);
    m.fromRow = rules::rowOf(f.from);
    m.toCol = rules::colOf(f.to);
    m.toRow = rules::rowOf(f.to);
    m.gain = f.gain;
    m.reply = f.reply;
    m.net = f.net;
    m.isJump = f.isJump ? 1 : 0;
  }
}

// The rules' choice among the kept moves: the index of the chosen one, -1 for an empty list.
inline int32_t chooseCandidate(const CandidateList& list, uint32_t& rng, int32_t& draws) {
  // Only the nets and the kinds decide.
  rules::CandidateList scored;
  scored.count = list.count;
  scored.generated = list.generated;
  for (int i = 0; i < list.count; ++i) {
    scored.moves[i].net = static_cast<int8_t>(list.moves[i].net);
    scored.moves[i].isJump = list.moves[i].isJump != 0;
  }
  int draws32 = 0;
  const int chosen = rules::chooseCandidate(scored, rng, draws32);
  draws = draws32;
  return chosen;
}

namespace reference {

// Plays player 2's move from (col, row) by (dc, dr) on a copy of the board and scores it.
inline CandidateMove scoreMove(const OwnerGrid& board, int32_t cols, int32_t rows, int32_t col,
                               int32_t row, int32_t dc, int32_t dr) {
  int32_t scratch[kMaxBoard][kMaxBoard];
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) scratch[c][r] = board.owner[c][r];
  }
  CandidateMove m;
  m.fromCol = col;
  m.fromRow = row;
  m.toCol = col + dc;
  m.toRow = row + dr;
  m.gain = 1;
  m.isJump = 0;
  scratch[m.toCol][m.toRow] = 2;
  if (dc == -2 || dc == 2 || dr == -2 || dr == 2) {
    m.gain = 0;
    m.isJump = 1;
    scratch[col][row] = 0;
  }
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) {
      const int c = m.toCol + i, r = m.toRow + j;
      if ((i == 0 && j == 0) || c < 0 || c >= cols || r < 0 || r >= rows) continue;
      if (scratch[c][r] == 1) {
        m.gain += 1;
        scratch[c][r] = 2;
      }
    }
  }
  m.reply = 0;
  for (int sc = 0; sc < cols; ++sc) {
    for (int sr = 0; sr < rows; ++sr) {
      if (scratch[sc][sr] != 1) continue;
      for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
          const int tc = sc + i, tr = sr + j;
          if (tc < 0 || tc >= cols || tr < 0 || tr >= rows || scratch[tc][tr] != 0) continue;
          int count = 0;
          for (int a = -1; a <= 1; ++a) {
            for (int b = -1; b <= 1; ++b) {
              const int c = tc + a, r = tr + b;
              if (c < 0 || c >= cols || r < 0 || r >= rows) continue;
              if (scratch[c][r] == 2) ++count;
            }
          }
          if (count > m.reply) m.reply = count;
        }
      }
    }
  }
  m.net = m.gain - m.reply;
  return m;
}

// Every move of player 2 is generated and scored; the first kMaxCandidates are kept.
inline void search(const OwnerGrid& board, int32_t cols, int32_t rows, CandidateList& list) {
  list.count = 0;
  list.generated = 0;
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (board.owner[c][r] != 2) continue;
      for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
          const int tc = c + dc, tr = r + dr;
          if (tc < 0 || tc >= cols || tr < 0 || tr >= rows || board.owner[tc][tr] != 0) continue;
          const CandidateMove m = scoreMove(board, cols, rows, c, r, dc, dr);
          ++list.generated;
          if (list.count < kMaxCandidates) list.moves[list.count++] = m;
        }
      }
    }
  }
}

// The first best move, unless a later clone of the same net wins its draw.
inline int32_t choose(const CandidateList& list, uint32_t& rng, int32_t& draws) {
  draws = 0;
  if (list.count == 0) return -1;
  int32_t best = list.moves[0].net;
  int32_t chosen = 0;
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.moves[i].net == best && list.moves[i].isJump == 0) {
      rng = rng * 214013u + 2531011u;
      const int32_t r = static_cast<int32_t>((rng >> 16) & 0x7FFF);
      ++draws;
      if ((r * 37) % 2 == 1) chosen = i;
    }
    if (list.moves[i].net > best) {
      best = list.moves[i].net;
      chosen = i;
    }
  }
  return chosen;
}

}  // namespace reference
