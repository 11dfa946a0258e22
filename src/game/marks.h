// The marks of a selected stone's targets: brightened squares worked out from the background
// picture, and their removal.
#pragma once

#include <cstdint>

// Marks the square (col + dc, row + dr) as a target of the stone on (col, row): a clone target
// next to it, a jump target two steps away.
void markTargets(int32_t col, int32_t row, int32_t dc, int32_t dr);
// Removes every mark and the selection.
void clearMarks();
