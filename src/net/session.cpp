/*
 * Carries one game connection over a Transport: greets the other side, numbers and stores outgoing
 * changes, and queues incoming ones until the game polls them. The game's calls and the
 * transport's events may come from different threads and meet under mutex_. A fresh transport is
 * put in place by begin(), opened() sends the hello, and handleHelloLocked() chooses between a new
 * game and the kept one before changes flow. On a running connection, endings decided here go
 * through finishLocked(), those the transport finds arrive in closed(), and the first reason
 * recorded stands.
 */
#include "net/session.h"

#include <algorithm>
#include <exception>
#include <random>

namespace net {

namespace {

uint32_t randomName() {
  std::random_device device;
  // Zero is drawn again because handleHelloLocked() uses 0 for a hello that carries no name.
  uint32_t name = 0;
  while (name == 0) name = device();
  return name;
}

// The name of a new game, from the two names the hellos offered; both sides compute the same.
uint32_t newGameName(uint32_t host, uint32_t guest) {
  // Only the guest's name is scrambled, so the order of the arguments matters: each side must pass
  // the host's name first. The unsigned arithmetic wraps modulo 2^32, alike on both machines.
  const uint32_t name = host ^ (guest * 0x9E3779B1u + 0x7F4A7C15u);
  return name != 0 ? name : 1;
}

}  // namespace

const char* stateName(State state) {
  switch (state) {
    case State::Off: return "off";
    case State::Waiting: return "waiting";
    case State::Connecting: return "connecting";
    case State::Connected: return "connected";
    case State::Lost: return "lost";
  }
  // Reached only by a value outside the enumeration, as each enumerator returns above.
  return "off";
}

Session::Session() = default;

Session::~Session() {
  // Comes before the block below because it takes mutex_ itself, and the goodbye it queues needs
  // the transport still alive.
  stop();
  std::unique_ptr<Transport> old;
  {
    std::lock_guard lock(mutex_);
    old = std::move(transport_);
  }
  old.reset();  // joins the transport's thread, outside the lock its events take
}

bool Session::start(const SessionSettings& settings) { return begin(settings, false); }

bool Session::rejoin() {
  SessionSettings settings;
  {
    std::lock_guard lock(mutex_);
    if (!keep_ || state_ != State::Lost) return false;
    settings = settings_;
    // The stored settings may hold 0, a request for a free port; port_ holds the one really
    // opened, where the guest will try again.
    if (settings.role == Role::Host) settings.address.port = port_;
  }
  return begin(settings, true);
}

bool Session::keeps() const {
  std::lock_guard lock(mutex_);
  return keep_;
}

bool Session::resumed() const {
  std::lock_guard lock(mutex_);
  return resumed_;
}

void Session::forget() {
  std::lock_guard lock(mutex_);
  keep_ = false;
  // Without again_ the current connection does not rest on the kept game, so clearing keep_ is
  // enough.
  if (!again_ || !transport_) return;
  again_ = false;
  if (state_ == State::Connected && resumed_) {
    const Message bye = byeMessage(ByeReason::Leaving);
    finishLocked(Ending{EndKind::LocalStop}, &bye);
  } else if (state_ == State::Waiting || state_ == State::Connecting) {
    // The attempt has no ending of its own yet, so the loss that led to it is what status() shows
    // again.
    finishLocked(lost_, nullptr);
  }
}

bool Session::begin(const SessionSettings& settings, bool again) {
  std::unique_ptr<Transport> old;
  {
    std::lock_guard lock(mutex_);
    if (transport_ && (state_ == State::Waiting || state_ == State::Connecting || state_ == State::Connected)) {
      finishLocked(Ending{EndKind::LocalStop}, nullptr);
    }
    // Taken out under the lock but destroyed after it. The old transport must be gone before the
    // new one listens: it may still hold the port that rejoin() wants, and its late events must
    // not reach the new connection's state.
    old = std::move(transport_);
  }
  old.reset();

  // The network library reports a failure to set up (no threads, no sockets left) by throwing;
  // it ends here as a line on the screen, never in the game.
  std::unique_ptr<Transport> transport;
  std::string failure;
  try {
    transport = settings.makeTransport ? settings.makeTransport(settings.transport)
                                       : makeWebSocketTransport(settings.transport);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Held until begin() returns, so an opened() from the new transport's thread waits until state_
  // is set. Run earlier, it would find neither Waiting nor Connecting and return without sending
  // the hello.
  std::lock_guard lock(mutex_);
  // Returning here, before the resets below, leaves a kept game and its counters untouched, so
  // rejoin() can be tried again.
  if (!transport) {
    state_ = State::Lost;
    ending_ = Ending{settings.role == Role::Host ? EndKind::CannotListen : EndKind::CannotConnect};
    ending_.detail = failure.empty() ? "no network" : failure;
    return false;
  }
  settings_ = settings;
  ending_ = Ending{};
  greeted_ = false;
  // A rejoin skips these resets: the hello reports lastSeen_, the resending needs sent_, and
  // changes still in the inbox remain there for poll().
  if (!again) {
    sent_ = lastSeen_ = 0;
    received_ = 0;
    inboxHead_ = inboxCount_ = 0;
    keep_ = false;
    gameId_ = 0;
  }
  again_ = again;
  resumed_ = false;
  offered_ = again ? gameId_ : randomName();
  port_ = 0;
  transport_ = std::move(transport);
  if (settings.role == Role::Host) {
    std::string error;
    // The transport reports nothing before listen() returns: its thread starts inside.
    bool listening = false;
    try {
      listening = transport_->listen(settings.address.port, *this, error);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!listening) {
      state_ = State::Lost;
      ending_ = Ending{EndKind::CannotListen};
      ending_.detail = "port " + std::to_string(settings.address.port) + ": " + error;
      return false;
    }
    port_ = transport_->port();
    state_ = State::Waiting;
  } else {
    port_ = settings.address.port;
    state_ = State::Connecting;
    try {
      transport_->connect(settings.address.host, settings.address.port, *this);
    } catch (const std::exception& e) {
      state_ = State::Lost;
      ending_ = Ending{EndKind::CannotConnect};
      ending_.detail = e.what();
      return false;
    }
  }
  return true;
}

void Session::stop() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Off) return;
  // The transport is closed but not destroyed here; that is left to the next begin() or the
  // destructor, as it can mean waiting for a thread.
  if (state_ != State::Lost && transport_) {
    const Message bye = byeMessage(ByeReason::Leaving);
    finishLocked(Ending{EndKind::LocalStop}, state_ == State::Connected ? &bye : nullptr);
  }
  state_ = State::Off;
  ending_ = Ending{};
  arrived_.notify_all();
}

