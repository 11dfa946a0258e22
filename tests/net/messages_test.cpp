// The network messages: every kind written and read back, and a table of bytes that the
// decoder must refuse with the right fault; the fuzzer's kept corpus replayed through its checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/net_check.h"
#include "net/ending.h"
#include "net/messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The buffer has room for the longest message, and only as many bytes as encodeMessage() says it
// wrote are kept, so the size of the result is the size on the wire.
Bytes encode(const net::Message& m) {
  uint8_t out[net::kMaxMessageSize];
  return Bytes(out, out + net::encodeMessage(m, out));
}

net::MessageFault decode(const Bytes& bytes, net::Message& out) {
  return net::decodeMessage(bytes.data(), bytes.size(), out);
}

// Each message is encoded, decoded and encoded again. Equal bytes alone would not notice a field
// that the encoder leaves out both times, so the fields of changes and hellos are also compared
// with the original.
TEST(NetMessages, EveryKindTravelsAndComesBackTheSame) {
  net::Message hello = net::helloMessage(net::Role::Guest, "1.0.0");
  hello.hello.hasToken = true;
  hello.hello.token = 0x0123456789ABCDEFull;
  struct Case {
    const char* name;
    net::Message message;
    size_t size;
  };
  // The functions that make a change take no sequence number, so it is stamped on afterwards. It
  // has to be at least 1, because the decoder refuses a change numbered 0.
  auto numbered = [](net::Change c, uint32_t seq) {
    c.sequence = seq;
    return net::changeMessage(c);
  };
  // The sizes follow from the layout. A hello is type 1, magic 4, protocol 2, role 1, length 1,
  // the version and a token flag 1: with "1.0.0" that is 10 + 5 = 15, and a token adds 8 to make
  // 23. The longest version has 26 characters here and is cut to 24, hence 34. A change has a
  // header of 6; a move adds four squares' bytes and a hash of 8, which makes 18.
  const Case cases[] = {
      {"hello", net::helloMessage(net::Role::Host, "1.0.0"), 15},
      {"hello with a rejoin token", hello, 23},
      {"hello with the longest version", net::helloMessage(net::Role::Host, "1.0.0-beta+20260101.abcdef"), 34},
      {"refuse", net::refuseMessage(net::RefuseReason::Busy), 4},
      {"move", numbered(net::moveChange(0, 0, 1, 1, 0xFEDCBA9876543210ull), 1), 18},
      {"jump to the far corner", numbered(net::moveChange(7, 9, 9, 7, 42), 0xFFFFFFFFu), 18},
      {"start", numbered(net::startChange(), 2), 6},
      {"stop", numbered(net::stopChange(), 3), 6},
      {"rows down", numbered(net::boardSizeChange(1, -1), 4), 8},
      {"columns up", numbered(net::boardSizeChange(0, +1), 5), 8},
      {"player 2's blue down", numbered(net::colourChange(2, 2, -1), 6), 9},
      {"player 1's red up", numbered(net::colourChange(1, 0, +1), 7), 9},
      {"bye", net::byeMessage(net::ByeReason::PositionsDiffer), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = encode(c.message);
    EXPECT_EQ(bytes.size(), c.size);
    net::Message back;
    // Nothing below means anything if decoding failed, so the test stops here.
    ASSERT_EQ(decode(bytes, back), net::MessageFault::None);
    EXPECT_EQ(back.type, c.message.type);
    EXPECT_EQ(encode(back), bytes);
    if (c.message.type == net::MessageType::Change) {
      EXPECT_EQ(back.change, c.message.change);
    }
    if (c.message.type == net::MessageType::Hello) {
      EXPECT_EQ(back.hello.versionText(), c.message.hello.versionText());
      EXPECT_EQ(back.hello.token, c.message.hello.token);
      EXPECT_EQ(back.hello.role, c.message.hello.role);
    }
  }
}

// The bytes 0xEE after the number would be no valid role or version in this protocol. Decoding
// must still succeed, since otherwise the receiver could not tell the player which protocol the
// other program speaks.
TEST(NetMessages, AHelloOfAnotherProtocolStillSaysWhichOne) {
  // Whatever a later protocol puts after its number, this one reads the number and stops.
  Bytes bytes = {1, 'Z', 'B', 'X', 'N', 7, 0, 0xEE, 0xEE, 0xEE};
  net::Message m;
  ASSERT_EQ(decode(bytes, m), net::MessageFault::None);
  EXPECT_EQ(m.type, net::MessageType::Hello);
  // The number is sent low byte first: 7, 0 is 7 + 0 * 256. Read the other way round it would be
  // 1792.
  EXPECT_EQ(m.hello.protocol, 7);
}

// The sender makes the version fit instead of failing, because the decoder refuses control
// characters, percent signs and lengths above the limit. The message must therefore decode without
// a fault after the text was altered.
TEST(NetMessages, AVersionThatCannotTravelIsCutOrMasked) {
  net::Message m = net::helloMessage(net::Role::Host, "1.0 %s\n/../../etc/passwd and much more than fits");
  EXPECT_EQ(m.hello.versionLength, net::kMaxVersionLength);
  net::Message back;
  ASSERT_EQ(decode(encode(m), back), net::MessageFault::None);
  // Space, percent sign, line break and slash each become one dash, while letters, digits and dots
  // stay. The result ends after 24 characters, right behind "passwd".
  EXPECT_EQ(back.hello.versionText(), "1.0--s--..-..-etc-passwd");
}

TEST(NetMessages, BadBytesAreRefusedWithTheirFault) {
  using F = net::MessageFault;
  // A valid move from (2,3) to (4,5), numbered 1. The rows below change or cut it in one respect,
  // so that the expected fault has a single cause.
  const Bytes move = encode([] {
    net::Change c = net::moveChange(2, 3, 4, 5, 99);
    c.sequence = 1;
    return net::changeMessage(c);
  }());
  // The bytes are taken by value, so each row alters its own copy. The position is not checked and
  // must lie inside the message.
  auto with = [](Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
  };
  auto cut = [](Bytes b, size_t size) {
    b.resize(size);
    return b;
  };
  auto plus = [](Bytes b, uint8_t extra) {
    b.push_back(extra);
    return b;
  };
  // With a version of five characters the hello has its magic at 1..4, protocol at 5..6, role at
  // 7, length at 8, text at 9..13 and token flag at 14, the last byte.
  const Bytes hello = encode(net::helloMessage(net::Role::Guest, "1.0.0"));
  // change header: type, sequence (4), kind; a move's squares at 6..9, its hash at 10..17.
  struct Case {
    const char* name;
    Bytes bytes;
    F fault;
  };
  // Some rows fix the order of the checks. A kilobyte of zeros is TooLong and not UnknownType, so
  // size comes before type. A version length of 25 is OutOfRange although the bytes would also run
  // out, so the limit comes before the end of the data. In the moves, byte 8 is the target column:
  // 5 there makes (2,3) to (5,5), three columns away, and 2 with row 3 makes the target equal to
  // the start. A colour step of 255, the byte a signed -1 would have, is refused.
  const Case cases[] = {
      {"nothing", {}, F::Empty},
      {"one byte too many for any message", Bytes(net::kMaxMessageSize + 1, 3), F::TooLong},
      {"a kilobyte", Bytes(1024, 0), F::TooLong},
      {"kind 0", {0}, F::UnknownType},
      {"kind 5", {5, 1}, F::UnknownType},
      {"kind 255", {255}, F::UnknownType},
      {"text where a message belongs", {'G', 'E', 'T', ' ', '/'}, F::UnknownType},
      {"a hello of another program", with(hello, 1, 'X'), F::BadMagic},
      {"a hello cut inside the magic", cut(hello, 3), F::Truncated},
      {"a hello cut inside the protocol", cut(hello, 6), F::Truncated},
      {"a hello cut inside the version", cut(hello, 10), F::Truncated},
      {"a hello without its token flag", cut(hello, hello.size() - 1), F::Truncated},
      {"a hello with a token flag but no token", with(hello, hello.size() - 1, 1), F::Truncated},
      {"a hello with token flag 2", with(hello, hello.size() - 1, 2), F::OutOfRange},
      {"a hello of role 0", with(hello, 7, 0), F::OutOfRange},
      {"a hello of role 3", with(hello, 7, 3), F::OutOfRange},
      {"a hello whose version is longer than its field", with(hello, 8, 25), F::OutOfRange},
      {"a hello whose version runs past the end", cut(hello, 12), F::Truncated},
      {"a hello with a control character in its version", with(hello, 9, '\n'), F::OutOfRange},
      {"a hello with a percent sign in its version", with(hello, 9, '%'), F::OutOfRange},
      {"a hello with a byte after it", plus(hello, 0), F::TrailingBytes},
      {"a refusal for no reason", {2, 0, 1, 0}, F::OutOfRange},
      {"a refusal for reason 4", {2, 4, 1, 0}, F::OutOfRange},
      {"a refusal without its protocol", {2, 1, 1}, F::Truncated},
      {"a goodbye for no reason", {4, 0}, F::OutOfRange},
      {"a goodbye for reason 4", {4, 4}, F::OutOfRange},
      {"a goodbye without its reason", {4}, F::Truncated},
      {"a goodbye with a byte after it", {4, 1, 1}, F::TrailingBytes},
      {"a change numbered 0", with(move, 1, 0), F::OutOfRange},
      {"a change of kind 0", {3, 1, 0, 0, 0, 0}, F::OutOfRange},
      {"a change of kind 6", {3, 1, 0, 0, 0, 6}, F::OutOfRange},
      {"a change without its kind", {3, 1, 0, 0, 0}, F::Truncated},
      {"a change cut inside its number", {3, 1, 0}, F::Truncated},
      {"a move from column 10", with(move, 6, 10), F::OutOfRange},
      {"a move to row 255", with(move, 9, 255), F::OutOfRange},
      {"a move that stays put", with(with(move, 8, 2), 9, 3), F::OutOfRange},
      {"a move three squares away", with(move, 8, 5), F::OutOfRange},
      {"a move cut inside its hash", cut(move, 17), F::Truncated},
      {"a move cut after its squares", cut(move, 10), F::Truncated},
      {"a move with a byte after it", plus(move, 0), F::TrailingBytes},
      {"a start with a byte after it", {3, 1, 0, 0, 0, 2, 0}, F::TrailingBytes},
      {"a stop with a byte after it", {3, 1, 0, 0, 0, 3, 9}, F::TrailingBytes},
      {"a board size on axis 2", {3, 1, 0, 0, 0, 4, 2, 1}, F::OutOfRange},
      {"a board size step of 2", {3, 1, 0, 0, 0, 4, 0, 2}, F::OutOfRange},
      {"a board size without its step", {3, 1, 0, 0, 0, 4, 0}, F::Truncated},
      {"a colour of player 0", {3, 1, 0, 0, 0, 5, 0, 0, 1}, F::OutOfRange},
      {"a colour of player 3", {3, 1, 0, 0, 0, 5, 3, 0, 1}, F::OutOfRange},
      {"a colour on channel 3", {3, 1, 0, 0, 0, 5, 1, 3, 1}, F::OutOfRange},
      {"a colour step of 255", {3, 1, 0, 0, 0, 5, 1, 0, 255}, F::OutOfRange},
      {"a colour without its step", {3, 1, 0, 0, 0, 5, 1, 0}, F::Truncated},
      {"a colour with a byte after it", {3, 1, 0, 0, 0, 5, 1, 0, 1, 0}, F::TrailingBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::Message m;
    // The message starts out looking like an earlier change, so that anything the decoder fails to
    // reset is visible after the refusal.
    m.type = net::MessageType::Change;
    m.change.sequence = 77;
    EXPECT_EQ(decode(c.bytes, m), c.fault) << net::messageFaultText(decode(c.bytes, m));
    // A refused message leaves nothing of itself behind.
    EXPECT_EQ(m.change.sequence, 0u);
    // The fuzzer's checks return a text that is empty when all of them hold, so a failure here
    // prints what was broken.
    EXPECT_EQ(netcheck::check(c.bytes.data(), c.bytes.size()), "");
  }
}

TEST(NetMessages, EveryEndingHasItsOwnLine) {
  net::Ending mismatch(net::EndKind::ProtocolMismatch);
  mismatch.theirProtocol = 3;
  mismatch.ourProtocol = 2;
  EXPECT_EQ(net::endingText(mismatch), "the other player's program speaks protocol 3, this one 2: update the older one");
  net::Ending silent(net::EndKind::Silent);
  silent.seconds = 5;
  EXPECT_EQ(net::endingText(silent), "connection lost: no answer for 5 s");
  net::Ending malformed(net::EndKind::Malformed);
  malformed.fault = net::MessageFault::Truncated;
  EXPECT_EQ(net::endingText(malformed), "connection closed: the other player's program sent a message cut short");

  std::vector<std::string> lines;
  // The walk relies on the kinds from LocalStop to CannotConnect being consecutive numbers. A kind
  // added outside that range would not be visited.
  for (int k = static_cast<int>(net::EndKind::LocalStop); k <= static_cast<int>(net::EndKind::CannotConnect); ++k) {
    const std::string line = net::endingText(net::Ending(static_cast<net::EndKind>(k)));
    EXPECT_FALSE(line.empty()) << k;
    EXPECT_EQ(line.find('\n'), std::string::npos) << k;
    // Each line is compared with all earlier ones, so two kinds that share a text fail even with
    // the other fields of the ending left at their defaults.
    for (const std::string& other : lines) EXPECT_NE(line, other) << k;
    lines.push_back(line);
  }
}

// The fuzzer's kept corpus (fuzz/net_corpus) through the fuzzer's own checks.
TEST(NetMessages, EveryKeptFuzzInputKeepsTheDecodersPromises) {
  namespace fs = std::filesystem;
  // Three steps up from this source file, through net and tests, lead to the directory that holds
  // fuzz. The path comes from __FILE__, so the sources must still be where they were compiled.
  const fs::path dir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "net_corpus";
  size_t files = 0;
  // Iterating over a directory that does not exist would throw; skipping it lets the count at the
  // end report the missing corpus in words.
  if (fs::is_directory(dir)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      // Stream buffer iterators take the raw bytes, including those that formatted reading would
      // skip as white space.
      const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      EXPECT_EQ(netcheck::check(bytes.data(), bytes.size()), "") << entry.path().filename();
      ++files;
    }
  }
  // Without this lower bound an empty directory would pass, because the loop would have checked
  // nothing.
  EXPECT_GE(files, 10u) << "the kept corpus in " << dir << " is missing";
}

}  // namespace
