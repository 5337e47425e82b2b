// The game's rules over a level: building prerequisite checks and unit
// rates.
//
// Prerequisites: a 60-line table from the libraries (each type needing two
// finished types and barred by a third) and 200 buildings of four players
// on the level's building list, half of them finished. One iteration runs
// 30 checks for player 0, each taking its own copy of the table and a new
// census. The peer runs the same census and the same evaluation on the
// loaded table itself, without the copy. Goal: at least half the peer's
// speed.
//
// Rates: 1,000 mobile units of the game (half with movement and turn
// modifiers) each asked for their move, turn and animation rate, which
// add the modifiers and round to the game tick. The peer answers the same
// 3,000 rates by one std::map lookup each. Goal: at least half the peer's
// speed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "bareunit.h"
#include "benchhome.h"
#include "benchisolevel.h"
#include "builddependencies.h"
#include "game_misc_globals.h"
#include "gs_unit.h"
#include "ge_gplhost.h"
#include "ge_level.h"
#include "obj_list.h"
#include "ratio.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

constexpr int kTypes = 60, kBuildings = 200, kChecks = 30;

void Fail(const char* what) {
  std::fprintf(stderr, "bench_gamerules: %s\n", what);
  std::abort();
}

uint32_t Type(int n) {
  return ZVMakeID('B', 't', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10));
}
std::string TypeText(int n) {
  const uint32_t id = Type(n);
  return std::string{static_cast<char>(id), static_cast<char>(id >> 8), static_cast<char>(id >> 16),
                     static_cast<char>(id >> 24)};
}

// The buildings, by kind as the game's building list keeps them.
class BuildingList : public GEUnitList {
 public:
  BuildingList() : GEUnitList(0, 1, nullptr) {}
  bool Filter(uint32_t, void* object) override { return static_cast<GenUnit*>(object)->GetType() == 0; }
};

class BenchLevel : public GE_Level {
 public:
  BenchLevel() : GE_Level(64 * 32, 64 * 32, 0, nullptr) { AddObjList(new BuildingList); }
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new BareUnit(this, kind); }
};

// The table's library, the level and its buildings, for the whole run.
void OpenWorld() {
  static BenchHome* home = nullptr;
  if (home != nullptr) return;
  home = new BenchHome("gamerules");
  std::string table;
  for (int i = 0; i < kTypes; ++i) {
    table += TypeText(i) + " : " + TypeText((i + 1) % kTypes) + " " + TypeText((i + 7) % kTypes) + " && " +
             TypeText((i + 13) % kTypes) + " NOT &&\n";
    AddBenchUnitDesc(Type(i), "building", 0);
  }
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("DATA"), ZVMakeID("BDEP"), "bdep", table);
  if (b.WriteFile("rules.vrk") != 0) Fail("the library was not written");
  ZVLibManager_InitCommonProcessing();
  if (ZVLibManager::Instance()->AddLibrary("rules.vrk") == nullptr) Fail("the library did not open");
  if (BuildDependencies_GetTable()->GetTable().entries() != kTypes) Fail("the table lacks lines");

  auto* level = new BenchLevel;
  for (int i = 0; i < kBuildings; ++i) {
    GenUnit* unit = level->AllocUnit(0, Type(i * 7 % kTypes), 0, 0, ZVPoint{48, 48}, i % 4, 0);
    if (unit == nullptr) Fail("a building was not made");
    if (i % 2 == 0) unit->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  }
  GE_GplHost::SetServerLevel(level);
}

void BM_BuildDependencies(benchmark::State& state) {
  OpenWorld();
  ZVIDDependencyList tokens;
  int allowed = 0;
  for (auto _ : state) {
    for (int c = 0; c < kChecks; ++c) allowed += BuildDependencies_UpdateExistingBuildings(0, Type(c * 2), tokens);
  }
  benchmark::DoNotOptimize(allowed);
}
BENCHMARK(BM_BuildDependencies);