void Session::end(ByeReason reason) {
  std::lock_guard lock(mutex_);
  if (state_ != State::Connected) return;
  const Message bye = byeMessage(reason);
  // Leaving keeps this default. The state becomes Lost rather than Off, so status() can still tell
  // the player why the game ended.
  EndKind kind = EndKind::LocalStop;
  if (reason == ByeReason::PositionsDiffer) kind = EndKind::PositionsDiffer;
  if (reason == ByeReason::Refused) kind = EndKind::NotAllowed;
  finishLocked(Ending{kind}, &bye);
}

Status Session::status() const {
  std::lock_guard lock(mutex_);
  // State and ending are copied under one lock, so a reason never comes paired with the state of
  // another moment.
  Status s;
  s.state = state_;
  if (state_ == State::Lost) {
    s.ending = ending_;
    s.message = endingText(ending_);
  }
  return s;
}

uint16_t Session::port() const {
  std::lock_guard lock(mutex_);
  return port_;
}

bool Session::send(const Change& change) {
  std::lock_guard lock(mutex_);
  if (state_ != State::Connected) {
    // Made after the connection was lost, before the game saw it: kept with the game, and sent
    // when the game is joined again.
    if (keep_ || again_) {
      Change kept = change;
      // Numbering goes on while disconnected: with sent_ at 7 this change becomes 8, and a peer
      // that rejoins having seen 7 is sent 8 first.
      kept.sequence = ++sent_;
      history_[kept.sequence % kHistory] = kept;
    }
    return false;
  }
  Change numbered = change;
  numbered.sequence = ++sent_;
  // Stored before sending, so a change that is lost on the way can still be repeated after a
  // rejoin.
  history_[numbered.sequence % kHistory] = numbered;
  sendLocked(changeMessage(numbered));
  // A full queue makes sendLocked() end the connection, so the state tells whether the change was
  // accepted.
  return state_ == State::Connected;
}

size_t Session::poll(Change* out, size_t capacity) {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  // Taking changes frees inbox room but leaves received_ alone, which is why waitForChanges() can
  // count totals whatever has been polled.
  while (n < capacity && inboxCount_ > 0) {
    out[n++] = inbox_[inboxHead_];
    inboxHead_ = (inboxHead_ + 1) % kInboxSize;
    --inboxCount_;
  }
  return n;
}

uint64_t Session::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

Session::Backlog Session::backlog() const {
  std::lock_guard lock(mutex_);
  Backlog b;
  b.inbox = inboxCount_;
  // The transport may take its own lock here while mutex_ is held. Its events must therefore come
  // with that lock free, or the two threads could block each other.
  if (transport_) b.outgoing = transport_->queued();
  return b;
}

