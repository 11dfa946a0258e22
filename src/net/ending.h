// Every way a network game's connection can end, with its one line for the screen.
#pragma once

#include <cstdint>
#include <string>

#include "net/messages.h"

namespace net {

enum class EndKind : uint8_t {
  None,
  LocalStop,          // this side stopped the network game
  PeerLeft,           // the other player left with a goodbye
  PeerClosed,         // the connection closed without a goodbye (the program ended or was killed)
  Silent,             // nothing came back within the heartbeat
  HandshakeTimeout,   // the other side connected but never finished greeting
  NotThisGame,        // the other side is no WebSocket or does not greet like this game
  ProtocolMismatch,   // the two programs speak different protocols
  Busy,               // the host already plays with somebody else
  SameRole,           // both programs want the same side
  Malformed,          // the other side sent a message this one can't read
  BadWebSocket,       // the other side broke the WebSocket rules (a bad frame, a huge frame)
  OutOfOrder,         // a change arrived with the wrong sequence number
  Flood,              // the other side sent more than a game ever does
  NotReading,         // the other side takes in nothing this one sends
  TheyRefused,        // the other side found a message of this one unusable
  PositionsDiffer,    // after a move the two games' positions differed
  NotAllowed,         // the game refused a change of the other side (out of turn, illegal)
  CannotListen,       // the port to wait on could not be opened
  CannotConnect,      // the host could not be reached
  CannotRejoin,       // the game joined again: one side lacks more changes than the other keeps
};

// Whether a connection that was up and ended this way keeps its game for a minute, to be joined
// again: the other side vanished (its program closed or was killed, or it fell silent). An end
// that a player or a check brought about (a goodbye, a refusal, a flood) does not.
bool keepsGame(EndKind kind);

struct Ending {
  Ending() = default;
  explicit Ending(EndKind k) : kind(k) {}

  EndKind kind = EndKind::None;
  MessageFault fault = MessageFault::None;  // Malformed: what was wrong
  uint16_t theirProtocol = 0, ourProtocol = 0;  // ProtocolMismatch
  uint32_t seconds = 0;                         // Silent, HandshakeTimeout, NotReading
  std::string detail;  // CannotListen, CannotConnect: where and the system's words
};

// One line for the screen, e.g. "the other player's program speaks protocol 3, this one 2:
// update the older one". Nothing in it comes from the other side but numbers.
std::string endingText(const Ending& ending);

}  // namespace net
