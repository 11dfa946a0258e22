// Start-up, the main loop, the frame step's timing and the display's pixel layouts.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/frame.h"
#include "game/match.h"
#include "gfx/blit.h"
#include "gfx/display.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "support/fixture.h"
#include "ui/drawing.h"
#include "ui/panel.h"

using headless::machine;
using testsupport::ProgramTest;

namespace {

// ---- pixel layouts ----------------------------------------------------------------

struct PackCase {
  const char* name;
  uint8_t depth;
  uint16_t r, g, b;
  Pixel16 expected;
};
// In 5-6-5, red 8, green 4 and blue 8 each reach the lowest bit of their field: 0x0800 + 0x0020 +
// 0x0001 = 0x0821. In 5-5-5 green needs 8 as well, and the sum is 0x0400 + 0x0020 + 0x0001 =
// 0x0421. One less in each channel gives 0.
const PackCase kPackCases[] = {
    {"wide green step", 16, 8, 4, 8, 0x0821},
    {"five-five-five step", 15, 8, 8, 8, 0x0421},
    {"below the first step, 565", 16, 7, 3, 7, 0},
    {"below the first step, 555", 15, 7, 7, 7, 0},
    {"white 565", 16, 255, 255, 255, 0xFFFF},
    {"white 555", 15, 255, 255, 255, 0x7FFF},
    {"any depth but 16 packs 5-5-5", 0, 255, 255, 255, 0x7FFF},
};

TEST(PixelLayout, PackRgbDropsLowBits) {
  for (const PackCase& c : kPackCases) {
    // The layout is read from this global, so it can be set directly without starting a display.
    display.colourDepth = c.depth;
    EXPECT_EQ(packRgb(c.r, c.g, c.b), c.expected) << c.name;
  }
}

struct ChannelCase {
  const char* name;
  uint8_t depth;
  Pixel16 pixel;
  const char* channel;
  uint8_t expected;
};
// A channel's bits are shifted to the top of a byte: six full green bits give 63 * 4 = 252, five
// give 31 * 8 = 248. A real channel therefore never reaches 255, which is left to mean that the
// text names none.
const ChannelCase kChannelCases[] = {
    {"full green 565", 16, 0xFFFF, "g", 252},
    {"full green 555", 15, 0xFFFF, "g", 248},
    {"bit 15 is not red in 555", 15, 0x8000, "r", 0},
    {"bit 15 is red in 565", 16, 0x8000, "r", 128},
    {"blue in both", 16, 0x001F, "b", 248},
    {"upper-case R is no channel", 16, 0x0000, "R", 255},
    {"other letter", 15, 0x0000, "x", 255},
    {"empty text", 16, 0xFFFF, "", 255},
    {"only the first letter counts", 16, 0xF800, "red", 248},
};

TEST(PixelLayout, ChannelOfPutsBitsAtTheTop) {
  for (const ChannelCase& c : kChannelCases) {
    display.colourDepth = c.depth;
    EXPECT_EQ(channelOf(c.pixel, c.channel), c.expected) << c.name;
  }
}

TEST(PixelLayout, RoundTripKeepsTheTopBits) {
  for (uint8_t depth : {uint8_t{15}, uint8_t{16}}) {
    display.colourDepth = depth;
    // Covers every channel value. With v = 7 in 5-6-5, red and blue come back as 0 but green as 4,
    // because green loses only two bits.
    for (int v = 0; v < 256; ++v) {
      const Pixel16 p = packRgb(v, v, v);
      EXPECT_EQ(channelOf(p, "r"), v & 0xF8);
      EXPECT_EQ(channelOf(p, "g"), depth == 16 ? (v & 0xFC) : (v & 0xF8));
      EXPECT_EQ(channelOf(p, "b"), v & 0xF8);
    }
  }
}

TEST(PixelLayout, DetectionFromMasks) {
  // Only the exact 5-6-5 masks give 16. One blue bit less, or no masks at all, falls back to 15.
  EXPECT_EQ(depthFromMasks(0xF800, 0x07E0, 0x001F), 16);
  EXPECT_EQ(depthFromMasks(0x7C00, 0x03E0, 0x001F), 15);
  EXPECT_EQ(depthFromMasks(0xF800, 0x07E0, 0x001E), 15);
  EXPECT_EQ(depthFromMasks(0, 0, 0), 15);
}

// ---- start-up ---------------------------------------------------------------------

class StartUp : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    machine.baseDirectory = testsupport::makeFixtureData();
  }
};

