// Stone animations: growing, converting (shrink then grow) and jumping, one frame per tick.
#pragma once

#include <cstdint>

#include "gfx/display.h"

constexpr int kGrowSlots = 100;
constexpr int kFlipSlots = 10;
// A jump flies this many steps before it lands.
constexpr int kJumpSteps = 20;
// A flipping stone and a jump's source are wiped with this square of background.
constexpr int kRestoreSize = 50;

struct GrowEffect {
  int32_t col = 0, row = 0;
  int32_t frames = 0;  // 0 = free
  int32_t player = 0;
  int32_t convertAfter = 0;
};

struct FlipEffect {
  int32_t col = 0, row = 0;
  int32_t frames = 0;  // 0 = free
  int32_t newOwner = 0;
};

struct JumpFlight {
  int32_t fromCol = 0, fromRow = 0;
  int32_t toCol = 0, toRow = 0;
  int32_t steps = 0;
  int32_t player = 0;
};

struct EffectsState {
  GrowEffect grows[kGrowSlots];
  FlipEffect flips[kFlipSlots];
  uint8_t flipsActive = 0;
  JumpFlight jump;
  int32_t savedPixels[100][100] = {};  // [i][j]; 0 = nothing to restore
  int32_t savedX = 0, savedY = 0;
  uint8_t jumpInFlight = 0;
};
extern EffectsState effects;
void resetEffects();

// False when every slot is taken: the request is dropped and the stone not counted.
bool queueGrow(int32_t col, int32_t row, int32_t player, int32_t convertAfter);
void growTick();
bool anyGrowActive();
void queueFlip(int32_t col, int32_t row, int32_t newOwner);
void flipTick();
void convertNeighbours(int32_t col, int32_t row, int32_t player);
void jumpTick();
void landJump(int32_t col, int32_t row, int32_t player);
// Draws the square as its owner leaves it: the background, and the whole stone when it has one.
void drawSquare(int32_t col, int32_t row);
