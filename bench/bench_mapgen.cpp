// The map generator's stages, one row each, over a quest shaped as the
// kit's: id "VAMP", kind 0, a palace and three mobile units for player 0,
// two monster units for player 7, a region pattern of one node and one
// constant set. Each stage row builds the stages before it once, outside
// the timing, and then times its own chart from the same stream state.
// Goal: a 128 x 128 map in under 1 s (the budget row's ratio at least 1);
// rows at 256, 512 and 1024 cells have no goal. The fractal stage stands
// beside the plain diamond-square of benchdiamondsquare.h over the same
// map's vertices.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "benchdiamondsquare.h"
#include "ge_level.h"
#include "glrandom.h"
#include "map_support.h"
#include "ratio.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsforcechart.h"
#include "rgsfractalchart.h"
#include "rgsfractalsettings.h"
#include "rgslandscapechart.h"
#include "rgslayoutnode.h"
#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsmobjectchart.h"
#include "rgsregion.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "rgsstages_world.h"
#include "rgssurfacechart.h"
#include "rgsterrainchart.h"
#include "rgsunitchart.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kMapgenBenchState = 20261215;
constexpr int32_t kMapgenBenchSeed = 7;
constexpr uint32_t kKitRegionPattern = ZVMakeID("KRgP");

void Fail(const char* what) {
  std::fprintf(stderr, "bench_mapgen: %s\n", what);
  std::abort();
}

RGSLayoutNode KitNode(uint32_t type, const char* codes) {
  RGSLayoutNode node(ZVString("node"), type, 1, 0);
  node.ClearLocations();
  for (const char* c = codes; *c; ++c) node.AddLocation(static_cast<unsigned char>(*c));
  return node;
}

// The kit's quest at side x side cells, its regions naming the stage
// world's constant set.
RGSMissionTemplate KitQuest(int32_t side) {
  RGSMissionTemplate m;
  m.SetName("Vampire");
  m.SetQuestID(ZVMakeID("VAMP"));
  m.SetKind(0);
  m.SetSeed(kMapgenBenchSeed);
  m.SetSize(LongPoint{side, side});
  m.SetRelease(ZVMakeID('R', 'e', 'l', '\1'));

  RGSLayoutPattern palace;
  palace.SetID(ZVMakeID("PALC"));
  palace.SetPatternType(1);
  palace.SetResolution(6);
  palace.AddNode(KitNode(ZVMakeID("HBpa"), "M"));
  palace.AddNode(KitNode(ZVMakeID("HVk1"), "ABCD"));
  palace.AddNode(KitNode(ZVMakeID("HVk2"), "EFGH"));
  palace.AddNode(KitNode(ZVMakeID("HVk3"), "IJKL"));
  m.GetUnitPatterns().AddPattern(palace);
  RGSLayoutPattern monsters;
  monsters.SetID(ZVMakeID("MONS"));
  monsters.SetResolution(2);
  monsters.AddNode(KitNode(ZVMakeID("MVo1"), "M"));
  monsters.AddNode(KitNode(ZVMakeID("MVo2"), "A"));
  m.GetUnitPatterns().AddPattern(monsters);

  RGSLayoutPattern forces;
  forces.SetID(ZVMakeID("FORC"));
  forces.AddNode(KitNode(palace.GetID(), "M"));
  forces.AddNode(KitNode(monsters.GetID(), "AY"));
  m.GetForcePatterns().AddPattern(forces);
  m.SetForcePatternID(forces.GetID());

  RGSPlayer& lord = m.GetPlayer(0);
  lord.SetUse(true);
  lord.SetName("Lord");
  lord.SetGold(500);
  lord.AddForce(0);
  m.GetPlayer(7).AddForce(1);

  RGSRegion plain(rgsstages::kRegionA, "plain", 0, 0, ZVMakeID("TerA"), ZVMakeID("LndA"), ZVMakeID("FrcA"));
  m.AddRegion(rgsstages::kRegionA, plain);
  RGSDistributionPattern regions;
  regions.SetID(kKitRegionPattern);
  regions.AddNode(RGSDistNode(rgsstages::kRegionA, 1, 0, 10, false));
  m.AddRegionPattern(kKitRegionPattern, regions);
  m.SetRegionPatternID(kKitRegionPattern);
  return m;
}

// The stages in generation order, each built from the ones before it;
// `upTo` stops after that many.
enum KitStage { kForceUnit, kRegion, kTerrain, kSurface, kLandscape, kMobjects, kFractal, kStageCount };

struct KitCharts {
  const rgsstages::Services services;
  RGSMissionTemplate mission;
  LongPoint size;
  std::unique_ptr<RGSForceChart> force;
  std::unique_ptr<RGSUnitChart> units;
  std::unique_ptr<RGSRegionChart> regions;
  std::unique_ptr<RGSTerrainChart> terrain;
  std::unique_ptr<RGSSurfaceChart> surface;
  std::unique_ptr<RGSLandscapeChart> landscape;
  std::unique_ptr<RGSMobjectChart> mobjects;
  std::unique_ptr<GE_Level> level;
  std::unique_ptr<RGSFractalChart> fractal;

  KitCharts(int32_t side, int upTo) : mission(KitQuest(side)), size{side, side} {
    RGSConstant() = rgsstages::ConstantSet(3000 * side / 128);
    RGSRnd().Seed(kMapgenBenchState);
    for (int stage = 0; stage < upTo; ++stage) Build(stage);
  }

