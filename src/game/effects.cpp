#include "game/effects.h"

#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/pcx.h"
#include "io/sound.h"

namespace {

constexpr int kSavedSize = 100;
constexpr int kSavedMargin = 15;  // the saved area starts this far up and left of the stone

void drawStoneFrame(const Picture& sheet, int32_t frameCol, int32_t frameRow, int32_t x, int32_t y,
                    int32_t player) {
  blitKeyed(frameCol * kStoneSize, frameRow * kStoneSize, kStoneSize, kStoneSize, x - 10, y - 10,
            sheet.image.pixels, pictures.stoneColours[player], sheet.image.width, 0);
}

// Puts back every saved pixel of the flight's background; zero means nothing was saved.
void restoreSavedPixels(bool forget) {
  markChanged(effects.savedX - kSavedMargin, effects.savedY - kSavedMargin, kSavedSize, kSavedSize);
  for (int i = 0; i < kSavedSize; ++i) {
    for (int j = 0; j < kSavedSize; ++j) {
      int32_t& saved = effects.savedPixels[i][j];
      if (saved == 0) continue;
      screenAt(effects.savedX + i - kSavedMargin, effects.savedY + j - kSavedMargin) =
          static_cast<Pixel16>(saved);
      if (forget) saved = 0;
    }
  }
}

}  // namespace

void playMove(const rules::Move& move) {
  commitMove(move);
  // The jumping stone has left its square: the square is drawn empty.
  if (move.isJump()) drawSquare(rules::colOf(move.from), rules::rowOf(move.from));
  playEffect(move.isJump() ? soundBank.sndJump : soundBank.sndClone);
}

void growTick() {
  const Picture& strip = pictures.growImage;
  for (GrowEffect& grow : effects.grows) {
    if (grow.frames <= 0) continue;
    const Cell& cell = cellAt(grow.col, grow.row);
    // Each frame is drawn over the previous one: the stone only ever gets bigger.
    eraseCursor();
    drawStoneFrame(strip, kGrowFrames - grow.frames, 0, cell.x, cell.y, grow.player);
    captureUnderCursor();
    grow.frames -= 1;
    if (grow.frames == 0) {
      settleStone(grow.col, grow.row, grow.player);
      if (grow.convertAfter) convertNeighbours(grow.col, grow.row, grow.player);
    }
  }
}

void flipTick() {
  effects.flipsActive = 0;
  const Picture& strip = pictures.growImage;
  for (FlipEffect& flip : effects.flips) {
    if (flip.frames <= 0) continue;
    const Cell& cell = cellAt(flip.col, flip.row);
    const int32_t oldOwner = otherPlayer(flip.newOwner);
    eraseCursor();
    restoreBackground(cell.x, cell.y, kRestoreSize, kRestoreSize);
    // The stone shrinks in the colours of the player who is losing it.
    drawStoneFrame(strip, flip.frames - 1, 0, cell.x, cell.y, oldOwner);
    captureUnderCursor();
    flip.frames -= 1;
    effects.flipsActive = 1;
    if (flip.frames == 0) {
      loseStone(oldOwner);
      queueGrow(flip.col, flip.row, flip.newOwner, 0);
    }
  }
}

void convertNeighbours(int32_t col, int32_t row, int32_t player) {
  // The rules say which stones turn; they flip in the board's order.
  const rules::Move landing{rules::kClone, static_cast<int8_t>(squareOn(col, row))};
  const rules::Bits turned = rules::conversions(positionOnBoard(player), landing);
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      if (!inPlay(col + dc, row + dr)) continue;
      if (!(turned & rules::bit(squareOn(col + dc, row + dr)))) continue;
      queueFlip(col + dc, row + dr, player);
      // Heard even when the flip table is full.
      playEffect(soundBank.sndFlip);
    }
  }
}

void jumpTick() {
  JumpFlight& jump = effects.jump;
  const int32_t k = kJumpSteps - jump.steps;
  int32_t frameCol = k;
  int32_t frameRow = 0;
  if (k >= 10) {
    frameCol = 10 - jump.steps;
    if (frameCol == 10) frameCol = 9;
    frameRow = 1;
  }
  const Cell& source = cellAt(jump.fromCol, jump.fromRow);
  const Cell& target = cellAt(jump.toCol, jump.toRow);
  // Whole pixels per step: the division truncates before the multiplication.
  const int32_t ox = (source.x - target.x) / kJumpSteps * k;
  const int32_t oy = (source.y - target.y) / kJumpSteps * k;
  const int32_t px = source.x - ox;
  const int32_t py = source.y - oy;

  eraseCursor();
  if (jump.steps == -1) {
    effects.jumpInFlight = 0;
    restoreSavedPixels(true);
    captureUnderCursor();
    landJump(jump.toCol, jump.toRow, jump.player);
    return;
  }
  restoreSavedPixels(false);
  for (int i = 0; i < kSavedSize; ++i) {
    for (int j = 0; j < kSavedSize; ++j) {
      effects.savedPixels[i][j] = screenAt(px + i - kSavedMargin, py + j - kSavedMargin);
    }
  }
  effects.savedX = px;
  effects.savedY = py;
  drawStoneFrame(pictures.stoneImage, frameCol, frameRow, px, py, jump.player);
  captureUnderCursor();
  jump.steps -= 1;
}

void drawSquare(int32_t col, int32_t row) {
  const Cell& cell = cellAt(col, row);
  eraseCursor();
  restoreBackground(cell.x, cell.y, kRestoreSize, kRestoreSize);
  if (cell.owner != 0) {
    drawStoneFrame(pictures.growImage, kGrowFrames - 1, 0, cell.x, cell.y, cell.owner);
  }
  captureUnderCursor();
}

void drawStoneOver(int32_t col, int32_t row) {
  const Cell& cell = cellAt(col, row);
  if (cell.owner == 0) return;
  eraseCursor();
  drawStoneFrame(pictures.growImage, kGrowFrames - 1, 0, cell.x, cell.y, cell.owner);
  captureUnderCursor();
}

void finishAnimations() {
  const bool hushed = soundBank.hushed;
  soundBank.hushed = true;
  // Every frame shortens a growth, a flip or the flight, and a flip ends in one growth: a
  // board of 100 squares settles within a few hundred frames. The bound only guards the loop.
  for (int frame = 0; frame < 100000; ++frame) {
    if (effects.jumpInFlight) {
      jumpTick();
    } else if (effects.flipsActive || anyGrowActive()) {
      growTick();
      if (effects.flipsActive) flipTick();
    } else {
      break;
    }
  }
  soundBank.hushed = hushed;
}

void landJump(int32_t col, int32_t row, int32_t player) {
  const Cell& cell = cellAt(col, row);
  eraseCursor();
  drawStoneFrame(pictures.stoneImage, 0, 0, cell.x, cell.y, player);
  captureUnderCursor();
  landStone(col, row, player);
  convertNeighbours(col, row, player);
}
