// Addresses as a player types them and as the waiting side shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// The port a host waits on when none is given.
constexpr uint16_t kDefaultPort = 7411;

struct Address {
  std::string host;  // a name, a dotted IPv4 address or an IPv6 address (without brackets)
  uint16_t port = kDefaultPort;
};

// Reads "PORT" (1 to 65535, decimal digits only). False for anything else.
bool parsePort(std::string_view text, uint16_t& port);

// Reads "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT". A host is 1 to 253 characters of
// letters, digits, '.', '-' (and ':' inside brackets). False, `out` untouched, for anything else.
bool parseAddress(std::string_view text, Address& out);

// What to tell the other player while waiting on `port`: this machine's first IPv4 address that
// is not the loopback one, "192.168.1.5:7411" (127.0.0.1 when there is none).
std::string addressToShare(uint16_t port);

}  // namespace net
