#include "game/effects.h"

#include "game/board.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/pcx.h"

EffectsState effects;

namespace {

constexpr int kStoneSize = 70;
constexpr int kGrowFrames = 5;
constexpr int kZoomStripPitch = 350;

}  // namespace

void resetEffects() { effects = EffectsState{}; }

void queueGrow(int32_t col, int32_t row, int32_t player, int32_t convertAfter) {
  for (GrowEffect& grow : effects.grows) {
    if (grow.frames != 0) continue;
    grow = GrowEffect{col, row, kGrowFrames, player, convertAfter};
    game.players[player].pieces += 1;
    return;
  }
  // A full table drops the request, and the stone is not counted.
}

void growTick() {
  const Picture& strip = pictures.growImage;
  for (GrowEffect& grow : effects.grows) {
    if (grow.frames <= 0) continue;
    const Cell& cell = cellAt(grow.col, grow.row);
    // Each frame is drawn over the previous one: the stone only ever gets bigger.
    eraseCursor();
    blitKeyed((kGrowFrames - grow.frames) * kStoneSize, 0, kStoneSize, kStoneSize, cell.x - 10,
              cell.y - 10, strip.image.pixels, pictures.stoneColours[grow.player], kZoomStripPitch,
              0);
    captureUnderCursor();
    grow.frames -= 1;
    if (grow.frames == 0) {
      cellAt(grow.col, grow.row).owner = grow.player;
      if (grow.convertAfter) convertNeighbours(grow.col, grow.row, grow.player);
    }
  }
}

bool anyGrowActive() {
  for (const GrowEffect& grow : effects.grows) {
    if (grow.frames > 0) return true;
  }
  return false;
}

// Conversions and jump flights come with the move rules.
void queueFlip(int32_t, int32_t, int32_t) {}
void flipTick() {}
void convertNeighbours(int32_t, int32_t, int32_t) {}
void jumpTick() {}
void landJump(int32_t, int32_t, int32_t) {}
