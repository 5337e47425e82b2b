// Walking, as every frame runs it: 500 isometric units crossing a 128 x
// 128-cell level with 400 one-cell walls, each following a path to the
// mirror of its start (the left half to the right and back), for 1,000
// frames of GE_Level::Process (50 ticks each). One iteration is the whole
// crossing on a fresh level; every frame is timed on its own, and the
// iteration's time is the 99th percentile of its frames (counters: the
// mean ms per frame, the 99th percentile and the walkers that got across).
//
// The peer is the frame itself: a benchmark whose iteration takes 50 ms.
// The ratio row sets the 50 ms frame beside the 99th percentile; the goal
// is 5 (a walking frame of 10 ms or less). Before timing, two crossings
// must give the same order checksum.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "benchhome.h"
#include "benchisolevel.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_pathfinder.h"
#include "isocamera.h"
#include "isogenunit.h"
#include "ratio.h"
#include "tile_writer.h"
#include "zvcrc32.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"

namespace {

constexpr int32_t kCells = 128;  // map cells; the path grid has 256 x 256
constexpr int32_t kUnits = 500;
constexpr int32_t kWalls = 400;
constexpr int32_t kFrames = 1000;
constexpr uint32_t kImage = 1;
constexpr uint32_t kWalker = ZVMakeID("WALK");
constexpr uint32_t kWall = ZVMakeID("WALL");

void WriteLibrary() {
  using B = ZVImageBuilder;
  B b;
  b.Set(IsoGenUnit::kSetDefault).Subset().Frame({B::Sprite(1)});
  b.Set(1).Subset();
  for (int32_t f = 0; f < 4; ++f) b.Frame({B::Sprite(1)});
  b.Set(8).Subset().Frame({B::Sprite(1)});
  ZVLibBuilder lib;
  lib.AddEntry(ZVMakeID("IMAG"), kImage, "walker", b.ToBytes());
  ZVTestTileFields f = ZVTestSolid565(8, 8, 0x1234);
  lib.AddEntry(ZVMakeID("TILE"), 1, "tile", ZVTestTileBytes(f));
  if (lib.WriteFile("units.vrk") != 0) std::abort();
  if (!ZVLibManager::Instance()->AddLibrary("units.vrk")) std::abort();
}

UnitDesc_Engine* Desc(uint32_t id) {
  auto* engine = static_cast<UnitDesc_Engine*>(gpUnitTypeList->Find(id)->GetEnginePart());
  engine->mEngineFlags = CommonUnitDesc_Engine::kBlockGroundUnits;
  engine->SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  return engine;
}

void MakeDescriptions() {
  AddBenchUnitDesc(kWalker, "Walker", kImage);
  AddBenchUnitDesc(kWall, "Wall", kImage);
  Desc(kWall);
  AddBenchWalking(Desc(kWalker), kWalker);
}

netVec3 CellPos(int32_t x, int32_t y) {
  netVec3 p;
  p.x = zvFixed::FromRaw(x << 15);  // a grid cell is half a map cell
  p.y = zvFixed::FromRaw(y << 15);
  return p;
}

// One crossing: a fresh level, its walls and walkers, each walker told to
// cross; Frame runs one frame.
struct Crossing {
  Crossing() {
    gGameSyncTick = 0;
    GE_OrderProcessor::DeleteInstance();
    GE_PathFinder::Release();
    level = std::make_unique<BenchIsoLevel>(kCells);
    level->InitObjectLists();
    constexpr int32_t grid = kCells * 2;
    uint32_t seed = 7;
    auto next = [&seed](int32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int32_t i = 0; i < kWalls; ++i)
      level->AllocUnit(GEUNIT_KIND_BUILDING, kWall, 0, 0, CellPos(16 + next(grid - 32), next(grid)), 0, GEUNIT_NO_AI);
    for (int32_t i = 0; i < kUnits; ++i) {
      const int32_t x = next(16) + (i % 2 ? grid - 16 : 0), y = next(grid);
      GenUnit* u = level->AllocUnit(GEUNIT_KIND_VEHICLE, kWalker, 0, 0, CellPos(x, y), i % 8, GEUNIT_NO_AI);
      if (u == nullptr || u->GetMovementDesc() == nullptr) std::abort();
      const ZVPoint goal = {grid - 1 - x, y};
      if (!GE_OrderProcessor::Instance()->GiveOrder_FollowPath(u, {goal.x * 16, goal.y * 16}, 0, 0, 0))
        std::abort();
      units.push_back(u);
      goals.push_back(goal);
    }
  }
  void Frame() {
    gGameSyncTick += 50;
    level->Process();
  }
  uint32_t Checksum() {
    ZVCRC32 crc;
    for (GenUnit* u : units) u->ChecksumOrderStacks(&crc);
    return crc.GetCRC();
  }

  // Walkers within a cell of their goal.
  int32_t Arrived() const {
    int32_t n = 0;
    for (size_t i = 0; i < units.size(); ++i) {
      const ZVPoint p = units[i]->GetGridPos();
      n += std::abs(p.x - goals[i].x) <= 1 && std::abs(p.y - goals[i].y) <= 1;
    }
    return n;
  }

  std::unique_ptr<BenchIsoLevel> level;
  std::vector<GenUnit*> units;
  std::vector<ZVPoint> goals;
};

struct World {
  World() {
    ZVLibManager_InitCommonProcessing();
    WriteLibrary();
    gpIsoCamera = new IsoCamera(30, 55, 1.0f);
    MakeDescriptions();
  }
  BenchHome home{"bench_walking"};
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// Two crossings of 200 frames agree.
bool Agree() {
  static const bool agree = [] {
    TheWorld();
    uint32_t sums[2] = {};
    for (uint32_t& sum : sums) {
      Crossing c;
      for (int32_t f = 0; f < 200; ++f) {
        c.Frame();
        sum = sum * 31u + c.Checksum();
      }
    }
    return sums[0] == sums[1];
  }();
  return agree;
}

void BM_WalkingFrameP99(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("two crossings gave different order checksums");
    return;
  }
  std::vector<double> frames;
  for (auto _ : state) {
    Crossing c;
    frames.clear();
    for (int32_t f = 0; f < kFrames; ++f) {
      const auto start = std::chrono::steady_clock::now();
      c.Frame();
      frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[static_cast<size_t>(kFrames * 99 / 100)];
    double sum = 0;
    for (double t : frames) sum += t;
    state.SetIterationTime(p99);
    state.counters["p99_ms"] = p99 * 1e3;
    state.counters["mean_ms"] = sum / kFrames * 1e3;
    state.counters["arrived"] = c.Arrived();
  }
}

// The frame of the game: 50 ms.
void BM_Frame50ms(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.050);
}

BENCHMARK(BM_WalkingFrameP99)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame50ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"500 walkers, 128 x 128 cells: the 50 ms frame vs the 99th percentile frame", "BM_WalkingFrameP99",
     "BM_Frame50ms", 5, BenchClock::kWall},
};

}  // namespace
