// Move sequences counted the plain way, as the yardstick for the rules' own counter: an array
// board, every move made and unmade, except at the last ply, where the legal moves are counted
// one by one without being made. A clone is one move per
// empty square next to any stone of the mover; a jump one per stone and empty square two steps
// away. Used by the rules tests and the counting benchmark.
#pragma once

#include <cstdint>
#include <string_view>

namespace plaincount {

struct Board {
  int8_t owner[10][10] = {};  // [column][row]: 0 empty, 1, 2
  int cols = 0, rows = 0;
  int toMove = 1;
};

// Reads "CxR" or the rows joined by '/' then ':' and the side to move (no error checks: the
// tests pass well-formed text only).
inline Board parse(std::string_view text) {
  Board b;
  const size_t x = text.find('x');
  if (x != std::string_view::npos) {
    const auto number = [](std::string_view s) {
      int v = 0;
      for (char ch : s) v = v * 10 + (ch - '0');
      return v;
    };
    b.cols = number(text.substr(0, x));
    b.rows = number(text.substr(x + 1));
    b.owner[0][0] = 1;
    b.owner[b.cols - 1][b.rows - 1] = 1;
    b.owner[b.cols - 1][0] = 2;
    b.owner[0][b.rows - 1] = 2;
    return b;
  }
  int col = 0, row = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ':') {
      b.cols = col;
      b.rows = row + 1;
      b.toMove = text[i + 1] - '0';
      break;
    }
    if (ch == '/') {
      ++row;
      col = 0;
      continue;
    }
    b.owner[col++][row] = static_cast<int8_t>(ch - '0');
  }
  return b;
}

inline bool inside(const Board& b, int c, int r) {
  return c >= 0 && c < b.cols && r >= 0 && r < b.rows;
}

// Every enemy stone around (c, r) becomes the mover's; returns how many, their squares in `turned`.
inline int convert(Board& b, int c, int r, int mover, int8_t (*turned)[2]) {
  int n = 0;
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      const int tc = c + dc, tr = r + dr;
      if (!inside(b, tc, tr) || b.owner[tc][tr] != 3 - mover) continue;
      b.owner[tc][tr] = static_cast<int8_t>(mover);
      turned[n][0] = static_cast<int8_t>(tc);
      turned[n][1] = static_cast<int8_t>(tr);
      ++n;
    }
  }
  return n;
}

inline void unconvert(Board& b, int n, int8_t (*turned)[2], int mover) {
  for (int i = 0; i < n; ++i) b.owner[turned[i][0]][turned[i][1]] = static_cast<int8_t>(3 - mover);
}

// Adds the sequences of each length from 1 to `left` to counts[0..left-1].
inline void walk(Board& b, int left, uint64_t* counts) {
  if (left == 0) return;
  const int me = b.toMove;
  int8_t turned[8][2];
  for (int c = 0; c < b.cols; ++c) {
    for (int r = 0; r < b.rows; ++r) {
      if (b.owner[c][r] != 0) continue;
      // A clone onto (c, r) when any own stone stands next to it.
      bool next = false;
      for (int dc = -1; dc <= 1 && !next; ++dc) {
        for (int dr = -1; dr <= 1 && !next; ++dr) {
          next = inside(b, c + dc, r + dr) && b.owner[c + dc][r + dr] == me;
        }
      }
      if (next && left == 1) {
        ++counts[0];
      } else if (next) {
        b.owner[c][r] = static_cast<int8_t>(me);
        const int n = convert(b, c, r, me, turned);
        b.toMove = 3 - me;
        ++counts[0];
        walk(b, left - 1, counts + 1);
        b.toMove = me;
        unconvert(b, n, turned, me);
        b.owner[c][r] = 0;
      }
      // A jump onto (c, r) from each own stone two steps away.
      for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
          if (dc > -2 && dc < 2 && dr > -2 && dr < 2) continue;
          const int fc = c + dc, fr = r + dr;
          if (!inside(b, fc, fr) || b.owner[fc][fr] != me) continue;
          if (left == 1) {
            ++counts[0];
            continue;
          }
          b.owner[fc][fr] = 0;
          b.owner[c][r] = static_cast<int8_t>(me);
          const int n = convert(b, c, r, me, turned);
          b.toMove = 3 - me;
          ++counts[0];
          walk(b, left - 1, counts + 1);
          b.toMove = me;
          unconvert(b, n, turned, me);
          b.owner[c][r] = 0;
          b.owner[fc][fr] = static_cast<int8_t>(me);
        }
      }
    }
  }
}

// counts[d - 1]: the move sequences of length d, for d from 1 to depth.
inline void count(Board b, int depth, uint64_t* counts) {
  for (int d = 0; d < depth; ++d) counts[d] = 0;
  walk(b, depth, counts);
}

}  // namespace plaincount
