// One game tick of the game's own orders: 1,000 units, each followed by a
// chain of three clones (each clone one step behind the one in front of
// it) and showing a combat signal, all due at every tick (rate 50, the
// tick advanced by 50), run by GE_Level::Process with the game's processor.
// The leaders walk one cell along x at every tick so the clones have a
// position to copy. The signals count toward an end they never reach, so
// every timed tick does the same work.
//
// The peer is a bare loop over a std::vector doing the same copies (each
// clone takes the position its target had the step before) and counter
// steps. Both run the same ticks first and every clone's position and every
// counter are checked equal before anything is timed. Goals: within 4x of
// the bare loop (ratio at least 0.25), and the tick under 2.5 ms.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "benchhome.h"
#include "benchtick.h"
#include "benchisolevel.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "gs_clonesignal.h"
#include "gs_orderstack.h"
#include "isocamera.h"
#include "ratio.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kCells = 128;
constexpr int32_t kUnits = 1000;
constexpr int32_t kChain = 3;
constexpr int32_t kRate = 50;
constexpr int32_t kWarmTicks = 10;
constexpr uint32_t kDescID = ZVMakeID("CLON");

int32_t StartX(int32_t i) { return (i % 100) << 16; }
int32_t StartY(int32_t i) { return (i / 100 * 8) << 16; }

// ---- the game side

struct World {
  World() {
    GS_OrderProcessor::InstallInstance();
    gpIsoCamera = new IsoCamera(30, 55, 1.0f);
    level = new BenchIsoLevel(kCells);
    level->InitObjectLists();
    AddBenchUnitDesc(kDescID, "Clone", 0);
    gGameSyncTick = 0;
    GS_OrderProcessor* p = GS_OrderProcessor::Instance();
    for (int32_t i = 0; i < kUnits; ++i) {
      netVec3 pos;
      pos.x = zvFixed::FromRaw(StartX(i));
      pos.y = zvFixed::FromRaw(StartY(i));
      GenUnit* leader = level->AllocUnit(GEUNIT_KIND_VEHICLE, kDescID, 0, 0, pos, 0, GEUNIT_NO_AI);
      if (!leader) std::abort();
      if (!p->GiveOrder_CombatSignal(leader, 0, INT_MAX, kRate, 0, 1, 0)) std::abort();
      leaders.push_back(leader);
      GenUnit* front = leader;
      for (int32_t c = 0; c < kChain; ++c) {
        GenUnit* clone = level->AllocUnit(GEUNIT_KIND_VEHICLE, kDescID, 0, 0, pos, 0, GEUNIT_NO_AI);
        if (!clone || !p->GiveOrder_FollowClone(clone, front, kRate, 0)) std::abort();
        clones.push_back(clone);
        front = clone;
      }
    }
  }
  void Step() {
    for (GenUnit* leader : leaders) {
      netVec3 pos = leader->GetPos();
      pos.x.v = (pos.x.v + (1 << 16)) % ((kCells - 1) << 16);
      leader->SetDetachedPos_NoUpdate(pos);
    }
    gGameSyncTick += kRate;
    level->Process();
  }

  BenchHome home{"bench_gsorders"};
  BenchIsoLevel* level = nullptr;
  std::vector<GenUnit*> leaders;
  std::vector<GenUnit*> clones;  // kChain per leader, front first
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// ---- the bare loop

struct PlainClone {
  int32_t x, y;          // where the clone stands
  int32_t oldX, oldY;    // its target the step before
};
struct PlainUnit {
  int32_t x, y;
  int32_t counter = 1;  // a run-at-once signal takes its first step when given
  PlainClone chain[kChain];
};

struct Plain {
  Plain() {
    units.resize(kUnits);
    for (int32_t i = 0; i < kUnits; ++i) {
      PlainUnit& u = units[static_cast<size_t>(i)];
      u.x = StartX(i), u.y = StartY(i);
      for (PlainClone& c : u.chain) c = {u.x, u.y, u.x, u.y};
    }
  }
  void Step() {
    for (PlainUnit& u : units) {
      u.x = (u.x + (1 << 16)) % ((kCells - 1) << 16);
      ++u.counter;
      int32_t tx = u.x, ty = u.y;
      for (PlainClone& c : u.chain) {
        c.x = c.oldX, c.y = c.oldY;
        c.oldX = tx, c.oldY = ty;
        tx = c.x, ty = c.y;
      }
    }
  }
  std::vector<PlainUnit> units;
};

Plain& ThePlain() {
  static Plain* plain = new Plain;
  return *plain;
}

bool Agree() {
  static const bool agree = [] {
    World& w = TheWorld();
    Plain& p = ThePlain();
    for (int32_t t = 0; t < kWarmTicks; ++t) w.Step(), p.Step();
    for (int32_t i = 0; i < kUnits; ++i) {
      const PlainUnit& u = p.units[static_cast<size_t>(i)];
      auto* signal = dynamic_cast<GSOrderCombatSignal*>(w.leaders[i]->FindOrderType(1, kOrderCombatSignal));
      if (!signal || signal->GetCounter() != u.counter) return false;
      for (int32_t c = 0; c < kChain; ++c) {
        const netVec3 pos = w.clones[static_cast<size_t>(i * kChain + c)]->GetPos();
        if (pos.x.v != u.chain[c].x || pos.y.v != u.chain[c].y) return false;
      }
    }
    return true;
  }();
  return agree;
}

template <class Tick>
void Run(benchmark::State& state, Tick tick) {
  BenchTicks(state, Agree(), "the level and the bare loop disagree on clones or counters", kUnits, tick);
}

void BM_GameOrdersTick(benchmark::State& state) {
  Run(state, [] { TheWorld().Step(); });
}
void BM_PlainClonesAndCounters(benchmark::State& state) {
  Run(state, [] { ThePlain().Step(); });
}

BENCHMARK(BM_GameOrdersTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainClonesAndCounters)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"1,000 units, clone chains of three and combat signals (goal: tick under 2.5 ms): GE_Level::Process vs a "
     "bare loop",
     "BM_GameOrdersTick", "BM_PlainClonesAndCounters", 0.25},
};

}  // namespace
