// The web build's stand-in for the desktop's WebSocket transport: none, so that a network game
// started there ends at once with "no network" (the page's own WebSocket is still to come).
#include "net/transport.h"

namespace net {

std::unique_ptr<Transport> makeWebSocketTransport(const TransportSettings&) { return nullptr; }

}  // namespace net
