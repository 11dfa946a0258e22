// The other side's changes: taken from the link into the pending ones, checked, and applied
// through the functions a local click uses (see app/net_game.h).
#include <algorithm>
#include <cstdlib>

#include "app/net_game.h"
#include "app/net_lines.h"
#include "game/effects.h"
#include "game/levels.h"
#include "game/marks.h"
#include "game/match.h"
#include "game/moves.h"
#include "gfx/cursor.h"
#include "ui/panel.h"

namespace {

// The host plays player 1, so the far side is 2 for the host and 1 for the other role.
int farPlayer() { return netGame.role == net::Role::Host ? 2 : 1; }

// Wait keeps the change at the head for a later call; Refused and Differ both end the link, each
// with its own reason.
enum class Verdict { Applied, Wait, Refused, Differ };

// Checks a move against the local board and plays it only when every test has passed. Differ means
// that the move is legal here but leads to another position than the sender's hash, so the two
// boards no longer agree.
Verdict applyMove(const net::Change& c) {
  if (!game.gameRunning || game.gameOver) return Verdict::Refused;
  // The board must be still: the move before it has landed and the turn has passed.
  if (game.turnDone || effects.jumpInFlight || effects.flipsActive || anyGrowActive() || thinkingNow()) {
    // The changes behind this one wait too, which keeps them in the order they were sent.
    return Verdict::Wait;
  }
  const int player = farPlayer();
  if (game.currentPlayer != player) return Verdict::Refused;
  // Must precede cellAt, which is given these coordinates next.
  if (!inPlay(c.fromCol, c.fromRow) || !inPlay(c.toCol, c.toRow)) return Verdict::Refused;
  // A clone's source square is not carried into the rules::Move below, so isLegal cannot test it;
  // this line does.
  if (cellAt(c.fromCol, c.fromRow).owner != player) return Verdict::Refused;
  // The longer of the two axes counts: (2,3) to (3,4) is 1, a clone, and (2,3) to (4,4) is 2, a
  // jump. A distance of 0 would be a move onto its own square.
  const int distance = std::max(std::abs(c.toCol - c.fromCol), std::abs(c.toRow - c.fromRow));
  if (distance < 1 || distance > 2) return Verdict::Refused;
  const rules::Move move{
      distance == 1 ? rules::kClone : static_cast<int8_t>(squareOn(c.fromCol, c.fromRow)),
      static_cast<int8_t>(squareOn(c.toCol, c.toRow))};
  const rules::Position before = positionOnBoard(player);
  if (!rules::isLegal(before, move)) return Verdict::Refused;
  if (rules::hashOf(rules::makeMove(before, move)) != c.hash) return Verdict::Differ;
  playMove(move);
  return Verdict::Applied;
}

Verdict applyChange(const net::Change& c) {
  using net::ChangeKind;
  switch (c.kind) {
    case ChangeKind::Move:
      return applyMove(c);
    case ChangeKind::Start:
      if (game.gameRunning) return Verdict::Refused;
      // The cursor is taken off before the button draws and its background captured again
      // afterwards, so that a later erase does not put old pixels back.
      eraseCursor();
      pressButton(Start);
      captureUnderCursor();
      return Verdict::Applied;
    case ChangeKind::Stop:
      // Needs no still board, unlike a move, but still waits its turn behind a move that does.
      pressButton(Stop);
      return Verdict::Applied;
    case ChangeKind::BoardSize: {
      if (game.gameRunning) return Verdict::Refused;
      // Axis 0 means columns and any other value rows, so axis 1 with step -1 gives RowsDown.
      const int32_t id = c.axis == 0 ? (c.step > 0 ? ColsUp : ColsDown) : (c.step > 0 ? RowsUp : RowsDown);
      eraseCursor();
      pressButton(id);
      captureUnderCursor();
      return Verdict::Applied;
    }
    case ChangeKind::Colour: {
      // The far side may change only its own player's colour; the channel is bounded because it is
      // added to a button id.
      if (game.gameRunning || c.player != farPlayer() || c.channel > 2) return Verdict::Refused;
      // Relies on a player's three channel buttons having consecutive ids from red on.
      const int32_t id = (c.player == 1 ? Red1 : Red2) + c.channel;
      eraseCursor();
      if (c.step > 0) pressButton(id); else lowerButton(id);
      captureUnderCursor();
      return Verdict::Applied;
    }
  }
  return Verdict::Refused;
}

}  // namespace

// Takes what the link has (as far as the allowance goes) into the pending changes; each is
// written into the recording as it is taken.
void takeNetChanges() {
  // Both counters are unsigned, so the comparison keeps the difference from wrapping. With an
  // allowance of 10, 7 taken and room for 5, at most 3 are polled.
  const uint64_t allowed = netGame.allowance > netGame.taken ? netGame.allowance - netGame.taken : 0;
  const size_t room = kNetPending - netGame.pendingCount;
  const size_t capacity = static_cast<size_t>(std::min<uint64_t>(room, allowed));
  if (capacity == 0) return;
  net::Change got[kNetPending];
  const size_t count = netGame.link->poll(got, capacity);
  for (size_t i = 0; i < count; ++i) {
    ++netGame.taken;
    if (netGame.record) netGame.record(peerChangeLine(got[i]));
    // The slot after the last waiting change, wrapping round: with the head in the last slot and
    // one change waiting, the next goes into slot 0.
    netGame.pending[(netGame.pendingHead + netGame.pendingCount) % kNetPending] = got[i];
    ++netGame.pendingCount;
  }
}

// Applies the waiting changes in order until one has to wait or fails. A failed change is removed
// but not counted as applied, and those behind it stay unapplied when the link is ended.
void applyNetPending() {
  while (netGame.pendingCount > 0) {
    const Verdict verdict = applyChange(netGame.pending[netGame.pendingHead]);
    if (verdict == Verdict::Wait) return;
    netGame.pendingHead = (netGame.pendingHead + 1) % kNetPending;
    --netGame.pendingCount;
    if (verdict == Verdict::Applied) {
      ++netGame.applied;
      continue;
    }
    netGame.endedHere = true;
    netGame.link->end(verdict == Verdict::Differ ? net::ByeReason::PositionsDiffer : net::ByeReason::Refused);
    return;
  }
}
