// The level's tick as every frame runs it: 2,000 isometric units, each
// with a looping animation of its one image part on stack 1 (8 frames, a
// step every 50 ticks) and a long wait on stack 0, and GE_Level::Process
// with no script agents and no particle manager (orders, clean-up, state
// update). Two ticks are timed: one where nothing is due (the tick at which
// every order was last scheduled, repeated) and one where every animation
// steps (the tick advanced by 50 each time).
//
// The peer is a bare loop over an array of 4,000 orders making one virtual
// call per order, which does the due test (tick - when >= delta) and, when
// due, steps the frame and reschedules the order. Both sides run the same stepping ticks
// first and every unit's frame is checked equal to the peer's before
// anything is timed. Goals: the tick where nothing is due within 5x of the
// bare loop; the tick where everything steps under 5 ms (a tenth of the
// frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "benchhome.h"
#include "benchtick.h"
#include "benchisolevel.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "isocamera.h"
#include "isogenunit.h"
#include "ratio.h"
#include "tile_writer.h"
#include "unitimg.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"

namespace {

constexpr int32_t kCells = 128;
constexpr int32_t kUnits = 2000;
constexpr int32_t kFrames = 8;
constexpr int32_t kRate = 50;  // the set's animation delay: a step every frame
constexpr uint32_t kImage = 1;
constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr uint32_t kDescID = ZVMakeID("ANIM");
constexpr int32_t kWarmTicks = 20;

void WriteLibrary() {
  using B = ZVImageBuilder;
  B b;
  b.Set(kSet).Subset();
  for (int32_t f = 0; f < kFrames; ++f) b.Frame({B::Sprite(1)});
  b.CurrentSet()->SetAnimation(2, 1, kRate, 0, 0);
  ZVLibBuilder lib;
  lib.AddEntry(ZVMakeID("IMAG"), kImage, "flag", b.ToBytes());
  ZVTestTileFields f = ZVTestSolid565(8, 8, 0x1234);
  lib.AddEntry(ZVMakeID("TILE"), 1, "tile", ZVTestTileBytes(f));
  if (lib.WriteFile("units.vrk") != 0) std::abort();
  if (!ZVLibManager::Instance()->AddLibrary("units.vrk")) std::abort();
}

// ---- the engine side

struct World {
  World() {
    ZVLibManager_InitCommonProcessing();
    WriteLibrary();
    gpIsoCamera = new IsoCamera(30, 55, 1.0f);
    level = new BenchIsoLevel(kCells);
    level->InitObjectLists();
    AddBenchUnitDesc(kDescID, "Flag", kImage);
    gGameSyncTick = 0;
    GE_OrderProcessor* p = GE_OrderProcessor::Instance();
    uint32_t seed = 99;
    for (int32_t i = 0; i < kUnits; ++i) {
      seed = seed * 1664525u + 1013904223u;
      netVec3 pos;
      pos.x = zvFixed::FromRaw(static_cast<int32_t>((seed >> 8) % (kCells << 16)));
      pos.y = zvFixed::FromRaw(static_cast<int32_t>((seed >> 4) % (kCells << 16)));
      auto* unit =
          static_cast<IsoGenUnit*>(level->AllocUnit(GEUNIT_KIND_VEHICLE, kDescID, 0, kSet, pos, 0, GEUNIT_NO_AI));
      if (!unit || unit->GetIMG()->GetPartCount() != 1) std::abort();
      if (!p->GiveOrder_Wait(unit, 0x7FFFFFFF, 0, 0, 0, 0)) std::abort();
      if (!p->GiveOrder_Animate(unit, 0, 1, 0, 0, false, false, 0, 0, 0, i % kFrames, 0)) std::abort();
      units.push_back(unit);
    }
  }

  void Step() {
    gGameSyncTick = lastTick + kRate;
    lastTick = gGameSyncTick;
    level->Process();
  }
  void Idle() {
    gGameSyncTick = lastTick;
    level->Process();
  }

  BenchHome home{"bench_ordertick"};
  BenchIsoLevel* level = nullptr;
  std::vector<IsoGenUnit*> units;
  uint32_t lastTick = 0;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// ---- the bare loop

// Check is the one virtual call per order; the due test is inside it, as
// in the stack's CheckProcessOrder.
struct PlainOrder {
  virtual ~PlainOrder() = default;
  virtual void Check(uint32_t tick) = 0;
  uint32_t when = 0;
  uint32_t delta = 0;
};

struct PlainAnimate : PlainOrder {
  void Check(uint32_t tick) override {
    if (tick - when < delta) return;
    frame = frame + 1 == kFrames ? 0 : frame + 1;
    when = tick;
    delta = kRate;
  }
  int32_t frame = 0;
};

struct PlainWait : PlainOrder {
  void Check(uint32_t tick) override {
    if (tick - when >= delta) std::abort();  // never due
  }
};

struct Plain {
  Plain() {
    for (int32_t i = 0; i < kUnits; ++i) {
      auto* wait = new PlainWait;
      wait->delta = 0x7FFFFFFF;
      auto* animate = new PlainAnimate;
      animate->frame = i % kFrames;
      animate->delta = kRate;
      orders.emplace_back(wait);
      orders.emplace_back(animate);
    }
  }
  void Run(uint32_t tick) {
    for (const std::unique_ptr<PlainOrder>& o : orders) o->Check(tick);
  }
  void Step() { Run(lastTick += kRate); }
  void Idle() { Run(lastTick); }
  int32_t Frame(int32_t unit) const { return static_cast<PlainAnimate*>(orders[2 * unit + 1].get())->frame; }

  std::vector<std::unique_ptr<PlainOrder>> orders;
  uint32_t lastTick = 0;
};

Plain& ThePlain() {
  static Plain* plain = new Plain;
  return *plain;
}

// The same stepping ticks on both sides, then the same frame everywhere.
bool Agree() {
  static const bool agree = [] {
    World& w = TheWorld();
    Plain& p = ThePlain();
    for (int32_t t = 0; t < kWarmTicks; ++t) {
      w.Step();
      p.Step();
      w.Idle();
      p.Idle();
    }
    for (int32_t i = 0; i < kUnits; ++i) {
      if (w.units[i]->GetIMG()->PartEntryIndexed(0)->GetFrame() != p.Frame(i)) return false;
      if (!w.units[i]->HasOrders(0) || !w.units[i]->HasOrders(1)) return false;
    }
    return true;
  }();
  return agree;
}

template <class Tick>
void Run(benchmark::State& state, Tick tick) {
  BenchTicks(state, Agree(), "the level and the bare loop step different frames", kUnits, tick);
}

void BM_LevelTickNothingDue(benchmark::State& state) {
  Run(state, [] { TheWorld().Idle(); });
}
void BM_LevelTickEveryAnimationSteps(benchmark::State& state) {
  Run(state, [] { TheWorld().Step(); });
}
void BM_PlainNothingDue(benchmark::State& state) {
  Run(state, [] { ThePlain().Idle(); });
}
void BM_PlainEveryAnimationSteps(benchmark::State& state) {
  Run(state, [] { ThePlain().Step(); });
}

BENCHMARK(BM_LevelTickNothingDue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelTickEveryAnimationSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainNothingDue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEveryAnimationSteps)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"2,000 units, nothing due: GE_Level::Process vs a bare due-test loop", "BM_LevelTickNothingDue",
     "BM_PlainNothingDue", 0.2},
    {"2,000 units, every animation steps (goal: under 5 ms): GE_Level::Process vs a bare loop",
     "BM_LevelTickEveryAnimationSteps", "BM_PlainEveryAnimationSteps", 0},
};

}  // namespace
