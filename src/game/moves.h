// The human's moves: select a stone, see its targets, commit a clone or a jump.
#pragma once

#include <cstdint>

void handleMoveInput();
void handleBoardClick();
void markTargets(int32_t col, int32_t row, int32_t dc, int32_t dr);
void clearMarks();
void commitClone(int32_t col, int32_t row);
void startJump(int32_t toCol, int32_t toRow, int32_t fromCol, int32_t fromRow);
