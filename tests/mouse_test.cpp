// The mouse: opening and acquiring the device with its failure boxes, reading it once per
// tick (lost input, failed reads), moving and clamping the cursor, clicks on release, the
// Right-arrow pause, and the program without a mouse.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/frame.h"
#include "io/mouse.h"
#include "platform/platform.h"
#include "support/fixture.h"

using headless::machine;

namespace {

// A freshly reset program and machine.
class MouseTest : public testsupport::ProgramTest {};

using Result = platform::InputResult;

using Boxes = std::vector<std::pair<std::string, std::string>>;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- opening and acquiring ----------------------------------------------------------------

struct SetUpCase {
  const char* name;
  bool headless::Failures::*failure;  // null: nothing fails
  platform::Step openFails;  // the step that opening the device fails in
  bool deviceExists;
  platform::InputResult acquireResult;
  Boxes boxes;
};

TEST_F(MouseTest, SetUpFailures) {
  const Boxes none;
  const SetUpCase cases[] = {
      {"nothing fails", nullptr, platform::Step::None, true, Result::Ok, none},
      {"no input object", &headless::Failures::inputCreate, platform::Step::InputCreate, false,
       Result::NotAcquired, {{"Shit", "DirectInput Sample"}}},
      {"no device", &headless::Failures::inputDevice, platform::Step::InputDevice, false,
       Result::NotAcquired, none},
      {"no data format", &headless::Failures::inputFormat, platform::Step::InputFormat, true,
       Result::Ok, none},
      {"no cooperative level", &headless::Failures::inputCooperative,
       platform::Step::InputCooperative, true, Result::Ok, none},
      {"no acquisition", &headless::Failures::inputAcquire, platform::Step::None, true,
       Result::Error, {{"Error Initializing DirectInput", "DirectInput Sample"}}},
  };
  for (const SetUpCase& c : cases) {
    testsupport::resetAll();
    if (c.failure != nullptr) machine.fail.*c.failure = true;
    const platform::Failure opened = openMouse();
    EXPECT_EQ(opened.step, c.openFails) << c.name;
    EXPECT_EQ(mouse.mouseDevice, c.deviceExists) << c.name;
    EXPECT_EQ(acquireMouse(), c.acquireResult) << c.name;
    EXPECT_EQ(machine.messageBoxes, c.boxes) << c.name;
    EXPECT_EQ(closeMouse(), 0) << c.name;
    EXPECT_FALSE(machine.inputObject) << c.name << ": released at close";
    EXPECT_FALSE(machine.inputDevice) << c.name << ": released at close";
  }
}

TEST_F(MouseTest, CloseReleasesOnceAndReadsNothingAfter) {
  ASSERT_EQ(openMouse().step, platform::Step::None);
  ASSERT_EQ(acquireMouse(), Result::Ok);
  EXPECT_TRUE(machine.acquired);
  EXPECT_EQ(closeMouse(), 0);
  EXPECT_FALSE(machine.acquired);
  EXPECT_FALSE(machine.inputDevice);
  EXPECT_FALSE(machine.inputObject);
  EXPECT_FALSE(mouse.mouseDevice);
  EXPECT_FALSE(mouse.directInput);
  EXPECT_EQ(closeMouse(), 0) << "a second close is harmless";
  machine.pendingDX = 12;
  EXPECT_EQ(readMouse(), Result::Ok);
  EXPECT_EQ(mouse.mouseDX, 0);
  EXPECT_EQ(machine.pendingDX, 12) << "no device is read after the close";
}

// ---- moving and clamping ----------------------------------------------------------------

struct ClampCase {
  const char* name;
  int32_t x, y, dx, dy, endX, endY;
};
const ClampCase kClampCases[] = {
    {"past the right edge", 1000, 5, 50, -20, 1014, 0},
    {"past the left and bottom", 10, 750, -30, 30, 0, 758},
    {"on both limits, no movement", 1014, 758, 0, 0, 1014, 758},
    {"at the origin, moving up-left", 0, 0, -1, -1, 0, 0},
    {"one short of both limits", 1013, 757, 1, 1, 1014, 758},
    {"one past both limits", 1013, 757, 2, 2, 1014, 758},
    {"one past the origin", 1, 1, -2, -2, 0, 0},
    {"exactly to the origin", 3, 4, -3, -4, 0, 0},
    {"huge movements", 500, 300, 100000, -100000, 1014, 0},
    {"inside", 512, 384, -12, 7, 500, 391},
};

TEST_F(MouseTest, CursorStaysInItsRange) {
  for (const ClampCase& c : kClampCases) {
    mouse.cursorX = c.x;
    mouse.cursorY = c.y;
    mouse.mouseDX = c.dx;
    mouse.mouseDY = c.dy;
    moveCursor();
    EXPECT_EQ(mouse.cursorX, c.endX) << c.name;
    EXPECT_EQ(mouse.cursorY, c.endY) << c.name;
  }
}

// ---- reading and clicking, read by read -------------------------------------------------

// One read: the button and the failure that the machine has in store for it, movement
// added before it, and what the read and moveCursor give.
enum class Left { Up, Down };
enum class Fail { None, Other, Lost };
struct ReadStep {
  Left left;
  Fail fail;
  int32_t dx;     // added to the pending movement before the read
  int32_t moved;  // how far the cursor moves in this read
  bool click;
  int32_t dy = 0;  // added to the pending vertical movement; the cursor moves by it on a good read
};
struct ReadCase {
  const char* name;
  std::vector<ReadStep> steps;
};

void runReads(const ReadCase& c) {
  testsupport::resetAll();
  ASSERT_EQ(openMouse().step, platform::Step::None);
  ASSERT_EQ(acquireMouse(), Result::Ok);
  mouse.cursorX = 400;
  mouse.cursorY = 300;
  int32_t expectedX = 400, expectedY = 300;
  int32_t pendingX = 0, pendingY = 0;
  uint8_t buttonAsRead = mouse.leftButtonDown;
  for (size_t n = 0; n < c.steps.size(); ++n) {
    const ReadStep& s = c.steps[n];
    machine.pendingDX += s.dx;
    machine.pendingDY += s.dy;
    pendingX += s.dx;
    pendingY += s.dy;
    switch (s.left) {
      case Left::Up: machine.leftDown = false; break;
      case Left::Down: machine.leftDown = true; break;
    }
    machine.fail.readFail = s.fail == Fail::Other ? 2 : s.fail == Fail::Lost ? 1 : 0;
    const Result result = readMouse();
    moveCursor();
    const std::string where = std::string(c.name) + ", read " + std::to_string(n + 1);
    EXPECT_EQ(result, s.fail == Fail::Other ? Result::Error : Result::Ok) << where;
    expectedX += s.moved;
    EXPECT_EQ(mouse.cursorX, expectedX) << where;
    EXPECT_EQ(mouse.clickPending, s.click) << where;
    if (s.fail == Fail::Other) {
      // Nothing is consumed and nothing applied: no movement, the buttons as last read, and
      // the movement still waits for the next read.
      EXPECT_EQ(mouse.mouseDX, 0) << where;
      EXPECT_EQ(mouse.mouseDY, 0) << where;
      EXPECT_EQ(mouse.leftButtonDown, buttonAsRead) << where << ": the buttons stay as last read";
      EXPECT_EQ(machine.pendingDX, pendingX) << where;
      EXPECT_EQ(machine.pendingDY, pendingY) << where;
    } else {
      expectedY += pendingY;
      pendingX = pendingY = 0;
      EXPECT_EQ(machine.pendingDX, 0) << where;
      EXPECT_EQ(machine.pendingDY, 0) << where;
      EXPECT_TRUE(machine.acquired) << where << ": lost input is acquired again";
      buttonAsRead = s.left == Left::Down ? 0x80 : 0;
      EXPECT_EQ(mouse.leftButtonDown, buttonAsRead) << where;
    }
    EXPECT_EQ(mouse.cursorY, expectedY) << where;
    mouse.clickPending = false;  // as the frame step does at the end of every call
  }
  EXPECT_TRUE(machine.messageBoxes.empty()) << c.name << ": taking the mouse back shows nothing";
}

TEST_F(MouseTest, ReadsAndClicks) {
  using L = Left;
  using F = Fail;
  const ReadCase cases[] = {
      {"held for several reads, then released",
       {{L::Down, F::None, 0, 0, false}, {L::Down, F::None, 0, 0, false}, {L::Down, F::None, 0, 0, false},
        {L::Up, F::None, 0, 0, true}, {L::Up, F::None, 0, 0, false}}},
      {"held while moving far",
       {{L::Down, F::None, 300, 300, false}, {L::Down, F::None, -600, -600, false},
        {L::Down, F::None, 900, 900, false}, {L::Up, F::None, 5, 5, true}}},
      {"two clicks",
       {{L::Down, F::None, 0, 0, false}, {L::Up, F::None, 0, 0, true}, {L::Down, F::None, 0, 0, false},
        {L::Up, F::None, 0, 0, true}}},
      {"a failed read applies no movement again",
       {{L::Up, F::None, 10, 10, false}, {L::Up, F::Other, 0, 0, false}, {L::Up, F::None, 0, 0, false}}},
      {"a failed read consumes nothing",
       {{L::Up, F::Other, 7, 0, false}, {L::Up, F::None, 0, 7, false}}},
      // The failed read keeps the button as last read (held): the release counts once a read sees it.
      {"a release during a failed read",
       {{L::Down, F::None, 0, 0, false}, {L::Up, F::Other, 0, 0, false}, {L::Up, F::None, 0, 0, true}}},
      // The failed read keeps the button as last read (up): the press it missed is seen next.
      {"a press during a failed read",
       {{L::Up, F::None, 0, 0, false}, {L::Down, F::Other, 0, 0, false}, {L::Down, F::None, 0, 0, false},
        {L::Up, F::None, 0, 0, true}}},
      {"lost input is taken back and read at once",
       {{L::Up, F::None, 4, 4, false}, {L::Up, F::Lost, 30, 30, false, -4}, {L::Up, F::None, -2, -2, false}}},
      {"a failed read between two reads of a held button",
       {{L::Down, F::None, 10, 10, false}, {L::Up, F::Other, 5, 0, false}, {L::Up, F::None, 0, 5, true}}},
      {"a release read after lost input clicks",
       {{L::Down, F::None, 0, 0, false}, {L::Up, F::Lost, 0, 0, true}}},
  };
  for (const ReadCase& c : cases) runReads(c);
}

TEST_F(MouseTest, LostAndNotRegainedStaysLost) {
  ASSERT_EQ(openMouse().step, platform::Step::None);
  ASSERT_EQ(acquireMouse(), Result::Ok);
  machine.pendingDX = 30;
  machine.fail.readFail = 1;
  machine.fail.acquire = true;
  EXPECT_EQ(readMouse(), Result::Error) << "the acquisition's error";
  EXPECT_EQ(mouse.mouseDX, 0);
  // The device is not acquired now, and only lost input makes the program acquire it again:
  // later reads fail even once an acquisition would work.
  machine.fail.acquire = false;
  EXPECT_EQ(readMouse(), Result::NotAcquired);
  EXPECT_EQ(readMouse(), Result::NotAcquired);
  EXPECT_FALSE(machine.acquired);
  EXPECT_EQ(machine.pendingDX, 30) << "nothing was consumed";
}

// ---- the Right-arrow pause --------------------------------------------------------------

TEST_F(MouseTest, PauseLastsWhileTheArrowIsHeld) {
  for (int polls : {0, 1, 40}) {
    machine.arrowPolls = polls;
    const uint32_t before = machine.clock;
    pauseWhileRightArrow();
    EXPECT_EQ(machine.clock - before, static_cast<uint32_t>(polls)) << polls << " polls held";
    EXPECT_EQ(machine.arrowPolls, 0);
  }
}

TEST_F(MouseTest, PauseStopsTheTickWithTheMouseAlreadyRead) {
  ASSERT_FALSE(testsupport::startUp().has_value());
  ASSERT_FALSE(testsupport::tick().has_value());
  const uint32_t ticks = frame.tickCount;
  machine.pendingDX = 20;
  machine.arrowPolls = 300;
  machine.clock += 26;
  const uint32_t tickStart = machine.clock;
  ASSERT_FALSE(testsupport::pass().has_value());
  EXPECT_EQ(frame.tickCount, ticks + 1);
  EXPECT_EQ(machine.clock - tickStart, 300u) << "the tick waited for the key";
  EXPECT_EQ(mouse.cursorX, 532);
}

// ---- the whole program --------------------------------------------------------------------

// Clicks end to end, with the forged samples: one click sound per release, none while the
// button is held, however far the mouse moves.
TEST_F(MouseTest, ClickSoundsOncePerRelease) {
  ASSERT_FALSE(testsupport::startUp().has_value());
  ASSERT_FALSE(testsupport::tick().has_value());
  machine.sounds.clear();
  auto clicks = [] {
    int n = 0;
    for (const std::string& s : machine.sounds) n += s == "click";
    return n;
  };
  machine.leftDown = true;
  for (int i = 0; i < 5; ++i) {
    machine.pendingDX = i % 2 ? 200 : -200;
    ASSERT_FALSE(testsupport::tick().has_value());
    EXPECT_EQ(clicks(), 0) << "held, tick " << i;
  }
  machine.leftDown = false;
  ASSERT_FALSE(testsupport::tick().has_value());
  EXPECT_EQ(machine.sounds, std::vector<std::string>{"click"});
  ASSERT_FALSE(testsupport::tick(3).has_value());
  EXPECT_EQ(clicks(), 1);
}

struct NoMouseCase {
  const char* name;
  const char* failure;
  const char* boxes;
};

// Without a usable mouse the program runs on with the cursor where it started, never
// clicks, and still ends with Escape.
TEST(MouseProgram, RunsWithoutAMouse) {
  const NoMouseCase cases[] = {
      {"no input object", "input-create", R"("messageBoxes":[["Shit","DirectInput Sample"]])"},
      {"no device", "input-device", R"("messageBoxes":[])"},
      {"device never acquired", "input-acquire",
       R"("messageBoxes":[["Error Initializing DirectInput","DirectInput Sample"]])"},
  };
  for (const NoMouseCase& c : cases) {
    const std::string script = std::string("fail ") + c.failure +
                               "\nstep\nmouse 100 50\nleft down\ntick\nmouse -300 20\nticks 3\nleft up\n"
                               "ticks 2\nclick 40 40\nreadfail lost\nmouse 9 9\ntick\ndump\nescape\nstep\n";
    const auto run = testsupport::replay(script);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    ASSERT_EQ(run.lines.size(), 2u) << c.name;
    EXPECT_TRUE(has(run.lines[0], R"("cursorX":512,"cursorY":384)")) << c.name << ": " << run.lines[0];
    EXPECT_TRUE(has(run.lines[0], R"("leftHeld":0)")) << c.name;
    EXPECT_TRUE(has(run.lines[0], R"("sounds":[])")) << c.name << ": " << run.lines[0];
    EXPECT_TRUE(has(run.lines[1], R"("exit":0)")) << c.name << ": " << run.lines[1];
    EXPECT_TRUE(has(run.lines[1], c.boxes)) << c.name << ": " << run.lines[1];
  }
}

TEST(MouseProgram, LostInputInTheMiddleOfAGameOfClicks) {
  const auto run = testsupport::replay(
      "tick\nmouse 30 0\nreadfail lost\ntick\ndump\n"
      "left down\ntick\nreadfail other\nleft up\nmouse 5 0\ntick\ndump\ntick\ndump\n");
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_TRUE(has(run.lines[0], R"("cursorX":542,"cursorY":384)")) << run.lines[0];
  // The failed read: no movement, the button still held, no click.
  EXPECT_TRUE(has(run.lines[1], R"("cursorX":542,"cursorY":384)")) << run.lines[1];
  EXPECT_TRUE(has(run.lines[1], R"("leftHeld":1)")) << run.lines[1];
  EXPECT_TRUE(has(run.lines[1], R"("sounds":[])")) << run.lines[1];
  // The next read brings the movement and the release.
  EXPECT_TRUE(has(run.lines[2], R"("cursorX":547,"cursorY":384)")) << run.lines[2];
  EXPECT_TRUE(has(run.lines[2], R"("leftHeld":0)")) << run.lines[2];
  EXPECT_TRUE(has(run.lines[2], R"("sounds":["click"])")) << run.lines[2];
}

}  // namespace
