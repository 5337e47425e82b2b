// The path grid's work for every step of every unit, on a 256 x 256 cell
// grid, beside a plain array of one unit pointer per cell doing the same
// work on the same cells:
//   - a step: PutUnitOnGrid then RemoveUnitFromGrid at a place the unit's
//     footprint finds free, beside writing the unit's pointer into the
//     footprint's cells of the array and clearing them again;
//   - a test: UnitBlocked (COLLIDE_LIVING, no expansion) at a place, beside
//     reading the footprint's cells of the array (any occupant blocks;
//     every occupant here is a living ground unit, so the grid's collide
//     rule answers the same), with the grid's edge rule on both sides;
// each for a 3 x 3 rectangle and a 5 x 5 polygon (an octagon of 21 cells)
// footprint, 2^20 operations per iteration at 4,096 places drawn once.
// 400 units of the 3 x 3 rectangle stand on both; the places of the steps
// avoid them, so the array's single slot loses nothing. Both sides'
// answers, and the cells a step fills, are checked equal before anything
// is timed. The goal: within 3x of the array.
//
// A counting operator new shows that the grid takes nothing from the heap
// per operation once its pool has its first block: the warm-up pass takes
// that block, and a timed loop that allocates (or a pool that grows) fails
// the run. The pool's arrays of free lists come from malloc, which the
// counter does not see; they grow only with a block, which the block count
// catches.
//
// GetNearbyUnits with a radius of 10 map cells (41 x 41 grid cells scanned)
// for each of 50 units of the 3 x 3 rectangle standing in a 24 x 24 map
// cell square, beside a brute-force scan of the 50 with the same distance
// rule; both fill a fresh GEUnitList, checked to hold the same units. Goal:
// within 2x of the scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bareunit.h"
#include "flagbitmap.h"
#include "gamedesc.h"
#include "ge_unit.h"
#include "obj_list.h"
#include "pathgrid.h"
#include "ratio.h"
#include "zvfixedlp.h"
#include "zvfourcc.h"

// ---- the counting operator new (every form the program's code uses)

namespace {
std::atomic<int64_t> gNews{0};
// Out of line, so the compiler does not pair operator new's callers with
// free.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  gNews.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

constexpr int32_t kSize = 256;       // grid cells a side
constexpr int32_t kPlaces = 4096;    // places drawn once
constexpr int32_t kOps = 1 << 20;    // operations per iteration
constexpr int32_t kStanding = 400;   // units of the rectangle on the grid
constexpr int32_t kNearby = 50;      // units of the nearby query
constexpr int32_t kNearbyArea = 48;  // grid cells a side of their square
constexpr uint32_t kFlags = COLLIDE_LIVING;
constexpr uint32_t kRectID = ZVMakeID("RECT");
constexpr uint32_t kPolyID = ZVMakeID("POLY");

struct Rng {
  uint32_t seed;
  uint32_t Next(uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  }
};

GameDescData* AddDesc(uint32_t id, const char* name, const ZVLRect& world, const ZVLRect& cells,
                      const ZVImagePointArray* polygon) {
  GE_UnitDescManager_Init();
  auto* desc = new GameDescData(id, GEDESC_UNIT, name);
  auto* engine = new UnitDesc_Engine;
  engine->BlockGroundUnits(true);
  engine->SetFootprint(world, cells);
  if (polygon) {
    engine->mFootprintPoly = *polygon;
    engine->FootprintPolyValid(true);
  }
  desc->SetEnginePart(engine);
  gpUnitTypeList->Add(desc);
  return desc;
}

// A unit without a level: its description, position and grid cell set
// directly.
class BenchUnit : public BareUnit {
 public:
  BenchUnit(GameDescData* desc, uint32_t id, int32_t x, int32_t y) : BareUnit(nullptr, GEUNIT_KIND_VEHICLE) {
    Object().mpDesc = desc;
    Object().mUniqueID = id;
    Place(x, y);
  }
  ~BenchUnit() override { _ForceRemovedFlag(); }
  // The centre of grid cell (x, y); map positions are in cells of 32 world
  // units, 16.16.
  void Place(int32_t x, int32_t y) {
    Object().mGridX = x;
    Object().mGridY = y;
    Object().mPos.x = zvFixed::FromRaw(x * 32768 + 16384);
    Object().mPos.y = zvFixed::FromRaw(y * 32768 + 16384);
  }
  ZVPoint Cell() const { return {Object().mGridX, Object().mGridY}; }
};

// The footprint as both sides walk it: the polygon's bitmap, or the
// rectangle.
struct Footprint {
  const FlagBitmap* bitmap;
  ZVLRect rect;
};

// ---- the plain array

struct PlainGrid {
  std::vector<GenUnit*> cells = std::vector<GenUnit*>(static_cast<size_t>(kSize) * kSize, nullptr);

