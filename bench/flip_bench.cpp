// What a flip of the SDL backend costs: a whole new picture, a cursor-sized change, and no
// change at all. Needs an X display (run under Xvfb; ZOLBAX_PRESENT=surface or renderer picks
// the path, and the screen's size the scale).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

bool ready = false;
const platform::Rect kWhole{0, 0, 1024, 768};
const platform::Rect kCursor{0, 300, 70, 44};
platform::LockedSurface surface;

bool setUp() {
  if (ready) return true;
  if (std::getenv("DISPLAY") == nullptr) return false;
  ready = platform::createWindow("Surface", "Zolbax") && (platform::showWindow(), true) &&
          !platform::openScreen(1024, 768, 16).failed();
  return ready;
}

// Draws into rows [top, top + rows) a pattern that differs from the one before.
void scribble(int top, int rows, int width, uint16_t seed) {
  platform::displayLock(surface);
  for (int y = top; y < top + rows; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(surface.pixels) + y * surface.pitch);
    for (int x = 0; x < width; ++x) row[x] = static_cast<uint16_t>(seed + x * 31 + y * 7);
  }
  platform::displayUnlock();
}

void BM_FlipWholeScreenChanged(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("no X display");
  uint16_t seed = 0;
  for (auto _ : state) {
    scribble(0, 768, 1024, seed++);
    platform::displayFlip(&kWhole, 1);
  }
}
BENCHMARK(BM_FlipWholeScreenChanged)->Unit(benchmark::kMillisecond);

void BM_FlipCursorSizedChange(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("no X display");
  uint16_t seed = 0;
  for (auto _ : state) {
    scribble(300, 44, 70, seed++);
    platform::displayFlip(&kCursor, 1);
  }
}
BENCHMARK(BM_FlipCursorSizedChange)->Unit(benchmark::kMillisecond);

void BM_FlipNothingChanged(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("no X display");
  scribble(0, 768, 1024, 1);
  platform::displayFlip(&kWhole, 1);
  const uint64_t before = sdlbackend::flipCounters().presents;
  for (auto _ : state) platform::displayFlip(nullptr, 0);
  // An unchanged picture is not sent to the screen again.
  state.counters["presents"] = static_cast<double>(sdlbackend::flipCounters().presents - before);
}
BENCHMARK(BM_FlipNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