bool Session::waitForChanges(uint64_t count, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  const auto done = [&] {
    // Connected is required as well as the count, because received_ survives a loss and could
    // satisfy the count while a rejoin is still waiting.
    return (state_ == State::Connected && received_ >= count) || state_ == State::Lost ||
           state_ == State::Off;
  };
  // A transport that reports only when asked (node's WebSocket under the replay tool) is asked
  // here, outside the lock its events take, at least once even with no time left to wait.
  while (!done() && transport_ && transport_->deliversOnCaller()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    Transport* transport = transport_.get();
    lock.unlock();
    // Waits in slices of at most 50 ms and checks done() between them: with 120 ms left and
    // nothing arriving, about 50, 50 and 20, then one last call with 0.
    transport->deliver(std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(50)));
    lock.lock();
    if (left.count() <= 0) break;
  }
  arrived_.wait_until(lock, until, done);
  return greeted_ && received_ >= count;
}

// ---- what the transport reports, on its thread ----------------------------------------------

void Session::opened() {
  std::lock_guard lock(mutex_);
  // A transport can still report after stop() or a failure; no hello goes out then.
  if (state_ != State::Waiting && state_ != State::Connecting) return;
  state_ = State::Connecting;
  Message hello = helloMessage(settings_.role, settings_.gameVersion, settings_.protocol);
  hello.hello.hasToken = true;
  // Name in the high half, count in the low: name 5 with 3 changes seen gives 5 * 2^32 + 3 =
  // 21474836483.
  hello.hello.token = (static_cast<uint64_t>(offered_) << 32) | lastSeen_;
  sendLocked(hello);
}

void Session::received(const uint8_t* data, size_t size) {
  // Decoded before the lock is taken: the game's poll() never waits for a decoding.
  Message m;
  const MessageFault fault = decodeMessage(data, size, m);
  std::lock_guard lock(mutex_);
  // Messages already on their way when the connection ended are dropped here.
  if (state_ != State::Connecting && state_ != State::Connected) return;
  if (fault != MessageFault::None) {
    Ending e{EndKind::Malformed};
    e.fault = fault;
    // Before the greeting, bytes that are no message of this game mean another program.
    if (!greeted_ && (fault == MessageFault::BadMagic || fault == MessageFault::UnknownType)) {
      e = Ending{EndKind::NotThisGame};
    }
    const Message bye = byeMessage(ByeReason::Refused);
    finishLocked(e, &bye);
    return;
  }
  if (!greeted_) {
    if (m.type == MessageType::Hello) {
      handleHelloLocked(m.hello);
    } else if (m.type == MessageType::Refuse) {
      Ending e{EndKind::ProtocolMismatch};
      if (m.refuse.reason == RefuseReason::Busy) e = Ending{EndKind::Busy};
      if (m.refuse.reason == RefuseReason::Role) e = Ending{EndKind::SameRole};
      e.theirProtocol = m.refuse.protocol;
      e.ourProtocol = settings_.protocol;
      finishLocked(e, nullptr);
    } else if (m.type == MessageType::Bye) {
      finishLocked(Ending{m.bye.reason == ByeReason::Refused ? EndKind::TheyRefused : EndKind::PeerLeft}, nullptr);
    } else {
      const Message bye = byeMessage(ByeReason::Refused);
      finishLocked(Ending{EndKind::NotThisGame}, &bye);
    }
    return;
  }
  switch (m.type) {
    case MessageType::Change: {
      // After number 7 only 8 passes; a repeated 7 or a skipped 9 ends the game. The resending
      // after a rejoin relies on this too, as it continues from the count in the hello.
      if (m.change.sequence != lastSeen_ + 1) {
        const Message bye = byeMessage(ByeReason::Refused);
        finishLocked(Ending{EndKind::OutOfOrder}, &bye);
        return;
      }
      // Checked before lastSeen_ moves, so a change that found no room is not counted as received.
      if (inboxCount_ == kInboxSize) {
        const Message bye = byeMessage(ByeReason::Refused);
        finishLocked(Ending{EndKind::Flood}, &bye);
        return;
      }
      lastSeen_ = m.change.sequence;
      // The slot after the newest, wrapping round: head 250 with 10 waiting gives 260 % 256 = 4.
      inbox_[(inboxHead_ + inboxCount_) % kInboxSize] = m.change;
      ++inboxCount_;
      ++received_;
      arrived_.notify_all();
      return;
    }
    case MessageType::Bye: {
      EndKind kind = EndKind::PeerLeft;
      if (m.bye.reason == ByeReason::PositionsDiffer) kind = EndKind::PositionsDiffer;
      if (m.bye.reason == ByeReason::Refused) kind = EndKind::TheyRefused;
      finishLocked(Ending{kind}, nullptr);
      return;
    }
    case MessageType::Hello:
    case MessageType::Refuse: {
      // A second greeting, or a refusal once greeted, is no part of a game.
      Ending e{EndKind::Malformed};
      e.fault = MessageFault::OutOfRange;
      const Message bye = byeMessage(ByeReason::Refused);
      finishLocked(e, &bye);
      return;
    }
  }
}

