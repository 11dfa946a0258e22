// A long run of random play in one process: mouse motion, clicks anywhere, the right button
// held and released, every panel button but Quit, both opponents, whole games to their end.
// Nothing may crash, the counts must always agree with the board once it has settled, and
// after start-up the program must not allocate at all. Every flip is checked against the one
// before it: a pixel that changed outside the region the drawing calls gave the flip would be
// missing from the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "support/alloc_counter.h"
#include "game/match.h"
#include "game/effects.h"
#include "io/mouse.h"
#include "platform/headless/headless.h"
#include "support/fixture.h"
#include "ui/panel.h"

using headless::machine;

namespace {

struct Point {
  int x, y;
};

// Centres of the panel's buttons, Quit left out: a soak must not end itself.
constexpr Point kButtons[] = {
    {56, 168}, {107, 168}, {39, 182}, {38, 218}, {179, 169}, {179, 197},  // sizes, Start, Stop
    {115, 65}, {115, 82},  {115, 99}, {221, 64}, {221, 81},  {221, 98},   // colours
    {990, 380}, {990, 540},                                                // faces
    {50, 360},  {160, 360},                                                // the ball's areas
};
constexpr int kColourButtons[] = {6, 7, 8, 9, 10, 11};

bool inQuit(int x, int y) { return x >= 153 && x <= 205 && y >= 216 && y <= 234; }

class Soak {
 public:
  explicit Soak(uint32_t seed) : rng_(seed) {}

  // Runs until `total` ticks have passed. False when the program ended.
  bool run(long total) {
    while (ticks_ < total) {
      if (!act()) return false;
    }
    return true;
  }

  long ticks() const { return ticks_; }
  long gamesDecided() const { return decided_; }
  long gamesStarted() const { return started_; }
  long movesCommitted() const { return moves_; }
  long countMismatches() const { return mismatches_; }
  long badStates() const { return badStates_; }

 private:
  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  bool tick() {
    // The backend records every sample started; keep its record from growing without end
    // (clear keeps the reserved room, so this does not allocate).
    if (machine.sounds.size() > 1000) machine.sounds.clear();
    const uint8_t wasOver = game.gameOver;
    const uint8_t wasRunning = game.gameRunning;
    const int32_t before = game.players[1].pieces + game.players[2].pieces;
    if (testsupport::tick(1)) return false;
    ++ticks_;
    if (!wasOver && game.gameOver) ++decided_;
    if (!wasRunning && game.gameRunning) ++started_;
    if (game.turnDone || before != game.players[1].pieces + game.players[2].pieces) ++changes_;
    check();
    return true;
  }

  void moveTo(int x, int y) {
    machine.pendingDX = x - mouse.cursorX;
    machine.pendingDY = y - mouse.cursorY;
  }

  bool click(int x, int y) {
    if (inQuit(x, y)) return tick();
    moveTo(x, y);
    machine.leftDown = true;
    if (!tick()) return false;
    machine.leftDown = false;
    return tick();
  }

  bool settled() const {
    return !anyGrowActive() && !effects.flipsActive && !effects.jumpInFlight;
  }

  // What must hold after every tick.
  void check() {
    if (mouse.cursorX < 0 || mouse.cursorX > kCursorMaxX || mouse.cursorY < 0 ||
        mouse.cursorY > kCursorMaxY || game.boardCols < 5 || game.boardCols > 10 ||
        game.boardRows < 5 || game.boardRows > 10 || game.players[1].pieces < 0 ||
        game.players[2].pieces < 0) {
      ++badStates_;
    }
    for (int p = 1; p <= 2; ++p) {
      const PlayerRecord& r = game.players[p];
      if (r.red < 0 || r.red > 15 || r.green < 0 || r.green > 15 || r.blue < 0 || r.blue > 15) {
        ++badStates_;
      }
    }
    // Once nothing moves, the counts are the stones on the board (a stopped game may have
    // frozen growths, which the settled test excludes).
    if ((game.gameRunning || game.gameOver) && settled()) {
      int owned[3] = {0, 0, 0};
      for (int c = 0; c < game.boardCols; ++c) {
        for (int r = 0; r < game.boardRows; ++r) {
          const int owner = cellAt(c, r).owner;
          if (owner < 0 || owner > 2) ++badStates_;
          else ++owned[owner];
        }
      }
      if (owned[1] != game.players[1].pieces || owned[2] != game.players[2].pieces) ++mismatches_;
    }
  }

  bool humanToMove() const {
    return game.gameRunning && settled() && !(game.currentPlayer == 2 && game.opponent == Opponent::Computer);
  }

