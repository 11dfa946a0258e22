// The web build's transport: the page's own WebSocket (binary messages), or node's under the
// replay tool (src/net/browser_transport.js holds the JavaScript side). A page can only
// connect: listen() fails with its line. The bounds are the desktop's: a message of at most
// 64 bytes (the JavaScript side closes on a longer one or on text), the peer's rate counted
// here, the bytes waiting to go out and the time they may wait, the greeting's deadline.
//
// The events reach the game on the game's own thread: in a page from the browser's event loop,
// between two passes of the main loop; under node when the game waits for them (deliver). They
// never come from inside a call the game makes (send, close): the session holds its lock then.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "net/transport.h"

extern "C" {
// browser_transport.js
void zbx_net_connect(int id, const char* url, int handshakeMs, int heartbeatMs, int queueBytes);
void zbx_net_send(int id, const uint8_t* data, int size);
void zbx_net_close(int id);
void zbx_net_greeted(int id);
void zbx_net_forget(int id);
void zbx_net_deliver(int waitMs);
}

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// How the JavaScript side reports a closed connection (browser_transport.js).
enum ClosedCode {
  kPeerClosed = 1,
  kNoAnswer = 2,
  kHandshake = 3,
  kNotReading = 5,
  kTooLong = 6,
  kText = 7,
  kClosedHere = 8,
  kNoWebSocket = 9,
  kNotAllowed = 10,
};

enum EventKind { kOpened = 1, kReceived = 2, kClosed = 3 };

uint32_t wholeSeconds(std::chrono::milliseconds ms) {
  return static_cast<uint32_t>((ms.count() + 999) / 1000);
}

int clampMs(std::chrono::milliseconds ms) {
  return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(ms.count(), 600000)));
}

class BrowserTransport;

// The transports alive on this thread, by the id their connection has on the JavaScript side.
thread_local std::map<int, BrowserTransport*> transports;
thread_local int lastId = 0;
thread_local uint8_t inbox[kMaxMessageSize];

class BrowserTransport final : public Transport {
 public:
  explicit BrowserTransport(const TransportSettings& settings) : settings_(settings), id_(++lastId) {
    transports[id_] = this;
  }

  ~BrowserTransport() override {
    transports.erase(id_);
    if (started_ && !reported_) zbx_net_forget(id_);
  }

  bool listen(uint16_t, TransportEvents&, std::string& error) override {
    error = "a browser (or node) can only join a game: the desktop game hosts, this side joins";
    return false;
  }

  void connect(const std::string& host, uint16_t port, TransportEvents& events) override {
    events_ = &events;
    port_ = port;
    where_ = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
    const std::string url = "ws://" + where_ + "/";
    started_ = true;
    zbx_net_connect(id_, url.c_str(), clampMs(settings_.handshake), clampMs(settings_.heartbeat),
                    static_cast<int>(settings_.sendQueue * kMaxMessageSize));
  }

  uint16_t port() const override { return port_; }

  bool send(const uint8_t* data, size_t size) override {
    if (!open_ || closing_ || reported_ || size > kMaxMessageSize) return false;
    zbx_net_send(id_, data, static_cast<int>(size));
    return true;
  }

  void close(const Ending& why) override {
    if (closing_ || reported_) return;
    closing_ = true;
    closeWhy_ = why;
    if (started_) zbx_net_close(id_);
  }

  void greeted() override {
    if (started_ && !reported_) zbx_net_greeted(id_);
  }

  void deliver(std::chrono::milliseconds wait) override { zbx_net_deliver(static_cast<int>(wait.count())); }
  bool deliversOnCaller() const override {
    return EM_ASM_INT({ return ENVIRONMENT_IS_NODE ? 1 : 0; }) != 0;
  }

  // An event of the JavaScript side, on this thread, never inside one of the calls above.
  void event(int kind, int value) {
    if (reported_ || !events_) return;
    switch (kind) {
      case kOpened:
        open_ = true;
        tokens_ = settings_.burst;
        refilled_ = Clock::now();
        events_->opened();
        return;
      case kReceived:
        if (closing_ || !open_) return;
        if (!spend()) return cutOff(Ending{EndKind::Flood});
        events_->received(inbox, static_cast<size_t>(value));
        return;
      case kClosed:
        reported_ = true;
        events_->closed(closing_ ? closeWhy_ : endingOf(value));
        return;
      default:
        return;
    }
  }

 private:
  // Takes one message from the peer's budget, refilled at perSecond up to burst.
  bool spend() {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    refilled_ = now;
    tokens_ = std::min<double>(settings_.burst, tokens_ + seconds * settings_.perSecond);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

  // Ends the connection from here, reporting at once (we are inside an event, not a call).
  void cutOff(const Ending& why) {
    reported_ = true;
    zbx_net_forget(id_);
    events_->closed(why);
  }

  Ending endingOf(int code) const {
    Ending e{EndKind::PeerClosed};
    switch (code) {
      case kNoAnswer:
        e = Ending{EndKind::CannotConnect};
        e.detail = where_ + ": no answer";
        break;
      case kNoWebSocket:
        e = Ending{EndKind::CannotConnect};
        e.detail = "there is no WebSocket here";
        break;
      case kNotAllowed:
        e = Ending{EndKind::CannotConnect};
        e.detail = where_ + ": the browser does not allow it (a page served over https can't open ws://)";
        break;
      case kHandshake:
        e = Ending{EndKind::HandshakeTimeout};
        e.seconds = wholeSeconds(settings_.handshake);
        break;
      case kNotReading:
        e = Ending{EndKind::NotReading};
        e.seconds = wholeSeconds(settings_.heartbeat);
        break;
      case kTooLong:
        e = Ending{EndKind::Malformed};
        e.fault = MessageFault::TooLong;
        break;
      case kText:
        e = Ending{EndKind::Malformed};
        e.fault = MessageFault::UnknownType;
        break;
      default:
        break;
    }
    return e;
  }

  TransportSettings settings_;
  const int id_;
  TransportEvents* events_ = nullptr;
  std::string where_;
  uint16_t port_ = 0;
  bool started_ = false, open_ = false, closing_ = false, reported_ = false;
  Ending closeWhy_;
  double tokens_ = 0;
  Clock::time_point refilled_;
};

}  // namespace

std::unique_ptr<Transport> makeWebSocketTransport(const TransportSettings& settings) {
  return std::make_unique<BrowserTransport>(settings);
}

}  // namespace net

extern "C" {

// Where the JavaScript side puts a received message's bytes before it reports it.
EMSCRIPTEN_KEEPALIVE uint8_t* zolbax_net_inbox() { return net::inbox; }

EMSCRIPTEN_KEEPALIVE void zolbax_net_event(int id, int kind, int value) {
  const auto found = net::transports.find(id);
  if (found == net::transports.end()) return;
  if (kind == net::kReceived && (value < 0 || value > static_cast<int>(net::kMaxMessageSize))) return;
  found->second->event(kind, value);
}

}  // extern "C"
