// Building the map generator's random visiting order of cells beside
// shuffling the same points with the standard library, and a pattern's
// weighted selection beside a bare loop (further down).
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
#include <iterator>
#include <random>
#include <vector>

#include "glrandom.h"
#include "ratio.h"
#include "rgsdistpattern.h"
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

// The weighted selection of an 8-node distribution pattern beside a bare
// loop over an array of the same weights: sum them, one GLRandom::RandomN
// with the total as bound, then the running-sum walk to the first node
// whose sum reaches the draw. Both streams start from one seed; before
// timing, 10,000 selections of each side must pick the same nodes. Goal:
// at least half the peer's speed.
constexpr int32_t kSelectionWeights[8] = {5, 0, 12, 3, 7, 1, 20, 2};
constexpr uint32_t kSelectionSeed = 20260101;

RGSDistributionPattern EightNodes() {
  RGSDistributionPattern p;
  for (int32_t i = 0; i < 8; ++i) p.AddNode(RGSDistNode(static_cast<uint32_t>(i), 0, 0, kSelectionWeights[i], true));
  return p;
}

// The weights are read from memory each time, as the pattern reads its
// nodes: constants would let the compiler fold the sum away.
int32_t BareSelection(GLRandom& stream, const int32_t* weights) {
  int32_t total = 0;
  for (int32_t i = 0; i < 8; ++i) total += weights[i];
  const int32_t draw = stream.RandomN(total);
  int32_t running = 0;
  for (int32_t i = 0; i < 8; ++i) {
    running += weights[i];
    if (running >= draw) return i;
  }
  return 0;
}

void CheckSelectionsAgree() {
  const RGSDistributionPattern p = EightNodes();
  RGSRnd().Seed(kSelectionSeed);
  GLRandom bare;
  bare.Seed(kSelectionSeed);
  for (int i = 0; i < 10000; ++i)
    if (p.MakeRandomIndexSelection() != BareSelection(bare, kSelectionWeights)) Fail("the selections disagree");
}

void BM_MakeRandomSelection(benchmark::State& state) {
  CheckSelectionsAgree();
  const RGSDistributionPattern p = EightNodes();
  RGSRnd().Seed(kSelectionSeed);
  for (auto _ : state) benchmark::DoNotOptimize(&p.MakeRandomSelection());
}

void BM_BareSelection(benchmark::State& state) {
  CheckSelectionsAgree();
  std::vector<int32_t> weights(std::begin(kSelectionWeights), std::end(kSelectionWeights));
  GLRandom bare;
  bare.Seed(kSelectionSeed);
  for (auto _ : state) benchmark::DoNotOptimize(BareSelection(bare, weights.data()));
}

BENCHMARK(BM_MakeRandomSelection);
BENCHMARK(BM_BareSelection);

const BenchRatio kRows[] = {
    {"randomizer of 256 x 256 cells vs std::shuffle", "BM_RGSRandomizer/256", "BM_StdShuffle/256", 0.5},
    {"randomizer of 512 x 512 cells vs std::shuffle", "BM_RGSRandomizer/512", "BM_StdShuffle/512", 0.5},
    {"randomizer of 1024 x 1024 cells vs std::shuffle", "BM_RGSRandomizer/1024", "BM_StdShuffle/1024", 0.5},
    {"weighted selection from 8 nodes vs a bare running-sum loop", "BM_MakeRandomSelection", "BM_BareSelection", 0.5},
};

}  // namespace
