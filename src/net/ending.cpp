/*
 * Turns the record of how a connection ended into the line a player reads, and tells which ends
 * leave the game open to be joined again. endingText reads only the extra fields that belong to
 * the ending's kind, so whoever builds an Ending must fill those in first.
 */
#include "net/ending.h"

namespace net {

std::string endingText(const Ending& e) {
  // Built before the switch because three kinds share it: 10 seconds reads "10 s". For the other
  // kinds it goes unused.
  const std::string s = std::to_string(e.seconds) + " s";
  switch (e.kind) {
    case EndKind::None: return "";
    case EndKind::LocalStop: return "network game ended";
    case EndKind::PeerLeft: return "the other player left the game";
    case EndKind::PeerClosed: return "connection lost: the other player's program closed the connection";
    case EndKind::Silent: return "connection lost: no answer for " + s;
    case EndKind::HandshakeTimeout: return "connection closed: the other side did not finish greeting within " + s;
    case EndKind::NotThisGame: return "connection closed: the other side is not this game";
    case EndKind::ProtocolMismatch:
      // Both numbers are shown because the text itself doesn't work out which program is older.
      return "the other player's program speaks protocol " + std::to_string(e.theirProtocol) +
             ", this one " + std::to_string(e.ourProtocol) + ": update the older one";
    case EndKind::Busy: return "the host is already playing with somebody else";
    case EndKind::SameRole: return "connection closed: both programs want to play the same side";
    case EndKind::Malformed:
      // The fault text completes this sentence, so each one has to read well after "sent". The
      // std::string is needed because two C strings can't be joined with +.
      return std::string("connection closed: the other player's program sent ") + messageFaultText(e.fault);
    case EndKind::BadWebSocket: return "connection closed: the other player's program broke the WebSocket rules";
    case EndKind::OutOfOrder: return "connection closed: the other player's changes arrived out of order";
    case EndKind::Flood: return "connection closed: the other player's program sends far more than a game does";
    case EndKind::NotReading: return "connection closed: the other player's program took nothing in for " + s;
    case EndKind::TheyRefused: return "connection closed: the other player's program could not read this one's message";
    case EndKind::PositionsDiffer: return "game stopped: the two boards differ after a move";
    case EndKind::NotAllowed:
      return "connection closed: the other player's program sent a change the game does not allow";
    case EndKind::CannotListen: return "cannot wait for the other player: " + e.detail;
    case EndKind::CannotConnect: return "cannot reach the other player: " + e.detail;
    case EndKind::CannotRejoin: return "cannot take up the game again: the two programs lost too many changes";
  }
  // Reached only by a value that is no enumerator. As the switch has no default, a compiler can
  // warn when a new kind lacks its line.
  return "connection closed";
}

bool keepsGame(EndKind kind) { return kind == EndKind::PeerClosed || kind == EndKind::Silent; }

}  // namespace net
