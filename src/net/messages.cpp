/*
 * Translates between Message values and their bytes on the wire. Decoding runs a Reader over the
 * bytes, picks a branch by the first one and checks each field's range before the message counts
 * as good; encoding runs a Writer through the same fields in the same order. The two directions
 * must therefore change together, and kProtocolVersion with them. The functions at the end build
 * messages and changes, leaving fields of other kinds at their defaults.
 */
#include "net/messages.h"

#include <cstring>

namespace net {

namespace {

constexpr uint8_t kMagic[4] = {'Z', 'B', 'X', 'N'};
constexpr int kBoardSquares = 10;  // columns and rows run 0 to 9 on the largest board

// Reads fields front to back; any read past the end marks the message truncated.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool short_ = false;

  // Past the end this gives 0 and leaves the cursor where it is. The mark is never cleared, so a
  // caller can read several fields in a row and test short_ once, before trusting any of them.
  uint8_t u8() {
    if (at + 1 > size) {
      short_ = true;
      return 0;
    }
    return data[at++];
  }
  uint16_t u16() {
    // The low byte is read in a statement of its own because C++ doesn't fix the order in which
    // the two sides of | are evaluated. Bytes 01 02 give 0x0201, or 513. The wider reads follow
    // the same pattern.
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  uint64_t u64() {
    const uint64_t lo = u32();
    return lo | (static_cast<uint64_t>(u32()) << 32);
  }
};

// Has no bounds check: the caller's buffer must hold the whole message. The longest is a hello
// with a full version and a token, 1 + 4 + 2 + 1 + 1 + 24 + 1 + 8 = 42 bytes, within
// kMaxMessageSize.
struct Writer {
  uint8_t* out;
  size_t at = 0;
  void u8(uint8_t v) { out[at++] = v; }
  void u16(uint16_t v) {
    // The cast keeps the low byte, so 513 goes out as 01 02, the order Reader expects.
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    u32(static_cast<uint32_t>(v >> 32));
  }
};

bool versionChar(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
         c == '+' || c == '-';
}

// A step travels as 0 (down) or 1 (up).
bool readStep(Reader& r, int8_t& step) {
  // Any byte but 1 sets the step to -1, even an invalid 2, so the result must be checked. A
  // missing byte reads as 0 and looks valid here; readChange's test of short_ catches it.
  const uint8_t raw = r.u8();
  step = raw == 1 ? 1 : -1;
  return raw <= 1;
}

int distance(int a, int b) { return a > b ? a - b : b - a; }

MessageFault readHello(Reader& r, Hello& hello) {
  for (uint8_t m : kMagic) {
    // A read past the end gives 0, which matches no magic byte, so a hello cut inside the magic
    // also lands here; short_ tells it from another program's greeting.
    if (r.u8() != m) return r.short_ ? MessageFault::Truncated : MessageFault::BadMagic;
  }
  hello.protocol = r.u16();
  if (r.short_) return MessageFault::Truncated;
  // Moving the cursor to the end makes decodeMessage accept the unread rest instead of reporting
  // trailing bytes. Role, version and token keep their defaults.
  if (hello.protocol != kProtocolVersion) {
    // What follows is another protocol's business; the protocol alone is what we need to know.
    r.at = r.size;
    return MessageFault::None;
  }
  const uint8_t role = r.u8();
  hello.versionLength = r.u8();
  if (r.short_) return MessageFault::Truncated;
  // The length must be checked before the loop below, which writes that many characters into the
  // fixed version array.
  if (role < 1 || role > 2 || hello.versionLength > kMaxVersionLength) return MessageFault::OutOfRange;
  hello.role = static_cast<Role>(role);
  for (size_t i = 0; i < hello.versionLength; ++i) {
    const uint8_t c = r.u8();
    if (r.short_) return MessageFault::Truncated;
    if (!versionChar(c)) return MessageFault::OutOfRange;
    hello.version[i] = static_cast<char>(c);
  }
  const uint8_t hasToken = r.u8();
  if (r.short_) return MessageFault::Truncated;
  if (hasToken > 1) return MessageFault::OutOfRange;
  hello.hasToken = hasToken == 1;
  // The token's eight bytes are present only when the flag is 1. After a 0 the message must end,
  // or decodeMessage reports trailing bytes.
  if (hello.hasToken) hello.token = r.u64();
  return r.short_ ? MessageFault::Truncated : MessageFault::None;
}

MessageFault readChange(Reader& r, Change& c) {
  c.sequence = r.u32();
  const uint8_t kind = r.u8();
  if (r.short_) return MessageFault::Truncated;
  // Sequences start at 1, so 0 marks a change that was never numbered. Checking the kind before
  // the cast means the switch meets only known kinds.
  if (c.sequence == 0 || kind < 1 || kind > 5) return MessageFault::OutOfRange;
  c.kind = static_cast<ChangeKind>(kind);
  bool inRange = true;
  switch (c.kind) {
    case ChangeKind::Move:
      c.fromCol = r.u8();
      c.fromRow = r.u8();
      c.toCol = r.u8();
      c.toRow = r.u8();
      c.hash = r.u64();
      // Missing fields read as 0, so their ranges would mean nothing; the check after the switch
      // reports the truncation.
      if (r.short_) break;
      inRange = c.fromCol < kBoardSquares && c.fromRow < kBoardSquares && c.toCol < kBoardSquares &&
                c.toRow < kBoardSquares;
      if (inRange) {
        // A stone clones one square away or jumps two; no move reaches further or stays put.
        const int d = distance(c.fromCol, c.toCol) > distance(c.fromRow, c.toRow)
                          ? distance(c.fromCol, c.toCol)
                          : distance(c.fromRow, c.toRow);
        // The larger of the two distances counts: (2,3) to (4,4) gives 2 and passes, (2,3) to
        // (5,3) gives 3 and fails. Whether the move is legal on the current board isn't decided
        // here.
        inRange = d == 1 || d == 2;
      }
      break;
    case ChangeKind::Start:
    case ChangeKind::Stop:
      break;
    case ChangeKind::BoardSize:
      c.axis = r.u8();
      // readStep stands first so that && can't skip it: the step byte is consumed even when the
      // axis is bad, and a missing one is still reported as truncated.
      inRange = readStep(r, c.step) && c.axis <= 1;
      break;
    case ChangeKind::Colour:
      c.player = r.u8();
      c.channel = r.u8();
      inRange = readStep(r, c.step) && c.player >= 1 && c.player <= 2 && c.channel <= 2;
      break;
  }
  // Truncation wins over a bad range, since a range may have been judged on zeros standing in for
  // missing bytes.
  if (r.short_) return MessageFault::Truncated;
  return inRange ? MessageFault::None : MessageFault::OutOfRange;
}

}  // namespace

// Returns string literals, so the pointer stays valid and nobody frees it. endingText places these
// words after "sent".
const char* messageFaultText(MessageFault fault) {
  switch (fault) {
    case MessageFault::None: return "no fault";
    case MessageFault::Empty: return "an empty message";
    case MessageFault::TooLong: return "a message longer than any this game sends";
    case MessageFault::UnknownType: return "a message of an unknown kind";
    case MessageFault::Truncated: return "a message cut short";
    case MessageFault::TrailingBytes: return "a message with bytes after its end";
    case MessageFault::BadMagic: return "a greeting of another program";
    case MessageFault::OutOfRange: return "a message with a value out of range";
  }
  return "an unknown fault";
}

MessageFault decodeMessage(const uint8_t* data, size_t size, Message& out) {
  // Clears whatever an earlier call left, so the early returns below also hand back a default
  // message.
  out = Message{};
  if (size == 0) return MessageFault::Empty;
  if (size > kMaxMessageSize) return MessageFault::TooLong;
  Reader r{data, size};
  const uint8_t type = r.u8();
  MessageFault fault = MessageFault::None;
  switch (type) {
    case static_cast<uint8_t>(MessageType::Hello):
      fault = readHello(r, out.hello);
      break;
    case static_cast<uint8_t>(MessageType::Refuse): {
      const uint8_t reason = r.u8();
      out.refuse.protocol = r.u16();
      if (r.short_) {
        fault = MessageFault::Truncated;
      } else if (reason < 1 || reason > 3) {
        fault = MessageFault::OutOfRange;
      }
      // The cast may store a reason outside the enum's names; the fault set above makes the reset
      // below discard it.
      out.refuse.reason = static_cast<RefuseReason>(reason);
      break;
    }
    case static_cast<uint8_t>(MessageType::Change):
      fault = readChange(r, out.change);
      break;
    case static_cast<uint8_t>(MessageType::Bye): {
      const uint8_t reason = r.u8();
      if (r.short_) {
        fault = MessageFault::Truncated;
      } else if (reason < 1 || reason > 3) {
        fault = MessageFault::OutOfRange;
      }
      out.bye.reason = static_cast<ByeReason>(reason);
      break;
    }
    default:
      return MessageFault::UnknownType;
  }
  // Looked at only when the fields were good, so an earlier fault keeps its own name. A refuse,
  // for instance, must be exactly 1 + 1 + 2 = 4 bytes.
  if (fault == MessageFault::None && r.at != size) fault = MessageFault::TrailingBytes;
  if (fault != MessageFault::None) {
    // Drops the fields read before the fault, so that a half-filled message can't be mistaken for
    // a whole one.
    out = Message{};
    return fault;
  }
  out.type = static_cast<MessageType>(type);
  return MessageFault::None;
}

// Checks nothing: a versionLength above kMaxVersionLength would read past the version array, and a
// sequence still at 0 would be refused by decodeMessage.
size_t encodeMessage(const Message& m, uint8_t* out) {
  Writer w{out};
  w.u8(static_cast<uint8_t>(m.type));
  switch (m.type) {
    case MessageType::Hello:
      for (uint8_t b : kMagic) w.u8(b);
      w.u16(m.hello.protocol);
      // With another protocol the hello stops after 7 bytes, the part readHello reads whatever the
      // protocol.
      if (m.hello.protocol != kProtocolVersion) break;
      w.u8(static_cast<uint8_t>(m.hello.role));
      w.u8(m.hello.versionLength);
      for (size_t i = 0; i < m.hello.versionLength; ++i) w.u8(static_cast<uint8_t>(m.hello.version[i]));
      w.u8(m.hello.hasToken ? 1 : 0);
      if (m.hello.hasToken) w.u64(m.hello.token);
      break;
    case MessageType::Refuse:
      w.u8(static_cast<uint8_t>(m.refuse.reason));
      w.u16(m.refuse.protocol);
      break;
    case MessageType::Change: {
      const Change& c = m.change;
      w.u32(c.sequence);
      w.u8(static_cast<uint8_t>(c.kind));
      switch (c.kind) {
        case ChangeKind::Move:
          w.u8(c.fromCol);
          w.u8(c.fromRow);
          w.u8(c.toCol);
          w.u8(c.toRow);
          w.u64(c.hash);
          break;
        case ChangeKind::Start:
        case ChangeKind::Stop:
          break;
        case ChangeKind::BoardSize:
          w.u8(c.axis);
          // The reverse of readStep: +1 travels as 1, and 0 or -1 as 0.
          w.u8(c.step > 0 ? 1 : 0);
          break;
        case ChangeKind::Colour:
          w.u8(c.player);
          w.u8(c.channel);
          w.u8(c.step > 0 ? 1 : 0);
          break;
      }
      break;
    }
    case MessageType::Bye:
      w.u8(static_cast<uint8_t>(m.bye.reason));
      break;
  }
  return w.at;
}

// Leaves hasToken false; a side that rejoins sets the flag and the token itself.
Message helloMessage(Role role, std::string_view gameVersion, uint16_t protocol) {
  Message m;
  m.type = MessageType::Hello;
  m.hello.protocol = protocol;
  m.hello.role = role;
  size_t n = 0;
  for (char c : gameVersion) {
    // A longer version is cut to its first 24 characters, which keeps the copy inside the array.
    if (n == kMaxVersionLength) break;
    // A character the hello cannot carry travels as '-', so that the hello stays valid.
    m.hello.version[n++] = versionChar(static_cast<uint8_t>(c)) ? c : '-';
  }
  m.hello.versionLength = static_cast<uint8_t>(n);
  return m;
}

Message refuseMessage(RefuseReason reason, uint16_t protocol) {
  Message m;
  m.type = MessageType::Refuse;
  m.refuse = Refuse{reason, protocol};
  return m;
}

Message changeMessage(const Change& change) {
  Message m;
  m.type = MessageType::Change;
  m.change = change;
  return m;
}

Message byeMessage(ByeReason reason) {
  Message m;
  m.type = MessageType::Bye;
  m.bye.reason = reason;
  return m;
}

// The casts keep only the low eight bits: -1 becomes 255, which readChange refuses, but 256
// becomes 0 and passes. Callers must pass squares from 0 to 9.
Change moveChange(int fromCol, int fromRow, int toCol, int toRow, uint64_t hash) {
  Change c;
  c.kind = ChangeKind::Move;
  c.fromCol = static_cast<uint8_t>(fromCol);
  c.fromRow = static_cast<uint8_t>(fromRow);
  c.toCol = static_cast<uint8_t>(toCol);
  c.toRow = static_cast<uint8_t>(toRow);
  c.hash = hash;
  return c;
}

Change startChange() {
  Change c;
  c.kind = ChangeKind::Start;
  return c;
}

Change stopChange() {
  Change c;
  c.kind = ChangeKind::Stop;
  return c;
}

Change boardSizeChange(int axis, int step) {
  Change c;
  c.kind = ChangeKind::BoardSize;
  c.axis = static_cast<uint8_t>(axis);
  // Only the sign of `step` counts, and 0 is taken as down; colourChange treats its step alike.
  c.step = static_cast<int8_t>(step > 0 ? 1 : -1);
  return c;
}

Change colourChange(int player, int channel, int step) {
  Change c;
  c.kind = ChangeKind::Colour;
  c.player = static_cast<uint8_t>(player);
  c.channel = static_cast<uint8_t>(channel);
  c.step = static_cast<int8_t>(step > 0 ? 1 : -1);
  return c;
}

}  // namespace net