  // A plausible human move: select one of the mover's stones, or commit to a marked square.
  bool playMove() {
    Point picks[100];
    int n = 0;
    for (int c = 0; c < game.boardCols; ++c) {
      for (int r = 0; r < game.boardRows; ++r) {
        const Cell& cell = cellAt(c, r);
        const bool wanted = game.selectionActive ? cell.mark != Mark::None : cell.owner == game.currentPlayer;
        if (wanted) picks[n++] = Point{cell.x + uniform(0, 55), cell.y + uniform(0, 55)};
      }
    }
    if (n == 0) return tick();
    if (game.selectionActive) ++moves_;
    const Point p = picks[uniform(0, n - 1)];
    return click(p.x, p.y);
  }

  bool act() {
    const int r = uniform(0, 999);
    if (humanToMove() && r < 600) return playMove();
    if (r < 700) {
      machine.pendingDX = uniform(-300, 300);
      machine.pendingDY = uniform(-300, 300);
      return tick();
    }
    if (r < 760) return click(uniform(0, 1023), uniform(0, 767));
    if (r < 800) {
      // The right button, held for a while over a colour button or anywhere.
      if (uniform(0, 1) == 0) {
        const Point b = kButtons[kColourButtons[uniform(0, 5)]];
        moveTo(b.x, b.y);
      }
      machine.rightDown = true;
      for (int held = uniform(1, 20); held > 0; --held) {
        if (!tick()) return false;
      }
      machine.rightDown = false;
      return tick();
    }
    if (r < 900) {
      if (game.gameRunning) return tick();
      // Mostly Start, otherwise any other button.
      const Point b = uniform(0, 2) == 0 ? kButtons[uniform(0, 15)] : kButtons[4];
      return click(b.x, b.y);
    }
    if (r < 902) return click(kButtons[5].x, kButtons[5].y);  // Stop
    if (r < 960) {
      const Point b = kButtons[uniform(0, 15)];
      return click(b.x, b.y);
    }
    for (int idle = uniform(1, 5); idle > 0; --idle) {
      if (!tick()) return false;
    }
    return true;
  }

  std::mt19937 rng_;
  long ticks_ = 0, decided_ = 0, started_ = 0, moves_ = 0, changes_ = 0;
  long mismatches_ = 0, badStates_ = 0;
};

long soakTicks() {
  if (const char* env = std::getenv("ZOLBAX_SOAK_TICKS")) return std::atol(env);
  return 20000;
}

TEST(Soak, RandomPlayHoldsUpAndAllocatesNothingAfterStartUp) {
  testsupport::resetAll();
  machine.checkRegion = true;  // the copy it compares with is made at start-up
  ASSERT_FALSE(testsupport::startUp());
  // Room for the backend's sound record, made before counting starts.
  machine.sounds.reserve(4096);
  ASSERT_FALSE(testsupport::tick(1));  // the first tick composes the screen

  Soak soak(20261216);
  alloccount::reset();
  alloccount::arm();
  const bool ran = soak.run(soakTicks());
  alloccount::disarm();

  ASSERT_TRUE(ran) << "the program ended after " << soak.ticks() << " ticks";
  std::printf("soak: %ld ticks, %ld games started, %ld decided, %ld moves, %zu allocations\n",
              soak.ticks(), soak.gamesStarted(), soak.gamesDecided(), soak.movesCommitted(),
              alloccount::count());
  EXPECT_EQ(soak.badStates(), 0);
  EXPECT_EQ(soak.countMismatches(), 0);
  EXPECT_GT(machine.changedPixels, 0);
  EXPECT_EQ(machine.missedPixels, 0) << "first changed pixel outside the region: "
                                     << machine.firstMissX << "," << machine.firstMissY
                                     << " in flip " << machine.firstMissFlip;
  EXPECT_GT(soak.gamesStarted(), 0);
  EXPECT_GT(soak.gamesDecided(), 0) << "no game was played to its end";
  if (alloccount::available()) {
    EXPECT_EQ(alloccount::count(), 0u) << "heap allocations after start-up";
  }
}

// The counter itself must see what it is meant to catch, or a zero above would prove nothing.
TEST(Soak, TheAllocationCounterSeesNewAndMalloc) {
  if (!alloccount::available()) GTEST_SKIP() << "the sanitizer owns the allocator";
  alloccount::reset();
  alloccount::arm();
  // Through volatile pointers, so that the compiler can't leave the pair out.
  int* volatile p = new int(3);
  void* volatile q = std::malloc(16);
  alloccount::disarm();
  std::free(q);
  delete p;
  EXPECT_EQ(alloccount::count(), 2u);
}

}  // namespace