// The same census and evaluation on the loaded table.
void BM_BuildDependencies_NoCopy(benchmark::State& state) {
  OpenWorld();
  const ZVIDDependencyTable& table = *BuildDependencies_GetTable();
  ObjList* buildings = GE_GplHost::GetServerLevel()->ObjLists()->FindID_Deref(0);
  std::map<uint32_t, int32_t> census;
  const ZVIDDependencyProc proc = [&census](const ZVIDDependencyList& list, ZVIDDependencyQueue& queue,
                                            int32_t index) {
    const auto found = census.find(list[static_cast<size_t>(index)]);
    const int32_t e = found == census.end() ? 0 : found->second;
    const size_t next = static_cast<size_t>(index) + 1;
    const bool barring = next < list.entries() && list[next] == ZVMakeID('N', 'O', 'T', ' ');
    queue.append((barring ? e != 0 : e == 2) ? DEP_TRUE : DEP_FALSE);
  };
  ZVIDDependencyList tokens;
  int allowed = 0;
  for (auto _ : state) {
    for (int c = 0; c < kChecks; ++c) {
      census.clear();
      for (ObjList::iterator it = buildings->Begin(); it != buildings->End(); ++it) {
        auto* unit = static_cast<GenUnit*>(it->object);
        if (unit->GetHealthState() > 2 || unit->GetPlayer() != 0) continue;
        int32_t& e = census[unit->GetDescID()];
        if (unit->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) != 0) e = 2;
        else if (e != 2) e = 1;
      }
      tokens.clear();
      allowed += table.CheckDependenciesEx(Type(c * 2), tokens, proc).met;
    }
  }
  benchmark::DoNotOptimize(allowed);
}
BENCHMARK(BM_BuildDependencies_NoCopy);

constexpr int kUnits = 1000;
const uint32_t kMoveType = ZVMakeID("MVbn");

class BenchGameLevel : public GE_Level {
 public:
  BenchGameLevel() : GE_Level(64 * 32, 64 * 32, 0, nullptr) {}
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t descID) override { return GS_AllocEmptyUnit(this, kind, descID); }
};

// A mobile unit type with one linear movement, and its units.
std::vector<GSUnit*>& RateUnits() {
  static std::vector<GSUnit*> units;
  if (!units.empty()) return units;
  GE_MoveDescManager_Init();
  auto* move = new GameDescData(ZVMakeID("MV01"), 0, "");
  auto* linear = new MovementDesc_Linear_Engine;
  linear->mMoveRate = 230;
  linear->mTurnRate = 140;
  move->SetEnginePart(linear);
  gpMoveTypeList->Add(move);
  if (!gpUnitTypeList) GE_UnitDescManager_Init();
  auto* desc = new GameDescData(ZVMakeID("AVbn"), GEDESC_UNIT, "walker");
  auto* engine = new UnitDesc_Engine;
  engine->mMovement[0] = {kMoveType, ZVMakeID("MV01"), move};
  desc->SetEnginePart(engine);
  gpUnitTypeList->Add(desc);

  auto* level = new BenchGameLevel;
  for (int i = 0; i < kUnits; ++i) {
    auto* unit = dynamic_cast<GSUnit*>(level->AllocUnit(1, ZVMakeID("AVbn"), 0, 0, ZVPoint{48, 48}, i % 4, 0));
    if (unit == nullptr || !unit->SetMovementType(kMoveType)) Fail("a unit was not made");
    if (i % 2 == 0) {
      unit->Attributes().Insert(ATTRIB_MovementRateModifier, 30 + i % 50);
      unit->Attributes().Insert(ATTRIB_TurnRateModifier, -(i % 40));
    }
    units.push_back(unit);
  }
  return units;
}

void BM_UnitRates(benchmark::State& state) {
  std::vector<GSUnit*>& units = RateUnits();
  int64_t sum = 0;
  for (auto _ : state) {
    for (GSUnit* unit : units) sum += unit->GetMoveRate() + unit->GetTurnRate() + unit->GetAnimationRate(0, 0);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_UnitRates);

void BM_UnitRates_Map(benchmark::State& state) {
  std::vector<GSUnit*>& units = RateUnits();
  std::map<uint32_t, int32_t> rates;
  for (GSUnit* unit : units)
    for (uint32_t r = 0; r < 3; ++r) rates[unit->GetID() * 4 + r] = static_cast<int32_t>(unit->GetID() + r);
  int64_t sum = 0;
  for (auto _ : state) {
    for (GSUnit* unit : units)
      for (uint32_t r = 0; r < 3; ++r) sum += rates.find(unit->GetID() * 4 + r)->second;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_UnitRates_Map);

const BenchRatio kPrerequisites("building prerequisites, 30 checks", "BM_BuildDependencies",
                                "BM_BuildDependencies_NoCopy", 0.5);
const BenchRatio kRates("1,000 units x 3 rates", "BM_UnitRates", "BM_UnitRates_Map", 0.5);

}  // namespace
