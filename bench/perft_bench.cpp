// Counting move sequences: the rules' counter, which zolbax-perft runs, beside a plain array
// counter (every move made and unmade, except at the last ply, where the legal moves are counted
// one by one without being made), in the same run.
//
// For each size the plain counter runs first and the rules' counter after it reports, besides
// its time, leaves_per_s (sequences of the last length per second) and times_plain (its
// leaves per second over the plain counter's from the same run). The 7 x 7 case is
// `zolbax-perft 7x7 6`; the 10 x 10 case counts to depth 5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "../tests/support/plain_counter.h"
#include "rules/rules.h"

namespace {

// Leaves per second of the plain counter, by position and depth, for the ratio.
std::map<std::string, double>& plainRates() {
  static std::map<std::string, double> rates;
  return rates;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void plainCount(benchmark::State& state, const char* position, int depth) {
  uint64_t counts[16];
  uint64_t leaves = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    plaincount::count(plaincount::parse(position), depth, counts);
    leaves += counts[depth - 1];
    benchmark::DoNotOptimize(counts);
  }
  const double rate = static_cast<double>(leaves) / secondsSince(start);
  plainRates()[std::string(position) + ":" + std::to_string(depth)] = rate;
  state.counters["leaves_per_s"] = rate;
  state.counters["leaves"] = static_cast<double>(counts[depth - 1]);
}

void rulesCount(benchmark::State& state, const char* position, int depth) {
  rules::Position p;
  rules::parsePosition(position, p);
  uint64_t counts[16];
  uint64_t leaves = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    rules::countSequences(p, depth, counts);
    leaves += counts[depth - 1];
    benchmark::DoNotOptimize(counts);
  }
  const double rate = static_cast<double>(leaves) / secondsSince(start);
  state.counters["leaves_per_s"] = rate;
  state.counters["leaves"] = static_cast<double>(counts[depth - 1]);
  const auto plain = plainRates().find(std::string(position) + ":" + std::to_string(depth));
  if (plain != plainRates().end()) state.counters["times_plain"] = rate / plain->second;
}

// Both rates are leaves per second of wall-clock time over all iterations of the case.
void BM_PlainCount_7x7_depth6(benchmark::State& state) { plainCount(state, "7x7", 6); }
void BM_RulesCount_7x7_depth6(benchmark::State& state) { rulesCount(state, "7x7", 6); }
void BM_PlainCount_10x10_depth5(benchmark::State& state) { plainCount(state, "10x10", 5); }
void BM_RulesCount_10x10_depth5(benchmark::State& state) { rulesCount(state, "10x10", 5); }

}  // namespace

BENCHMARK(BM_PlainCount_7x7_depth6)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RulesCount_7x7_depth6)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_PlainCount_10x10_depth5)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RulesCount_10x10_depth5)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

BENCHMARK_MAIN();
