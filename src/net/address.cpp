/*
 * Turns what a player types into a host and port, and finds an address to show while waiting.
 * parseAddress splits the text at its colon or brackets, then leaves the halves to validHost and
 * parsePort. Nothing is resolved here: a host is judged by its characters alone.
 */
#include "net/address.h"

#ifndef __EMSCRIPTEN__
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

namespace net {

namespace {

bool hostChar(char c, bool bracketed) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
         c == '-' || (bracketed && c == ':');
}

bool validHost(std::string_view host, bool bracketed) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!hostChar(c, bracketed)) return false;
  }
  return true;
}

}  // namespace

// At most five digits keeps the sum within 99999, so it can't overflow before the range check.
// Leading zeros pass: "00080" gives 80. `port` is written only on success.
bool parsePort(std::string_view text, uint16_t& port) {
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

bool parseAddress(std::string_view text, Address& out) {
  std::string_view host = text, portText;
  bool bracketed = false;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    // For "[::1]:7411" the bracket closes at 4, so the host is "::1" and the rest ":7411".
    host = text.substr(1, close - 1);
    bracketed = true;
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      portText = rest.substr(1);
      if (portText.empty()) return false;
    }
  } else {
    // Without brackets the first colon ends the host, so a bare "::1" fails with an empty host.
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
      host = text.substr(0, colon);
      portText = text.substr(colon + 1);
      // Refused here because an empty portText further down means that no port was given, which
      // selects the default.
      if (portText.empty()) return false;
    }
  }
  if (!validHost(host, bracketed)) return false;
  uint16_t port = kDefaultPort;
  if (!portText.empty() && !parsePort(portText, port)) return false;
  out.host = std::string(host);
  out.port = port;
  return true;
}

std::string addressToShare(uint16_t port) {
  std::string found = "127.0.0.1";
#ifndef __EMSCRIPTEN__  // the web build has no interfaces to list (and waits for nobody)
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      // An interface may have no address at all, so the pointer is tested before its family is
      // read.
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
      if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
        found = text;
        break;
      }
    }
    // The break above leaves only the loop, so the list is freed whether or not an address was
    // found.
    freeifaddrs(list);
  }
#endif
  return found + ":" + std::to_string(port);
}

}  // namespace net
