// The computer's search: nodes per second, and the time of one move of every level on 6 x 6 and
// 10 x 10 boards, the tools' level 5 included.
//
// The positions come from games of the original computer against itself (a fixed generator
// state): the start, and the positions after 10, 20, ... moves while the game runs. Each
// iteration searches every one of them once, so that the slow levels too are measured over all
// the phases of a game. Besides Google Benchmark's figures every case reports, by the thread's
// processor time (which a busy machine disturbs less than the wall clock), the mean time of one
// move (cpu_ms_per_move) and the slowest (max_cpu_ms), nodes_per_s and the mean nodes of a move.
// The former search (kept for the matches in tools/match/baseline.*) runs the same positions at
// its levels 2 to 4 (formerMove...), so that the nodes per second of the two compare in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "rules/engine.h"
#include "rules/reply_search.h"
#include "rules/rules.h"
#include "bench_common.h"
#include "match/baseline.h"

namespace {

using benchcommon::gamePositions;
using benchcommon::threadMs;

rules::Searcher& searcher() {
  static rules::Searcher s;
  return s;
}

template <typename Searcher>
void levelMove(benchmark::State& state, int size, Searcher& searcher) {
  const int level = static_cast<int>(state.range(0));
  const std::vector<rules::Position> positions = gamePositions(size);
  uint64_t nodes = 0, moves = 0;
  double cpu = 0, maxCpu = 0;
  for (auto _ : state) {
    for (const rules::Position& p : positions) {
      const double start = threadMs();
      const auto r = searcher.search(p, level, moves);
      const double spent = threadMs() - start;
      benchmark::DoNotOptimize(r);
      cpu += spent;
      maxCpu = std::max(maxCpu, spent);
      nodes += r.nodes;
      ++moves;
    }
  }
  state.counters["nodes_per_s"] = nodes / (cpu / 1e3);
  state.counters["cpu_ms_per_move"] = cpu / static_cast<double>(moves);
  state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(moves);
  state.counters["max_cpu_ms"] = maxCpu;
  state.counters["positions"] = static_cast<double>(positions.size());
}

baseline::Searcher& formerSearcher() {
  static baseline::Searcher s;
  return s;
}

void levelMove6x6(benchmark::State& state) { levelMove(state, 6, searcher()); }
void levelMove10x10(benchmark::State& state) { levelMove(state, 10, searcher()); }
void formerMove6x6(benchmark::State& state) { levelMove(state, 6, formerSearcher()); }
void formerMove10x10(benchmark::State& state) { levelMove(state, 10, formerSearcher()); }

BENCHMARK(levelMove6x6)->DenseRange(2, rules::kTopLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(formerMove6x6)->DenseRange(2, baseline::kMaxLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(levelMove10x10)->DenseRange(2, rules::kTopLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(formerMove10x10)->DenseRange(2, baseline::kMaxLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
