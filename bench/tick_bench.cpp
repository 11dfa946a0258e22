// One whole frame step on the headless backend, in the heaviest ticks the game has: the first
// full composition, a 10 x 10 board reset, a click that marks 24 targets, a landing that
// converts 8 stones, a jump step, the computer's move in a crowded position, and an idle tick.
// Each iteration times exactly one tick; the state it needs is set up with the timer paused.
// Besides Google Benchmark's own figures, each case reports the median and the maximum of its
// single ticks in microseconds, and the maximum of the processor time the game's thread spent
// in one tick (max_cpu_us: what the tick cost itself, without the time other programs took the
// processor from it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/frame.h"
#include "game/match.h"
#include "game/effects.h"
#include "game/levels.h"
#include "io/mouse.h"
#include "platform/headless/headless.h"
#include "ui/drawing.h"
#include "bench_common.h"

using headless::machine;

namespace {

std::string dataParent() {
  if (const char* env = std::getenv("ZOLBAX_DATA")) {
    return std::filesystem::path(env).parent_path().string();
  }
  return ZOLBAX_BUILD_DIR;
}

// A program just started, with its screen composed.
void startProgram() {
  headless::reset();
  machine.baseDirectory = dataParent();
  resetProgramState();
  if (!initApp()) std::abort();
  machine.sounds.reserve(1 << 16);
  machine.clock += 26;
  mainLoopPass();
}

struct TickTime {
  double wall;  // seconds
  double cpu;   // seconds of this thread's processor time
};

// One tick, timed.
TickTime timedTick() {
  machine.clock += 26;
  const double c0 = benchcommon::threadSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  mainLoopPass();
  const auto t1 = std::chrono::steady_clock::now();
  const double c1 = benchcommon::threadSeconds();
  if (machine.sounds.size() > 60000) machine.sounds.clear();
  return {std::chrono::duration<double>(t1 - t0).count(), c1 - c0};
}

// Puts the cursor at (x, y) with the left button just released: the next tick sees a click.
void clickNextTickAt(int x, int y) {
  mouse.cursorX = x;
  mouse.cursorY = y;
  mouse.leftHeld = true;
  machine.leftDown = false;
  machine.pendingDX = machine.pendingDY = 0;
}

// A running game on an empty 10 x 10 board of two humans, nothing animating.
void emptyRunningBoard(int mode) {
  game.gameRunning = 0;
  game.boardCols = game.boardRows = 10;
  game.opponent = static_cast<Opponent>(mode);
  resetBoard();  // draws; the back buffer is left unlocked between ticks, which headless allows
  for (GrowEffect& g : effects.grows) g.frames = 0;
  for (int c = 0; c < 10; ++c) {
    for (int r = 0; r < 10; ++r) cellAt(c, r).owner = 0;
  }
  game.players[1].pieces = game.players[2].pieces = 0;
  game.gameRunning = 1;
  game.gameOver = 0;
  game.currentPlayer = 1;
  game.turnDone = 0;
}

void place(int c, int r, int owner) {
  cellAt(c, r).owner = owner;
  game.players[owner].pieces += 1;
}

void report(benchmark::State& state, std::vector<double>& samples, double maxCpu) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return;
  state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
  state.counters["max_us"] = samples.back() * 1e6;
  state.counters["max_cpu_us"] = maxCpu * 1e6;
}

template <typename Prepare>
void runTicks(benchmark::State& state, Prepare prepare) {
  std::vector<double> samples;
  samples.reserve(1 << 16);
  double maxCpu = 0;
  for (auto _ : state) {
    prepare();
    const TickTime t = timedTick();
    samples.push_back(t.wall);
    maxCpu = std::max(maxCpu, t.cpu);
    state.SetIterationTime(t.wall);
  }
  report(state, samples, maxCpu);
}

void BM_FirstComposition(benchmark::State& state) {
  startProgram();
  runTicks(state, [] { drawing.screenDrawn = 0; });
}
BENCHMARK(BM_FirstComposition)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Reset10x10(benchmark::State& state) {
  startProgram();
  runTicks(state, [] {
    game.gameRunning = 0;
    game.boardCols = game.boardRows = 10;
    clickNextTickAt(107, 168);  // the columns' plus button, already at 10
  });
}
BENCHMARK(BM_Reset10x10)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ClickMarks24Targets(benchmark::State& state) {
  startProgram();
  runTicks(state, [] {
    emptyRunningBoard(2);
    place(4, 4, 1);
    place(0, 0, 2);
    game.selectionActive = 0;
    game.marksShown = 0;
    clickNextTickAt(cellAt(4, 4).x + 20, cellAt(4, 4).y + 20);
  });
}
BENCHMARK(BM_ClickMarks24Targets)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A jump of player 1 from (2, 4) onto (4, 4), which eight player-2 stones surround.
void prepareJumpInto8() {
  emptyRunningBoard(2);
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      if (dc != 0 || dr != 0) place(4 + dc, 4 + dr, 2);
    }
  }
  place(2, 4, 1);
  mouse.leftHeld = false;
  machine.leftDown = false;
}

