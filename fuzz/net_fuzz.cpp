// libFuzzer target: any bytes decoded as a network message, with the checks of net_check.h. A
// broken promise aborts with what broke; the sanitizers report any read or write outside a buffer.
#include <cstdio>
#include <cstdlib>

#include "net_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = netcheck::check(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "message check failed: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
