// Two sessions over 127.0.0.1, and a table of hostile peers that speak raw TCP: each is closed
// with its own line, nothing crashes, and the session then plays with a well-behaved peer again.
// The heartbeat and the greeting's deadline are half a second here so that the silent peers
// are found quickly; nothing is asserted about speed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/session.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Port 0 lets the system pick a free one, so tests do not collide over a fixed number. The caller
// reads the real port from the session once start() has succeeded.
net::SessionSettings hostSettings(uint16_t port = 0) {
  net::SessionSettings s;
  s.role = net::Role::Host;
  s.address.port = port;
  s.gameVersion = "test";
  s.transport.heartbeat = 500ms;
  s.transport.handshake = 500ms;
  return s;
}

// Built from the host's settings so that both sides run with the same deadlines; only role and
// address differ.
net::SessionSettings guestSettings(uint16_t port) {
  net::SessionSettings s = hostSettings();
  s.role = net::Role::Guest;
  s.address.host = "127.0.0.1";
  s.address.port = port;
  return s;
}

using nettest::waitUntil;

// A successful start() does not mean that the players have greeted each other, so tests wait for a
// state instead of reading it once. False means it did not come in time.
bool reaches(const net::Session& s, net::State state) {
  return waitUntil([&] { return s.state() == state; });
}

// Turns a change as it was handed to send() into the one expected at the other end, where the
// session has numbered it.
net::Change numbered(net::Change c, uint32_t sequence) {
  c.sequence = sequence;
  return c;
}

// The changes of a short game: moves, the board size, colours, STOP and START.
std::vector<net::Change> someChanges(int count, int salt) {
  std::vector<net::Change> out;
  for (int i = 0; i < count; ++i) {
    // The salt shifts the cycle of five kinds: with salt 3 the first change is (0 + 3) % 5 = 3, a
    // STOP, while salt 0 begins with a move. Two directions with different salts thus carry
    // different kinds at the same place, and a mix-up between them shows.
    switch ((i + salt) % 5) {
      // Each move goes one square to the right and stays on the board, since the column is at most
      // 8 before the step. For i = 10 it is (1,1) to (2,1). The hash contains i and makes every
      // move distinct.
      case 0: out.push_back(net::moveChange(i % 9, (i / 9) % 9, i % 9 + 1, (i / 9) % 9, 0x1000u + i)); break;
      case 1: out.push_back(net::boardSizeChange(i % 2, i % 3 ? 1 : -1)); break;
      case 2: out.push_back(net::colourChange(1 + i % 2, i % 3, i % 4 ? 1 : -1)); break;
      case 3: out.push_back(net::stopChange()); break;
      default: out.push_back(net::startChange()); break;
    }
  }
  return out;
}

// Takes every change that has arrived, at most `limit` of them, within 10 s.
std::vector<net::Change> collect(net::Session& s, size_t limit) {
  std::vector<net::Change> got;
  // Asking stops once enough changes are in hand, and the last batch is kept whole: with a limit
  // of 1 and five waiting, all five are returned. Running out of time is not reported here, so
  // callers must check what they got.
  waitUntil([&] {
    net::Change batch[16];
    const size_t n = s.poll(batch, 16);
    got.insert(got.end(), batch, batch + n);
    return got.size() >= limit;
  });
  return got;
}

// A host and a guest that have greeted each other.
struct Pair {
  net::Session host;
  // Optional so that a test can destroy the guest's session while the host lives on, as when the
  // other program ends.
  std::optional<net::Session> guestProgram;
  explicit Pair(net::SessionSettings hs = hostSettings(), uint32_t guestBurst = 0) {
    guestProgram.emplace();
    // The checks here are EXPECT because an ASSERT returns from its function and cannot be used in
    // a constructor. A failed greeting marks the test as failed, but its body still runs.
    EXPECT_TRUE(host.start(hs));
    // The host has to be started first, since its port is not known before that.
    net::SessionSettings gs = guestSettings(host.port());
    // A burst of 0 leaves the session's own default in place.
    if (guestBurst) gs.transport.burst = guestBurst;
    EXPECT_TRUE(guest().start(gs));
    EXPECT_TRUE(reaches(host, net::State::Connected)) << host.status().message;
    EXPECT_TRUE(reaches(guest(), net::State::Connected)) << guest().status().message;
  }
  // Valid only while guestProgram holds a session; after reset() it must not be called.
  net::Session& guest() { return *guestProgram; }
};