void BM_LandingConverts8(benchmark::State& state) {
  startProgram();
  runTicks(state, [] {
    prepareJumpInto8();
    effects.jumpInFlight = 1;
    effects.jump = JumpFlight{2, 4, 4, 4, 0, 1};
    cellAt(2, 4).owner = 0;
    game.players[1].pieces -= 1;
    machine.clock += 26;
    mainLoopPass();  // the last drawn step; the timed tick lands
  });
}
BENCHMARK(BM_LandingConverts8)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_JumpStep(benchmark::State& state) {
  startProgram();
  prepareJumpInto8();
  runTicks(state, [] {
    if (!effects.jumpInFlight || effects.jump.steps < 1) {
      prepareJumpInto8();
      effects.jumpInFlight = 1;
      effects.jump = JumpFlight{2, 4, 4, 4, 20, 1};
      std::memset(effects.savedPixels, 0, sizeof effects.savedPixels);
    }
  });
}
BENCHMARK(BM_JumpStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Of many half-full 10 x 10 boards, the one that gives the computer the most moves to try.
std::vector<int> crowdedPosition() {
  std::vector<int> best;
  int bestMoves = -1;
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    std::mt19937 rng(seed);
    std::vector<int> owners(100, 0);
    for (int i = 0; i < 50; ++i) owners[i] = i < 25 ? 1 : 2;
    std::shuffle(owners.begin(), owners.end(), rng);
    int moves = 0;
    for (int c = 0; c < 10; ++c) {
      for (int r = 0; r < 10; ++r) {
        if (owners[c * 10 + r] != 2) continue;
        for (int dc = -2; dc <= 2; ++dc) {
          for (int dr = -2; dr <= 2; ++dr) {
            const int tc = c + dc, tr = r + dr;
            if (tc >= 0 && tc < 10 && tr >= 0 && tr < 10 && owners[tc * 10 + tr] == 0) ++moves;
          }
        }
      }
    }
    if (moves > bestMoves) {
      bestMoves = moves;
      best = owners;
    }
  }
  return best;
}

void BM_ComputerMove(benchmark::State& state) {
  startProgram();
  const std::vector<int> owners = crowdedPosition();
  runTicks(state, [&owners] {
    emptyRunningBoard(1);
    for (int c = 0; c < 10; ++c) {
      for (int r = 0; r < 10; ++r) {
        if (owners[c * 10 + r] != 0) place(c, r, owners[c * 10 + r]);
      }
    }
    game.currentPlayer = 2;
    effects.jumpInFlight = 0;
    mouse.leftHeld = false;
  });
}
BENCHMARK(BM_ComputerMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ticks while the top level thinks on its worker about the crowded 10 x 10 position, paced as
// the game paces them (26 ms apart): every tick of the wait, the one that commits the move, and
// the tick that could be the one and waits for the worker to pass its share of nodes.
void BM_TickWhileThinking(benchmark::State& state) {
  useThinkingThread(true);
  startProgram();
  levels.level = rules::kMaxLevel;
  const std::vector<int> owners = crowdedPosition();
  int searches = 0;
  runTicks(state, [&owners, &searches] {
    std::this_thread::sleep_for(std::chrono::milliseconds(26));
    if (levels.thinking != ThinkFor::Nothing) return;
    ++searches;
    emptyRunningBoard(1);
    for (int c = 0; c < 10; ++c) {
      for (int r = 0; r < 10; ++r) {
        if (owners[c * 10 + r] != 0) place(c, r, owners[c * 10 + r]);
      }
    }
    game.currentPlayer = 2;
    game.movesPlayed = searches;  // another seed each time
    effects.jumpInFlight = 0;
    mouse.leftHeld = false;
  });
  state.counters["searches"] = searches;
  useThinkingThread(false);
}
BENCHMARK(BM_TickWhileThinking)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_IdleTick(benchmark::State& state) {
  startProgram();
  mouse.cursorX = 600;
  mouse.cursorY = 700;
  runTicks(state, [] {});
}
BENCHMARK(BM_IdleTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
