// The marks of a selected stone's targets: brightened squares worked out from the background
// picture, and their removal. Beyond them: the hint's marks (the stone to move on a lit square,
// its target brighter than any target of a selection) and the brief light on the squares that a
// take-back changed.
#pragma once

#include <cstdint>

#include "game/match.h"

struct MarksState {
  // The stone that a hint marks; -1 when none is marked.
  int32_t hintCol = -1, hintRow = -1;
  // The squares a take-back lit, and the ticks the light has left (0: none lit).
  bool flashed[kMaxBoard][kMaxBoard] = {};
  int32_t flashTicks = 0;
};
extern MarksState marksState;
void resetMarks();

// A take-back's light stays this many ticks (about a third of a second).
constexpr int32_t kFlashTicks = 12;

// Marks the square (col + dc, row + dr) as a target of the stone on (col, row): a clone target
// next to it, a jump target two steps away.
void markTargets(int32_t col, int32_t row, int32_t dc, int32_t dr);
// The hint: the stone on (col, row) selected and shown on a lit square, and its one target
// (col + dc, row + dr) marked, a clone or a jump, in a light that stands out from the unlit
// squares for either kind.
void markHint(int32_t col, int32_t row, int32_t dc, int32_t dr);
// Removes every mark and the selection (the hint's lit stone square with them).
void clearMarks();

// Lights the squares set in `changed` ([column][row]) for kFlashTicks ticks, their stones drawn
// over the light.
void flashSquares(const bool (&changed)[kMaxBoard][kMaxBoard]);
// Counts a tick of the light; puts it out when its time is up, or at once when the board is no
// longer still (a stone selected, a move under way) so that no animation meets a lit square.
void flashTick();