// One change each way arrives: the session plays again after whatever went before.
void expectPlaysAgain(net::Session& host) {
  // The same session object is started again, not a new one, so anything left over from the
  // connection before would disturb this game.
  ASSERT_TRUE(host.start(hostSettings()));
  net::Session guest;
  ASSERT_TRUE(guest.start(guestSettings(host.port())));
  ASSERT_TRUE(reaches(host, net::State::Connected)) << host.status().message;
  ASSERT_TRUE(reaches(guest, net::State::Connected)) << guest.status().message;
  ASSERT_TRUE(guest.send(net::startChange()));
  ASSERT_TRUE(host.send(net::moveChange(0, 0, 1, 1, 7)));
  // Both expected changes carry number 1: each direction counts for itself, and a new game begins
  // its numbering afresh.
  EXPECT_EQ(collect(host, 1), std::vector<net::Change>{numbered(net::startChange(), 1)});
  EXPECT_EQ(collect(guest, 1), std::vector<net::Change>{numbered(net::moveChange(0, 0, 1, 1, 7), 1)});
}

// ---- a peer that speaks raw TCP and frames its WebSocket messages by hand ---------------------

class RawPeer {
 public:
  explicit RawPeer(uint16_t port, int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // The receive buffer has to be set before connecting, because TCP settles its window scaling
    // while the connection is made.
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // With two seconds as the limit for each read and write, a host that neither answers nor
    // closes cannot block the test for ever.
    timeval t{2, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawPeer() {
    // end() and reset() set the descriptor to -1. Without that the number would be closed twice,
    // and by then it might belong to another socket.
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return connected_; }

  // Writes everything (false once the other side has closed).
  bool write(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
      // closed connection into an error; otherwise SIGPIPE would end the whole test program.
      const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  // Reads until `marker` has arrived, the connection ends or 2 s pass without a byte.
  std::string readUntil(const std::string& marker) {
    std::string got;
    char buf[512];
    // The search covers everything read so far, since the marker may be split between two reads.
    // Bytes that came behind it in the same read are returned as well, and without a marker the
    // caller gets whatever arrived.
    while (got.find(marker) == std::string::npos) {
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  bool upgrade() {
    write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // A failed write needs no check of its own: without the request no status 101, the agreement
    // to switch protocols, comes back.
    return readUntil("\r\n\r\n").find(" 101 ") != std::string::npos;
  }
  // A client frame, masked with the key 0 (the payload goes as it is), announcing `announced`
  // bytes (the payload's size unless given).
  static std::string frame(uint8_t opcode, const std::string& payload, uint64_t announced = ~0ull,
                           bool masked = true) {
    // All bits set stands for "not given", so that any other number, 0 included, can be announced
    // against the true size of the payload.
    const uint64_t size = announced == ~0ull ? payload.size() : announced;
    // The top bit marks the last frame of a message and the low bits are the opcode, so opcode 2
    // gives 0x82.
    std::string f(1, static_cast<char>(0x80 | opcode));
    const char mask = masked ? char(0x80) : 0;
    // WebSocket has three forms of length. Below 126 it fits into the byte with the mask bit; up
    // to 65535 that byte holds 126 and two bytes follow; beyond that it holds 127 and eight
    // follow, highest first. A payload of 1000 is announced as 126, 3, 232, because 3 * 256 + 232
    // = 1000.
    if (size < 126) {
      f += static_cast<char>(mask | static_cast<char>(size));
    } else if (size < 65536) {
      f += static_cast<char>(mask | 126);
      f += static_cast<char>(size >> 8);
      f += static_cast<char>(size & 255);
    } else {
      f += static_cast<char>(mask | 127);
      for (int i = 7; i >= 0; --i) f += static_cast<char>((size >> (8 * i)) & 255);
    }
    if (masked) f += std::string(4, '\0');
    return f + payload;
  }
  static std::string bytesOf(const net::Message& m) {
    uint8_t out[net::kMaxMessageSize];
    return std::string(reinterpret_cast<const char*>(out), net::encodeMessage(m, out));
  }
  static std::string message(const net::Message& m) { return frame(2, bytesOf(m)); }
  static std::string hello(net::Role role = net::Role::Guest) { return message(net::helloMessage(role, "raw")); }
  static std::string change(const net::Change& c, uint32_t sequence) {
    return message(net::changeMessage(numbered(c, sequence)));
  }
  // True means that the upgrade was accepted and the hello was written, not that the host has read
  // it. Tests that need the host connected still wait for its state.
  bool greet() { return upgrade() && write(hello()); }

  // Closes as a killed program's socket does: a reset instead of an orderly end.
  void reset() {
    // Lingering for zero seconds makes close() discard what is unsent and send a reset.
    linger l{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd_);
    fd_ = -1;
  }
  // Ends the TCP connection in the orderly way, but with neither a goodbye message nor a WebSocket
  // close frame before it.
  void end() {
    close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// ---- two sessions -------------------------------------------------------------------------

TEST(NetSession, ChangesTravelBothWaysInTheOrderTheyWereMade) {
  // More changes at once than a game makes: both sides allow it here.
  net::SessionSettings hs = hostSettings();
  hs.transport.burst = 1000;
  Pair p(hs, 1000);
  const std::vector<net::Change> fromHost = someChanges(120, 0), fromGuest = someChanges(90, 3);
  for (size_t i = 0; i < 120; ++i) {
    ASSERT_TRUE(p.host.send(fromHost[i]));
    if (i < fromGuest.size()) {
      ASSERT_TRUE(p.guest().send(fromGuest[i]));
    }
    // The inbox holds 256 changes; the receiving side takes them meanwhile in collect().
  }
  // The guest's inbox is emptied first. The host's can wait meanwhile, since its 90 changes stay
  // below the 256 it holds.
  const std::vector<net::Change> atGuest = collect(p.guest(), fromHost.size());
  const std::vector<net::Change> atHost = collect(p.host, fromGuest.size());
  ASSERT_EQ(atGuest.size(), fromHost.size());
  ASSERT_EQ(atHost.size(), fromGuest.size());
  for (size_t i = 0; i < fromHost.size(); ++i) EXPECT_EQ(atGuest[i], numbered(fromHost[i], uint32_t(i + 1))) << i;
  for (size_t i = 0; i < fromGuest.size(); ++i) EXPECT_EQ(atHost[i], numbered(fromGuest[i], uint32_t(i + 1))) << i;
  // This counts all changes that ever arrived: collect() has already taken them out, and the
  // number is still 120.
  EXPECT_EQ(p.guest().received(), 120u);
  EXPECT_EQ(p.host.status().state, net::State::Connected);
  EXPECT_EQ(p.host.status().message, "");
}

TEST(NetSession, WaitingForChangesReturnsWhenTheyArriveOrTheTimeIsUp) {
  Pair p;
  // Waiting for no changes is fulfilled at once, even though none has arrived.
  EXPECT_TRUE(p.host.waitForChanges(0, 5s));
  EXPECT_FALSE(p.host.waitForChanges(1, 50ms));
  std::thread later([&] {
    std::this_thread::sleep_for(50ms);
    p.guest().send(net::startChange());
    p.guest().send(net::boardSizeChange(0, 1));
  });
  EXPECT_TRUE(p.host.waitForChanges(2, 10s));
  later.join();
  net::Change got[4];
  EXPECT_EQ(p.host.poll(got, 4), 2u);
  // Once lost, nothing more comes: the wait ends at once with what is there.
  p.guest().stop();
  // The limit of 10 s is not used up here: the guest's goodbye ends the wait early, and false says
  // that three changes were not reached.
  EXPECT_FALSE(p.host.waitForChanges(3, 10s));
  EXPECT_EQ(p.host.state(), net::State::Lost);
}

TEST(NetSession, APollTakesNoMoreThanThereIsRoomFor) {
  Pair p;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(p.guest().send(net::stopChange()));
  ASSERT_TRUE(p.host.waitForChanges(5, 10s));
  net::Change got[5];
  // The five changes are split over three calls: numbers 1 and 2, then 3 to 5, then nothing. A
  // poll takes away what it returns and leaves the rest in order.
  EXPECT_EQ(p.host.poll(got, 2), 2u);
  EXPECT_EQ(got[1].sequence, 2u);
  EXPECT_EQ(p.host.poll(got, 5), 3u);
  EXPECT_EQ(got[0].sequence, 3u);
  EXPECT_EQ(p.host.poll(got, 5), 0u);
}

TEST(NetSession, AnotherProtocolIsRefusedWithItsNumberOnBothSides) {
  net::Session host, guest;
  ASSERT_TRUE(host.start(hostSettings()));
  net::SessionSettings gs = guestSettings(host.port());
  // Only the announced number differs, so both programs understand each other's first bytes and
  // can still name the mismatch.
  gs.protocol = net::kProtocolVersion + 1;
  ASSERT_TRUE(guest.start(gs));
  ASSERT_TRUE(reaches(host, net::State::Lost));
  ASSERT_TRUE(reaches(guest, net::State::Lost));
  const std::string ours = std::to_string(net::kProtocolVersion), theirs = std::to_string(net::kProtocolVersion + 1);
  EXPECT_EQ(host.status().message,
            "the other player's program speaks protocol " + theirs + ", this one " + ours + ": update the older one");
  // The same sentence with the numbers swapped, as each side names the other's protocol first.
  EXPECT_EQ(guest.status().message,
            "the other player's program speaks protocol " + ours + ", this one " + theirs + ": update the older one");
  EXPECT_FALSE(host.send(net::startChange()));
  expectPlaysAgain(host);
}

TEST(NetSession, TheGameEndsForBothWithItsReason) {
  struct Case {
    const char* name;
    std::function<void(Pair&)> end;
    net::EndKind atHost, atGuest;
  };
  // None marks a side that called stop() itself: it is simply off and has no line to show. end()
  // is different, for it leaves the caller Lost with a reason of its own. When the guest ends with
  // Refused, the guest shows NotAllowed and the host TheyRefused.
  const Case cases[] = {
      {"the guest stops", [](Pair& p) { p.guest().stop(); }, net::EndKind::PeerLeft, net::EndKind::None},
      {"the host stops", [](Pair& p) { p.host.stop(); }, net::EndKind::None, net::EndKind::PeerLeft},
      {"the boards differ", [](Pair& p) { p.host.end(net::ByeReason::PositionsDiffer); },
       net::EndKind::PositionsDiffer, net::EndKind::PositionsDiffer},
      {"the game refuses a move", [](Pair& p) { p.guest().end(net::ByeReason::Refused); },
       net::EndKind::TheyRefused, net::EndKind::NotAllowed},
      {"the guest's program ends", [](Pair& p) { p.guestProgram.reset(); },
       net::EndKind::PeerLeft, net::EndKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    c.end(p);
    std::vector<std::pair<net::Session*, net::EndKind>> sides = {{&p.host, c.atHost}};
    // The guest is looked up only after the ending has run, because one case destroys it and an
    // empty optional must not be dereferenced.
    if (p.guestProgram) sides.push_back({&p.guest(), c.atGuest});
    for (auto [session, kind] : sides) {
      if (kind == net::EndKind::None) {
        // Checked without waiting, since stop() has finished its work when it returns.
        EXPECT_EQ(session->state(), net::State::Off);
        continue;
      }
      ASSERT_TRUE(reaches(*session, net::State::Lost));
      EXPECT_EQ(session->status().ending.kind, kind) << session->status().message;
      EXPECT_NE(session->status().message, "");
    }
    expectPlaysAgain(p.host);
  }
}

TEST(NetSession, ASecondGuestIsToldTheHostIsBusyAndTheGameGoesOn) {
  Pair p;
  net::Session third;
  ASSERT_TRUE(third.start(guestSettings(p.host.port())));
  ASSERT_TRUE(reaches(third, net::State::Lost));
  EXPECT_EQ(third.status().message, "the host is already playing with somebody else");

  // A raw second peer sees the refusal itself: a binary frame with Busy in it. (The host
  // refuses one at a time and cuts off whoever comes meanwhile: the raw peer may have to wait
  // until the third's refusal has ended.)
  const std::string refusal = RawPeer::bytesOf(net::refuseMessage(net::RefuseReason::Busy));
  bool refused = false;
  for (int attempt = 0; attempt < 100 && !refused; ++attempt) {
    RawPeer raw(p.host.port());
    // The refusal can be searched for as plain bytes because a WebSocket server sends its frames
    // unmasked.
    refused = raw.upgrade() && raw.readUntil(refusal).find(refusal) != std::string::npos;
    if (!refused) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(refused);

  // A change from the first guest must still arrive, which shows that turning others away left the
  // running game alone.
  ASSERT_TRUE(p.guest().send(net::startChange()));
  EXPECT_EQ(collect(p.host, 1).size(), 1u);
  EXPECT_EQ(p.host.state(), net::State::Connected);
}

TEST(NetSession, StartingFailsWithTheReasonWhenThePortIsTakenOrNobodyAnswers) {
  net::Session first, second;
  ASSERT_TRUE(first.start(hostSettings()));
  // Listening is tried inside start(), so a taken port is reported by its result. A failed
  // connection is different: for a guest start() succeeds and the session becomes Lost later.
  EXPECT_FALSE(second.start(hostSettings(first.port())));
  EXPECT_EQ(second.state(), net::State::Lost);
  EXPECT_EQ(second.status().ending.kind, net::EndKind::CannotListen);
  EXPECT_NE(second.status().message.find("port " + std::to_string(first.port())), std::string::npos)
      << second.status().message;

  // A port nobody waits on any more: the session that waited there has ended.
  uint16_t closedPort = 0;
  {
    // The inner block destroys this session before the guest starts, so its port is closed again
    // when the guest tries it.
    net::Session gone;
    ASSERT_TRUE(gone.start(hostSettings()));
    closedPort = gone.port();
  }
  net::Session guest;
  ASSERT_TRUE(guest.start(guestSettings(closedPort)));
  ASSERT_TRUE(reaches(guest, net::State::Lost));
  EXPECT_EQ(guest.status().ending.kind, net::EndKind::CannotConnect);
  EXPECT_NE(guest.status().message.find("127.0.0.1:" + std::to_string(closedPort)), std::string::npos)
      << guest.status().message;

  net::SessionSettings nowhere = guestSettings(net::kDefaultPort);
  // Names under .invalid are reserved and never resolve, so the guest fails at the name lookup,
  // before any port matters.
  nowhere.address.host = "no-such-host.invalid";
  ASSERT_TRUE(guest.start(nowhere));
  ASSERT_TRUE(reaches(guest, net::State::Lost));
  EXPECT_EQ(guest.status().ending.kind, net::EndKind::CannotConnect) << guest.status().message;
}

// ---- the other player's program, killed or stopped -------------------------------------------

TEST(NetSession, TheOtherProgramKilledOrStoppedIsLost) {
  struct Case {
    const char* name;
    int signal;
    net::EndKind kind;
  };
  // Killed, its system closes the connection at once; stopped, it answers no ping and the
  // heartbeat finds it.
  const Case cases[] = {{"killed", SIGKILL, net::EndKind::PeerClosed}, {"stopped", SIGSTOP, net::EndKind::Silent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::Session host;
    ASSERT_TRUE(host.start(hostSettings()));
    const std::string port = std::to_string(host.port());
    // posix_spawn() wants pointers to non-const characters but does not change them. The port's
    // text has to live until the call is over.
    char* argv[] = {const_cast<char*>(ZOLBAX_NET_PEER), const_cast<char*>(port.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ZOLBAX_NET_PEER, nullptr, nullptr, argv, environ), 0);
    // The peer's START proves that it runs and has greeted the host; a signal sent earlier would
    // test a failed greeting instead. From here to the kill the checks are EXPECT, so that a
    // failure does not return and leave the child process behind.
    EXPECT_TRUE(host.waitForChanges(1, 10s)) << host.status().message;
    kill(pid, c.signal);
    // The system of a stopped program keeps its socket open and acknowledges data, so TCP alone
    // notices nothing.
    EXPECT_TRUE(reaches(host, net::State::Lost));
    EXPECT_EQ(host.status().ending.kind, c.kind) << host.status().message;
    // SIGKILL also ends a stopped process. For one already killed it does nothing, and its number
    // cannot be reused before waitpid() has collected it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    expectPlaysAgain(host);
  }
}

// ---- hostile peers --------------------------------------------------------------------------

TEST(NetSession, AHostilePeerIsClosedWithItsLineAndTheHostPlaysAgain) {
  using K = net::EndKind;
  using F = net::MessageFault;
  const std::string greeting = RawPeer::hello();
  auto change = [](uint32_t seq) { return RawPeer::change(net::startChange(), seq); };
  // Joins the messages into one string, so that a flood goes out with a single write and not at
  // the pace of separate calls.
  auto many = [](const std::function<std::string(int)>& one, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += one(i);
    return all;
  };
  struct Case {
    const char* name;
    std::function<void(RawPeer&)> act;
    K kind;
    F fault = F::None;
    // An upper limit and not an exact count, as the connection may be closed before all of them
    // were handed over.
    size_t delivered = 0;  // the well-formed changes before the fault, at most
  };
  // The kind depends on how far the peer got. Before a valid hello, wrong bytes mean NotThisGame
  // and missing ones HandshakeTimeout. After it, a bad message is Malformed with its fault, and a
  // broken frame is BadWebSocket. Two frames of 40 bytes are TooLong because the limit applies to
  // the joined message. A frame that announces 10 bytes and brings 2 is no error in itself: the
  // host waits for the rest until the peer counts as Silent. The && stops a peer whose earlier
  // step failed.
  const Case cases[] = {
      {"garbage before the handshake", [](RawPeer& r) {
         const char garbage[] = "\x16\x03\x01\x00\xff garbage\r\n\r\n";
         // The size is given because the text contains a zero byte, at which a plain C string
         // would end; the 1 taken off is the closing zero.
         r.write(std::string(garbage, sizeof garbage - 1));
       },
       K::NotThisGame},
      {"a web page request", [](RawPeer& r) { r.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n"); }, K::NotThisGame},
      {"a header without end", [](RawPeer& r) { r.write("GET / HTTP/1.1\r\nX: " + std::string(20000, 'a')); },
       K::NotThisGame},
      {"a connection that says nothing", [](RawPeer&) {}, K::HandshakeTimeout},
      {"an upgrade and no hello", [](RawPeer& r) { r.upgrade(); }, K::HandshakeTimeout},
      {"a hello of another program",
       [](RawPeer& r) { r.upgrade() && r.write(RawPeer::frame(2, std::string("\x01XXXX\x01\x00", 7))); },
       K::NotThisGame},
      {"a change before the hello", [&](RawPeer& r) { r.upgrade() && r.write(change(1)); }, K::NotThisGame},
      {"the host's own side", [](RawPeer& r) { r.upgrade() && r.write(RawPeer::hello(net::Role::Host)); }, K::SameRole},
      {"an oversized message", [](RawPeer& r) { r.greet() && r.write(RawPeer::frame(2, std::string(1000, '\3'))); },
       K::Malformed, F::TooLong},
      {"a frame announcing a terabyte", [](RawPeer& r) { r.greet() && r.write(RawPeer::frame(2, "\3", 1ull << 40)); },
       K::BadWebSocket},
      {"a message in many small frames", [](RawPeer& r) {
         // The first frame without its FIN bit: a continuation follows.
         r.greet() && r.write(RawPeer::frame(2, std::string(40, '\3')).replace(0, 1, 1, '\x02') +
                              RawPeer::frame(0, std::string(40, '\3')));
       },
       K::Malformed, F::TooLong},
      {"a message cut short", [](RawPeer& r) { r.greet() && r.write(RawPeer::frame(2, std::string("\3\1\0\0", 4))); },
       K::Malformed, F::Truncated},
      {"an unknown kind", [](RawPeer& r) { r.greet() && r.write(RawPeer::frame(2, "\x09")); }, K::Malformed,
       F::UnknownType},
      {"a colour of player 3",
       [](RawPeer& r) { r.greet() && r.write(RawPeer::frame(2, std::string("\3\1\0\0\0\5\3\0\1", 9))); },
       K::Malformed, F::OutOfRange},
      {"a text message", [](RawPeer& r) { r.greet() && r.write(RawPeer::frame(1, "start")); }, K::Malformed,
       F::UnknownType},
      {"a second hello", [](RawPeer& r) { r.greet() && r.write(RawPeer::hello()); }, K::Malformed, F::OutOfRange},
      {"an unmasked frame", [](RawPeer& r) { r.greet() && r.write(RawPeer::frame(2, "\4\1", ~0ull, false)); },
       K::BadWebSocket},
      {"changes out of order", [&](RawPeer& r) { r.greet() && r.write(change(1) + change(3)); }, K::OutOfOrder,
       F::None, 1},
      {"a change numbered again", [&](RawPeer& r) { r.greet() && r.write(change(1) + change(1)); }, K::OutOfOrder,
       F::None, 1},
      {"a flood of changes", [&](RawPeer& r) { r.greet() && r.write(many([&](int i) { return change(i + 1); }, 3000)); },
       K::Flood, F::None, net::Session::kInboxSize},
      {"a flood of pings", [&](RawPeer& r) { r.greet() && r.write(many([](int) { return RawPeer::frame(9, "p"); }, 3000)); },
       K::Flood},
      {"a frame broken off", [](RawPeer& r) { r.greet() && r.write(RawPeer::frame(2, "\3\1", 10)); }, K::Silent},
      {"silence after the hello", [](RawPeer& r) { r.greet(); }, K::Silent},
      {"a goodbye", [](RawPeer& r) { r.greet() && r.write(RawPeer::message(net::byeMessage(net::ByeReason::Leaving))); },
       K::PeerLeft},
      {"a closed connection", [](RawPeer& r) { r.greet() && (r.end(), true); }, K::PeerClosed},
      {"a killed program", [](RawPeer& r) { r.greet() && (r.reset(), true); }, K::PeerClosed},
  };
  // One session goes through all the cases, so each starts from whatever the one before left
  // behind.
  net::Session host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(host.start(hostSettings()));
    {
      // The peer stays open until the host is Lost. If it closed sooner, the silent cases would
      // end as PeerClosed instead of by their deadline.
      RawPeer raw(host.port());
      ASSERT_TRUE(raw.connected());
      c.act(raw);
      ASSERT_TRUE(reaches(host, net::State::Lost));
    }
    const net::Status s = host.status();
    EXPECT_EQ(s.ending.kind, c.kind) << s.message;
    // Rows without a fault leave the field unchecked, since it says something only about malformed
    // messages.
    if (c.fault != F::None) {
      EXPECT_EQ(s.ending.fault, c.fault) << s.message;
    }
    EXPECT_NE(s.message, "");
    EXPECT_EQ(s.message.find('\n'), std::string::npos);
    // What reaches the game is the well-formed changes before the fault, in order, and no more.
    net::Change got[net::Session::kInboxSize + 1];
    // There is room for one change more than the inbox holds, so that a delivery beyond its size
    // would be seen. What arrived before the ending can still be taken once the host is Lost.
    const size_t n = host.poll(got, net::Session::kInboxSize + 1);
    EXPECT_LE(n, c.delivered);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(got[i], numbered(net::startChange(), uint32_t(i + 1)));
    expectPlaysAgain(host);
  }
}

TEST(NetSession, APeerThatReadsNothingIsClosed) {
  net::Session host;
  ASSERT_TRUE(host.start(hostSettings()));
  // A small receive buffer fills after little data, so the host's sending backs up soon.
  RawPeer raw(host.port(), 4096);
  ASSERT_TRUE(raw.greet());
  ASSERT_TRUE(reaches(host, net::State::Connected));
  // The peer talks (so it is not silent) but never reads what the host sends.
  std::atomic<bool> talking{true};
  std::thread talk([&] {
    // At one change every 25 ms the peer is heard about twenty times per heartbeat of 500 ms, and
    // 399 changes last for some ten seconds. The loop ends sooner when the host closes the
    // connection.
    for (uint32_t seq = 1; talking && seq < 400; ++seq) {
      if (!raw.write(RawPeer::change(net::stopChange(), seq))) break;
      std::this_thread::sleep_for(25ms);
    }
  });
  net::Change drain[64];
  bool refused = false;
  // send() returning false is the sign that the host has given up on this peer. The count only
  // keeps the loop from running for ever if that never happens.
  for (int i = 0; i < 1000000 && !refused; ++i) {
    refused = !host.send(net::colourChange(1, 0, 1));
    // The host's inbox is emptied along the way, so that the peer's changes do not fill it and end
    // the game for another reason. The pause gives the network time to move.
    if (i % 64 == 0) {
      host.poll(drain, 64);
      std::this_thread::sleep_for(1ms);
    }
  }
  EXPECT_TRUE(refused);
  ASSERT_TRUE(reaches(host, net::State::Lost));
  EXPECT_EQ(host.status().ending.kind, net::EndKind::NotReading) << host.status().message;
  talking = false;
  // The thread uses the flag and the peer by reference, so it has to finish before either goes
  // away.
  talk.join();
  expectPlaysAgain(host);
}

// ---- hostile hosts, as the joining side meets them -------------------------------------------

class RawHost {
 public:
  // Accepts one connection and hands it to `act` on a thread of its own.
  explicit RawHost(std::function<void(int)> act) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address has port 0, so the system chooses one; getsockname() then tells which, and the
    // guest needs it to connect.
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 1);
    // The function is captured by copy because the constructor's parameter is gone while the
    // thread still runs. The thread also uses this object, which therefore has to stay in place
    // until the destructor has joined it.
    thread_ = std::thread([this, act] {
      const int peer = accept(fd_, nullptr, nullptr);
      if (peer < 0) return;
      act(peer);
      close(peer);
    });
  }
  ~RawHost() {
    // If nobody ever connected, the thread still waits in accept(); on Linux shutdown() wakes it,
    // and join() can return. The descriptor is closed only after that, when the thread no longer
    // uses it.
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

TEST(NetSession, AHostileHostIsLeftWithItsLineAndTheGuestJoinsAgain) {
  struct Case {
    const char* name;
    std::function<void(int)> act;
    net::EndKind kind;
  };
  // Both hosts keep the connection open longer than the guest's half second for the greeting, so
  // the guest has to end it by its own judgement. Waiting 1500 ms without an answer makes the
  // deadline the cause, not a closed socket.
  const Case cases[] = {
      {"garbage instead of an upgrade",
       [](int fd) {
         char buf[1024];
         // The request is read first, because closing a socket with unread data sends a reset,
         // which could destroy the answer before the guest has read it.
         recv(fd, buf, sizeof buf, 0);
         ::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 43, MSG_NOSIGNAL);
         std::this_thread::sleep_for(1s);
       },
       net::EndKind::NotThisGame},
      {"no answer to the upgrade", [](int) { std::this_thread::sleep_for(1500ms); }, net::EndKind::HandshakeTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::Session guest;
    {
      // Leaving the block waits for the host's thread, so the hostile host is gone before the same
      // guest session joins a proper one.
      RawHost raw(c.act);
      ASSERT_TRUE(guest.start(guestSettings(raw.port())));
      ASSERT_TRUE(reaches(guest, net::State::Lost));
    }
    EXPECT_EQ(guest.status().ending.kind, c.kind) << guest.status().message;
    net::Session host;
    ASSERT_TRUE(host.start(hostSettings()));
    ASSERT_TRUE(guest.start(guestSettings(host.port())));
    EXPECT_TRUE(reaches(guest, net::State::Connected)) << guest.status().message;
  }
}

}  // namespace
