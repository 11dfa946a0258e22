// What two games on two machines say to each other: one WebSocket message each, a small binary
// value with fixed fields. decodeMessage is pure (bytes in, a message or a fault out) and checks
// every field's range, so nothing the other side sends reaches the game unchecked; what it
// decodes, encodeMessage writes back byte for byte.
//
// Layout (all numbers little-endian; byte 0 is the kind):
//
//   hello   1  'Z' 'B' 'X' 'N'  protocol:u16  role:u8  versionLength:u8  version:chars
//              hasToken:u8  [token:u64]
//   refuse  2  reason:u8  protocol:u16                           (the refuser's protocol)
//   change  3  sequence:u32  kind:u8  fields of the kind:
//              move        fromCol fromRow toCol toRow:u8  hash:u64  (the position's after it)
//              start       -
//              stop        -
//              boardSize   axis:u8 (0 columns, 1 rows)  step:u8 (0 down, 1 up)
//              colour      player:u8 (1, 2)  channel:u8 (0 red, 1 green, 2 blue)  step:u8
//   bye     4  reason:u8
//
// A hello always starts with the magic and the protocol, whatever the protocol: a hello of
// another protocol decodes to its protocol alone (the rest is not read), so that the two programs
// can say which one is older. A message never has bytes beyond its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace net {

// Raised whenever the messages change in any way; both sides must speak the same one.
constexpr uint16_t kProtocolVersion = 1;
// No message is longer; the transport refuses longer ones before they are read whole.
constexpr size_t kMaxMessageSize = 64;
// The game's version as it travels in a hello: up to 24 characters of [0-9A-Za-z.+-].
constexpr size_t kMaxVersionLength = 24;

enum class MessageType : uint8_t { Hello = 1, Refuse = 2, Change = 3, Bye = 4 };

// Which side of a game a program plays: the host waits and plays player 1, the guest joins and
// plays player 2.
enum class Role : uint8_t { Host = 1, Guest = 2 };

struct Hello {
  uint16_t protocol = kProtocolVersion;
  // The rest is only read when `protocol` is this program's.
  Role role = Role::Host;
  uint8_t versionLength = 0;
  char version[kMaxVersionLength] = {};
  bool hasToken = false;  // a rejoin names the game it left
  uint64_t token = 0;

  std::string_view versionText() const { return {version, versionLength}; }
};

enum class RefuseReason : uint8_t {
  Protocol = 1,  // another protocol: `protocol` says which one the refuser speaks
  Busy = 2,      // the host plays with somebody else already
  Role = 3,      // both programs want the same side
};
struct Refuse {
  RefuseReason reason = RefuseReason::Protocol;
  uint16_t protocol = kProtocolVersion;
};

enum class ChangeKind : uint8_t { Move = 1, Start = 2, Stop = 3, BoardSize = 4, Colour = 5 };

// One change to the game made on the side that sends it, in the order it was made there.
// Squares are column and row, 0 to 9 (the board's own size is the game's to check).
struct Change {
  uint32_t sequence = 0;  // 1 for a side's first change, then one more each time
  ChangeKind kind = ChangeKind::Start;
  uint8_t fromCol = 0, fromRow = 0, toCol = 0, toRow = 0;  // a move
  uint64_t hash = 0;                                       // a move: the position's hash after it
  uint8_t axis = 0;     // board size: 0 columns, 1 rows
  uint8_t player = 0;   // colour: 1 or 2
  uint8_t channel = 0;  // colour: 0 red, 1 green, 2 blue
  int8_t step = 0;      // board size and colour: -1 or +1

  friend bool operator==(const Change&, const Change&) = default;
};

enum class ByeReason : uint8_t {
  Leaving = 1,        // the player closed the game or the program
  PositionsDiffer = 2,  // after a move the two positions' hashes differed
  Refused = 3,        // the receiver found the sender's message unusable
};
struct Bye {
  ByeReason reason = ByeReason::Leaving;
};

struct Message {
  MessageType type = MessageType::Bye;
  Hello hello;
  Refuse refuse;
  Change change;
  Bye bye;
};

enum class MessageFault : uint8_t {
  None,
  Empty,          // no bytes at all
  TooLong,        // more than kMaxMessageSize bytes
  UnknownType,    // byte 0 names no message
  Truncated,      // ends before its fields do
  TrailingBytes,  // bytes after the last field
  BadMagic,       // a hello without the game's magic
  OutOfRange,     // a field outside its values
};

// One line for a fault, in words for a player ("a message cut short").
const char* messageFaultText(MessageFault fault);

// Reads one whole message. On a fault `out` holds nothing of use.
MessageFault decodeMessage(const uint8_t* data, size_t size, Message& out);

// Writes a message into `out` (room for kMaxMessageSize bytes); returns its length. The
// message must hold values that decodeMessage accepts.
size_t encodeMessage(const Message& message, uint8_t* out);

// Shorthands for building the messages a side sends.
Message helloMessage(Role role, std::string_view gameVersion, uint16_t protocol = kProtocolVersion);
Message refuseMessage(RefuseReason reason, uint16_t protocol = kProtocolVersion);
Message changeMessage(const Change& change);
Message byeMessage(ByeReason reason);

// Changes of each kind, sequence 0 (the session numbers them).
Change moveChange(int fromCol, int fromRow, int toCol, int toRow, uint64_t hash);
Change startChange();
Change stopChange();
Change boardSizeChange(int axis, int step);
Change colourChange(int player, int channel, int step);

}  // namespace net
