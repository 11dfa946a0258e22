// The network game: two programs on two machines play one game, each player at their own
// screen. The host plays player 1, the guest player 2; there is no computer.
//
// Who applies what, when:
//   - At the start of every tick (netTick) the other side's changes are taken from the link
//     and applied in the order they were made, through the functions a local click uses: a
//     move through playMove (its animation and sound), START, STOP, a board-size step and a
//     colour step through the panel's pressButton / lowerButton. A move waits, with everything
//     behind it, until the board is still (nothing growing, flipping or flying); every other
//     change applies at once.
//   - Each change is checked first: a move must be the other player's, on the board, legal, and
//     its hash (the rules' hash of the position after it) must be this side's; START and a
//     board-size step only while no game runs; a colour step only of the other player's
//     colour. A change that fails ends the connection (Refused, or PositionsDiffer for a hash).
//   - The local mouse moves only the local player's stones (netMoveInput) and the panel sets
//     only the local player's colour (the panel's localPress hook); what they change is sent.
//   - The frame never waits: the link's calls return at once.
//
// A connection lost because the other side vanished (closed or killed without a goodbye, or
// silent) keeps the game for a minute: the board, the changes not yet applied and each side's
// last changes. The host waits again at once on the same port, the guest joins again with W;
// both sides' hellos offer the kept game, each sends again what the other lacks, and the game
// goes on where it was (the hash in the next move shows both agree). After the minute, after a
// START or another shared change here, or when a new guest comes, the kept game is gone.
//
// In the replay tool the link's news reaches the game only as far as the script has waited for
// it (gated): a tick takes exactly the changes `wait-net` counted, the connection is up for
// the game from the tick after a `wait-net`, and an end that the other side brought about (it
// left, it was killed, it refused) only from the tick after a `wait-lost`. So the output never
// depends on how fast either machine is.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "net/address.h"
#include "net/ending.h"
#include "net/messages.h"
#include "net/session.h"

// The other side of a network game as the game sees it: the real connection, or the lines of a
// recording replayed without a network.
class PeerLink {
 public:
  virtual ~PeerLink() = default;
  virtual net::State state() const = 0;
  // Why the connection ended, once the state is Lost.
  virtual net::Ending ending() const = 0;
  virtual bool send(const net::Change& change) = 0;
  virtual size_t poll(net::Change* out, size_t capacity) = 0;
  virtual void end(net::ByeReason reason) = 0;
  // Changes from the other side that have arrived since the link began.
  virtual uint64_t received() const = 0;
  // Waits until the connection is up and `count` changes have arrived (see net::Session).
  virtual bool waitForChanges(uint64_t count, std::chrono::milliseconds timeout) = 0;
  // The port a host waits on.
  virtual uint16_t port() const = 0;
  // Joining the same game again (net::Session): after a loss that keeps the game, whether it is
  // kept; waiting or joining again with it; whether the connection now up took it up again;
  // dropping it.
  virtual bool keeps() const { return false; }
  virtual bool rejoin() { return false; }
  virtual bool resumed() const { return false; }
  virtual void forget() {}
};

// The link over the network: starts a session with `settings`.
std::unique_ptr<PeerLink> makeSessionLink(const net::SessionSettings& settings);

// Changes taken from the link and not yet applied (a move waits for a still board).
constexpr size_t kNetPending = 64;
// A game lost because the other side vanished is kept this many ticks (a minute).
constexpr uint32_t kNetKeptTicks = 60000 / 26;

struct NetGame {
  bool on = false;  // --host or --join was given
  net::Role role = net::Role::Host;
  net::Address address;
  // Makes the link when the game starts and when the player waits again; empty: the session.
  std::function<std::unique_ptr<PeerLink>(const NetGame&)> makeLink;
  // Writes one line into the recording (the other side's changes as `peer` lines); empty: none.
  std::function<void(const std::string&)> record;
  // The replay tool: the connection comes up, and changes are taken, only as far as the last
  // `wait-net` saw them.
  bool gated = false;
  bool upByWait = false;  // gated: a wait-net saw the connection up
  bool lostByWait = false;  // gated: a wait-lost saw the connection end
  uint64_t allowance = std::numeric_limits<uint64_t>::max();  // changes the ticks may take

  std::unique_ptr<PeerLink> link;
  net::State seen = net::State::Off;  // the connection as the game last took it
  bool endedHere = false;             // this side ended the connection (a refusal, the hash)
  uint64_t taken = 0;                 // changes taken from the link since it began
  uint64_t applied = 0;               // changes of the other side applied, in all
  net::Change pending[kNetPending];
  size_t pendingHead = 0, pendingCount = 0;
  uint32_t markBoards = 0xFFFFFFFF;  // the board reset under the faces' mark
  // A game lost because the other side vanished, kept for a minute: the host waits again at
  // once, the guest joins again with W; the state says lost until W, or until the other side
  // is back. The game then goes on where it was; anything else that comes up is a new game.
  bool kept = false;
  bool rejoinAsked = false;   // kept: W was pressed (the screen shows the waiting or joining)
  bool keptRunning = false;   // kept: the game ran when the connection was lost
  uint32_t keptTicks = 0;     // kept: ticks left of its minute
  net::Ending keptEnding;     // kept: the loss that kept it
  // The start values of the settings both sides share, restored when a connection comes up.
  int32_t startCols = 6, startRows = 6;
  int32_t startColours[3][3] = {};
};
extern thread_local NetGame netGame;
void resetNetGame();

// ---- set-up -----------------------------------------------------------------------------------

// A network game as host (player 1, waiting on address.port) or guest (joining address).
void configureNetGame(net::Role role, const net::Address& address);
// At the end of start-up: the link begins (the host waits, the guest joins).
void startNetGame();
// At shutdown: a goodbye to the other side.
void stopNetGame();

// ---- every tick -------------------------------------------------------------------------------

// At the start of a tick: takes the connection's news and the other side's changes and applies
// what the game can take now.
void netTick();
// The other side's changes (app/net_apply.cpp): takes what the link has, as far as the replay
// tool's allowance goes, into the pending changes (each written into the recording as it is
// taken); applies the pending ones, oldest first, until one must wait for a still board (a
// change the game does not allow, or a hash that differs, ends the connection).
void takeNetChanges();
void applyNetPending();
// In place of handleMoveInput: the local mouse on the board (only the local player's stones in
// a network game); a move it commits is sent.
void netMoveInput();
// A game key: true when the network game takes it (W waits again or joins again) or refuses it
// (Backspace, and H when the other player is to move) and the frame must not act on it.
bool netKey(int key);

// ---- what the replay tool reads --------------------------------------------------------------

const char* netStateName();
// Waits in real time for the connection and `count` changes in all; the changes become the next
// tick's. False when they did not come within `timeout` or the connection ended without them.
bool netWaitForChanges(uint64_t count, std::chrono::milliseconds timeout);
// Waits in real time until the connection has ended; the next tick takes the end (and every
// change that came before it). False when it did not end within `timeout`.
bool netWaitForEnd(std::chrono::milliseconds timeout);
