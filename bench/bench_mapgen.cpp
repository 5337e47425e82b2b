// The map generator, a row per stage and a row per whole map, over a
// quest shaped as the kit's: id "VAMP", kind 0, a palace and three mobile
// units for player 0, two monster units for player 7, a region pattern of
// one node and one constant set ("RGCB", the generator tests' world of
// testsupport/rgsmapgen_world.h, with its descriptions, terrain image and
// camera). Each stage row builds the stages before it once, outside the
// timing, and then times its own step from the same stream state; the
// filling row gets a fresh level per iteration, made outside the timing.
// Goal: a 128 x 128 map in under 1 s (the budget row's ratio at least 1);
// the rows at 256, 512 and 1024 cells have no goal. The fractal stage
// stands beside the plain diamond-square of benchdiamondsquare.h over the
// same map's vertices.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "benchdiamondsquare.h"
#include "game_level.h"
#include "ge_level.h"
#include "ge_managers.h"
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
#include "rgsmapgen_world.h"
#include "rgsmissiontemplate.h"
#include "rgsmobjectchart.h"
#include "rgsregion.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "rgssurfacechart.h"
#include "rgsterrainchart.h"
#include "rgsunitchart.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kMapgenBenchState = 20261215;
constexpr int32_t kMapgenBenchSeed = 7;
constexpr uint32_t kKitRegionPattern = ZVMakeID("KRgP");
constexpr uint32_t kKitForcePattern = ZVMakeID("KFrc");
constexpr uint32_t kKitPalaceGroup = ZVMakeID("KPal");
constexpr uint32_t kKitMonsterGroup = ZVMakeID("KMon");

void Fail(const char* what) {
  std::fprintf(stderr, "bench_mapgen: %s\n", what);
  std::abort();
}

// The kit's quest at side x side cells, over the world's constant set and
// unit descriptions.
RGSMissionTemplate KitQuest(int32_t side) {
  RGSMissionTemplate m;
  m.SetName(ZVString("Vampire"));
  m.SetQuestID(rgsmapgen::kQuestID);
  m.SetKind(0);
  m.SetRelease(rgsmapgen::kRelease);
  m.SetSeed(kMapgenBenchSeed);
  m.SetSize(LongPoint{side, side});

  RGSLayoutPattern palace =
      RGSTestLayout(kKitPalaceGroup, 6,
                    {RGSTestNode(rgsmapgen::kPalace, {'M'}), RGSTestNode(rgsmapgen::kHero, {'A', 'B'}),
                     RGSTestNode(rgsmapgen::kHero, {'G', 'H'}), RGSTestNode(rgsmapgen::kHero, {'S', 'Q'})});
  palace.SetPatternType(1);
  m.GetUnitPatterns().AddPattern(palace);
  m.GetUnitPatterns().AddPattern(RGSTestLayout(
      kKitMonsterGroup, 3, {RGSTestNode(rgsmapgen::kMonster, {'M'}), RGSTestNode(rgsmapgen::kMonster, {'G', 'I'})}));
  m.GetForcePatterns().AddPattern(RGSTestLayout(
      kKitForcePattern, 6, {RGSTestNode(kKitPalaceGroup, {'M'}), RGSTestNode(kKitMonsterGroup, {'A', 'Y'})}));
  m.SetForcePatternID(kKitForcePattern);

  RGSPlayer lord;
  lord.SetUse(true);
  lord.SetName(ZVString("Lord"));
  lord.SetGold(500);
  lord.AddForce(0);
  m.SetPlayer(0, lord);
  RGSPlayer monsters;
  monsters.SetUse(true);
  monsters.SetName(ZVString("Monsters"));
  monsters.AddForce(1);
  m.SetPlayer(7, monsters);

  RGSRegion plain(rgsmapgen::kRegionA, ZVString("plain"), 0, 0, ZVMakeID("TerA"), ZVMakeID("LndA"),
                  ZVMakeID("FrcA"));
  m.AddRegion(rgsmapgen::kRegionA, plain);
  RGSDistributionPattern regions;
  regions.SetID(kKitRegionPattern);
  regions.AddNode(RGSDistNode(rgsmapgen::kRegionA, 0, 0, 10, false));
  m.AddRegionPattern(kKitRegionPattern, regions);
  m.SetRegionPatternID(kKitRegionPattern);
  return m;
}

// The stages in generation order, each built from the ones before it into
// the template's chart slots, as generation builds them.
enum KitStage { kForceUnit, kRegion, kTerrain, kSurface, kLandscape, kMobjects, kFractal, kStageCount };

template <class Chart>
Chart* KitChart(RGSMissionTemplate& mission, RGSMissionTemplate::ChartSlot slot) {
  return static_cast<Chart*>(mission.GetChart(slot));
}

std::unique_ptr<GE_Level> KitLevel(const LongPoint& size) {
  std::unique_ptr<GE_Level> level(Level_Create(size.x * 32, size.y * 32, DEFAULT_TEXTURE, nullptr));
  if (dynamic_cast<GS_Level*>(level.get()) == nullptr) Fail("the level factory made no game level");
  return level;
}

struct KitCharts {
  const rgsmapgen::World world;
  std::unique_ptr<GE_Level> level;
  RGSMissionTemplate mission;
  LongPoint size;

  KitCharts(int32_t side, int upTo) : mission(KitQuest(side)), size{side, side} {
    RGSConstant() = rgsmapgen::ConstantSet();
    mission.SetMaxObjects(3000);
    mission.AdjustMaxObjects();
    RGSRnd().Seed(kMapgenBenchState);
    for (int stage = 0; stage < upTo; ++stage) Build(stage);
  }

