// --host [PORT] and --join HOST[:PORT] on the game's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Feeds command lines to parseOptions and compares the verdict with a table, then the parsed role,
// host and port for accepted lines or the refusal text for the others. A line without either
// option must leave the network game off. The second test ties the usage text to the same two
// options.
TEST(NetOptions, AreReadOrRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    OptionsVerdict verdict;
    // Role, host and port are compared only in rows that expect Play; in refused rows they are
    // just fillers.
    net::Role role;
    std::string host;
    uint16_t port;
    std::string problem;  // a part of the refusal's line
  };
  using net::Role;
  const OptionsVerdict play = OptionsVerdict::Play, refused = OptionsVerdict::Refused;
  // A separate word after --host counts as its port when it is a number, so "0" and "70000" are
  // refused as ports, while "abc" is refused as an unknown option. After "=" the text is always
  // the port, so "--host=abc" is refused as a bad port.
  const Case cases[] = {
      {"host on the default port", {"--host"}, play, Role::Host, "", 7411, ""},
      {"host on a port", {"--host", "7500"}, play, Role::Host, "", 7500, ""},
      {"host with =", {"--host=7501"}, play, Role::Host, "", 7501, ""},
      {"host before another option", {"--host", "--window"}, play, Role::Host, "", 7411, ""},
      {"join a name", {"--join", "box.example"}, play, Role::Guest, "box.example", 7411, ""},
      {"join with a port and =", {"--join=10.0.0.2:9000"}, play, Role::Guest, "10.0.0.2", 9000, ""},
      {"join an IPv6 address", {"--join", "[::1]:7000"}, play, Role::Guest, "::1", 7000, ""},
      {"port 0", {"--host", "0"}, refused, Role::Host, "", 0, "--host takes a port from 1 to 65535, not '0'"},
      {"port too large", {"--host", "70000"}, refused, Role::Host, "", 0, "not '70000'"},
      {"empty port", {"--host="}, refused, Role::Host, "", 0, "--host takes a port"},
      {"port of letters", {"--host=abc"}, refused, Role::Host, "", 0, "not 'abc'"},
      {"a word that is no port", {"--host", "abc"}, refused, Role::Host, "", 0, "unknown option 'abc'"},
      {"join without a host", {"--join"}, refused, Role::Host, "", 0, "--join takes HOST or HOST:PORT"},
      {"join a bad host", {"--join", "a b"}, refused, Role::Host, "", 0, "not 'a b'"},
      {"join port 0", {"--join", "h:0"}, refused, Role::Host, "", 0, "not 'h:0'"},
      {"host and join", {"--host", "--join", "h"}, refused, Role::Host, "", 0, "more than once"},
      {"join twice", {"--join", "a", "--join", "b"}, refused, Role::Host, "", 0, "more than once"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a role or port left by an earlier row cannot make a later one pass.
    GameOptions options;
    std::string problem;
    EXPECT_EQ(parseOptions(c.args, options, problem), c.verdict) << c.name << ": " << problem;
    if (c.verdict == play) {
      EXPECT_TRUE(options.netGame) << c.name;
      EXPECT_EQ(options.netRole, c.role) << c.name;
      // The brackets of an IPv6 address are not part of the host: "[::1]:7000" gives "::1" and
      // 7000.
      EXPECT_EQ(options.netAddress.host, c.host) << c.name;
      EXPECT_EQ(options.netAddress.port, c.port) << c.name;
      // A recording replays the other side from its own lines, not from the network.
      for (const std::string& r : options.recorded) EXPECT_EQ(r.find("--host"), std::string::npos) << c.name;
      for (const std::string& r : options.recorded) EXPECT_EQ(r.find("--join"), std::string::npos) << c.name;
    } else {
      // An empty part would be found in any text, so a refused row needs some wording here.
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
  }
  GameOptions none;
  std::string problem;
  // ASSERT stops the test here, so netGame is not judged after a failed parse.
  ASSERT_EQ(parseOptions({"--window"}, none, problem), play);
  EXPECT_FALSE(none.netGame);
}

TEST(NetOptions, TheUsageNamesThem) {
  // Matched literally, brackets included, so rewording the usage means changing these too.
  for (const char* option : {"--host [PORT]", "--join HOST[:PORT]"}) {
    EXPECT_NE(std::string(kUsage).find(option), std::string::npos) << option;
  }
}

}  // namespace