TEST_F(StartUp, LayoutDetectedFromTheBackBuffer) {
  struct Case { uint32_t r, g, b; uint8_t depth; };
  for (const Case& c : {Case{0xF800, 0x07E0, 0x001F, 16}, Case{0x7C00, 0x03E0, 0x001F, 15},
                        Case{0xF800, 0x07E0, 0x001E, 15}}) {
    // Each case runs a whole start-up, so it begins from a reset state, with the fixture directory
    // and the masks set before the start reads them.
    testsupport::resetAll();
    machine.baseDirectory = testsupport::makeFixtureData();
    machine.redMask = c.r;
    machine.greenMask = c.g;
    machine.blueMask = c.b;
    ASSERT_FALSE(testsupport::startUp());
    EXPECT_EQ(display.colourDepth, c.depth);
    EXPECT_FALSE(machine.locked) << "the detection lock is released";
  }
}

TEST_F(StartUp, EachDisplayFailureEndsWithItsMessageAndStatusZero) {
  struct Case {
    // A pointer to the member picks which step fails, so one loop covers them all.
    bool headless::Failures::*failure;
    const char* message;
  };
  const Case cases[] = {
      {&headless::Failures::displayCreate, "Couldn't create DirectDraw Object. \n"},
      {&headless::Failures::displayCooperative, "Couldn't set cooperative level.\n"},
      {&headless::Failures::displayMode, "Couldn't set the display mode.\n"},
      {&headless::Failures::displayPrimary, "Couldn't create primary surface.\n"},
      {&headless::Failures::displayBackBuffer, "Couldn't create a back surface.\n"},
  };
  for (const Case& c : cases) {
    testsupport::resetAll();
    machine.baseDirectory = testsupport::makeFixtureData();
    machine.fail.*c.failure = true;
    // An empty optional is not equal to 0, so this also proves that the program ended.
    EXPECT_EQ(testsupport::startUp(), 0) << c.message;
    // ASSERT guards the index below; exactly one message also shows that no later step reported a
    // failure of its own.
    ASSERT_EQ(machine.debugWrites.size(), 1u) << c.message;
    EXPECT_EQ(machine.debugWrites[0], c.message);
    EXPECT_FALSE(machine.displayObject) << "released: " << c.message;
    EXPECT_FALSE(machine.primarySurface) << "released: " << c.message;
    EXPECT_FALSE(machine.windowExists) << "window destroyed: " << c.message;
    EXPECT_TRUE(machine.stdoutWrites.empty());
    // The layout is detected from the back buffer, so a depth still at 0 shows that start-up
    // stopped before that.
    EXPECT_EQ(display.colourDepth, 0) << "nothing after the failed step ran";
  }
}

// Unlike the display failures, this one leaves no debug text and no message box, and the display
// object must not exist afterwards.
TEST_F(StartUp, WindowFailureEndsSilentlyWithStatusZero) {
  machine.fail.window = true;
  EXPECT_EQ(testsupport::startUp(), 0);
  EXPECT_TRUE(machine.debugWrites.empty());
  EXPECT_TRUE(machine.messageBoxes.empty());
  EXPECT_FALSE(machine.displayObject);
}

