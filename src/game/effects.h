// Stone animations: growing, converting (shrink then grow) and jumping, one frame per tick,
// drawn from the moves in flight that the match (game/match.h) keeps; and playMove, which
// commits a move, starts its animation and plays its sound.
#pragma once

#include <cstdint>

#include "game/match.h"

// A flipping stone and a jump's source are wiped with this square of background.
constexpr int kRestoreSize = 50;

// The one way a move is played, whoever chose it: the match commits it, a jump's source is
// wiped, and the move's sound starts (also when a full growth table dropped a clone).
void playMove(const rules::Move& move);

void growTick();
void flipTick();
void convertNeighbours(int32_t col, int32_t row, int32_t player);
void jumpTick();
void landJump(int32_t col, int32_t row, int32_t player);
// Draws the square as its owner leaves it: the background, and the whole stone when it has one.
void drawSquare(int32_t col, int32_t row);
// Draws the square's stone, when it has one, over what the square shows (a lit square).
void drawStoneOver(int32_t col, int32_t row);
// Runs every animation under way to its end at once, silently: the growths, the flips and a
// jump in flight land as they would have, tick by tick, with their counts and conversions.
void finishAnimations();
