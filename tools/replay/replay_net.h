// The replay tool's side of the network game: `wait-net`, the state line's two keys, and a
// recording's `net-script` and `peer` lines, which stand in for the other side without a network.
#pragma once

#include <string>
#include <vector>

namespace replay {

// Checks `wait-net`, `net-script` and `peer` lines (words[0] names the command). "" when good.
std::string checkNetLine(const std::vector<std::string>& words);

// Before the first step, after the options: a network game in the tool takes the other side's
// news only as far as `wait-net` has seen it.
void gateNetGame();
// `net-script host|guest`: a network game whose other side is the script's `peer` lines.
void scriptNetGame(const std::string& role);
// A `peer` line: the other side's news, taken by the next tick.
void peerLine(const std::vector<std::string>& words);
// `wait-net K`: false when the run must end with exit status 3.
bool waitNet(unsigned long long count);
// `wait-lost`: waits (at most 10 s) until the connection has ended; false when it has not.
bool waitLost();

// `,"net":"connected","netApplied":3` for the state line.
std::string netStateKeys();

}  // namespace replay
