#include "ui/drawing.h"

#include "game/board.h"
#include "gfx/blit.h"

DrawingState drawing;

void resetDrawing() { drawing = DrawingState{}; }

void drawBoardGrid(int32_t cols, int32_t rows) {
  drawing.boardLeft = (10 - cols) * 65 / 2 + 275;
  drawing.boardTop = (10 - rows) * 65 / 2 + 65;
  drawing.screenDrawn = 1;
}
void drawModeFaces(int32_t) {}
void buildStoneColours(int32_t) {}
void drawTally() {}
void drawFullScreen() {
  game.opponentMode = 1;
  drawBackground();
  drawBoardGrid(game.boardCols, game.boardRows);
}