  GenUnit*& At(int32_t x, int32_t y) { return cells[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)]; }

  // Calls visit on every cell of the footprint at p inside the grid.
  template <typename Visit>
  void ForEach(const Footprint& f, const ZVPoint& p, Visit visit) {
    if (const FlagBitmap* b = f.bitmap) {
      for (int32_t i = 0; i < b->height; ++i)
        for (int32_t j = 0; j < b->width; ++j) {
          if (((b->bits[i * b->rowBytes + (j >> 3)] >> (j & 7)) & 1) == 0) continue;
          const int32_t x = p.x + b->originX + j, y = p.y + b->originY + i;
          if (x >= 0 && y >= 0 && x < kSize && y < kSize) visit(At(x, y));
        }
      return;
    }
    const int32_t left = std::max(p.x + f.rect.left, 0), right = std::min(p.x + f.rect.right, kSize);
    const int32_t top = std::max(p.y + f.rect.top, 0), bottom = std::min(p.y + f.rect.bottom, kSize);
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) visit(At(x, y));
  }

  void Put(const Footprint& f, const ZVPoint& p, GenUnit* u) {
    ForEach(f, p, [u](GenUnit*& c) { c = u; });
  }
  void Remove(const Footprint& f, const ZVPoint& p) {
    ForEach(f, p, [](GenUnit*& c) { c = nullptr; });
  }

  // The grid's rule: a polygon cell outside blocks; a rectangle blocks when
  // it reaches past the grid or onto its last column or row.
  bool Blocked(const Footprint& f, const ZVPoint& p) {
    if (p.x < 0 || p.y < 0 || p.x >= kSize || p.y >= kSize) return true;
    if (const FlagBitmap* b = f.bitmap) {
      for (int32_t i = 0; i < b->height; ++i)
        for (int32_t j = 0; j < b->width; ++j) {
          if (((b->bits[i * b->rowBytes + (j >> 3)] >> (j & 7)) & 1) == 0) continue;
          const int32_t x = p.x + b->originX + j, y = p.y + b->originY + i;
          if (x < 0 || y < 0 || x >= kSize || y >= kSize || At(x, y)) return true;
        }
      return false;
    }
    const int32_t left = p.x + f.rect.left, right = p.x + f.rect.right;
    const int32_t top = p.y + f.rect.top, bottom = p.y + f.rect.bottom;
    if (left < 0 || top < 0 || right >= kSize || bottom >= kSize) return true;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x)
        if (At(x, y)) return true;
    return false;
  }
};

// ---- the world of the steps and tests

struct World {
  PathGrid grid{kSize, kSize};
  PlainGrid plain;
  GameDescData* rectDesc;
  GameDescData* polyDesc;
  std::vector<std::unique_ptr<BenchUnit>> standing;
  // The movers, one per footprint; never on the grid outside a step.
  std::unique_ptr<BenchUnit> rectMover, polyMover;
  Footprint rect, poly;
  // Per footprint: the places of the steps (free) and of the tests (any).
  std::vector<ZVPoint> rectSteps, polySteps, tests;
  bool agree = false;

