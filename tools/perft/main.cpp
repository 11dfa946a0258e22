// zolbax-perft POSITION DEPTH: the number of move sequences of each length from 1 to DEPTH
// from POSITION, one line "D COUNT" per length, each printed as soon as it is counted. POSITION is "CxR" (the start position of that
// size) or the rows, row 0 first, joined by '/', then ':' and the side to move.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rules/rules.h"

namespace {

constexpr int kMaxDepth = 64;

int usage() {
  std::fprintf(stderr,
               "usage: zolbax-perft POSITION DEPTH  (POSITION: CxR like 7x7, or rows like "
               "10002/00000/00000/00000/20001:1; DEPTH 1 to %d)\n",
               kMaxDepth);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  rules::Position position;
  if (!rules::parsePosition(argv[1], position)) return usage();
  const std::string depthText = argv[2];
  if (depthText.empty() || depthText.size() > 2 ||
      depthText.find_first_not_of("0123456789") != std::string::npos) {
    return usage();
  }
  const int depth = std::atoi(depthText.c_str());
  if (depth < 1 || depth > kMaxDepth) return usage();
  for (int d = 1; d <= depth; ++d) {
    std::printf("%d %" PRIu64 "\n", d, rules::countLeaves(position, d));
    std::fflush(stdout);
  }
  return 0;
}
