// The building price rule over a level of 5,000 units: four players'
// units of twelve building families (a finished blacksmith among them)
// and mobile units. One iteration prices one family for
// player 0, walking the level's list of all units. The peer runs the same
// tests (family, player, living, finished blacksmith, free count) and the
// same 64-bit steps in a plain loop over an array of the same units, kept
// beside the level. Goal: at least half the peer's speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "benchgamelevel.h"
#include "benchhome.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamedesc.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "ratio.h"
#include "zvfourcc.h"

namespace {

constexpr int kUnits = 5000, kFamilies = 12, kPlayers = 4;

void Fail(const char* what) {
  std::fprintf(stderr, "bench_figurecost: %s\n", what);
  std::abort();
}

uint32_t Family(int n) { return ZVMakeID('A', 'B', static_cast<char>('a' + n), '1'); }
const uint32_t kSmithy = ZVMakeID("ABC1");
const uint32_t kHero = ZVMakeID("AVh1");

struct World : BenchGameLevel {
  std::unique_ptr<BenchHome> home;
  std::vector<GenUnit*> plain;
};

void AddType(uint32_t id, int32_t subType, int32_t cost) {
  auto* desc = new GameDescData(id, subType, "unit");
  desc->SetEnginePart(new UnitDesc_Engine);
  if (subType == GEDESC_UNIT) {
    auto* building = new BuildingDesc;
    building->cost = cost;
    building->costFactor = 1.25f;
    desc->SetGamePart(building);
  }
  gpUnitTypeList->Add(desc);
}

World& TheWorld() {
  static World* world = nullptr;
  if (world != nullptr) return *world;
  world = new World;
  world->home = std::make_unique<BenchHome>("figurecost");
  GE_UnitDescManager_Init();
  for (int f = 0; f < kFamilies; ++f) AddType(Family(f), GEDESC_UNIT, 100 + f);
  AddType(kSmithy, GEDESC_UNIT, 300);
  AddType(kHero, GEDESC_UNIT_ALT, 0);
  MakeBenchGameLevel(*world, kPlayers);
  for (int i = 0; i < kUnits; ++i) {
    const int32_t player = i % kPlayers;
    const bool mobile = i % 3 == 0;
    const uint32_t type = mobile ? kHero : i == 41 ? kSmithy : Family((i / kPlayers) % kFamilies);
    const ZVPoint at{32 + (i % 120) * 32, 32 + (i / 120) * 32};
    // Mobile-kind units throughout: a building without a script agent is a
    // ruin, and the bench runs no scripts. The rule reads only the type.
    GenUnit* unit = world->level->AllocUnit(1, type, 0, 8, at, player, 0);
    if (unit == nullptr) Fail("no unit");
    if (type == kSmithy) unit->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
    world->plain.push_back(unit);
  }
  return *world;
}

// The same rule in a plain loop.
int32_t PlainCost(const std::vector<GenUnit*>& units, int32_t player, uint32_t type, int64_t base,
                  int64_t multiplier) {
  int64_t cost = base;
  bool discounted = false;
  int freeCount = 0;
  for (GenUnit* u : units) {
    const uint32_t family = u->GetDescID() & 0xFFFFFFu;
    const bool smithy = !discounted && family == (kSmithy & 0xFFFFFFu);
    const bool repeat = family == (type & 0xFFFFFFu);
    if (!smithy && !repeat) continue;
    if (u->GetPlayer() != player || u->GetHealthState() > 2) continue;
    if (smithy && u->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0) {
      discounted = true;
      cost = std::clamp<int64_t>((cost * (1024 - 51)) >> 10, INT32_MIN, INT32_MAX);
    }
    if (!repeat) continue;
    if (freeCount > 0) --freeCount;
    else cost = std::clamp<int64_t>((cost * multiplier) >> 10, INT32_MIN, INT32_MAX);
  }
  return static_cast<int32_t>(cost);
}

void CheckAgree() {
  World& w = TheWorld();
  for (int f = 0; f < kFamilies; ++f) {
    int32_t ours = 0;
    FigureCost(0, static_cast<int32_t>(Family(f)), &ours, 0, false);
    if (ours != PlainCost(w.plain, 0, Family(f), 100 + f, 1280)) Fail("the peer's price differs");
  }
}

void BM_FigureCost(benchmark::State& state) {
  TheWorld();
  CheckAgree();
  int f = 0;
  for (auto _ : state) {
    int32_t cost = 0;
    FigureCost(0, static_cast<int32_t>(Family(f)), &cost, 0, false);
    benchmark::DoNotOptimize(cost);
    f = (f + 1) % kFamilies;
  }
}

void BM_PlainLoop(benchmark::State& state) {
  World& w = TheWorld();
  CheckAgree();
  int f = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.plain.data());
    int32_t cost = PlainCost(w.plain, 0, Family(f), 100 + f, 1280);
    benchmark::DoNotOptimize(cost);
    f = (f + 1) % kFamilies;
  }
}

BENCHMARK(BM_FigureCost);
BENCHMARK(BM_PlainLoop);
const BenchRatio kRatio("FigureCost over 5,000 units", "BM_FigureCost", "BM_PlainLoop", 0.5);

}  // namespace
