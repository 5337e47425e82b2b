// The position finder (FindPos) on a 256 x 256 cell path grid, a one-cell
// mover, COLLIDE_LIVING, no expansion, beside a breadth-first flood fill of
// the same grid that stops at the first free cell:
//   - a free wanted cell: both answer it at once (constant cost);
//   - no free cell: one unit whose footprint covers the whole grid stands
//     on it, so both visit all 65,536 cells and answer (-1, -1).
// Like with like: the flood tests each cell with the same grid's
// UnitBlocked, marks cells in an array of its own, clears the marks it set
// at the start of each search (as FindPos clears its search area) and
// queues cells in a plain FIFO; what differs is the finder's ordered
// candidate heap and pooled nodes. Both sides' answers are checked equal
// before anything is timed. The goal: within 5x of the flood (ratio at
// least 0.2).
//
// An extra row without a goal floods a plain byte array of occupancy
// instead, to show what the grid's own blocked test costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bareunit.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "pathgrid.h"
#include "ratio.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kSize = 256;  // grid cells a side
constexpr int32_t kCells = kSize * kSize;
constexpr uint32_t kFlags = COLLIDE_LIVING;
constexpr uint32_t kCellID = ZVMakeID("PF01");
constexpr uint32_t kFloorID = ZVMakeID("PF02");
constexpr ZVPoint kWanted{128, 128};

GameDescData* AddDesc(uint32_t id, const char* name, const ZVLRect& cells) {
  GE_UnitDescManager_Init();
  if (GameDescData* d = gpUnitTypeList->Find(id)) return d;
  auto* desc = new GameDescData(id, GEDESC_UNIT, name);
  auto* engine = new UnitDesc_Engine;
  engine->BlockGroundUnits(true);
  engine->SetFootprint(GridToWorldRect(cells), cells);
  desc->SetEnginePart(engine);
  gpUnitTypeList->Add(desc);
  return desc;
}

class BenchUnit : public BareUnit {
 public:
  BenchUnit(GE_Level* level, GameDescData* desc, uint32_t id) : BareUnit(level, GEUNIT_KIND_VEHICLE) {
    Object().mpDesc = desc;
    Object().mUniqueID = id;
  }
  ~BenchUnit() override { _ForceRemovedFlag(); }
};

class BenchLevel : public GE_Level {
 public:
  // World units: 16 a path cell.
  BenchLevel() : GE_Level(kSize * PathGrid::kCellSize, kSize * PathGrid::kCellSize, 0, nullptr) {}
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new BareUnit(this, kind); }
};

// The breadth-first flood: the same visiting rule as the finder (eight
// neighbours inside the grid, each queued once), first in, first out.
struct Flood {
  std::vector<uint8_t> seen = std::vector<uint8_t>(kCells, 0);
  std::vector<int32_t> queue = std::vector<int32_t>(kCells, 0);  // every cell queued, in order
  int32_t queued = 0;

  template <typename Blocked>
  ZVPoint Find(ZVPoint wanted, Blocked blocked) {
    for (int32_t i = 0; i < queued; ++i) seen[static_cast<size_t>(queue[static_cast<size_t>(i)])] = 0;
    queued = 0;
    const int32_t start = wanted.y * kSize + wanted.x;
    seen[static_cast<size_t>(start)] = 1;
    queue[static_cast<size_t>(queued++)] = start;
    for (int32_t head = 0; head < queued; ++head) {
      const int32_t c = queue[static_cast<size_t>(head)];
      const ZVPoint q{c % kSize, c / kSize};
      if (!blocked(q)) return q;
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
          const int32_t x = q.x + dx, y = q.y + dy;
          if ((dx == 0 && dy == 0) || x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
          const int32_t n = y * kSize + x;
          if (seen[static_cast<size_t>(n)]) continue;
          seen[static_cast<size_t>(n)] = 1;
          queue[static_cast<size_t>(queued++)] = n;
        }
    }
    return {-1, -1};
  }
};

struct World {
  BenchLevel level;
  std::unique_ptr<BenchUnit> mover, floor;
  std::vector<uint8_t> plain = std::vector<uint8_t>(kCells, 0);  // occupancy for the extra row
  Flood flood;
  bool agree = false;

  explicit World(bool full) {
    mover = std::make_unique<BenchUnit>(&level, AddDesc(kCellID, "Cell", {0, 0, 1, 1}), 1);
    if (full) {
      floor = std::make_unique<BenchUnit>(&level, AddDesc(kFloorID, "Floor", {0, 0, kSize, kSize}), 2);
      Grid()->PutUnitOnGrid({0, 0}, floor.get());
      std::fill(plain.begin(), plain.end(), 1);
    }
    const ZVPoint expected = full ? ZVPoint{-1, -1} : kWanted;
    // Twice each, so that the second search starts from the first one's
    // marks.
    agree = true;
    for (int32_t i = 0; i < 2; ++i)
      agree = agree && Ours() == expected && Flooded() == expected && FloodedPlain() == expected;
  }
  ~World() {
    if (floor) Grid()->RemoveUnitFromGrid({0, 0}, floor.get());
  }

  PathGrid* Grid() { return level.GetPathGrid(); }
  ZVPoint Ours() {
    return GE_PosFinder::Instance()->FindPos(&level, mover.get(), kWanted, kWanted, nullptr, 0, kFlags, nullptr);
  }
  ZVPoint Flooded() {
    PathGrid* grid = Grid();
    GenUnit* unit = mover.get();
    return flood.Find(kWanted, [grid, unit](ZVPoint q) { return grid->UnitBlocked(unit, q, kFlags, 0, nullptr); });
  }
  // The grid's rule for a one-cell rectangle: the last column and row are
  // refused.
  ZVPoint FloodedPlain() {
    const uint8_t* cells = plain.data();
    return flood.Find(kWanted, [cells](ZVPoint q) {
      return q.x + 1 >= kSize || q.y + 1 >= kSize || cells[q.y * kSize + q.x] != 0;
    });
  }
};

World& Free() {
  static World* world = new World(false);
  return *world;
}
World& Full() {
  static World* world = new World(true);
  return *world;
}

bool Ready(benchmark::State& state, bool agree) {
  if (agree) return true;
  state.SkipWithError("the finder and the flood disagree");
  return false;
}

template <ZVPoint (World::*Search)()>
void Run(benchmark::State& state, World& w) {
  if (!Ready(state, w.agree)) return;
  for (auto _ : state) benchmark::DoNotOptimize((w.*Search)());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_FindPosFree(benchmark::State& state) { Run<&World::Ours>(state, Free()); }
void BM_FloodFree(benchmark::State& state) { Run<&World::Flooded>(state, Free()); }
void BM_FindPosNone(benchmark::State& state) { Run<&World::Ours>(state, Full()); }
void BM_FloodNone(benchmark::State& state) { Run<&World::Flooded>(state, Full()); }
void BM_FloodPlainNone(benchmark::State& state) { Run<&World::FloodedPlain>(state, Full()); }

BENCHMARK(BM_FindPosFree)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FloodFree)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FindPosNone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloodNone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloodPlainNone)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"FindPos, free wanted cell, vs flood fill", "BM_FindPosFree", "BM_FloodFree", 0.2},
    {"FindPos, no free cell (65,536 visited), vs flood fill", "BM_FindPosNone", "BM_FloodNone", 0.2},
    {"FindPos, no free cell, vs flood over a plain array", "BM_FindPosNone", "BM_FloodPlainNone", 0},
};

}  // namespace
