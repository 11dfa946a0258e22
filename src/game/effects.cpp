#include "game/effects.h"

EffectsState effects;

void resetEffects() { effects = EffectsState{}; }

void queueGrow(int32_t, int32_t, int32_t, int32_t) {}
void growTick() {}
bool anyGrowActive() { return false; }
// Conversions and jump flights come with the move rules.
void queueFlip(int32_t, int32_t, int32_t) {}
void flipTick() {}
void convertNeighbours(int32_t, int32_t, int32_t) {}
void jumpTick() {}
void landJump(int32_t, int32_t, int32_t) {}