void Session::handleHelloLocked(const Hello& hello) {
  // Protocol comes before role and token, which mean something only between equal protocols. The
  // refusal carries this side's number so that the other can name both.
  if (hello.protocol != settings_.protocol) {
    Ending e{EndKind::ProtocolMismatch};
    e.theirProtocol = hello.protocol;
    e.ourProtocol = settings_.protocol;
    const Message refuse = refuseMessage(RefuseReason::Protocol, settings_.protocol);
    finishLocked(e, &refuse);
    return;
  }
  if (hello.role == settings_.role) {
    const Message refuse = refuseMessage(RefuseReason::Role, settings_.protocol);
    finishLocked(Ending{EndKind::SameRole}, &refuse);
    return;
  }
  // A hello without a token gets name 0, which never equals gameId_ of a kept game, so it leads to
  // a new game.
  const uint32_t theirName = hello.hasToken ? static_cast<uint32_t>(hello.token >> 32) : 0;
  const uint32_t theyHave = static_cast<uint32_t>(hello.token);
  if (again_ && keep_ && theirName == gameId_) {
    // The same game: what the other side lacks of this side's changes goes again, first.
    if (theyHave > sent_ || sent_ - theyHave > kHistory) {
      const Message bye = byeMessage(ByeReason::Refused);
      finishLocked(Ending{EndKind::CannotRejoin}, &bye);
      return;
    }
    // The lock is held from here until Connected, so a new change from send() cannot overtake the
    // older numbers. A failed send sets Lost and stops the loop; the game stays kept, as the state
    // was still Connecting.
    for (uint32_t n = theyHave + 1; n <= sent_ && state_ != State::Lost; ++n) {
      sendLocked(changeMessage(history_[n % kHistory]));
    }
    if (state_ == State::Lost) return;
    resumed_ = true;
    keep_ = false;  // kept again only by another loss
  } else {
    // A new game: the kept one, if any, is gone.
    sent_ = lastSeen_ = 0;
    received_ = 0;
    inboxHead_ = inboxCount_ = 0;
    keep_ = false;
    gameId_ = settings_.role == Role::Host ? newGameName(offered_, theirName) : newGameName(theirName, offered_);
  }
  greeted_ = true;
  state_ = State::Connected;
  // Stops the transport's greeting deadline, which would otherwise cut a working connection.
  transport_->greeted();
  arrived_.notify_all();
}

void Session::closed(const Ending& why) {
  std::lock_guard lock(mutex_);
  // Usual after finishLocked(): the close it asked for is reported back here, with everything
  // already recorded.
  if (state_ == State::Off || state_ == State::Lost) return;
  const bool wasUp = state_ == State::Connected;
  state_ = State::Lost;
  if (ending_.kind == EndKind::None) ending_ = why;
  keepIfLostLocked(wasUp);
  arrived_.notify_all();
}

void Session::keepIfLostLocked(bool wasUp) {
  if (!wasUp) return;  // a rejoin that failed keeps the game it offered
  // Reads ending_, so callers must set it first.
  keep_ = keepsGame(ending_.kind);
  again_ = false;
  // Copied because begin() clears ending_, while forget() may need this reason later.
  if (keep_) lost_ = ending_;
}

// ---- with the lock held ---------------------------------------------------------------------

void Session::sendLocked(const Message& message) {
  uint8_t bytes[kMaxMessageSize];
  const size_t size = encodeMessage(message, bytes);
  if (!transport_->send(bytes, size)) {
    Ending e{EndKind::NotReading};
    // Rounded up to whole seconds: 5000 ms gives 5, 1500 ms gives 2.
    e.seconds = static_cast<uint32_t>((settings_.transport.heartbeat.count() + 999) / 1000);
    finishLocked(e, nullptr);
  }
}

// Needs a transport in place. The lock is not recursive, so the transport's send() and close()
// must return without calling the events themselves.
void Session::finishLocked(const Ending& ending, const Message* last) {
  // Read before state_ changes below, since only a connection that was up can newly keep its game.
  const bool wasUp = state_ == State::Connected;
  if (ending_.kind == EndKind::None) ending_ = ending;
  keepIfLostLocked(wasUp);
  if (last) {
    uint8_t bytes[kMaxMessageSize];
    const size_t size = encodeMessage(*last, bytes);
    // Sent directly, because sendLocked() would call back into this function on failure. It must
    // precede close(), after which the transport takes no more messages; a failure changes
    // nothing, as the connection is ending anyway.
    transport_->send(bytes, size);
  }
  transport_->close(ending_);
  state_ = State::Lost;
  arrived_.notify_all();
}

}  // namespace net