  void Build(int stage) {
    const int32_t seed = mission.GetSeed();
    switch (stage) {
      case kForceUnit:
        force = std::make_unique<RGSForceChart>(mission.GetForcePattern(), mission, LongPoint{5, 5}, seed);
        units = std::make_unique<RGSUnitChart>(force.get(), mission, size, seed);
        break;
      case kRegion:
        regions = std::make_unique<RGSRegionChart>(mission, mission.GetRegionPattern(), *force, size, seed);
        if (regions->GetFilledCount() != size.x * size.y) Fail("the region chart left cells unassigned");
        break;
      case kTerrain:
        terrain = std::make_unique<RGSTerrainChart>(regions.get(), size, seed, mission);
        break;
      case kSurface:
        surface = std::make_unique<RGSSurfaceChart>(terrain.get(), size, seed);
        break;
      case kLandscape:
        landscape = std::make_unique<RGSLandscapeChart>(regions.get(), size, seed, mission);
        break;
      case kMobjects:
        mobjects = std::make_unique<RGSMobjectChart>(mission, landscape.get(), regions.get(), size, seed,
                                                     RGSConstant().GetMaxObjects());
        break;
      case kFractal:
        if (!level) level = std::make_unique<GE_Level>(size.x * 32, size.y * 32, 0, nullptr);
        fractal = std::make_unique<RGSFractalChart>(*regions, kKitRegionPattern, level.get(), size, seed, zvFixed{},
                                                    mission);
        if (fractal->GetError() != 0) Fail("the fractal chart reported an error");
        break;
      default:
        Fail("no such stage");
    }
  }
};

template <int Stage>
void BM_Stage(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  KitCharts charts(side, Stage);
  const auto startSeed = RGSRnd().mSeed;
  const auto startState = RGSRnd().mState;
  for (auto _ : state) {
    RGSRnd().mSeed = startSeed;
    RGSRnd().mState = startState;
    charts.Build(Stage);
  }
  state.counters["cells"] = static_cast<double>(side) * side;
}

// Every stage in a row, as one map's charts (no level filling).
void BM_AllStages(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    KitCharts charts(side, kStageCount);
    benchmark::DoNotOptimize(charts.fractal.get());
  }
}

// The fractal stage's peer: a plain diamond-square over the same map's
// vertices, one draw per vertex.
void BM_PlainDiamondSquareMap(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  auto level = std::make_unique<GE_Level>(side * 32, side * 32, 0, nullptr);
  Map* map = level->GetMap();
  auto at = [map](int32_t x, int32_t y) -> int32_t& { return map->Vertex(x, y)->height.v; };
  GLRandom rnd;
  rnd.Seed(kMapgenBenchState);
  const RGSFractalSettings setting;
  const int32_t offset = setting.GetMaxOffset().v;
  const int32_t scale = setting.GetHurstScale().v;
  if (BenchDiamondSquare(at, side, rnd, offset, scale) != (side + 1) * (side + 1) - 4)
    Fail("the peer drew other than once per vertex");
  for (auto _ : state) {
    BenchDiamondSquare(at, side, rnd, offset, scale);
    benchmark::DoNotOptimize(map->Vertex(side / 2, side / 2)->height.v);
  }
}

// The budget of one 128-cell map: one second of manual time per iteration.
void BM_OneSecondBudget(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(1.0);
}

void MapgenSizes(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  for (int side : {128, 256, 512, 1024}) b->Arg(side);
}

BENCHMARK(BM_Stage<kForceUnit>)->Name("BM_ForceAndUnit")->Apply(MapgenSizes);
BENCHMARK(BM_Stage<kRegion>)->Name("BM_Region")->Apply(MapgenSizes);
BENCHMARK(BM_Stage<kTerrain>)->Name("BM_Terrain")->Apply(MapgenSizes);
BENCHMARK(BM_Stage<kSurface>)->Name("BM_Surface")->Apply(MapgenSizes);
BENCHMARK(BM_Stage<kLandscape>)->Name("BM_Landscape")->Apply(MapgenSizes);
BENCHMARK(BM_Stage<kMobjects>)->Name("BM_MapObjects")->Apply(MapgenSizes);
BENCHMARK(BM_Stage<kFractal>)->Name("BM_Fractal")->Apply(MapgenSizes);
BENCHMARK(BM_AllStages)->Apply(MapgenSizes);
BENCHMARK(BM_PlainDiamondSquareMap)->Apply(MapgenSizes);
BENCHMARK(BM_OneSecondBudget)->UseManualTime()->Iterations(1);

const BenchRatio kMapgenRows[] = {
    {"charts of a 128 x 128 map vs the 1 s budget", "BM_AllStages/128", "BM_OneSecondBudget",
     1.0, BenchClock::kWall},
    {"fractal stage 128 cells vs plain diamond-square", "BM_Fractal/128", "BM_PlainDiamondSquareMap/128", 0},
    {"fractal stage 256 cells vs plain diamond-square", "BM_Fractal/256", "BM_PlainDiamondSquareMap/256", 0},
    {"fractal stage 512 cells vs plain diamond-square", "BM_Fractal/512", "BM_PlainDiamondSquareMap/512", 0},
    {"fractal stage 1024 cells vs plain diamond-square", "BM_Fractal/1024", "BM_PlainDiamondSquareMap/1024", 0},
};

}  // namespace