  World() {
    rectDesc = AddDesc(kRectID, "Rect", {-24, -24, 24, 24}, {-1, -1, 2, 2}, nullptr);
    // An octagon over world units -32 to 48: path cells -2 to 2 each way,
    // its corners cut deep enough that no corner of the four corner cells
    // lies inside.
    ZVImagePointArray octagon;
    for (ZVImagePoint p : {ZVImagePoint{4, -32}, {12, -32}, {48, 4}, {48, 12}, {12, 48}, {4, 48}, {-32, 12},
                           {-32, 4}})
      octagon.Append(p);
    polyDesc = AddDesc(kPolyID, "Poly", {-32, -32, 48, 48}, {-2, -2, 3, 3}, &octagon);
    rectMover = std::make_unique<BenchUnit>(rectDesc, 1, 0, 0);
    polyMover = std::make_unique<BenchUnit>(polyDesc, 2, 0, 0);
    rect = {nullptr, rectMover->GetFootprintPathGridRect()};
    poly = {polyMover->GetFootprintPolyBitmap(0), polyMover->GetFootprintPathGridRect()};

    Rng rng{2024};
    for (int32_t i = 0; i < kStanding; ++i) {
      auto u = std::make_unique<BenchUnit>(rectDesc, 100 + static_cast<uint32_t>(i),
                                           static_cast<int32_t>(rng.Next(kSize)), static_cast<int32_t>(rng.Next(kSize)));
      grid.PutUnitOnGrid(u->Cell(), u.get());
      if (plain.Blocked(rect, u->Cell())) {  // one slot a cell: overlapping units would not fit
        grid.RemoveUnitFromGrid(u->Cell(), u.get());
        continue;
      }
      plain.Put(rect, u->Cell(), u.get());
      standing.push_back(std::move(u));
    }
    // Steps go where the plain array (and so the grid) is free; some reach
    // over the grid's edge and are clipped.
    auto fill = [&](const Footprint& f, std::vector<ZVPoint>& places) {
      while (static_cast<int32_t>(places.size()) < kPlaces) {
        const ZVPoint p{static_cast<int32_t>(rng.Next(kSize)), static_cast<int32_t>(rng.Next(kSize))};
        bool free = true;
        plain.ForEach(f, p, [&free](GenUnit*& c) { free = free && c == nullptr; });
        if (free) places.push_back(p);
      }
    };
    fill(rect, rectSteps);
    fill(poly, polySteps);
    // Tests anywhere, a few outside.
    for (int32_t i = 0; i < kPlaces; ++i)
      tests.push_back({static_cast<int32_t>(rng.Next(kSize + 8)) - 4, static_cast<int32_t>(rng.Next(kSize + 8)) - 4});
    agree = Check();
  }

  // The cells listing the unit are those of the array holding it.
  bool SameCells(GenUnit* u) {
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x)
        if (grid.DebugPoint(x, y, u) != (plain.At(x, y) == u)) return false;
    return true;
  }

  bool Check() {
    if (poly.bitmap == nullptr || poly.bitmap->width != 5 || poly.bitmap->height != 5) return false;
    int32_t set = 0;
    for (int32_t i = 0; i < 5; ++i)
      for (int32_t j = 0; j < 5; ++j) set += (poly.bitmap->bits[i * poly.bitmap->rowBytes + (j >> 3)] >> (j & 7)) & 1;
    if (set != 21) return false;
    struct Side {
      BenchUnit* mover;
      const Footprint* f;
      const std::vector<ZVPoint>* steps;
    } sides[] = {{rectMover.get(), &rect, &rectSteps}, {polyMover.get(), &poly, &polySteps}};
    for (const Side& s : sides) {
      // A few full comparisons of the cells, then every step's first cell.
      for (int32_t i = 0; i < kPlaces; ++i) {
        const ZVPoint p = (*s.steps)[i];
        grid.PutUnitOnGrid(p, s.mover);
        plain.Put(*s.f, p, s.mover);
        if (i < 16 && !SameCells(s.mover)) return false;
        bool listed = true;
        plain.ForEach(*s.f, p, [&](GenUnit*& c) {
          const size_t at = static_cast<size_t>(&c - plain.cells.data());
          listed = listed && grid.GetGridUnit(static_cast<int32_t>(at % kSize), static_cast<int32_t>(at / kSize)) == s.mover;
        });
        if (!listed) return false;
        grid.RemoveUnitFromGrid(p, s.mover);
        plain.Remove(*s.f, p);
        if (i < 16 && !SameCells(s.mover)) return false;
      }
      int32_t blocked = 0;
      for (const ZVPoint& p : tests) {
        const bool ours = grid.UnitBlocked(s.mover, p, kFlags, 0);
        if (ours != plain.Blocked(*s.f, p)) return false;
        blocked += ours;
      }
      // Both answers must occur, or the comparison shows little.
      if (blocked == 0 || blocked == kPlaces) return false;
    }
    return grid.GetPool().GetBlockCount() == 1;
  }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

