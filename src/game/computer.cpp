/*
 * Plays player 2's level 1 reply through playMove, like any other move.
 */
#include "game/computer.h"

#include "game/effects.h"
#include "game/match.h"

void computerMove() {
  const rules::ReplyChoice choice = chooseLevelOneMove();
  if (!choice.found) return;
  const rules::Candidate& m = choice.candidate;
  playMove(m.move());
}
