// Growing the region chart beside a breadth-first flood fill of the same
// grid from the same seed cells.
//
// One iteration of ours builds an RGSRegionChart of side x side cells from
// a fixed template (four region types, one split into three seeds) and a
// fixed stream state: the coarse and the full-size randomizers, then one
// weighted draw and one ring step per claim until every cell holds a
// region. The peer gives every cell the type of the nearest seed cell by a
// multi-source breadth-first search over the eight neighbours, with the
// queue allocated once. Before timing both are checked to assign every
// cell. Goal: within 20x of the flood fill (ratio at least 0.05) at 1024;
// rows print cells per second and Grow calls per cell.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ratio.h"
#include "rgsforcechart.h"
#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"

namespace {

constexpr uint32_t kBenchStreamSeed = 20261215;
const uint32_t kNoRegion = ZVMakeID("NONE");

void Fail(const char* what) {
  std::fprintf(stderr, "bench_rgscharts: %s\n", what);
  std::abort();
}

RGSDistributionPattern BenchRegions() {
  RGSDistributionPattern pattern;
  pattern.AddNode(RGSDistNode(ZVMakeID("GRAS"), 0, 2, 10, true));
  pattern.AddNode(RGSDistNode(ZVMakeID("ROCK"), 0, 0, 6, true));
  pattern.AddNode(RGSDistNode(ZVMakeID("SAND"), 0, 0, 4, true));
  pattern.AddNode(RGSDistNode(ZVMakeID("SWMP"), 0, 1, 3, true));
  return pattern;
}

// Only the seed placement, to hand the flood fill the same seed cells.
class SeedsOnly : public RGSRegionChart {
 public:
  SeedsOnly(RGSMissionTemplate& mission, RGSForceChart& force, int32_t side)
      : RGSRegionChart(0, LongPoint{side, side}, BenchRegions()) {
    GenerateSeedpoints(mission, force, 0);
  }
};

struct BenchWorld {
  RGSMissionTemplate mission;
  RGSForceChart force{RGSLayoutPattern(), mission, LongPoint{5, 5}, 0};
};

void BM_RegionChart(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  BenchWorld world;
  int64_t grows = 0;
  {
    RGSRnd().Seed(kBenchStreamSeed);
    const RGSRegionChart check(world.mission, BenchRegions(), world.force, LongPoint{side, side}, 0);
    if (check.GetFilledCount() != side * side) Fail("the region chart left cells unassigned");
  }
  for (auto _ : state) {
    RGSRnd().Seed(kBenchStreamSeed);
    const RGSRegionChart chart(world.mission, BenchRegions(), world.force, LongPoint{side, side}, 0);
    grows += chart.GetGrowCount();
    benchmark::DoNotOptimize(chart.GetFilledCount());
  }
  const double cells = static_cast<double>(side) * side;
  state.counters["cells/s"] = benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["Grow/cell"] = static_cast<double>(grows) / (cells * static_cast<double>(state.iterations()));
}

// Every cell takes the type of the seed cell that reaches it first.
void FloodFill(std::vector<uint32_t>& grid, std::vector<int32_t>& queue, const std::vector<LongPoint>& seeds,
               const std::vector<uint32_t>& types, int32_t side) {
  std::fill(grid.begin(), grid.end(), kNoRegion);
  size_t head = 0, tail = 0;
  for (size_t i = 0; i < seeds.size(); ++i) {
    const int32_t at = seeds[i].y * side + seeds[i].x;
    if (grid[at] != kNoRegion) continue;
    grid[at] = types[i];
    queue[tail++] = at;
  }
  while (head < tail) {
    const int32_t at = queue[head++];
    const int32_t x = at % side, y = at / side;
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= side || ny >= side) continue;
        const int32_t n = ny * side + nx;
        if (grid[n] != kNoRegion) continue;
        grid[n] = grid[at];
        queue[tail++] = n;
      }
  }
}

void BM_FloodFill(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  BenchWorld world;
  RGSRnd().Seed(kBenchStreamSeed);
  const SeedsOnly placed(world.mission, world.force, side);
  std::vector<LongPoint> seeds;
  std::vector<uint32_t> types;
  for (int32_t i = 0; i < placed.GetNumberOfSeeds(); ++i) {
    seeds.push_back(placed.GetSeed(i).GetLocation());
    types.push_back(placed.GetSeed(i).GetRegionID());
  }
  const size_t cells = static_cast<size_t>(side) * side;
  std::vector<uint32_t> grid(cells);
  std::vector<int32_t> queue(cells);
  FloodFill(grid, queue, seeds, types, side);
  for (const uint32_t v : grid)
    if (v == kNoRegion) Fail("the flood fill left cells unassigned");
  for (auto _ : state) {
    FloodFill(grid, queue, seeds, types, side);
    benchmark::DoNotOptimize(grid.data());
  }
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RegionChart)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFill)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"region chart of 128 x 128 cells vs flood fill", "BM_RegionChart/128", "BM_FloodFill/128", 0},
    {"region chart of 256 x 256 cells vs flood fill", "BM_RegionChart/256", "BM_FloodFill/256", 0},
    {"region chart of 512 x 512 cells vs flood fill", "BM_RegionChart/512", "BM_FloodFill/512", 0},
    {"region chart of 1024 x 1024 cells vs flood fill", "BM_RegionChart/1024", "BM_FloodFill/1024", 0.05},
};

}  // namespace