  void Build(int stage) {
    using M = RGSMissionTemplate;
    const int32_t seed = mission.GetSeed();
    switch (stage) {
      case kForceUnit: {
        auto* force = new RGSForceChart(mission.GetForcePattern(), mission, LongPoint{5, 5}, seed);
        mission.SetChart(M::kForceChart, force);
        mission.SetChart(M::kUnitChart, new RGSUnitChart(force, mission, size, seed));
        break;
      }
      case kRegion: {
        auto* regions = new RGSRegionChart(mission, mission.GetRegionPattern(),
                                           *KitChart<RGSForceChart>(mission, M::kForceChart), size, seed);
        mission.SetChart(M::kRegionChart, regions);
        if (regions->GetFilledCount() != size.x * size.y) Fail("the region chart left cells unassigned");
        break;
      }
      case kTerrain:
        mission.SetChart(M::kTerrainChart,
                         new RGSTerrainChart(KitChart<RGSRegionChart>(mission, M::kRegionChart), size, seed, mission));
        break;
      case kSurface:
        mission.SetChart(M::kSurfaceChart,
                         new RGSSurfaceChart(KitChart<RGSTerrainChart>(mission, M::kTerrainChart), size, seed));
        break;
      case kLandscape:
        mission.SetChart(M::kLandscapeChart, new RGSLandscapeChart(KitChart<RGSRegionChart>(mission, M::kRegionChart),
                                                                   size, seed, mission));
        break;
      case kMobjects:
        mission.SetChart(M::kMapObjectChart,
                         new RGSMobjectChart(mission, KitChart<RGSLandscapeChart>(mission, M::kLandscapeChart),
                                             KitChart<RGSRegionChart>(mission, M::kRegionChart), size, seed,
                                             mission.GetMaxObjects()));
        break;
      case kFractal: {
        if (!level) level = KitLevel(size);
        auto* fractal = new RGSFractalChart(*KitChart<RGSRegionChart>(mission, M::kRegionChart), kKitRegionPattern,
                                            level.get(), size, seed, zvFixed{}, mission);
        mission.SetChart(M::kFractalChart, fractal);
        if (fractal->GetError() != 0) Fail("the fractal chart reported an error");
        break;
      }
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

// Filling a fresh level from the charts: players, textures, map objects,
// units and the texture variation.
void BM_Filling(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  KitCharts charts(side, kStageCount);
  const auto startSeed = RGSRnd().mSeed;
  const auto startState = RGSRnd().mState;
  int64_t units = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<GE_Level> level = KitLevel(charts.size);
    charts.mission.SetLevel(static_cast<GS_Level*>(level.get()));
    RGSRnd().mSeed = startSeed;
    RGSRnd().mState = startState;
    GLRnd().Seed(kMapgenBenchState);
    state.ResumeTiming();
    charts.mission.FillLevel();
    state.PauseTiming();
    units += level->UnitList()->Size();
    charts.mission.SetLevel(nullptr);
    level.reset();
    state.ResumeTiming();
  }
  if (units == 0) Fail("the filling placed no unit");
  state.counters["units"] = static_cast<double>(units) / static_cast<double>(state.iterations());
}

// A whole map as the quest start menu asks for it, the level deleted
// after each.
void BM_GenerateMap(benchmark::State& state) {
  const int32_t side = static_cast<int32_t>(state.range(0));
  const rgsmapgen::World world;
  RGSMissionTemplate mission = KitQuest(side);
  for (auto _ : state) {
    RGSRnd().Seed(kMapgenBenchState);
    GLRnd().Seed(kMapgenBenchState);
    std::unique_ptr<GS_Level> level(mission.GenerateRandomMap());
    if (!level) Fail("the quest gave no level");
    mission.SetLevel(nullptr);
  }
}

// The fractal stage's peer: a plain diamond-square over the same map's
// vertices, one draw per vertex.
void BM_PlainDiamondSquareMap(benchmark::State& state) {
  const RGSFractalSettings setting;
  if (!TimeMapDiamondSquare(state, static_cast<int32_t>(state.range(0)), kMapgenBenchState,
                            setting.GetMaxOffset().v, setting.GetHurstScale().v))
    Fail("the peer drew other than once per vertex");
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
BENCHMARK(BM_Filling)->Apply(MapgenSizes);
BENCHMARK(BM_GenerateMap)->Apply(MapgenSizes);
BENCHMARK(BM_PlainDiamondSquareMap)->Apply(MapgenSizes);
BENCHMARK(BM_OneSecondBudget)->UseManualTime()->Iterations(1);

const BenchRatio kMapgenRows[] = {
    {"a 128 x 128 map vs the 1 s budget", "BM_GenerateMap/128", "BM_OneSecondBudget", 1.0, BenchClock::kWall},
    {"fractal stage 128 cells vs plain diamond-square", "BM_Fractal/128", "BM_PlainDiamondSquareMap/128", 0},
    {"fractal stage 256 cells vs plain diamond-square", "BM_Fractal/256", "BM_PlainDiamondSquareMap/256", 0},
    {"fractal stage 512 cells vs plain diamond-square", "BM_Fractal/512", "BM_PlainDiamondSquareMap/512", 0},
    {"fractal stage 1024 cells vs plain diamond-square", "BM_Fractal/1024", "BM_PlainDiamondSquareMap/1024", 0},
};

}  // namespace
