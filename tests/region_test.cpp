// The changed region: every drawing call adds what it writes, and a flip sends only that. The
// headless machine's region check compares each flipped picture with the one before, as a
// screen that sends every changed pixel would, and counts the changed pixels that lie outside
// the region the flip was given; none may.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "game/match.h"
#include "game/effects.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "io/mouse.h"
#include "platform/headless/headless.h"
#include "support/fixture.h"

using headless::machine;

namespace {

// ---- the region's bookkeeping --------------------------------------------------------------

bool covered(int x, int y) {
  for (int i = 0; i < display.changed.count; ++i) {
    const platform::Rect& r = display.changed.rects[i];
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  }
  return false;
}

TEST(ChangedRegion, RectanglesAreClippedToTheScreenAndEmptyOnesLeftOut) {
  struct Case {
    const char* name;
    platform::Rect in;
    int count;
    platform::Rect out;
  };
  const Case cases[] = {
      {"inside", {10, 20, 30, 40}, 1, {10, 20, 30, 40}},
      {"over the left and top edges", {-5, -7, 20, 20}, 1, {0, 0, 15, 13}},
      {"over the right and bottom edges", {1000, 760, 70, 44}, 1, {1000, 760, 24, 8}},
      {"the whole screen and more", {-100, -100, 5000, 5000}, 1, {0, 0, 1024, 768}},
      {"right of the screen", {1024, 0, 10, 10}, 0, {}},
      {"below the screen", {0, 768, 10, 10}, 0, {}},
      {"left of the screen", {-10, 5, 10, 10}, 0, {}},
      {"no width", {5, 5, 0, 10}, 0, {}},
      {"negative height", {5, 5, 10, -1}, 0, {}},
      {"far off, no overflow", {2147483000, 2147483000, 2000, 2000}, 0, {}},
  };
  for (const Case& c : cases) {
    resetDisplay();
    markChanged(c.in.x, c.in.y, c.in.w, c.in.h);
    ASSERT_EQ(display.changed.count, c.count) << c.name;
    if (c.count == 0) continue;
    const platform::Rect& r = display.changed.rects[0];
    EXPECT_EQ(r.x, c.out.x) << c.name;
    EXPECT_EQ(r.y, c.out.y) << c.name;
    EXPECT_EQ(r.w, c.out.w) << c.name;
    EXPECT_EQ(r.h, c.out.h) << c.name;
  }
}

TEST(ChangedRegion, ARectangleInsideOneAlreadyThereAddsNothing) {
  resetDisplay();
  markChanged(100, 100, 50, 50);
  markChanged(110, 120, 10, 10);
  markChanged(100, 100, 50, 50);
  EXPECT_EQ(display.changed.count, 1);
  markChanged(140, 140, 20, 5);  // sticks out: a rectangle of its own
  EXPECT_EQ(display.changed.count, 2);
}

// Far more rectangles than the region has room for, scattered over the screen: the count stays
// within the room and every pixel of every rectangle stays covered.
TEST(ChangedRegion, AFullRegionMergesAndStillCoversEveryRectangle) {
  resetDisplay();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> x(-20, 1030), y(-20, 770), size(1, 60);
  std::vector<platform::Rect> added;
  for (int i = 0; i < 500; ++i) {
    const platform::Rect r{x(rng), y(rng), size(rng), size(rng)};
    markChanged(r.x, r.y, r.w, r.h);
    added.push_back(r);
    ASSERT_LE(display.changed.count, ChangedRegion::kCapacity);
  }
  EXPECT_EQ(display.changed.count, ChangedRegion::kCapacity);
  for (const platform::Rect& r : added) {
    for (int py = r.y; py < r.y + r.h; ++py) {
      for (int px = r.x; px < r.x + r.w; ++px) {
        if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight) continue;
        ASSERT_TRUE(covered(px, py)) << px << "," << py;
      }
    }
  }
}

// ---- the whole program with the region check on ---------------------------------------------

