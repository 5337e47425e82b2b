// The fractal chart's height pass beside a plain diamond-square.
//
// One iteration of ours is the chart's height passes over a square map
// whose regions all share one fractal setting (so one pass):
// GenerateFractalPasses, which marks every vertex -1.0, tests each
// vertex's mark, averages its neighbours, draws once from the shared
// stream, clips and writes the heights into the map (no edge smoothing,
// light or textures). The chart is built once before timing, on the stage
// world of the generator's tests with a region pattern of one region. The
// peer (benchdiamondsquare.h) generates the same map vertices, rows outer,
// with one RandomN each; a second row, without a goal, puts it over a bare
// array of heights to show what the map's vertex records cost. Before timing, both sides are checked to make the same
// number of draws. Goal: at least half the peer's speed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "benchdiamondsquare.h"
#include "ge_level.h"
#include "glrandom.h"
#include "map_support.h"
#include "ratio.h"
#include "rgsfractalchart.h"
#include "rgsfractalsettings.h"
#include "rgsrnd.h"
#include "rgsstages_world.h"

namespace {

constexpr uint32_t kFractalSeed = 20260101;

void Fail(const char* what) {
  std::fprintf(stderr, "bench_rgsfractal: %s\n", what);
  std::abort();
}

// The default setting: offset 10.0, scale of "0.840896".
const RGSFractalSettings& Setting() {
  static const RGSFractalSettings s;
  return s;
}

constexpr uint32_t kOneRegionPattern = ZVMakeID("ROne");

void BM_FractalPass(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  const rgsstages::Services services;
  RGSConstant() = rgsstages::ConstantSet();
  RGSMissionTemplate mission;
  rgsstages::FillTemplate(mission);
  RGSDistributionPattern one;  // FrcA, the default setting
  one.SetID(kOneRegionPattern);
  one.AddNode(RGSDistNode(rgsstages::kRegionA, 1, 0, 10, false));
  mission.AddRegionPattern(kOneRegionPattern, one);
  rgsstages::HandRegionChart regions(side, one);
  auto level = std::make_unique<GE_Level>(side * 32, side * 32, 0, nullptr);
  Map* map = level->GetMap();
  RGSRnd().Seed(kFractalSeed);
  RGSFractalChart chart(regions, kOneRegionPattern, level.get(), {side, side}, 0, zvFixed{}, mission);
  RGSRnd_ResetTestHook();
  if (!chart.GenerateFractalPasses(map)) Fail("the map was refused");
  if (RGSRnd_DrawCount() != (side + 1) * (side + 1) - 4) Fail("ours drew other than once per vertex");
  for (auto _ : state) {
    chart.GenerateFractalPasses(map);
    benchmark::DoNotOptimize(map->Vertex(side / 2, side / 2)->height.v);
  }
  state.counters["vertices"] = static_cast<double>((side + 1) * (side + 1));
}

void BM_PlainDiamondSquare(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  if (!TimeMapDiamondSquare(state, side, kFractalSeed, Setting().GetMaxOffset().v, Setting().GetHurstScale().v))
    Fail("the peer drew other than once per vertex");
  state.counters["vertices"] = static_cast<double>((side + 1) * (side + 1));
}

void BM_BareDiamondSquare(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  BenchHeightGrid grid(side);
  GLRandom rnd;
  rnd.Seed(kFractalSeed);
  const int32_t offset = Setting().GetMaxOffset().v;
  const int32_t scale = Setting().GetHurstScale().v;
  if (BenchDiamondSquare(grid, side, rnd, offset, scale) != (side + 1) * (side + 1) - 4)
    Fail("the bare peer drew other than once per vertex");
  for (auto _ : state) {
    BenchDiamondSquare(grid, side, rnd, offset, scale);
    benchmark::DoNotOptimize(grid.heights.data());
  }
  state.counters["vertices"] = static_cast<double>((side + 1) * (side + 1));
}

BENCHMARK(BM_FractalPass)->Arg(512)->Arg(1024);
BENCHMARK(BM_PlainDiamondSquare)->Arg(512)->Arg(1024);
BENCHMARK(BM_BareDiamondSquare)->Arg(512)->Arg(1024);

const BenchRatio kRows[] = {
    {"fractal pass of 512 x 512 cells vs plain diamond-square", "BM_FractalPass/512", "BM_PlainDiamondSquare/512", 0.5},
    {"fractal pass of 1024 x 1024 cells vs plain diamond-square", "BM_FractalPass/1024", "BM_PlainDiamondSquare/1024",
     0.5},
    {"fractal pass of 512 cells vs diamond-square on a bare array", "BM_FractalPass/512", "BM_BareDiamondSquare/512",
     0},
    {"fractal pass of 1024 cells vs diamond-square on a bare array", "BM_FractalPass/1024", "BM_BareDiamondSquare/1024",
     0},
};

}  // namespace
