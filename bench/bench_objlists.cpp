// The object lists' per-tick work beside the plain structures a program
// would otherwise keep (std::unordered_map plus a std::vector per list,
// taking a unit out of both and appending it again):
//   - 1,000 of 5,000 units re-offered to the eight per-player lists (taken
//     out of lists 8 to 15, offered again, each filter asking the unit's
//     visibility percentage for its player, as the level's lists do);
//   - the snapshot of a list of 5,000 units (GetUnitListVector) beside a
//     copy of the vector;
//   - both in one tick: the re-offering, then a snapshot of each player
//     list, so the squeezing of the gaps the re-offering leaves is paid.
// Both sides hold the same members in the same order, checked before
// anything is timed. The goal is to stay within 2x of the peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bareunit.h"
#include "ge_unit.h"
#include "obj_list.h"
#include "ratio.h"

namespace {

constexpr int32_t kUnits = 5000;
constexpr int32_t kReoffered = 1000;
constexpr uint32_t kFirstPlayerList = 8;
constexpr int32_t kPlayers = 8;

// A unit whose visibility percentages the benchmark sets; the drawing
// slots do nothing.
class BenchUnit : public BareUnit {
 public:
  BenchUnit(uint32_t id, uint32_t seed) : BareUnit(nullptr, GEUNIT_KIND_VEHICLE) {
    Object().mUniqueID = id;
    // About half of the players see each unit.
    for (int32_t p = 0; p < kPlayers; ++p) {
      seed = seed * 1664525u + 1013904223u;
      mVisibility[p] = (seed >> 31) != 0 ? static_cast<int32_t>(seed >> 25 & 63) + 1 : 0;
    }
  }
  ~BenchUnit() override { _ForceRemovedFlag(); }
  int32_t GetVisibilityPercentage(int32_t player) override { return mVisibility[player]; }
};

// The level's per-player list: the units the player sees.
class PlayerList : public GEUnitList {
 public:
  explicit PlayerList(int32_t player) : GEUnitList(kFirstPlayerList + static_cast<uint32_t>(player), 1, nullptr),
                                        mPlayer(player) {}
  bool Filter(uint32_t, void* object) override {
    return static_cast<GenUnit*>(object)->GetVisibilityPercentage(mPlayer) > 0;
  }

 private:
  int32_t mPlayer;
};

// The peer's list: a map for finding and a vector for the order.
struct PlainList {
  std::unordered_map<uint32_t, GenUnit*> map;
  std::vector<GenUnit*> order;

  void Remove(uint32_t id) {
    auto found = map.find(id);
    if (found == map.end()) return;
    GenUnit* unit = found->second;
    map.erase(found);
    order.erase(std::find(order.begin(), order.end(), unit));
  }
  void Add(uint32_t id, GenUnit* unit) {
    if (map.emplace(id, unit).second) order.push_back(unit);
  }
};

struct World {
  std::vector<std::unique_ptr<BenchUnit>> units;
  std::vector<GenUnit*> reoffered;  // every fifth unit
  ObjListList lists;                // 3 (all), then 8 to 15
  GEUnitList* all = nullptr;
  PlainList plainAll;
  PlainList plain[kPlayers];

  World() {
    all = new GEUnitList(3, 1, nullptr);
    lists.Add(all);
    for (int32_t p = 0; p < kPlayers; ++p) lists.Add(new PlayerList(p));
    for (int32_t i = 0; i < kUnits; ++i) {
      const uint32_t id = static_cast<uint32_t>(i) + 1;
      units.push_back(std::make_unique<BenchUnit>(id, id * 2654435761u));
      GenUnit* unit = units.back().get();
      lists.AddToAllLists(id, unit);
      plainAll.Add(id, unit);
      for (int32_t p = 0; p < kPlayers; ++p) PlainOffer(p, unit);
      if (i % 5 == 0) reoffered.push_back(unit);
    }
  }
  ~World() {
    // The lists go first: they hold the units.
    while (lists.Count() > 0) lists.Remove(*lists.Begin());
  }

  void PlainOffer(int32_t p, GenUnit* unit) {
    if (unit->GetVisibilityPercentage(p) > 0) plain[p].Add(unit->GetID(), unit);
  }