bool Ready(benchmark::State& state, bool agree) {
  if (agree) return true;
  state.SkipWithError("the grid and the plain array disagree");
  return false;
}

// ns per operation, and the operator new calls of the timed loops per
// operation (0 is required of the grid).
void Report(benchmark::State& state, int64_t news) {
  const double ops = static_cast<double>(state.iterations()) * kOps;
  state.counters["op"] = benchmark::Counter(ops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["news"] = static_cast<double>(news);
}

// Runs body(i) for kOps operations over the places; counts the operator
// new calls in the timed loop.
template <typename Body>
int64_t Loop(benchmark::State& state, Body body) {
  const int64_t before = gNews.load(std::memory_order_relaxed);
  for (auto _ : state) {
    for (int32_t i = 0; i < kOps; ++i) body(i & (kPlaces - 1));
    benchmark::ClobberMemory();
  }
  return gNews.load(std::memory_order_relaxed) - before;
}

void GridSteps(benchmark::State& state, bool polygon) {
  World& w = TheWorld();
  if (!Ready(state, w.agree)) return;
  BenchUnit* mover = polygon ? w.polyMover.get() : w.rectMover.get();
  const ZVPoint* steps = polygon ? w.polySteps.data() : w.rectSteps.data();
  const size_t blocks = w.grid.GetPool().GetBlockCount();
  const int64_t news = Loop(state, [&](int32_t i) {
    w.grid.PutUnitOnGrid(steps[i], mover);
    w.grid.RemoveUnitFromGrid(steps[i], mover);
  });
  Report(state, news);
  if (news != 0 || w.grid.GetPool().GetBlockCount() != blocks) state.SkipWithError("the grid allocated per step");
}

void PlainSteps(benchmark::State& state, bool polygon) {
  World& w = TheWorld();
  if (!Ready(state, w.agree)) return;
  BenchUnit* mover = polygon ? w.polyMover.get() : w.rectMover.get();
  const Footprint& f = polygon ? w.poly : w.rect;
  const ZVPoint* steps = polygon ? w.polySteps.data() : w.rectSteps.data();
  const int64_t news = Loop(state, [&](int32_t i) {
    w.plain.Put(f, steps[i], mover);
    w.plain.Remove(f, steps[i]);
  });
  Report(state, news);
}

void GridTests(benchmark::State& state, bool polygon) {
  World& w = TheWorld();
  if (!Ready(state, w.agree)) return;
  BenchUnit* mover = polygon ? w.polyMover.get() : w.rectMover.get();
  int64_t blocked = 0;
  const int64_t news = Loop(state, [&](int32_t i) { blocked += w.grid.UnitBlocked(mover, w.tests[i], kFlags, 0); });
  benchmark::DoNotOptimize(blocked);
  Report(state, news);
  if (news != 0) state.SkipWithError("the grid allocated per test");
}

void PlainTests(benchmark::State& state, bool polygon) {
  World& w = TheWorld();
  if (!Ready(state, w.agree)) return;
  const Footprint& f = polygon ? w.poly : w.rect;
  int64_t blocked = 0;
  const int64_t news = Loop(state, [&](int32_t i) { blocked += w.plain.Blocked(f, w.tests[i]); });
  benchmark::DoNotOptimize(blocked);
  Report(state, news);
}

void BM_GridStepRect(benchmark::State& s) { GridSteps(s, false); }
void BM_PlainStepRect(benchmark::State& s) { PlainSteps(s, false); }
void BM_GridStepPoly(benchmark::State& s) { GridSteps(s, true); }
void BM_PlainStepPoly(benchmark::State& s) { PlainSteps(s, true); }
void BM_GridBlockedRect(benchmark::State& s) { GridTests(s, false); }
void BM_PlainBlockedRect(benchmark::State& s) { PlainTests(s, false); }
void BM_GridBlockedPoly(benchmark::State& s) { GridTests(s, true); }
void BM_PlainBlockedPoly(benchmark::State& s) { PlainTests(s, true); }

// ---- nearby units

const zvFixed kRadius = zvFixed::FromRaw(10 << 16);  // map cells

// The grid's distance rule: strictly nearer than the radius in 3D.
bool Near(GenUnit* a, GenUnit* b) {
  const netVec3 d = b->GetPos() - a->GetPos();
  const zvFixed sum = d.x * d.x + d.y * d.y + d.z * d.z;
  return FixedSqrt(static_cast<uint32_t>(sum.v), 16) < kRadius.v;
}

struct NearbyWorld {
  PathGrid grid{kSize, kSize};
  std::vector<std::unique_ptr<BenchUnit>> units;
  int64_t found = 0;  // units listed over one query of each unit
  bool agree = false;

  NearbyWorld() {
    GameDescData* desc = TheWorld().rectDesc;
    Rng rng{77};
    const int32_t origin = (kSize - kNearbyArea) / 2;
    for (int32_t i = 0; i < kNearby; ++i) {
      const int32_t x = origin + static_cast<int32_t>(rng.Next(kNearbyArea));
      const int32_t y = origin + static_cast<int32_t>(rng.Next(kNearbyArea));
      units.push_back(std::make_unique<BenchUnit>(desc, 1000 + static_cast<uint32_t>(i), x, y));
      grid.PutUnitOnGrid(units.back()->Cell(), units.back().get());
    }
    agree = true;
    for (auto& u : units) {
      GEUnitList ours, scan;
      grid.GetNearbyUnits(u.get(), kRadius, &ours);
      Scan(u.get(), &scan);
      if (ours.Size() != scan.Size()) agree = false;
      for (auto& o : units)
        if ((ours.FindID(o->GetID()) != nullptr) != (scan.FindID(o->GetID()) != nullptr)) agree = false;
      found += ours.Size();
    }
    // Neither none nor all.
    if (found == 0 || found == int64_t{kNearby} * (kNearby - 1)) agree = false;
  }

  void Scan(GenUnit* unit, GEUnitList* list) {
    for (auto& o : units)
      if (o.get() != unit && Near(unit, o.get())) list->Add(o->GetID(), o.get());
  }
};

NearbyWorld& Nearby() {
  static NearbyWorld* world = new NearbyWorld;
  return *world;
}

void ReportNearby(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNearby);
  state.counters["found"] = static_cast<double>(Nearby().found) / kNearby;
}

