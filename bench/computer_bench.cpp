// One computer move, the search and the choice, on the positions with the most work: 10 x 10
// boards about half full (50 stones, split between the sides in every way from 20 : 30 to
// 30 : 20), of which the eight that give the computer the most moves to try are kept. The
// plain search (a fresh board and a full scan for the reply per move) and the game's search
// run side by side on the same positions from the same generator state.
//
// Each iteration is one move on the next of the eight positions, timed on its own. Besides
// Google Benchmark's figures each case reports the median and the maximum single move in
// microseconds, by the wall clock (median_us, max_us) and by the thread's processor time
// (median_cpu_us, max_cpu_us); with --benchmark_repetitions the aggregates include the
// maximum over the repetitions as "max".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "../tests/support/computer_reference.h"
#include "bench_common.h"

namespace {

struct Position {
  OwnerGrid grid{};
  int32_t moves = 0;  // all moves of player 2, kept or not
};

int32_t countMoves(const OwnerGrid& g) {
  int32_t n = 0;
  for (int c = 0; c < 10; ++c) {
    for (int r = 0; r < 10; ++r) {
      if (g.owner[c][r] != 2) continue;
      for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
          const int tc = c + dc, tr = r + dr;
          if (tc >= 0 && tc < 10 && tr >= 0 && tr < 10 && g.owner[tc][tr] == 0) ++n;
        }
      }
    }
  }
  return n;
}

const std::vector<Position>& heaviestPositions() {
  static std::vector<Position> kept = [] {
    std::vector<Position> all;
    std::mt19937 random(7u);
    for (int twos = 20; twos <= 30; ++twos) {
      for (int n = 0; n < 400; ++n) {
        std::vector<int> owners(100, 0);
        for (int i = 0; i < 50; ++i) owners[i] = i < twos ? 2 : 1;
        std::shuffle(owners.begin(), owners.end(), random);
        Position p;
        for (int i = 0; i < 100; ++i) p.grid.owner[i / 10][i % 10] = owners[i];
        p.moves = countMoves(p.grid);
        all.push_back(p);
      }
    }
    std::sort(all.begin(), all.end(), [](const Position& a, const Position& b) { return a.moves > b.moves; });
    all.resize(8);
    std::printf("positions: 10 x 10, 50 stones, moves of the computer:");
    for (const Position& p : all) std::printf(" %d", p.moves);
    std::printf("\n");
    // Both searches must agree here, or the comparison means nothing.
    for (const Position& p : all) {
      CandidateList a, b;
      uint32_t ra = 1, rb = 1;
      int32_t da = 0, db = 0;
      searchCandidates(p.grid, 10, 10, a);
      reference::search(p.grid, 10, 10, b);
      if (chooseCandidate(a, ra, da) != reference::choose(b, rb, db) || da != db) {
        std::fprintf(stderr, "the searches disagree\n");
        std::abort();
      }
    }
    return all;
  }();
  return kept;
}

using benchcommon::threadSeconds;

template <typename Move>
void runMoves(benchmark::State& state, Move move) {
  const std::vector<Position>& positions = heaviestPositions();
  std::vector<double> samples, cpuSamples;
  samples.reserve(1 << 20);
  cpuSamples.reserve(1 << 20);
  size_t next = 0;
  CandidateList list;
  for (auto _ : state) {
    const Position& p = positions[next];
    next = (next + 1) % positions.size();
    uint32_t rng = 1;
    const double c0 = threadSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t chosen = move(p, list, rng);
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = threadSeconds();
    benchmark::DoNotOptimize(chosen);
    const double s = std::chrono::duration<double>(t1 - t0).count();
    samples.push_back(s);
    cpuSamples.push_back(c1 - c0);
    state.SetIterationTime(s);
  }
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  std::sort(cpuSamples.begin(), cpuSamples.end());
  state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
  state.counters["max_us"] = samples.back() * 1e6;
  state.counters["median_cpu_us"] = cpuSamples[cpuSamples.size() / 2] * 1e6;
  state.counters["max_cpu_us"] = cpuSamples.back() * 1e6;
}

void BM_ComputerMoveFast(benchmark::State& state) {
  runMoves(state, [](const Position& p, CandidateList& list, uint32_t& rng) {
    searchCandidates(p.grid, 10, 10, list);
    int32_t draws = 0;
    return chooseCandidate(list, rng, draws);
  });
}

void BM_ComputerMovePlain(benchmark::State& state) {
  runMoves(state, [](const Position& p, CandidateList& list, uint32_t& rng) {
    reference::search(p.grid, 10, 10, list);
    int32_t draws = 0;
    return reference::choose(list, rng, draws);
  });
}

double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_ComputerMoveFast)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("max", maxOf);
BENCHMARK(BM_ComputerMovePlain)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("max", maxOf);

}  // namespace

BENCHMARK_MAIN();
