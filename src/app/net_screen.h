// What the network game shows beyond the board: a box of a few lines over the middle of the
// board (waiting, joining, why the game ended), in the game's language and its own font, and
// a word on the far player's face.
#pragma once

#include <string>

#include "net/ending.h"

// "Waiting for the other player / give them this address: ADDRESS" (the host), or "Joining the
// game at ADDRESS" (the guest).
void showNetWaiting(bool host, const std::string& address);
// The game has ended, why, and what now (START: a local game; W: wait or join again). `kept`:
// the game is kept for a minute, to be joined again.
void showNetLost(bool host, const net::Ending& ending, bool kept = false);
// Takes the boxes away again without a new board: the board, its grid and its stones drawn
// afresh where boxes were shown since the board was last reset.
void hideNetNotices();
// FAR (FERN) on the face of `player` (1 or 2) in the two-players picture; and its removal.
void drawFarPlayerMark(int player);
void removeFarPlayerMark(int player);
