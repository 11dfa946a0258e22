// Moves whole binary messages between this program and the other one; knows nothing of what
// they mean. The desktop's transport is WebSocket over TCP on a thread of its own (websocket
// transport below); the web build's (browser_transport.cpp) sits on the page's WebSocket, or on
// node's under the replay tool. Nothing here names the library underneath.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/ending.h"

namespace net {

// What a transport reports, from its own thread, one connection at a time: opened, then any
// number of received, then closed exactly once. It never calls these while holding a lock of
// its own, so the receiver may call back into the transport.
class TransportEvents {
 public:
  virtual void opened() = 0;
  virtual void received(const uint8_t* data, size_t size) = 0;
  virtual void closed(const Ending& why) = 0;

 protected:
  ~TransportEvents() = default;
};

struct TransportSettings {
  // Nothing received for this long (keep-alive pings go out at half of it): the peer is lost.
  std::chrono::milliseconds heartbeat{5000};
  // From the TCP connection to the end of the greeting (the WebSocket upgrade and the hello).
  std::chrono::milliseconds handshake{5000};
  // Messages (data and pings) a peer may send in a burst, and per second after it. A player
  // makes a change or two a tick at the very most (a colour held down steps once a tick, 38 a
  // second); a peer beyond this floods.
  uint32_t burst = 64;
  uint32_t perSecond = 64;
  // Messages waiting to go out (64 bytes each at most); one more and the peer counts as taking
  // nothing in. A game sends a change or two a tick, and a write that waits longer than the
  // heartbeat ends the connection first.
  size_t sendQueue = 256;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Waits for one peer on every interface (port 0: a free one). False with `error` set when the
  // port can't be opened. A second peer while the first is connected is told Busy and closed.
  virtual bool listen(uint16_t port, TransportEvents& events, std::string& error) = 0;
  // Connects to host:port; the outcome arrives as opened() or closed().
  virtual void connect(const std::string& host, uint16_t port, TransportEvents& events) = 0;
  // The port listened on (after listen()).
  virtual uint16_t port() const = 0;
  // Queues one message (at most kMaxMessageSize bytes) for the connected peer. False when the
  // queue is full: the connection is then closed as NotReading.
  virtual bool send(const uint8_t* data, size_t size) = 0;
  // Sends what is queued, then closes the connection; closed() reports `why`. The listener
  // closes too.
  virtual void close(const Ending& why) = 0;
  // The greeting is complete: the handshake's deadline no longer applies.
  virtual void greeted() = 0;
  // Whether the events come only when the caller asks for them with deliver() (node's WebSocket
  // under the replay tool, whose worker can't call into the game's thread); the desktop's
  // transport and a page's report on their own.
  virtual bool deliversOnCaller() const { return false; }
  // Reports what has happened meanwhile, on the calling thread, waiting at most `wait` for the
  // first event when none is there. Never called with a lock that the events take.
  virtual void deliver(std::chrono::milliseconds wait) { (void)wait; }
  // Messages queued and not yet written (what a peer that reads nothing leaves waiting).
  virtual size_t queued() const { return 0; }
};

// The desktop's transport: WebSocket (binary messages) over TCP, on a thread of its own that
// the destructor joins. In the web build: the page's WebSocket (it can only connect).
std::unique_ptr<Transport> makeWebSocketTransport(const TransportSettings& settings);

using TransportFactory = std::function<std::unique_ptr<Transport>(const TransportSettings&)>;

}  // namespace net
