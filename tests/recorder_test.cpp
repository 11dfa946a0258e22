// The recording of a session: what the game saw of the real machine, turned into a replay
// script that makes the headless machine show the game the same things. Each case feeds the
// recorder the calls a session makes, replays the script and checks where the game ends up.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/recorder.h"
#include "support/fixture.h"

namespace {

using recorder::Recorder;

// Start-up as the game makes it: the mouse acquired, the back buffer locked once.
void startUp(Recorder& r) {
  r.soundVersion(3.2f);
  r.mouseAcquire(platform::InputResult::Ok);
  r.lockResult(true);
}

// One pass of the main loop that ticks at real time `now`: the queue drained, the clock read,
// the mouse read by `reads`, the back buffer locked, the pause polled, the wait computed.
void tickPass(Recorder& r, uint32_t now, const std::function<void()>& reads, int arrowHeld = 0,
              bool escape = false) {
  r.eventPolled(now);
  if (escape) {
    r.gameEvent(false);
    r.eventPolled(now);
    return;  // the pass ends the program: no frame step
  }
  r.eventPolled(now);
  r.clockRead(now);
  r.clockRead(now);
  r.clockRead(now);
  reads();
  r.lockResult(true);
  for (int i = 0; i < arrowHeld; ++i) r.rightArrowPoll(true);
  r.rightArrowPoll(false);
  r.clockRead(now);
  r.realWait(r.clockRead(now) + 26 - now, now);
}

void readOk(Recorder& r, int dx, int dy, bool left = false) {
  r.mouseRead(platform::InputResult::Ok, dx, dy, left, false);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The mouse as the game reads it through focus changes and failures: each case is a run of
// passes, and the hand must end where the successful reads put it.
TEST(Recorder, MouseReadsReplayToTheSameHand) {
  struct Case {
    const char* name;
    std::function<void(Recorder&)> passes;  // after start-up, from real time 5000 on
    const char* cursor;                     // where the replay leaves the hand
    const char* lines;                      // a part of the script that must be there
  };
  const Case cases[] = {
      {"motion and a held button",
       [](Recorder& r) {
         tickPass(r, 5000, [&] { readOk(r, 10, -4, true); });
         tickPass(r, 5026, [&] { readOk(r, 3, 0, true); });
       },
       "\"cursorX\":525,\"cursorY\":380", "mouse 10 -4\nleft down\nstep\nmouse 3 0\ntick\n"},
      {"focus lost for two reads, then back",
       [](Recorder& r) {
         tickPass(r, 5000, [&] { readOk(r, 10, 0); });
         for (uint32_t t : {5026u, 5052u}) {
           tickPass(r, t, [&] {
             r.mouseRead(platform::InputResult::Lost, 0, 0, false, false);
             r.mouseAcquire(platform::InputResult::NotAcquired);
           });
         }
         tickPass(r, 5078, [&] {
           r.mouseRead(platform::InputResult::Lost, 0, 0, false, false);
           r.mouseAcquire(platform::InputResult::Ok);
           readOk(r, 0, 7);
         });
       },
       "\"cursorX\":522,\"cursorY\":391",
       "readfail lost\nfail acquire\ntick\nreadfail lost\ntick\nreadfail lost\nheal acquire\nmouse 0 7\n"},
      {"lost input taken back at once",
       [](Recorder& r) {
         tickPass(r, 5000, [&] {
           r.mouseRead(platform::InputResult::Lost, 0, 0, false, false);
           r.mouseAcquire(platform::InputResult::Ok);
           readOk(r, -12, 5);
         });
       },
       "\"cursorX\":500,\"cursorY\":389", "readfail lost\nmouse -12 5\nstep\n"},
      {"a read that fails otherwise moves nothing",
       [](Recorder& r) {
         tickPass(r, 5000, [&] { r.mouseRead(platform::InputResult::Error, 0, 0, false, false); });
         tickPass(r, 5026, [&] { readOk(r, 4, 4); });
       },
       "\"cursorX\":516,\"cursorY\":388", "readfail other\nstep\nmouse 4 4\ntick\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    startUp(r);
    c.passes(r);
    r.finish(6000);
    const std::string script = r.take();
    EXPECT_TRUE(has(script, c.lines)) << script;
    const testsupport::ReplayRun run = testsupport::replay(script + "dump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_TRUE(has(run.lines[run.lines.size() - 2], c.cursor)) << run.lines[run.lines.size() - 2];
  }
}

// While recording, the game's clock is the script's: one value per pass, 1 ms more for each
// held poll of the pause, never going back, and waits measured from it.
TEST(Recorder, ClockStandsStillInAPassAndMovesWithThePause) {
  Recorder r;
  EXPECT_EQ(r.clockRead(4000), 4000u);  // read in start-up: the first step's clock
  startUp(r);
  r.eventPolled(4010);
  EXPECT_EQ(r.clockRead(4011), 4000u) << "the first pass runs at start-up's clock";
  r.realWait(26, 4012);
  r.eventPolled(4030);
  EXPECT_EQ(r.clockRead(4035), 4030u);
  for (int i = 0; i < 40; ++i) r.rightArrowPoll(true);
  r.rightArrowPoll(false);
  EXPECT_EQ(r.clockRead(4036), 4070u) << "each held poll moves the clock on by 1 ms";
  EXPECT_EQ(r.realWait(26, 4040), 56u) << "the tick is due 26 ms after the clock the game saw";
  EXPECT_EQ(r.realWait(26, 4100), 0u) << "an overdue tick is not waited for";
  r.eventPolled(4050);  // the real clock is behind the pause's
  EXPECT_EQ(r.clockRead(4050), 4070u) << "the clock never goes back";
  r.realWait(0, 4051);
  r.eventPolled(4099);
  EXPECT_EQ(r.clockRead(4099), 4099u);
  r.finish(4100);
  const std::string script = r.take();
  EXPECT_TRUE(has(script, "clock 4000\nstep\narrow 40\nadvance 30\nstep\nstep\nadvance 29\nstep\n"))
      << script;
}

// A session that ends in start-up, or through the window's close button: the replay ends the
// same way, with the game's own texts and status.
TEST(Recorder, SessionsEndTheSameWay) {
  struct Case {
    const char* name;
    std::function<void(Recorder&)> session;
    const char* finalLine;
  };
  const Case cases[] = {
      {"wrong sound library version", [](Recorder& r) { r.soundVersion(2.5f); },
       "{\"exit\":1,\"stdout\":[\"Error : You are using the wrong DLL version!  You should be using "
       "FMOD 3.20\\n\"]"},
      {"the sound layer fails to start",
       [](Recorder& r) {
         r.soundVersion(3.2f);
         r.soundInitFailure(3);
       },
       "{\"exit\":1,\"stdout\":[\"Error initializing output device.\\n\"]"},
      {"no window", [](Recorder& r) { r.setupFailure("window"); }, "{\"exit\":0,"},
      {"close button",
       [](Recorder& r) {
         startUp(r);
         tickPass(r, 5000, [&] { readOk(r, 0, 0); });
         r.eventPolled(5026);
         r.gameEvent(true);
         r.eventPolled(5026);
       },
       "{\"exit\":0,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    c.session(r);
    r.finish(7000);
    const std::string script = r.take();
    const testsupport::ReplayRun run = testsupport::replay(script + "dump\n");
    ASSERT_FALSE(run.lines.empty()) << script;
    EXPECT_EQ(run.lines.back().rfind(c.finalLine, 0), 0u) << run.lines.back() << "\n" << script;
  }
}

// The options the game was started with come back as `option` lines before the first step, so
// the replay starts the game the same way: here in English.
TEST(Recorder, OptionsAreSetUpBeforeTheFirstStep) {
  Recorder r;
  r.option("--window");
  r.option("--lang en");
  startUp(r);
  tickPass(r, 5000, [&] { readOk(r, 0, 0); });
  r.option("--lang de");  // too late: only a note
  r.finish(5026);
  const std::string script = r.take();
  const size_t firstStep = script.find("\nstep\n");
  ASSERT_NE(firstStep, std::string::npos) << script;
  EXPECT_LT(script.find("\noption --window\noption --lang en\n"), firstStep) << script;
  EXPECT_TRUE(has(script, "# note: an option came after start-up: --lang de")) << script;
  const testsupport::ReplayRun run = testsupport::replay(script + "dump\n");
  ASSERT_EQ(run.lines.size(), 2u) << run.err << script;
  EXPECT_TRUE(has(run.lines[0], R"("language":"en")")) << run.lines[0];
}

// Keys other than Escape come back as `key` lines in their pass, Alt with them; the replay
// delivers them in the same pass: here 3 chooses the level, and the unused ones do nothing.
TEST(Recorder, KeysReplayInTheirPass) {
  Recorder r;
  startUp(r);
  tickPass(r, 5000, [&] { readOk(r, 0, 0); });
  r.eventPolled(5026);
  r.gameEvent(false, '3', false);
  r.gameEvent(false, 'X', true);
  r.gameEvent(false, platform::kKeyBackspace, false);
  r.gameEvent(false, platform::kKeyF1, false);
  tickPass(r, 5026, [&] { readOk(r, 0, 0); });
  r.finish(5052);
  const std::string script = r.take();
  EXPECT_TRUE(has(script, "key 3\nkey alt+x\nkey backspace\nkey f1\n")) << script;
  const testsupport::ReplayRun run = testsupport::replay(script + "dump\n");
  ASSERT_EQ(run.lines.size(), 2u) << run.err << script;
  EXPECT_TRUE(has(run.lines[0], R"("level":3)")) << run.lines[0];
}

}  // namespace