class RegionCheck : public testsupport::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    machine.checkRegion = true;
    ASSERT_FALSE(testsupport::startUp().has_value());
    ASSERT_FALSE(testsupport::tick().has_value());  // composes the screen
  }

 public:

  void ticks(int n) { ASSERT_FALSE(testsupport::tick(n).has_value()); }
  void moveTo(int x, int y) {
    machine.pendingDX += x - mouse.cursorX;
    machine.pendingDY += y - mouse.cursorY;
  }
  void click(int x, int y) {
    moveTo(x, y);
    machine.leftDown = true;
    ticks(1);
    machine.leftDown = false;
    ticks(1);
  }
  // Clicks until the animations of the move have settled.
  void settle() {
    for (int i = 0; i < 400 && (anyGrowActive() || effects.flipsActive || effects.jumpInFlight); ++i) ticks(1);
  }
  // A move of the player to move: the first stone with a target at (dc, dr), or any move.
  bool move(int dc, int dr) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int c = 0; c < game.boardCols; ++c) {
        for (int r = 0; r < game.boardRows; ++r) {
          if (cellAt(c, r).owner != game.currentPlayer) continue;
          for (int tc = 0; tc < game.boardCols; ++tc) {
            for (int tr = 0; tr < game.boardRows; ++tr) {
              const int ddc = tc - c, ddr = tr - r;
              if (ddc < -2 || ddc > 2 || ddr < -2 || ddr > 2 || cellAt(tc, tr).owner != 0) continue;
              if (pass == 0 && (ddc != dc || ddr != dr)) continue;
              click(cellAt(c, r).x + 27, cellAt(c, r).y + 27);
              click(cellAt(tc, tr).x + 27, cellAt(tc, tr).y + 27);
              settle();
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  void expectNoMiss(const char* what) {
    EXPECT_EQ(machine.missedPixels, 0)
        << what << ": first changed pixel outside the region at " << machine.firstMissX << ","
        << machine.firstMissY << " in flip " << machine.firstMissFlip;
  }
};

TEST_F(RegionCheck, CatchesAWriteThatWasNotMarked) {
  // The check itself: a pixel written behind the region's back is seen.
  const long before = machine.changedPixels;
  ASSERT_TRUE(lockBackBuffer());
  screenAt(500, 400) = static_cast<Pixel16>(screenAt(500, 400) ^ 0xFFFF);
  unlockBackBuffer();
  ASSERT_TRUE(flipPages());
  EXPECT_EQ(machine.missedPixels, 1);
  EXPECT_EQ(machine.firstMissX, 500);
  EXPECT_EQ(machine.firstMissY, 400);
  EXPECT_EQ(machine.changedPixels, before + 1);
}

TEST_F(RegionCheck, AFailedFlipKeepsTheRegionForTheNext) {
  ASSERT_TRUE(lockBackBuffer());
  markChanged(300, 300, 4, 4);
  screenAt(301, 301) = static_cast<Pixel16>(screenAt(301, 301) ^ 0xFFFF);
  EXPECT_FALSE(flipPages());  // still locked
  unlockBackBuffer();
  ASSERT_TRUE(flipPages());
  EXPECT_EQ(machine.missedPixels, 0);
  EXPECT_EQ(display.changed.count, 0);
}

// Whole stretches of play, each with the check on from the first picture.
TEST_F(RegionCheck, EveryChangedPixelLiesInsideTheRegion) {
  struct Scenario {
    const char* name;
    std::function<void(RegionCheck&)> play;
  };
  const Scenario scenarios[] = {
      {"the start screen idling: the scroller and its blinking block",
       [](RegionCheck& t) { t.ticks(600); }},
      {"the hand over the whole screen and its edges",
       [](RegionCheck& t) {
         const int spots[][2] = {{0, 0}, {1023, 0}, {1023, 767}, {0, 767}, {990, 740}, {512, 384}, {5, 700}};
         for (const auto& p : spots) {
           t.moveTo(p[0], p[1]);
           t.ticks(2);
         }
       }},
      {"every panel button: sizes, colours held, faces, the ball's pages, Start and Stop",
       [](RegionCheck& t) {
         const int buttons[][2] = {{56, 168}, {107, 168}, {39, 182}, {38, 218}, {990, 540}, {990, 380},
                                   {50, 360}, {160, 360}, {179, 169}, {179, 197}};
         for (const auto& b : buttons) {
           t.click(b[0], b[1]);
           t.ticks(3);
         }
         const int colours[][2] = {{115, 65}, {115, 82}, {115, 99}, {221, 64}, {221, 81}, {221, 98}};
         for (const auto& b : colours) {
           t.moveTo(b[0], b[1]);
           machine.rightDown = true;
           t.ticks(12);
           machine.rightDown = false;
           t.ticks(2);
         }
       }},
      {"a clone, a jump, the flips, a game against a human to its end",
       [](RegionCheck& t) {
         t.click(56, 168);  // fewer columns
         t.click(39, 182);  // fewer rows
         t.click(179, 169);  // Start
         t.settle();
         ASSERT_TRUE(game.gameRunning);
         ASSERT_TRUE(t.move(1, 0));   // a clone
         ASSERT_TRUE(t.move(2, 0) || t.move(0, 2));  // a jump
         for (int i = 0; i < 200 && game.gameRunning && !game.gameOver; ++i) {
           if (!t.move(1, 1)) t.ticks(1);
         }
         EXPECT_TRUE(game.gameOver);
         t.ticks(100);  // the result and the counts standing
       }},
      {"a game against the computer",
       [](RegionCheck& t) {
         t.click(990, 540);  // against the computer
         t.click(179, 169);
         t.settle();
         for (int i = 0; i < 60 && game.gameRunning && !game.gameOver; ++i) {
           if (game.currentPlayer != 1 || !t.move(2, 2)) t.ticks(3);
         }
         t.ticks(40);
       }},
      {"the hand standing still over the scroller as it types and blinks, then on a button",
       [](RegionCheck& t) {
         t.moveTo(30, 495);
         t.ticks(400);
         t.moveTo(179, 169);  // Start glows under the hand
         t.ticks(20);
         t.moveTo(185, 171);  // a step within the glow, then off it
         t.ticks(5);
         t.moveTo(600, 100);
         t.ticks(5);
       }},
      {"failed locks, a lost mouse and the Right-arrow pause",
       [](RegionCheck& t) {
         machine.fail.lock = true;
         t.moveTo(700, 500);
         t.ticks(5);
         machine.fail.lock = false;
         t.ticks(3);
         machine.fail.readFail = 1;
         t.ticks(3);
         machine.arrowPolls = 30;
         t.ticks(3);
       }},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    testsupport::resetAll();
    machine.checkRegion = true;
    ASSERT_FALSE(testsupport::startUp().has_value());
    ASSERT_FALSE(testsupport::tick().has_value());
    s.play(*this);
    EXPECT_GT(machine.changedPixels, 786432 / 2) << s.name << ": the composed screen and more";
    expectNoMiss(s.name);
  }
}

// A waiting start screen with the hand standing still sends only what the scroller types: the
// hand is erased and drawn again and the buttons' glows put out in every tick, and neither
// changes a pixel. Once the hand moves or a glow goes on or off, their rectangles go out again.
TEST_F(RegionCheck, AWaitingScreenSendsOnlyTheScrollersCharacters) {
  auto sentArea = [] {
    long area = 0;
    for (int i = 0; i < machine.changedCount; ++i) area += long{machine.changed[i].w} * machine.changed[i].h;
    return area;
  };
  auto mostSent = [&](int n) {
    long most = 0;
    for (int i = 0; i < n; ++i) {
      const int flips = machine.flips;
      ticks(1);
      if (machine.flips != flips) most = std::max(most, sentArea());
    }
    return most;
  };
  moveTo(600, 650);
  ticks(3);
  // Two character cells at most: the one typed and the running block after it.
  EXPECT_LE(mostSent(200), 2 * 8 * 12) << "the still hand or the unlit glows were sent again";
  moveTo(610, 650);
  ticks(1);
  EXPECT_GE(sentArea(), kCursorWidth * kCursorHeight) << "a hand that moved is sent";
  moveTo(179, 169);  // over Start: its glow goes on
  ticks(2);
  moveTo(600, 650);  // and off again
  ticks(1);
  EXPECT_GT(sentArea(), kCursorWidth * kCursorHeight + 100) << "the glow put out is sent";
  expectNoMiss("a waiting screen");
}

// The same check in the replay tool, switched on from the environment: a replayed game with
// moves, Stop and the hand at the screen's edge reports no pixel outside the region.
TEST(RegionCheckInReplay, TheEnvironmentSwitchesItOnAndTheReplayRunsClean) {
  struct Setting {
    const char* value;
    bool on;
  };
  for (const Setting& s : {Setting{"1", true}, Setting{"0", false}, Setting{nullptr, false}}) {
    if (s.value != nullptr) setenv("ZOLBAX_CHECK_REGION", s.value, 1);
    else unsetenv("ZOLBAX_CHECK_REGION");
    headless::reset();
    EXPECT_EQ(machine.checkRegion, s.on) << (s.value ? s.value : "unset");
  }
  setenv("ZOLBAX_CHECK_REGION", "1", 1);
  std::string script = "ticks 3\nclick 990 380\nticks 5\nclick 170 168\nticks 40\n";
  auto move = [&](int c, int r, int c2, int r2) {
    script += "click " + std::to_string(434 + 65 * c) + " " + std::to_string(224 + 65 * r) + "\nticks 3\n";
    script += "click " + std::to_string(434 + 65 * c2) + " " + std::to_string(224 + 65 * r2) + "\nticks 60\n";
  };
  move(0, 0, 1, 1);  // a clone
  move(0, 5, 0, 3);  // a jump
  move(1, 1, 1, 2);
  move(5, 0, 3, 0);
  move(1, 1, 2, 1);  // player 2 has no stone left: the end of the game
  script += "moveto 1023 767\nticks 5\nclick 179 197\nticks 60\ndump\n";
  const auto run = testsupport::replay(script);
  unsetenv("ZOLBAX_CHECK_REGION");
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_NE(run.lines[0].find("\"wins\":[1,0]"), std::string::npos) << "the game was decided: " << run.lines[0];
  EXPECT_EQ(run.err.find("outside the changed region"), std::string::npos) << run.err;
}

}  // namespace
