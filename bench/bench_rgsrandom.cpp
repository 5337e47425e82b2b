// Building the map generator's random visiting order of cells beside
// shuffling the same points with the standard library.
//
// One iteration of ours builds an RGSRandomizer of w x h cells: the table
// and its row table are allocated, every cell written row by row, then each
// index swapped with one drawn from the shared stream (w x h draws). The
// peer refills a vector of as many points row by row and std::shuffle's it
// with std::minstd_rand: the same count of swaps, with no allocation.
// Before timing, both sides are checked to list every cell exactly once.
// Goal: at least half the peer's speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "ratio.h"
#include "rgsrandomizer.h"
#include "rgsrnd.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "bench_rgsrandom: %s\n", what);
  std::abort();
}

void FillRowByRow(std::vector<LongPoint>& points, int32_t side) {
  points.resize(static_cast<size_t>(side) * side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) points[static_cast<size_t>(y) * side + x] = LongPoint{x, y};
}

// Every cell of a side x side grid once.
void CheckEveryCellOnce(const std::vector<LongPoint>& order, int32_t side) {
  std::vector<char> seen(static_cast<size_t>(side) * side, 0);
  if (order.size() != seen.size()) Fail("an order of the wrong length");
  for (const LongPoint p : order) {
    if (p.x < 0 || p.x >= side || p.y < 0 || p.y >= side) Fail("a cell outside the grid");
    char& s = seen[static_cast<size_t>(p.y) * side + p.x];
    if (s != 0) Fail("a cell listed twice");
    s = 1;
  }
}

void BM_RGSRandomizer(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  const int32_t n = side * side;
  RGSRnd().Seed(20260101);
  {
    const RGSRandomizer check({side, side}, 0);
    std::vector<LongPoint> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[i] = check[i];
    CheckEveryCellOnce(order, side);
  }
  for (auto _ : state) {
    const RGSRandomizer r({side, side}, 0);
    benchmark::DoNotOptimize(r[n - 1]);
  }
  state.counters["cells"] = static_cast<double>(n);
}

void BM_StdShuffle(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  std::vector<LongPoint> points;
  std::minstd_rand engine(20260101);
  FillRowByRow(points, side);
  std::shuffle(points.begin(), points.end(), engine);
  CheckEveryCellOnce(points, side);
  for (auto _ : state) {
    FillRowByRow(points, side);
    std::shuffle(points.begin(), points.end(), engine);
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["cells"] = static_cast<double>(points.size());
}

BENCHMARK(BM_RGSRandomizer)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdShuffle)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"randomizer of 256 x 256 cells vs std::shuffle", "BM_RGSRandomizer/256", "BM_StdShuffle/256", 0.5},
    {"randomizer of 512 x 512 cells vs std::shuffle", "BM_RGSRandomizer/512", "BM_StdShuffle/512", 0.5},
    {"randomizer of 1024 x 1024 cells vs std::shuffle", "BM_RGSRandomizer/1024", "BM_StdShuffle/1024", 0.5},
};

}  // namespace