TEST_F(StartUp, SetsTheDefaults) {
  ASSERT_FALSE(testsupport::startUp());
  EXPECT_EQ(game.boardCols, 6);
  EXPECT_EQ(game.boardRows, 6);
  EXPECT_EQ(game.gameRunning, 0);
  EXPECT_EQ(game.currentPlayer, 0);
  EXPECT_EQ(game.opponent, Opponent::Unchosen);
  EXPECT_EQ(game.players[1].red, 13);
  EXPECT_EQ(game.players[1].green, 2);
  EXPECT_EQ(game.players[1].blue, 2);
  EXPECT_EQ(game.players[2].red, 0);
  EXPECT_EQ(game.players[2].green, 0);
  EXPECT_EQ(game.players[2].blue, 6);
  // The cursor starts in the middle of the 1024 by 768 screen.
  EXPECT_EQ(mouse.cursorX, 512);
  EXPECT_EQ(mouse.cursorY, 384);
  EXPECT_EQ(panel.hotspots[Quit].left, 153);
  EXPECT_EQ(panel.hotspots[Quit].bottom, 234);
}

// ---- main loop and frame step -----------------------------------------------------

class Running : public StartUp {
 protected:
  // Start-up is done but the loop has not run yet, so the first pass in a test is the program's
  // first.
  void SetUp() override {
    StartUp::SetUp();
    ASSERT_FALSE(testsupport::startUp());
  }
};

TEST_F(Running, TicksNeedMoreThanTwentyFiveMilliseconds) {
  ASSERT_FALSE(testsupport::pass());
  EXPECT_EQ(frame.tickCount, 1u) << "the first call always ticks";
  const int flips = machine.flips;
  // The test moves the clock by hand between passes, which lets it hit the limit exactly: a
  // difference of 25 must not tick, 26 must.
  machine.clock += 25;
  ASSERT_FALSE(testsupport::pass());
  EXPECT_EQ(frame.tickCount, 1u) << "25 ms is not enough";
  EXPECT_EQ(machine.flips, flips);
  // The time counts from the last tick, not from the last pass; otherwise this single millisecond
  // would not be enough.
  machine.clock += 1;
  ASSERT_FALSE(testsupport::pass());
  EXPECT_EQ(frame.tickCount, 2u) << "26 ms after the last tick";
  EXPECT_EQ(machine.flips, flips + 1);
}

TEST_F(Running, TicksGoOnAcrossTheClockWrap) {
  // Starts 30 below the highest 32-bit value, at 4294967265, so that the steps below carry the
  // clock over its end.
  machine.clock = 4294967295u - 30;
  ASSERT_FALSE(testsupport::pass());
  const uint32_t ticks = frame.tickCount;
  machine.clock += 26;  // wraps to 21
  ASSERT_FALSE(testsupport::pass());
  EXPECT_EQ(frame.tickCount, ticks + 1);
  // The time kept is the clock at the tick itself, here 4294967291.
  EXPECT_EQ(frame.lastTickTime, 4294967295u - 30 + 26);
  // This step runs past the top of the clock to 20. Unsigned subtraction still gives 20 -
  // 4294967291 = 25, so no tick; one more millisecond gives 26 and ticks. A plain comparison of
  // the two times would go wrong here.
  machine.clock += 25;
  ASSERT_FALSE(testsupport::pass());
  EXPECT_EQ(frame.tickCount, ticks + 1);
  machine.clock += 1;
  ASSERT_FALSE(testsupport::pass());
  EXPECT_EQ(frame.tickCount, ticks + 2);
}

TEST_F(Running, TurnPassesAtTheEndOfEveryCallTickOrNot) {
  ASSERT_FALSE(testsupport::pass());
  game.currentPlayer = 1;
  game.turnDone = 1;
  // One millisecond is too little for a tick, so the change from player 1 to 2 has to come from
  // the pass itself. The second half repeats it with a tick, from 2 back to 1.
  machine.clock += 1;  // no tick
  ASSERT_FALSE(testsupport::pass());
  EXPECT_EQ(game.currentPlayer, 2);
  EXPECT_EQ(game.turnDone, 0);
  game.turnDone = 1;
  ASSERT_FALSE(testsupport::tick());
  EXPECT_EQ(game.currentPlayer, 1);
}