  void Reoffer() {
    for (GenUnit* unit : reoffered) {
      lists.RemoveFromLists(kFirstPlayerList, kFirstPlayerList + kPlayers - 1, unit->GetID());
      lists.AddToLists(kFirstPlayerList, kFirstPlayerList + kPlayers - 1, unit->GetID(), unit);
    }
  }
  void PlainReoffer() {
    for (GenUnit* unit : reoffered) {
      for (int32_t p = 0; p < kPlayers; ++p) plain[p].Remove(unit->GetID());
      for (int32_t p = 0; p < kPlayers; ++p) PlainOffer(p, unit);
    }
  }

  GEUnitList* PlayerListOf(int32_t p) {
    return static_cast<GEUnitList*>(lists.FindID_Deref(kFirstPlayerList + static_cast<uint32_t>(p)));
  }

  // Same members in the same order in every list.
  bool Agree() {
    auto same = [](GEUnitList* list, const PlainList& peer) {
      std::unique_ptr<RWTValOrderedVector<GenUnit*>> snapshot(list->GetUnitListVector());
      return snapshot->std() == peer.order && static_cast<size_t>(list->Size()) == peer.map.size();
    };
    if (!same(all, plainAll)) return false;
    for (int32_t p = 0; p < kPlayers; ++p)
      if (!same(PlayerListOf(p), plain[p])) return false;
    return true;
  }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// The two sides agree before and after a few rounds of the same changes.
bool Checked() {
  static const bool agree = [] {
    World& w = TheWorld();
    if (!w.Agree()) return false;
    for (int32_t round = 0; round < 3; ++round) {
      w.Reoffer();
      w.PlainReoffer();
    }
    return w.Agree();
  }();
  return agree;
}

// Skips a benchmark whose two sides do not hold the same.
bool Ready(benchmark::State& state) {
  if (Checked()) return true;
  state.SkipWithError("the lists and the plain structures differ");
  return false;
}

void BM_ObjListReoffer(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  for (auto _ : state) {
    w.Reoffer();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kReoffered);
}

void BM_PlainReoffer(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  for (auto _ : state) {
    w.PlainReoffer();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kReoffered);
}

void BM_GetUnitListVector(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  for (auto _ : state) {
    RWTValOrderedVector<GenUnit*>* snapshot = w.all->GetUnitListVector();
    benchmark::DoNotOptimize(snapshot->data());
    delete snapshot;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits);
}

void BM_PlainVectorCopy(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  for (auto _ : state) {
    auto* snapshot = new std::vector<GenUnit*>(w.plainAll.order);
    benchmark::DoNotOptimize(snapshot->data());
    delete snapshot;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits);
}

// A whole tick: the re-offering, then a snapshot of each player list (the
// lists squeeze out the gaps the re-offering left, the plain vectors are
// kept without gaps by their erasing).
void BM_ObjListTick(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  for (auto _ : state) {
    w.Reoffer();
    for (int32_t p = 0; p < kPlayers; ++p) {
      RWTValOrderedVector<GenUnit*>* snapshot = w.PlayerListOf(p)->GetUnitListVector();
      benchmark::DoNotOptimize(snapshot->data());
      delete snapshot;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kReoffered);
}

void BM_PlainTick(benchmark::State& state) {
  if (!Ready(state)) return;
  World& w = TheWorld();
  for (auto _ : state) {
    w.PlainReoffer();
    for (int32_t p = 0; p < kPlayers; ++p) {
      auto* snapshot = new std::vector<GenUnit*>(w.plain[p].order);
      benchmark::DoNotOptimize(snapshot->data());
      delete snapshot;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kReoffered);
}

BENCHMARK(BM_ObjListReoffer);
BENCHMARK(BM_PlainReoffer);
BENCHMARK(BM_GetUnitListVector);
BENCHMARK(BM_PlainVectorCopy);
BENCHMARK(BM_ObjListTick);
BENCHMARK(BM_PlainTick);

const BenchRatio kRows[] = {
    {"1,000 of 5,000 units re-offered to lists 8-15 vs unordered_map + vector", "BM_ObjListReoffer",
     "BM_PlainReoffer", 0.5},
    {"GetUnitListVector of 5,000 units vs vector copy", "BM_GetUnitListVector", "BM_PlainVectorCopy", 0.5},
    {"a tick: the re-offering, then snapshots of lists 8-15", "BM_ObjListTick", "BM_PlainTick", 0.5},
};

}  // namespace
