// The other side's changes in a network game: taken from the link and applied (app/net_game.h).
#pragma once

// Takes what the link has (as far as the replay tool's allowance goes) into the pending
// changes; each is written into the recording as it is taken.
void takeNetChanges();
// Applies the pending changes, oldest first, until one must wait for a still board; a change
// the game does not allow, or a hash that differs, ends the connection.
void applyNetPending();
