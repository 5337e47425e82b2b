// The object search built-in over a level of 2,000 units with script
// agents (four players; half "Guard", half "Serf", spread over the map),
// searched by one guard for guards across the whole lists, with range -1
// (every guard) and 100 (6 path cells). One iteration is 100 calls through
// the registry. The peer does the same work on a std::vector of the units
// kept beside the level: the same tests (not the searcher, not inside,
// distance limit, the unit's agent found by its identifier, the agent's
// "type", when it has one, without case), the same distance function, then
// std::stable_sort on the distance and a fresh result list of agent
// references. Both must give the same agents in the same order before
// anything is timed. Goal: at least half the peer's speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "benchgamelevel.h"
#include "benchhome.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamedesc.h"
#include "gplagent.h"
#include "gplagentref.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplcatalog.h"
#include "gplfunctionset.h"
#include "gpllist.h"
#include "gplload.h"
#include "gplparameters.h"
#include "gpltypecache.h"
#include "gs_builtins.h"
#include "projectfunctions.h"
#include "ratio.h"
#include "zvfourcc.h"

namespace {

constexpr int kUnits = 2000, kPlayers = 4, kCallsPerIteration = 100;
const uint32_t kGuard = ZVMakeID("BGu1");
const uint32_t kSerf = ZVMakeID("BSe1");

const char* const kSource =
    "prototype Searchable\n"
    "  attr type string\n"
    "end\n"
    "dataset Guard : Searchable\n"
    "  type = \"Guard\"\n"
    "end\n"
    "dataset Serf : Searchable\n"
    "  type = \"Serf\"\n"
    "end\n"
    "script NewUnitInit(u: agentref)\n"
    "end\n"
    "script UnitDelete(id: integer)\n"
    "end\n";

void Fail(const char* what) {
  std::fprintf(stderr, "bench_listobjects: %s\n", what);
  std::abort();
}

struct World : BenchGameLevel {
  std::unique_ptr<BenchHome> home;
  GenUnit* searcher = nullptr;
  std::vector<GenUnit*> plain;  // in the order of the whole lists: buildings, mobile units, flags
};

void AddType(uint32_t id, const char* name) {
  auto* desc = new GameDescData(id, GEDESC_UNIT_ALT, name);
  desc->SetEnginePart(new UnitDesc_Engine);
  gpUnitTypeList->Add(desc);
}

// Made once, on first use, and kept to the end of the run.
World* MakeWorld() {
  auto* world = new World;
  world->home = std::make_unique<BenchHome>("listobjects");
  GS_RegisterAttributeNames();
  GplAI::classState |= GplAI::AI_ACTIVE;
  RegisterEngineFunctions();
  RegisterGSFunctions();
  if (!GplLoadAssembled(GplAssemble(kSource, "bench.gpla"), "bench.gpl")) Fail("the scripts did not load");
  GplAI::classState &= ~GplAI::AI_LOADING;
  GE_UnitDescManager_Init();
  AddType(kGuard, "Guard");
  AddType(kSerf, "Serf");
  MakeBenchGameLevel(*world, kPlayers);
  world->searcher = world->level->AllocUnit(1, kGuard, 0, 8, ZVPoint{2048, 2048}, 0, 0);
  if (world->searcher == nullptr) Fail("no searcher");
  uint32_t seed = 12345;
  for (int i = 0; i < kUnits; ++i) {
    seed = seed * 1103515245u + 12345u;
    const ZVPoint at{static_cast<int32_t>((seed >> 8) % 4000) + 16, static_cast<int32_t>((seed >> 20) % 4000) + 16};
    GenUnit* unit = world->level->AllocUnit(1, i % 2 ? kSerf : kGuard, 0, 8, at, i % kPlayers, 0);
    if (unit == nullptr || unit->GetAgentID() <= 0) Fail("no unit with an agent");
  }
  for (uint32_t list : {GS_LIST_BUILDINGS, GS_LIST_VEHICLES, GS_LIST_REWARDFLAGS}) {
    GEUnitList* units = world->level->UnitList(list);
    for (auto it = units->Begin(); it != units->End(); ++it) {
      world->plain.push_back(static_cast<GenUnit*>((*it).object));
    }
  }
  return world;
}

World& TheWorld() {
  static World* world = MakeWorld();
  return *world;
}

GplType* IntegerValue(int32_t value) {
  GplType* v = GetGplAI_Imp()->AccessGplTypeCache()->NewGplType(INTEGER);
  v->asINT() = value;
  return v;
}

// The cells of ListObjects(searcher, "guard", range, list, 0).
struct Cells {
  GTMArgumentVector values;
  GTMArgumentReference cells;
  explicit Cells(int32_t range) {
    GplTypeCache& cache = *GetGplAI_Imp()->AccessGplTypeCache();
    values.append(cache.NewGplType(INTEGER));
    GplType* searcher = cache.NewGplType(AGENTREF);
    *searcher = GplAgentRef(TheWorld().searcher->GetAgentID());
    values.append(searcher);
    GplType* type = cache.NewGplType(STRING);
    type->asSTRING() = ZVString("guard");
    values.append(type);
    values.append(IntegerValue(range));
    values.append(cache.NewGplType(LIST));
    values.append(IntegerValue(0));
    cells.Assign(values);
  }
  GplValueList& Result() { return (*cells.std()[4])->asLIST(); }
};

bool SameTextNoCase(const ZVString& a, const char* b) { return a.compareTo(b, ZVString::ignoreCase) == 0; }

// The peer: the same tests over the vector, then the stable sort.
void PlainSearch(const World& w, int32_t range, GplList& result) {
  static const ZVString kType("type");
  const bool limited = range >= 0;
  const int64_t limit = int64_t{range / 16} * (range / 16);
  std::vector<std::pair<int32_t, int32_t>> hits;
  const GplAgentCatalog& catalog = *GetGplAI_Imp()->AccessAgentCatalog();
  for (GenUnit* unit : w.plain) {
    if (unit == w.searcher || unit->GetParentID() != 0) continue;
    const int32_t d = w.searcher->Get2DSqrDistanceToUnit(unit);
    if (limited && d > limit) continue;
    // The unit keeps only its agent's identifier; an agent may lack a type.
    const GplAgent* agent = catalog.RetrieveAgent(unit->GetAgentID());
    if (agent == nullptr || !agent->HasAttribute(kType)) continue;
    const GplType* type = agent->GetAttributePtr(kType);
    if (type->isA() != STRING || !SameTextNoCase(const_cast<GplType*>(type)->asSTRING(), "guard")) continue;
    hits.emplace_back(d, agent->GetID());
  }
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  result.clear();
  GplTypeCache& cache = *GetGplAI_Imp()->AccessGplTypeCache();
  for (const auto& hit : hits) {
    GplType* v = cache.NewGplType(AGENTREF);
    *v = GplAgentRef(hit.second);
    result.asLIST().append(v);
  }
}

std::vector<int32_t> Ids(GplValueList& list) {
  std::vector<int32_t> ids;
  for (GplType* v : list) ids.push_back(v->asGplAgentRef().GetID());
  return ids;
}

void CheckAgree() {
  static const bool agreed = [] {
    World& w = TheWorld();
    GplScript* search = GetGplAI_Imp()->AccessProjectFunctionSet()->GetScript(ZVString("ListObjects"));
    for (int32_t range : {-1, 100}) {
      Cells ours(range);
      search->Run(ours.cells);
      GplList peer;
      PlainSearch(w, range, peer);
      const std::vector<int32_t> a = Ids(ours.Result());
      if (a != Ids(peer.asLIST()) || a.empty()) Fail("the peer's hits differ");
      if ((*ours.cells.std()[0])->asINT() != static_cast<int32_t>(a.size())) Fail("the count differs");
      std::fprintf(stderr, "range %d: %zu hits\n", range, a.size());
      peer.clear();
      ours.Result().clear();
    }
    return true;
  }();
  (void)agreed;
}

void BM_ListObjects(benchmark::State& state) {
  CheckAgree();
  Cells cells(static_cast<int32_t>(state.range(0)));
  GplScript* search = GetGplAI_Imp()->AccessProjectFunctionSet()->GetScript(ZVString("ListObjects"));
  for (auto _ : state) {
    for (int i = 0; i < kCallsPerIteration; ++i) search->Run(cells.cells);
    benchmark::DoNotOptimize((*cells.cells.std()[0])->asINT());
  }
  cells.Result().clear();
}

void BM_VectorFilterStableSort(benchmark::State& state) {
  CheckAgree();
  World& w = TheWorld();
  GplList result;
  const int32_t range = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < kCallsPerIteration; ++i) PlainSearch(w, range, result);
    benchmark::DoNotOptimize(result.asLIST().entries());
  }
  result.clear();
}

BENCHMARK(BM_ListObjects)->Arg(-1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorFilterStableSort)->Arg(-1)->Arg(100)->Unit(benchmark::kMillisecond);

const BenchRatio kAllRow("ListObjects range -1: vector/ours", "BM_ListObjects/-1", "BM_VectorFilterStableSort/-1",
                         0.5);
const BenchRatio kNearRow("ListObjects range 100: vector/ours", "BM_ListObjects/100", "BM_VectorFilterStableSort/100",
                          0.5);

}  // namespace
