// What a player types after --host and --join, and what the waiting side shows.
#include <gtest/gtest.h>

#include <string>

#include "net/address.h"

namespace {

// Every row is parsed into an address pre-filled with a host and a port that no row expects, so
// both halves of the contract show: success writes host and port, refusal leaves both as they
// were. A missing port becomes net::kDefaultPort. An IPv6 host must stand in brackets, which are
// taken off: "[fe80::1]:8080" gives fe80::1 and 8080.
TEST(NetAddress, JoinAddressesAreReadOrRefused) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"192.168.1.5", true, "192.168.1.5", net::kDefaultPort},
      {"192.168.1.5:7000", true, "192.168.1.5", 7000},
      {"game-box.local:65535", true, "game-box.local", 65535},
      {"localhost:1", true, "localhost", 1},
      {"[::1]", true, "::1", net::kDefaultPort},
      {"[fe80::1]:8080", true, "fe80::1", 8080},
      {"", false, "", 0},
      {":7000", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:123456", false, "", 0},
      {"host:80a", false, "", 0},
      {"host:-1", false, "", 0},
      {"host:1:2", false, "", 0},
      {"::1", false, "", 0},
      {"[::1", false, "", 0},
      {"[::1]:", false, "", 0},
      {"[::1]x", false, "", 0},
      {"[]:80", false, "", 0},
      {"a b", false, "", 0},
      {"%s%n", false, "", 0},
      {"../../etc/passwd", false, "", 0},
      {"host\n", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    net::Address a{"untouched", 9};
    EXPECT_EQ(net::parseAddress(c.text, a), c.ok);
    EXPECT_EQ(a.host, c.ok ? c.host : "untouched");
    EXPECT_EQ(a.port, c.ok ? c.port : 9);
  }
  net::Address a;
  // The length limit is tried from both sides: 254 characters are refused and 253, the longest a
  // DNS name can be written, are accepted.
  EXPECT_FALSE(net::parseAddress(std::string(254, 'a'), a));
  EXPECT_TRUE(net::parseAddress(std::string(253, 'a'), a));
}

TEST(NetAddress, PortsAreOneTo65535InDigits) {
  uint16_t port = 5;
  EXPECT_TRUE(net::parsePort("65535", port));
  EXPECT_EQ(port, 65535);
  EXPECT_TRUE(net::parsePort("1", port));
  EXPECT_EQ(port, 1);
  // Five digits alone do not make a port (99999), and 000001 is refused although its value would
  // be 1. The port is set back to 5 each time so that a write by a refused text would show.
  for (const char* bad : {"", "0", "65536", "99999", "+1", " 1", "1 ", "0x10", "000001"}) {
    port = 5;
    EXPECT_FALSE(net::parsePort(bad, port)) << bad;
    EXPECT_EQ(port, 5) << bad;
  }
}

TEST(NetAddress, TheAddressToShareEndsWithThePort) {
  const std::string shown = net::addressToShare(7411);
  const size_t colon = shown.rfind(':');
  // This must stop the test: substr() throws when the position is npos. The last colon is the one
  // searched for because an IPv6 host has colons of its own.
  ASSERT_NE(colon, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(colon), ":7411");
  net::Address back;
  ASSERT_TRUE(net::parseAddress(shown, back)) << shown;
  EXPECT_EQ(back.port, 7411);
  EXPECT_NE(back.host, "0.0.0.0");
}

}  // namespace
