// What must hold when any bytes at all are decoded as a network message: shared by the message
// fuzzer and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/messages.h"

namespace netcheck {

// Decodes `data` twice and checks the decoder's promises; returns what broke, or "".
inline std::string check(const uint8_t* data, size_t size) {
  net::Message first, second;
  const net::MessageFault fault = net::decodeMessage(data, size, first);
  const net::MessageFault again = net::decodeMessage(data, size, second);
  if (fault != again) return "two decodings of the same bytes differ";
  if (size == 0 && fault != net::MessageFault::Empty) return "no bytes were not called empty";
  if (size > net::kMaxMessageSize && fault != net::MessageFault::TooLong) {
    return "a message longer than the largest was not refused";
  }
  if (fault != net::MessageFault::None) return "";
  // Accepted: writing the value back gives the same bytes (a hello of another protocol: the
  // magic and the protocol, which is all that was read of it).
  uint8_t out[net::kMaxMessageSize + 1];
  std::memset(out, 0xA5, sizeof out);
  const size_t written = net::encodeMessage(first, out);
  if (written == 0 || written > net::kMaxMessageSize) return "an accepted message encodes to no size it may have";
  if (out[net::kMaxMessageSize] != 0xA5) return "encoding wrote past the largest message";
  const bool foreign = first.type == net::MessageType::Hello && first.hello.protocol != net::kProtocolVersion;
  if (foreign ? written > size : written != size) return "an accepted message encodes to another length";
  if (std::memcmp(out, data, written) != 0) return "an accepted message encodes to other bytes";
  if (first.type == net::MessageType::Change) {
    const net::Change& c = first.change;
    if (c.sequence == 0) return "a change numbered 0 was accepted";
    if (c.kind == net::ChangeKind::Move && (c.fromCol > 9 || c.fromRow > 9 || c.toCol > 9 || c.toRow > 9)) {
      return "a move off every board was accepted";
    }
    if (c.kind == net::ChangeKind::Colour && (c.player < 1 || c.player > 2 || c.channel > 2)) {
      return "a colour step of no player or channel was accepted";
    }
  }
  if (first.type == net::MessageType::Hello && first.hello.versionLength > net::kMaxVersionLength) {
    return "a version longer than its field was accepted";
  }
  return "";
}

}  // namespace netcheck
