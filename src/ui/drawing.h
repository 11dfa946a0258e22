// Drawing of what changes only when the board is reset or a setting changes: the grid,
// the preview stones with their tinted colour tables, the faces, the tally, the full screen.
#pragma once

#include <cstdint>

struct DrawingState {
  int32_t boardLeft = 0, boardTop = 0;
  uint8_t screenDrawn = 0;
};
extern DrawingState drawing;
void resetDrawing();

void drawBoardGrid(int32_t cols, int32_t rows);
void drawModeFaces(int32_t mode);
// Draws the faces again after the computer's level changed, with the new level's mark (none
// for level 1).
void drawLevelChange(int32_t mode);
void buildStoneColours(int32_t player);
void drawTally();
void drawFullScreen();
