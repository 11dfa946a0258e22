// top_move: the time the computer's top level takes for a move, on the same positions natively
// and in WebAssembly (bench/web_top_level.sh builds it both ways and compares; the web build
// runs it under node and in the browser).
//
// usage: top_move [--plies N] [--level L] [--seed S] SIZE...   (SIZE as CxR, 5x5 to 10x10)
//
// For each board size the level plays itself from the start position for N plies (16 by
// default) or to the end of the game, each search given the game's earlier positions as the
// game gives them. A line per move: the size, the ply, the move, the nodes searched and the
// milliseconds on the steady clock; then a line per size with the median and the mean. The
// moves and node counts depend on nothing but the position, the level and the seed, so two
// builds that compute the same search print the same lines but for the times.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "rules/engine.h"
#include "rules/rules.h"

namespace {

int usage(const char* problem) {
  std::fprintf(stderr, "top_move: %s\nusage: top_move [--plies N] [--level L] [--seed S] SIZE...\n",
               problem);
  return 2;
}

bool parseSize(std::string_view text, int& cols, int& rows) {
  const size_t x = text.find('x');
  uint64_t c = 0, r = 0;
  if (x == std::string_view::npos || !rules::parseUnsigned(text.substr(0, x), c, 2) ||
      !rules::parseUnsigned(text.substr(x + 1), r, 2)) {
    return false;
  }
  if (c < 5 || c > 10 || r < 5 || r > 10) return false;
  cols = static_cast<int>(c);
  rows = static_cast<int>(r);
  return true;
}

std::string squareText(int square) {
  return std::to_string(rules::colOf(square)) + "," + std::to_string(rules::rowOf(square));
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t plies = 16, level = rules::kTopLevel, seed = 1;
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    uint64_t* number = arg == "--plies" ? &plies : arg == "--level" ? &level
                       : arg == "--seed"  ? &seed : nullptr;
    if (number != nullptr) {
      if (i + 1 >= argc || !rules::parseUnsigned(argv[i + 1], *number)) return usage("a number?");
      ++i;
      continue;
    }
    int cols = 0, rows = 0;
    if (!parseSize(arg, cols, rows)) return usage("a size is CxR, 5x5 to 10x10");
    sizes.emplace_back(cols, rows);
  }
  if (sizes.empty()) return usage("no board size");
  if (level < 2 || level > static_cast<uint64_t>(rules::kTopLevel) || plies < 1 || plies > 1000) {
    return usage("the level is 2 to the top level, the plies 1 to 1000");
  }

  rules::Searcher searcher;
  for (const auto& [cols, rows] : sizes) {
    rules::Position p = rules::startPosition(cols, rows);
    std::vector<uint64_t> history;
    std::vector<double> times;
    uint64_t allNodes = 0;
    for (uint64_t ply = 0; ply < plies; ++ply) {
      if (rules::verdict(p).outcome != rules::Outcome::Running) break;
      rules::SearchControl control;
      control.history = history.data();
      control.historySize = history.size();
      const auto start = std::chrono::steady_clock::now();
      const rules::SearchResult result =
          searcher.search(p, static_cast<int>(level), rules::mix(seed ^ ply), control);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      if (!result.found) break;
      const rules::Move m = result.move;
      std::printf("%dx%d ply %3" PRIu64 " %s%s nodes %8" PRIu64 " ms %8.1f\n", cols, rows, ply,
                  m.isJump() ? (squareText(m.from) + "-").c_str() : "",
                  squareText(m.to).c_str(), result.nodes, ms);
      times.push_back(ms);
      allNodes += result.nodes;
      history.push_back(rules::hashOf(p));
      p = rules::makeMove(p, m);
    }
    if (times.empty()) continue;
    double sum = 0;
    for (double t : times) sum += t;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%dx%d level %" PRIu64 ": %zu moves, %" PRIu64 " nodes, median %.1f ms, mean "
                "%.1f ms a move, %.2f million nodes a second\n",
                cols, rows, level, times.size(), allNodes, sorted[sorted.size() / 2],
                sum / static_cast<double>(times.size()),
                static_cast<double>(allNodes) / sum / 1000.0);
  }
  return 0;
}
