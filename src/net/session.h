// A network game's connection as the game sees it: every call returns at once (but
// waitForChanges, which the replay tool uses to wait on purpose). The connection runs on the
// transport's own thread; the game hands changes over with send() and takes the other side's
// with poll(), once per tick.
//
// The greeting: as soon as the connection is up, both sides send a hello. A hello of another
// protocol, or of the same side, is answered with a refusal and the connection is closed with
// the reason on both sides. After the greeting each side's changes travel in the order they
// were made, numbered from 1; anything malformed, out of order or beyond what a game sends
// closes the connection with its reason. What arrives is checked for shape and range only:
// whether a move is legal and whose turn it is, the game decides.
//
// Joining the same game again: every hello carries a token, 32 bits that name a game and 32 that
// count the other side's changes this side has received. A connection that was up and is lost
// because the other side vanished (keepsGame) keeps its game: rejoin() waits again on the same
// port (the host) or joins again (the guest), offering the kept game's name. When both sides
// offer the same name, each sends again, under their own numbers, the changes of its own the
// other has not received (it keeps the last kHistory), and the connection goes on as if it had
// never broken (resumed()). Otherwise the connection is a new game: both sides count from 1
// again, and the kept game is gone. forget() drops a kept game.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/address.h"
#include "net/ending.h"
#include "net/messages.h"
#include "net/transport.h"

namespace net {

enum class State : uint8_t {
  Off,         // no network game
  Waiting,     // hosting, nobody has joined yet
  Connecting,  // joining, or greeting a peer that has just arrived
  Connected,   // greeted: changes travel
  Lost,        // the connection ended or was refused; ending() says why
};
const char* stateName(State state);  // "off", "waiting", ...

struct SessionSettings {
  Role role = Role::Host;
  Address address;  // hosting: the port to wait on (the host is not read); joining: where to
  std::string gameVersion;
  uint16_t protocol = kProtocolVersion;  // another one only to test the refusal
  TransportSettings transport;
  TransportFactory makeTransport;  // empty: the WebSocket transport
};

struct Status {
  State state = State::Off;
  Ending ending;        // set once the state is Lost
  std::string message;  // endingText(ending), or empty
};

class Session : private TransportEvents {
 public:
  // Changes that may wait for poll(); one more closes the connection as a flood.
  static constexpr size_t kInboxSize = 256;
  // This side's last changes, kept to be sent again when the game is joined again.
  static constexpr uint32_t kHistory = 48;

  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts hosting (waiting on settings.address.port, 0 for a free port) or joining
  // settings.address. Ends a connection still running first. False when it could not begin
  // (status() then says why, state Lost).
  bool start(const SessionSettings& settings);
  // Ends the network game (with a goodbye to the other side when connected); state Off.
  void stop();
  // After a loss that keeps the game: waits again on the same port (host) or joins the same
  // address again (guest), offering the kept game. False when no game is kept (or the state is
  // not Lost), or when it could not begin (status() says why; the game stays kept).
  bool rejoin();
  // A game is kept to be joined again.
  bool keeps() const;
  // The connection now up took up the kept game again (no new game: the numbers go on).
  bool resumed() const;
  // Drops the kept game; a rejoin still under way ends (with the loss's own ending).
  void forget();
  // Ends the game on purpose with a goodbye that says why: PositionsDiffer when the boards
  // differ after a move, Refused when the game does not allow a change of the other side (a
  // move out of turn or against the rules). State Lost with the matching ending.
  void end(ByeReason reason);

  // The state without waiting for the transport's thread (status() takes its lock).
  State state() const { return state_.load(std::memory_order_acquire); }
  Status status() const;
  // The port waited on while hosting (the real one when started with 0).
  uint16_t port() const;

  // Sends one of this side's changes (numbered here). False when not connected or when the
  // other side takes nothing in (the connection is then closed). While a lost game is kept, the
  // change is numbered and kept with it, and goes out when the game is joined again.
  bool send(const Change& change);
  // Hands over up to `capacity` changes from the other side that arrived since the last call,
  // oldest first; returns how many. No allocation; it shares a lock with the transport's
  // thread, which holds it only to store a decoded change (a copy of a few bytes), so that
  // every change that has arrived is taken: the replay tool's runs stay the same run after run.
  size_t poll(Change* out, size_t capacity);
  // Changes from the other side that have arrived in total since start().
  uint64_t received() const;
  // Blocks until the connection is up and at least `count` changes have arrived in total, the
  // connection is lost, or `timeout` passes. True when the connection came up and the changes
  // are there (they stay there for poll() even when the connection has ended since).
  bool waitForChanges(uint64_t count, std::chrono::milliseconds timeout);

  // How full the two bounded queues are: the other side's changes waiting for poll() (at most
  // kInboxSize) and this side's messages the transport has not written yet (at most
  // TransportSettings::sendQueue).
  struct Backlog {
    size_t inbox = 0, outgoing = 0;
  };
  Backlog backlog() const;

 private:
  void opened() override;
  void received(const uint8_t* data, size_t size) override;
  void closed(const Ending& why) override;

  bool begin(const SessionSettings& settings, bool again);
  // With the lock held: records the first ending, sends `last` (if any) and closes.
  void finishLocked(const Ending& ending, const Message* last);
  // With the lock held, as the connection ends: a game that was up is kept when the other side
  // vanished.
  void keepIfLostLocked(bool wasUp);
  void sendLocked(const Message& message);
  void handleHelloLocked(const Hello& hello);

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::unique_ptr<Transport> transport_;
  SessionSettings settings_;
  std::atomic<State> state_{State::Off};  // written under the lock, read without
  Ending ending_;
  bool greeted_ = false;
  uint32_t sent_ = 0;       // the last sequence number sent
  uint32_t lastSeen_ = 0;   // the last sequence number received
  uint64_t received_ = 0;
  Change inbox_[kInboxSize];
  size_t inboxHead_ = 0, inboxCount_ = 0;
  uint16_t port_ = 0;
  // Joining again.
  uint32_t gameId_ = 0;     // the name of the game the connection plays (or kept)
  uint32_t offered_ = 0;    // the name this side's hello offers
  bool keep_ = false;       // the game is kept to be joined again
  bool again_ = false;      // this connection offers the kept game
  bool resumed_ = false;    // it took the kept game up again
  Ending lost_;             // the loss that kept the game
  Change history_[kHistory];  // this side's change numbered n at n % kHistory
};

}  // namespace net
