// The human's moves: select a stone, see its targets, play a clone or a jump with the mouse.
#pragma once

// The board's part of a tick: a click selects, lets go or plays, when the board takes clicks
// (a human to move, nothing moving, no search under way); the right button lets go.
void handleMoveInput();
void handleBoardClick();
