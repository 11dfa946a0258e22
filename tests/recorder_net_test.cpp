// The recording of a network game: the other side's news as `peer` lines in the pass whose tick
// took it, and `net-script` in place of the network options, so that the replay plays the whole
// game on one machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/net_lines.h"
#include "net/messages.h"
#include "platform/platform.h"
#include "platform/sdl/recorder.h"
#include "rules/rules.h"
#include "support/fixture.h"

namespace {

using recorder::Recorder;

// One pass of the main loop that ticks at real time `now`, as the game makes it.
void tickPass(Recorder& r, uint32_t now) {
  r.eventPolled(now);
  r.eventPolled(now);
  r.clockRead(now);
  r.mouseRead(platform::InputResult::Ok, 0, 0, false, false);
  r.lockResult(true);
  r.rightArrowPoll(false);
  r.realWait(r.clockRead(now) + 26 - now, now);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RecorderNet, TheOtherSidesNewsReplaysWithoutANetwork) {
  Recorder r;
  r.option("--lang en");
  r.setupLine("net-script guest");
  r.soundVersion(3.2f);
  r.mouseAcquire(platform::InputResult::Ok);
  r.lockResult(true);
  uint32_t now = 5000;
  tickPass(r, now);
  // The pass whose tick saw the host arrive and took its START.
  now += 26;
  r.eventPolled(now);
  r.scriptLine("peer connected");
  r.scriptLine(peerChangeLine(net::startChange()));
  tickPass(r, now);
  for (int i = 0; i < 10; ++i) tickPass(r, now += 26);
  // The host's first move, (0,0) cloned to (1,1), with the position's hash after it.
  const rules::Position after = rules::makeMove(
      rules::startPosition(6, 6), rules::Move{rules::kClone, static_cast<int8_t>(rules::squareOf(1, 1))});
  now += 26;
  r.eventPolled(now);
  r.scriptLine(peerChangeLine(net::moveChange(0, 0, 1, 1, rules::hashOf(after))));
  tickPass(r, now);
  for (int i = 0; i < 40; ++i) tickPass(r, now += 26);
  r.setupLine("net-script host");  // too late: only a note
  r.finish(now + 26);
  const std::string script = r.take();

  const size_t firstStep = script.find("\nstep\n");
  ASSERT_NE(firstStep, std::string::npos) << script;
  EXPECT_LT(script.find("\noption --lang en\nnet-script guest\n"), firstStep) << script;
  EXPECT_TRUE(has(script, "peer connected\npeer start\ntick\n")) << script;
  EXPECT_TRUE(has(script, "peer move 0 0 1 1 ")) << script;
  EXPECT_TRUE(has(script, "# note: a set-up line came after start-up: net-script host")) << script;

  const testsupport::ReplayRun run = testsupport::replay(script + "dump\n");
  ASSERT_EQ(run.lines.size(), 2u) << run.err << script;
  const std::string& state = run.lines[0];
  EXPECT_TRUE(has(state, R"("net":"connected","netApplied":2)")) << state;
  EXPECT_TRUE(has(state, R"("gameRunning":1)")) << state;
  EXPECT_TRUE(has(state, R"("owners":["100002","010000","000000","000000","000000","200001"])")) << state;
  EXPECT_TRUE(has(state, R"("currentPlayer":2)")) << state;
}

// A `peer` line the game does not allow ends the replayed game there, as it ended the real one;
// a malformed one is refused when the script is read.
TEST(RecorderNet, PeerLinesAreCheckedLikeTheNetwork) {
  const std::string start = "net-script guest\nstep\npeer connected\npeer start\nticks 10\n";
  const testsupport::ReplayRun refused = testsupport::replay(start + "peer start\ntick\ndump\n");
  ASSERT_EQ(refused.lines.size(), 2u) << refused.err;
  EXPECT_TRUE(has(refused.lines[0], R"("net":"lost","netApplied":1)")) << refused.lines[0];
  EXPECT_TRUE(has(refused.lines[0], R"("gameRunning":0)")) << refused.lines[0];

  const testsupport::ReplayRun differs =
      testsupport::replay(start + "peer move 0 0 1 1 0000000000000000\ntick\ndump\n");
  ASSERT_EQ(differs.lines.size(), 2u) << differs.err;
  EXPECT_TRUE(has(differs.lines[0], R"("net":"lost","netApplied":1)")) << differs.lines[0];

  for (const char* bad : {"peer move 0 0 1 1\n", "peer move 0 0 1 10 0000000000000000\n",
                          "peer move 0 0 1 1 00000000000000zz\n", "peer colour 3 red up\n",
                          "peer size cols sideways\n", "peer lost 99\n", "peer hello\n"}) {
    const testsupport::ReplayRun malformed = testsupport::replay(start + bad);
    EXPECT_EQ(malformed.status, 2) << bad;
    EXPECT_TRUE(has(malformed.err, "line 6: peer")) << bad << malformed.err;
  }
  const testsupport::ReplayRun noScript = testsupport::replay("step\npeer start\n");
  EXPECT_EQ(noScript.status, 2);
  EXPECT_TRUE(has(noScript.err, "peer lines need a net-script line")) << noScript.err;
}

}  // namespace
