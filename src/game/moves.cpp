#include "game/moves.h"

// Human move input comes with the move rules.
void handleMoveInput() {}
void handleBoardClick() {}
void markTargets(int32_t, int32_t, int32_t, int32_t) {}
void clearMarks() {}
void commitClone(int32_t, int32_t) {}
void startJump(int32_t, int32_t, int32_t, int32_t) {}
