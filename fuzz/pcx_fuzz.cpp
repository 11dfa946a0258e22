// libFuzzer target: any bytes decoded as a picture, with the checks of pcx_check.h. A broken
// promise aborts with what broke; the sanitizers report any read or write outside a buffer.
#include <cstdio>
#include <cstdlib>

#include "pcx_check.h"

// The decoder does the same whatever the picture's size; pictures of up to 256 x 256 pixels
// keep every run fast (the corpus test decodes the full-sized ones).
constexpr int64_t kMaxPixels = 256 * 256;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const pcxcheck::Outcome& outcome : pcxcheck::checkAll(data, size, kMaxPixels)) {
    if (!outcome.problem.empty()) {
      std::fprintf(stderr, "pcx check failed: %s\n", outcome.problem.c_str());
      std::abort();
    }
  }
  return 0;
}
