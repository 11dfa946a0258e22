// The other side of a network game as the lines of a recording. A recording made on either
// side holds the other side's news as `peer` lines, each written before the step whose tick
// took it, and starts with `net-script host` or `net-script guest` in place of the network
// options, so that replaying it plays the whole game on one machine without a network:
//
//   net-script host|guest                   set-up: this side's role; the other side is the script
//   peer connected                          the connection came up
//   peer rejoined                           it came up again with the game that was kept
//   peer lost KIND                          it ended from the other side (net::EndKind's number)
//   peer move FC FR TC TR HASH              a move, squares as column and row, the position's
//                                           hash after it in 16 hex digits
//   peer start | peer stop
//   peer size cols|rows up|down             a board-size step
//   peer colour 1|2 red|green|blue up|down  a colour step
#pragma once

#include <string>
#include <vector>

#include "net/ending.h"
#include "net/messages.h"

// What one `peer` line says.
struct PeerLine {
  enum class Kind { Connected, Rejoined, Lost, Change } kind = Kind::Change;
  net::EndKind lost = net::EndKind::PeerClosed;
  net::Change change;
};

// The line for a change of the other side ("peer move 2 3 3 4 00ab..."), without a newline.
std::string peerChangeLine(const net::Change& change);
// "peer lost 3".
std::string peerLostLine(net::EndKind kind);

// Reads the words of a `peer` line (words[0] is "peer"). "" when it is good, else the problem.
std::string readPeerLine(const std::vector<std::string>& words, PeerLine& out);
