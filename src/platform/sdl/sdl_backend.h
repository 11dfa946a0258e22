// What the SDL backend tells about itself beyond the platform operations (for benchmarks
// and diagnostics).
#pragma once

#include <cstdint>

namespace sdlbackend {

struct FlipCounters {
  uint64_t flips = 0;         // displayFlip calls
  uint64_t presents = 0;      // flips that presented a picture
  uint64_t rowsUploaded = 0;  // rows of the changed rectangles sent to the screen
};
FlipCounters flipCounters();

}  // namespace sdlbackend
