// The hint (H): the top level's way of choosing with the hint's own node budget (kHintNodes), on
// 6 x 6 and 10 x 10 boards over the phases of a game (positions from games of the original
// computer against itself, every tenth ply). Each iteration searches the next position, as the
// game does (the settings of game/levels). Besides Google Benchmark's
// figures every case reports the mean and largest node count, the ticks the game waits for the
// hint (ceil(nodes / kNodesPerTick), the most over the positions), and by the thread's
// processor time the slowest hint in milliseconds (max_cpu_ms), which must stay under 300.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "game/levels.h"
#include "rules/engine.h"
#include "rules/reply_search.h"
#include "rules/rules.h"
#include "bench_common.h"

namespace {

using benchcommon::gamePositions;
using benchcommon::threadMs;

void hint(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::vector<rules::Position> positions = gamePositions(size);
  static rules::Searcher searcher;
  rules::LevelSettings settings = rules::levelSettings(rules::kMaxLevel);
  settings.budget = kHintNodes;
  size_t next = 0;
  uint64_t nodes = 0, maxNodes = 0, hints = 0;
  double maxCpu = 0;
  for (auto _ : state) {
    const rules::Position& p = positions[next];
    next = (next + 1) % positions.size();
    const double start = threadMs();
    const rules::SearchResult r = searcher.searchWith(p, settings, hints);
    const double spent = threadMs() - start;
    benchmark::DoNotOptimize(r);
    maxCpu = std::max(maxCpu, spent);
    nodes += r.nodes;
    maxNodes = std::max(maxNodes, r.nodes);
    ++hints;
  }
  state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(hints);
  state.counters["max_nodes"] = static_cast<double>(maxNodes);
  state.counters["max_ticks"] = static_cast<double>((maxNodes + kNodesPerTick - 1) / kNodesPerTick);
  state.counters["max_cpu_ms"] = maxCpu;
  state.counters["positions"] = static_cast<double>(positions.size());
}

BENCHMARK(hint)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