void BM_GridNearby(benchmark::State& state) {
  NearbyWorld& w = Nearby();
  if (!Ready(state, w.agree)) return;
  for (auto _ : state) {
    for (auto& u : w.units) {
      GEUnitList list;
      w.grid.GetNearbyUnits(u.get(), kRadius, &list);
      benchmark::DoNotOptimize(list.Size());
    }
  }
  ReportNearby(state);
}

void BM_ScanNearby(benchmark::State& state) {
  NearbyWorld& w = Nearby();
  if (!Ready(state, w.agree)) return;
  for (auto _ : state) {
    for (auto& u : w.units) {
      GEUnitList list;
      w.Scan(u.get(), &list);
      benchmark::DoNotOptimize(list.Size());
    }
  }
  ReportNearby(state);
}

BENCHMARK(BM_GridStepRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStepRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridStepPoly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStepPoly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridBlockedRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlockedRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridBlockedPoly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlockedPoly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridNearby)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanNearby)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"step (put and remove), 3x3 rectangle, vs plain array", "BM_GridStepRect", "BM_PlainStepRect", 0.33},
    {"step (put and remove), 5x5 polygon, vs plain array", "BM_GridStepPoly", "BM_PlainStepPoly", 0.33},
    {"UnitBlocked, 3x3 rectangle, vs plain array", "BM_GridBlockedRect", "BM_PlainBlockedRect", 0.33},
    {"UnitBlocked, 5x5 polygon, vs plain array", "BM_GridBlockedPoly", "BM_PlainBlockedPoly", 0.33},
    {"GetNearbyUnits radius 10 among 50 vs scanning the 50", "BM_GridNearby", "BM_ScanNearby", 0.5},
};

}  // namespace