TEST_F(Running, EscapeEndsWithStatusZeroAndNoFrameStepAfterRelease) {
  ASSERT_FALSE(testsupport::tick(3));
  const uint32_t ticks = frame.tickCount;
  const int flips = machine.flips;
  machine.events.push_back({platform::EventKind::KeyDown, platform::kKeyEscape});
  // Makes sure that the missing tick is due to Escape and not to the clock.
  machine.clock += 100;  // a tick would be due
  // Escape releases the display within this pass, so a frame step after it would draw on surfaces
  // that are gone.
  EXPECT_EQ(testsupport::pass(), 0);
  EXPECT_EQ(frame.tickCount, ticks);
  EXPECT_EQ(machine.flips, flips);
  EXPECT_FALSE(machine.displayObject);
  EXPECT_FALSE(machine.primarySurface);
  EXPECT_FALSE(machine.windowExists);
  EXPECT_FALSE(machine.inputDevice) << "shutdown closed the mouse";
}

TEST_F(Running, QuitFlagEndsTheLoopAfterTheTickThatSetIt) {
  ASSERT_FALSE(testsupport::tick());
  panel.quitRequested = 1;  // as the quit button does inside a tick
  game.currentPlayer = 1;
  game.turnDone = 1;
  const uint32_t ticks = frame.tickCount;
  machine.clock += 100;
  // The flag is seen before the next frame step, although 100 ms have passed and a tick is due.
  EXPECT_EQ(testsupport::pass(), 0);
  EXPECT_EQ(frame.tickCount, ticks) << "no frame step after the quit flag";
  // This differs from Escape, which releases the display itself; both ways close the mouse.
  EXPECT_TRUE(machine.displayObject) << "the display is left to the end of the process";
  EXPECT_FALSE(machine.inputDevice);
}

TEST_F(Running, FailedLockDrawsNothingButStillFlipsAndReadsTheMouse) {
  ASSERT_FALSE(testsupport::tick());
  machine.fail.lock = true;
  const uint32_t ticks = frame.tickCount;
  const int flips = machine.flips;
  // Pending motion shows whether the mouse is still read in a tick that can't draw: the cursor
  // goes from 512 to 522.
  machine.pendingDX = 10;
  ASSERT_FALSE(testsupport::tick());
  EXPECT_EQ(frame.tickCount, ticks + 1) << "a tick whose lock failed still counts";
  EXPECT_EQ(machine.flips, flips + 1);
  EXPECT_EQ(mouse.cursorX, 522);
}

// A plain TEST without the fixture class, so it does its own reset. The pitch has to be in place
// before start-up.
TEST(WidePitch, DrawingStepsRowsByThePitch) {
  testsupport::resetAll();
  machine.baseDirectory = testsupport::makeFixtureData();
  // In bytes: 1024 pixels of two bytes, then 64 bytes of padding.
  machine.pitch = 2048 + 64;
  ASSERT_FALSE(testsupport::startUp());
  ASSERT_FALSE(testsupport::pass());
  const Picture& bg = pictures.backgroundImage;
  // Code that stepped by 2048 would get row 0 right and then slip 64 bytes, or 32 pixels, further
  // with each row. Rows 1 and 767 show the first and the last of that drift, and column 1023 is
  // the pixel next to the padding.
  for (int y : {0, 1, 200, 767}) {
    for (int x : {300, 1023}) {
      // The picture's rows are 1024 apart whatever the screen's pitch; each byte is looked up in
      // its colour table.
      EXPECT_EQ(headless::pixel(x, y), bg.colours[bg.image.pixels[y * 1024 + x]]) << x << "," << y;
    }
  }
  // The padding at the end of each row stays untouched.
  for (int y = 0; y < 768; ++y) {
    const uint8_t* pad = machine.backBuffer.data() + static_cast<size_t>(y) * machine.pitch + 2048;
    // ASSERT stops at the first bad byte; a wrong pitch could otherwise report up to 768 * 64 =
    // 49152 failures.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(pad[i], 0) << "row " << y;
  }
}

}  // namespace
