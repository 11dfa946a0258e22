/*
 * Converts between the other side's changes in a network game and the text lines that record them.
 * Writing goes from a net::Change or an end kind to one line; reading takes a line already split
 * into words and fills a PeerLine, returning an empty string on success or a message on failure.
 * The two directions share their words, so a change to one must be made in the other. The "peer
 * connected" and "peer rejoined" lines are only read here; net_game.cpp writes them as literals.
 */
#include "app/net_lines.h"

#include <cstdio>

namespace {

const char* const kChannels[3] = {"red", "green", "blue"};

// Two digits at most keep v below 100, so it cannot overflow; "07" reads as 7, and a sign is
// refused. On failure out keeps its old value.
bool readSmall(const std::string& word, int low, int high, int& out) {
  if (word.empty() || word.size() > 2) return false;
  int v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  out = v;
  return true;
}

// Takes exactly what %016llx writes: 16 digits, lower case only. Sixteen digits of 4 bits fill the
// 64 bits, so the shift loses none.
bool readHash(const std::string& word, uint64_t& out) {
  if (word.size() != 16) return false;
  uint64_t v = 0;
  for (char c : word) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  out = v;
  return true;
}

bool readStep(const std::string& word, int8_t& out) {
  if (word == "up") out = 1;
  else if (word == "down") out = -1;
  else return false;
  return true;
}

}  // namespace

std::string peerChangeLine(const net::Change& c) {
  using net::ChangeKind;
  // Only the sign counts: boardSizeChange(1, -1) becomes "peer size rows down".
  const char* step = c.step > 0 ? "up" : "down";
  switch (c.kind) {
    case ChangeKind::Move: {
      // 16 digits and the terminating zero.
      char hash[17];
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(c.hash));
      return "peer move " + std::to_string(c.fromCol) + " " + std::to_string(c.fromRow) + " " +
             std::to_string(c.toCol) + " " + std::to_string(c.toRow) + " " + hash;
    }
    case ChangeKind::Start: return "peer start";
    case ChangeKind::Stop: return "peer stop";
    case ChangeKind::BoardSize:
      return std::string("peer size ") + (c.axis == 0 ? "cols " : "rows ") + step;
    case ChangeKind::Colour:
      return "peer colour " + std::to_string(c.player) + " " + kChannels[c.channel % 3] + " " + step;
  }
  return "peer stop";
}

// The line holds the enum's numeric value, so renumbering net::EndKind would change what existing
// recordings mean.
std::string peerLostLine(net::EndKind kind) {
  return "peer lost " + std::to_string(static_cast<int>(kind));
}

// The words must include the leading one, which is not checked here; with an empty list the
// subtraction below would wrap around.
std::string readPeerLine(const std::vector<std::string>& w, PeerLine& out) {
  const size_t args = w.size() - 1;
  const std::string what = args >= 1 ? w[1] : "";
  // Reset before any check, so a refused line leaves a default PeerLine. The change branches set
  // only out.change and rely on the default kind.
  out = PeerLine{};
  if (what == "connected" && args == 1) {
    out.kind = PeerLine::Kind::Connected;
    return "";
  }
  if (what == "rejoined" && args == 1) {
    out.kind = PeerLine::Kind::Rejoined;
    return "";
  }
  if (what == "lost") {
    int kind = 0;
    // CannotRejoin is the upper bound; a kind numbered after it is refused until this changes.
    if (args != 2 || !readSmall(w[2], 1, static_cast<int>(net::EndKind::CannotRejoin), kind)) {
      return "peer lost takes the number of a way a connection ends";
    }
    out.kind = PeerLine::Kind::Lost;
    out.lost = static_cast<net::EndKind>(kind);
    return "";
  }
  if (what == "start" && args == 1) {
    out.change = net::startChange();
    return "";
  }
  if (what == "stop" && args == 1) {
    out.change = net::stopChange();
    return "";
  }
  if (what == "move") {
    int c[4];
    uint64_t hash = 0;
    // The count is tested first, so w[6] is read only when it exists.
    bool good = args == 6 && readHash(w[6], hash);
    for (int i = 0; i < 4 && good; ++i) good = readSmall(w[2 + i], 0, 9, c[i]);
    if (!good) return "peer move takes two squares (column and row, 0 to 9) and a hash of 16 hex digits";
    out.change = net::moveChange(c[0], c[1], c[2], c[3], hash);
    return "";
  }
  if (what == "size") {
    int8_t step = 0;
    if (args != 3 || (w[2] != "cols" && w[2] != "rows") || !readStep(w[3], step)) {
      return "peer size takes cols or rows, then up or down";
    }
    out.change = net::boardSizeChange(w[2] == "cols" ? 0 : 1, step);
    return "";
  }
  if (what == "colour") {
    int player = 0;
    int8_t step = 0;
    int channel = -1;
    if (args == 4) {
      for (int i = 0; i < 3; ++i) {
        if (w[3] == kChannels[i]) channel = i;
      }
    }
    // An unknown colour word leaves channel at -1 and is refused here.
    if (args != 4 || !readSmall(w[2], 1, 2, player) || channel < 0 || !readStep(w[4], step)) {
      return "peer colour takes 1 or 2, red, green or blue, then up or down";
    }
    out.change = net::colourChange(player, channel, step);
    return "";
  }
  return "peer takes connected, rejoined, lost, move, start, stop, size or colour";
}
