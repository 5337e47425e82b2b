// The kit's generated quests made whole, as the quest start menu makes
// them (GS_GenerateQuestLevel from the game seed), from the compiled kit
// tree: the quest files, the constant set and the unit descriptions, over
// the generator tests' world (terrain, footprints, camera, level factory;
// testsupport/rgsmapgen_kit.h). The issue names no peer: each row stands
// beside a budget of one second of manual time, the goal a 128 x 128 map
// in under a second (ratio at least 1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "game_level.h"
#include "ge_level.h"
#include "gs_setupmenus.h"
#include "ratio.h"
#include "rgsmapgen_kit.h"
#include "rgsmapgen_world.h"
#include "rgsmissiontemplate.h"

namespace {

constexpr uint32_t kKitQuestsBenchSeed = 20261218;

void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_kitquests: %s\n", what.c_str());
  std::abort();
}

// The world with the kit's records, made once: the game's lists are made
// once a process.
rgsmapgen::World& KitWorld() {
  static rgsmapgen::World* world = [] {
    auto* w = new rgsmapgen::World(3000, RGSMissionTemplate::kFirstRelease);
    const std::string failed = rgsmapgen::UseKitRecords(*w, KIT_TREE);
    if (!failed.empty()) Fail(failed);
    return w;
  }();
  return *world;
}

// The kit's quest file of the given map side: fens (64), hills (128).
void BM_KitQuestMap(benchmark::State& state) {
  KitWorld();
  const int32_t side = static_cast<int32_t>(state.range(0));
  const char* file = side == 64 ? "quests/fens.q" : "quests/hills.q";
  RGSMissionTemplate quest;
  std::istringstream in(rgsmapgen::KitTreeFile(KIT_TREE, file));
  if (!(in >> quest)) Fail(std::string(file) + " does not read");
  if (quest.GetSize().x != side) Fail(std::string(file) + " is not " + std::to_string(side) + " cells wide");
  int64_t units = 0;
  for (auto _ : state) {
    std::unique_ptr<GS_Level> level(GS_GenerateQuestLevel(quest, kKitQuestsBenchSeed));
    if (!level) Fail(std::string(file) + " gave no level");
    quest.SetLevel(nullptr);
    units += level->UnitList()->Size();
  }
  state.counters["units"] = static_cast<double>(units) / static_cast<double>(state.iterations());
}

// The budget of one map: one second of manual time per iteration.
void BM_OneSecondBudget(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(1.0);
}

BENCHMARK(BM_KitQuestMap)->Unit(benchmark::kMillisecond)->Arg(64)->Arg(128);
BENCHMARK(BM_OneSecondBudget)->UseManualTime()->Iterations(1);

const BenchRatio kKitQuestRows[] = {
    {"the kit's Barrow Hills, 128 x 128, vs the 1 s budget", "BM_KitQuestMap/128", "BM_OneSecondBudget", 1.0,
     BenchClock::kWall},
    {"the kit's Closing Fens, 64 x 64, vs the 1 s budget", "BM_KitQuestMap/64", "BM_OneSecondBudget", 1.0,
     BenchClock::kWall},
};

}  // namespace
