// The computer's search: nodes per second, and the time of one move of every level on 6 x 6 and
// 10 x 10 boards, the tools' level 5 included.
//
// The positions come from games of the original computer against itself (a fixed generator
// state): the start, and the positions after 10, 20, ... moves while the game runs. Each
// iteration searches the next of them, so a case's time per iteration is the mean time of one
// move over the phases of a game. Besides Google Benchmark's figures every case reports
// nodes_per_s, the mean nodes of a move and, by the thread's processor time (which a busy
// machine disturbs less than the wall clock), the slowest move in milliseconds (max_cpu_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "rules/engine.h"
#include "rules/reply_search.h"
#include "rules/rules.h"

namespace {

std::vector<rules::Position> gamePositions(int size) {
  std::vector<rules::Position> out;
  rules::Position p = rules::startPosition(size, size);
  uint32_t rng = 12345;
  for (int ply = 0; rules::verdict(p).outcome == rules::Outcome::Running; ++ply) {
    if (ply % 10 == 0) out.push_back(p);
    p = rules::makeMove(p, rules::chooseByReply(p, rng).candidate.move());
  }
  return out;
}

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

rules::Searcher& searcher() {
  static rules::Searcher s;
  return s;
}

void levelMove(benchmark::State& state, int size) {
  const int level = static_cast<int>(state.range(0));
  const std::vector<rules::Position> positions = gamePositions(size);
  size_t next = 0;
  uint64_t nodes = 0, moves = 0;
  double cpu = 0, maxCpu = 0;
  for (auto _ : state) {
    const rules::Position& p = positions[next];
    next = (next + 1) % positions.size();
    const double start = cpuMs();
    const rules::SearchResult r = searcher().search(p, level, moves);
    const double spent = cpuMs() - start;
    benchmark::DoNotOptimize(r);
    cpu += spent;
    maxCpu = std::max(maxCpu, spent);
    nodes += r.nodes;
    ++moves;
  }
  state.counters["nodes_per_s"] = nodes / (cpu / 1e3);
  state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(moves);
  state.counters["max_cpu_ms"] = maxCpu;
  state.counters["positions"] = static_cast<double>(positions.size());
}

void levelMove6x6(benchmark::State& state) { levelMove(state, 6); }
void levelMove10x10(benchmark::State& state) { levelMove(state, 10); }

BENCHMARK(levelMove6x6)->DenseRange(2, rules::kTopLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(levelMove10x10)->DenseRange(2, rules::kTopLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
