// Drawing of what changes only when the board is reset or a setting changes: the grid,
// the preview stones with their tinted colour tables, the faces, the tally, the full screen.
#pragma once

#include <cstdint>

#include "game/match.h"

struct DrawingState {
  int32_t boardLeft = 0, boardTop = 0;
  uint8_t screenDrawn = 0;
};
extern DrawingState drawing;
void resetDrawing();

void drawBoardGrid(int32_t cols, int32_t rows);
void drawModeFaces(Opponent opponent);
// Draws the faces again after the computer's level changed, with the new level's mark (none
// for level 1 until a player has chosen a level).
void drawLevelChange(Opponent opponent);
void buildStoneColours(int32_t player);
// Draws the wins as they stand (the game keeps them within what the tally shows).
void drawTally();
// The screen of the first tick. The game has chosen its opponent just before.
void drawFullScreen();

// Draws a fresh board of the current size: background, grid, the tally when someone has
// won, the faces; the game then resets the board at the grid's place and queues the four
// start stones; last the preview stones and their colour tables.
void resetBoard();
// Asks the game whether it has ended and, when it has, shows the result.
void checkEndOfGame();
// The game ends with `result`: the game records it, then the result is shown and heard.
void announceResult(Result result);
// Shows a result the game has recorded: the word, the tally after a win, the sound.
void showResult(Result result);
// Draws the hand with its overlay: the stone of the player to move in that player's
// colours while a game runs, the idle hand otherwise.
void drawHand();
