// The computer opponent at level 1 (always player 2): one move ahead, one reply deep.
//
// Every legal move of player 2 is tried on a scratch board and scored as the stones it wins
// minus the most player-2 stones that player 1 could convert with one move afterwards. The
// first move with the best score is played, except that a later clone with the same score
// takes its place when it wins a draw from the generator. The search and the choice are the
// rules' (rules/reply_search.h) on the board as it stands; the match keeps the generator, and
// the move is played like any other (playMove).
#pragma once

#include <cstdint>

// Plays player 2's move. Does nothing when player 2 has no legal move (the frame step never
// calls it then).
void computerMove();
