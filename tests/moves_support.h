// Shared by the move and animation tests: a running game on a board laid out from strings,
// screen copies, the background picture's pixels, and clicks made through the frame step.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/match.h"
#include "game/effects.h"
#include "game/marks.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "support/fixture.h"
#include "ui/drawing.h"

namespace movesupport {

// Where the hand waits while a test draws on the board: far from every square.
constexpr int kParkX = 940;
constexpr int kParkY = 20;

using Screen = std::vector<Pixel16>;

inline Screen grab() {
  Screen s(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) s[static_cast<size_t>(y) * kScreenWidth + x] = screenAt(x, y);
  }
  return s;
}
inline Pixel16 at(const Screen& s, int x, int y) { return s[static_cast<size_t>(y) * kScreenWidth + x]; }

// The background picture's pixel at a screen position, in the display's layout.
inline Pixel16 bgPixel(int x, int y) {
  const Picture& bg = pictures.backgroundImage;
  return bg.colours[bg.image.pixels[y * 1024 + x]];
}

// The first pixel (in rows) where two screens differ, as "x,y a/b", or "" when they agree.
inline std::string firstDifference(const Screen& a, const Screen& b) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (at(a, x, y) != at(b, x, y)) {
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(at(a, x, y)) +
               "/" + std::to_string(at(b, x, y));
      }
    }
  }
  return "";
}

// The same over the board and its grid only: the panel's text scroller moves on by itself
// from tick to tick.
inline std::string firstDifferenceOnBoard(const Screen& a, const Screen& b) {
  const int left = cellAt(0, 0).x - 37, top = cellAt(0, 0).y - 37;
  const int right = cellAt(game.boardCols - 1, 0).x + 88, bottom = cellAt(0, game.boardRows - 1).y + 88;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (at(a, x, y) != at(b, x, y)) {
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(at(a, x, y)) +
               "/" + std::to_string(at(b, x, y));
      }
    }
  }
  return "";
}

// Puts the hand far from the board and saves what lies under it there.
inline void park() {
  mouse.cursorX = kParkX;
  mouse.cursorY = kParkY;
  captureUnderCursor();
}

// Draws the resting stone of `player` on square (c, r), as a landing does.
inline void drawStone(int c, int r, int player) {
  const Cell& cell = cellAt(c, r);
  blitKeyed(0, 0, 70, 70, cell.x - 10, cell.y - 10, pictures.stoneImage.image.pixels,
            pictures.stoneColours[player], 700, 0);
}

// Gives the squares the owners written in `rows` (one string per row, row 0 first, a digit
// per column, '.' or '0' for empty), draws their stones and sets both counts to match.
inline void layOwners(const std::vector<std::string>& rows) {
  game.players[1].pieces = game.players[2].pieces = 0;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const int owner = rows[r][c] == '.' ? 0 : rows[r][c] - '0';
      cellAt(c, r).owner = owner;
      if (owner != 0) {
        game.players[owner].pieces += 1;
        drawStone(c, r, owner);
      }
    }
  }
}

// The program started on the forged data, its screen composed by the first tick, and a game
// of the given size and opponent running with player 1 to move: the board is drawn, nothing
// animates, no stone is placed yet. The back buffer is left locked and the hand parked.
inline void startGame(int cols, int rows, int opponentMode = static_cast<int>(Opponent::Human)) {
  ASSERT_FALSE(testsupport::startUp().has_value());
  ASSERT_FALSE(testsupport::tick().has_value());
  ASSERT_TRUE(lockBackBuffer());
  game.opponent = static_cast<Opponent>(opponentMode);
  game.boardCols = cols;
  game.boardRows = rows;
  resetBoard();
  for (GrowEffect& g : effects.grows) g.frames = 0;
  game.players[1].pieces = game.players[2].pieces = 0;
  game.gameRunning = 1;
  game.currentPlayer = 1;
  park();
  headless::machine.sounds.clear();
}

// The middle of square (c, r)'s hit box.
inline int midX(int c, int r) { return cellAt(c, r).x + 27; }
inline int midY(int c, int r) { return cellAt(c, r).y + 27; }

// ---- through the frame step (back buffer unlocked) -------------------------------------------

// Moves the hand to (x, y) and presses the left button; the tick reads both.
inline void pressAt(int x, int y) {
  headless::machine.pendingDX += x - mouse.cursorX;
  headless::machine.pendingDY += y - mouse.cursorY;
  headless::machine.leftDown = true;
  ASSERT_FALSE(testsupport::tick().has_value());
}
// Lets the button go; the click is seen in the next tick, which this does not run.
inline void releaseLeft() { headless::machine.leftDown = false; }
// A whole click at (x, y): the press tick and the tick that sees the click.
inline void clickAt(int x, int y) {
  pressAt(x, y);
  releaseLeft();
  ASSERT_FALSE(testsupport::tick().has_value());
}

}  // namespace movesupport

// A move committed as playMove commits it, without its sound, for the tests that look at the
// commit and the animation apart: a clone queues its growth; a jump takes off and its source
// square is drawn empty.
inline void commitClone(int32_t col, int32_t row) {
  commitMove(rules::Move{rules::kClone, static_cast<int8_t>(squareOn(col, row))});
}
inline void startJump(int32_t toCol, int32_t toRow, int32_t fromCol, int32_t fromRow) {
  commitMove(rules::Move{static_cast<int8_t>(squareOn(fromCol, fromRow)),
                         static_cast<int8_t>(squareOn(toCol, toRow))});
  drawSquare(fromCol, fromRow);
}
