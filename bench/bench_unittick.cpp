// The engine's per-tick unit work beside a straight loop over a bare array:
// 500 units of eight players on a 128 x 128 cell map, each moved one cell
// east per tick (wrapping at the map's edge) with SetPos, which puts it on
// its new path cell and reveals the disc of radius 5 around its cell for
// its player (the default reveal procedure); then the level's UpdateState,
// which takes every unit's eight visibility percentages from the four
// corners of its cell and re-offers the units whose values changed to the
// per-player lists.
//
// The peer keeps the visibility words in a plain array and does the same
// disc reveals and four-corner reads. Both sides start from the same
// positions and are run over one full sweep of the map first, so the time
// measured is that of a settled game (the discs mostly uncover nothing
// new); the visibility words and all percentages of both sides are checked
// equal before anything is timed. The goals: the engine's tick under
// 2.5 ms of CPU and within 2x of the straight loop. A third run takes the
// level's path grid away, to show what moving units on it costs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bareunit.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "map_support.h"
#include "pathgrid.h"
#include "ratio.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kCells = 128;
constexpr int32_t kVertices = kCells + 1;
constexpr int32_t kUnits = 500;
constexpr int32_t kPlayers = 8;
constexpr int32_t kRadius = 5;  // the default reveal's radius
constexpr uint32_t kDescID = ZVMakeID("WALK");

// Where every unit starts: its cell and player, the same for both sides.
struct Start {
  int32_t x, y, player;
};

std::vector<Start> Starts() {
  std::vector<Start> starts;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int32_t i = 0; i < kUnits; ++i) {
    const int32_t x = static_cast<int32_t>(next() % kCells);
    const int32_t y = static_cast<int32_t>(next() % kCells);
    starts.push_back({x, y, i % kPlayers});
  }
  return starts;
}

// The centre of a cell as a map position.
netVec3 CellCentre(int32_t x, int32_t y) {
  netVec3 p;
  p.x = zvFixed::FromRaw(x * 65536 + 32768);
  p.y = zvFixed::FromRaw(y * 65536 + 32768);
  return p;
}

class TickUnit : public BareUnit {
 public:
  TickUnit(GE_Level* level, int32_t kind) : BareUnit(level, kind) {}
};

class TickLevel : public GE_Level {
 public:
  TickLevel() : GE_Level(kCells * 32, kCells * 32, 0, nullptr) {}
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new TickUnit(this, kind); }
};

// ---- the engine side

struct EngineWorld {
  TickLevel level;
  std::vector<GenUnit*> units;
  std::vector<int32_t> cellX;  // each unit's current cell column

  // Without the grid the level's path grid is taken away: the share of the
  // stand-in grid (a vector of occupants per path cell) shows apart.
  explicit EngineWorld(bool withGrid) {
    if (!withGrid) level.SetPathGrid(nullptr);
    GE_UnitDescManager_Init();
    if (gpUnitTypeList->Find(kDescID) == nullptr) {
      auto* desc = new GameDescData(kDescID, GEDESC_UNIT, "Walker");
      auto* engine = new UnitDesc_Engine;
      // One path cell, so that every move takes the unit off a cell and
      // puts it on the next.
      engine->SetFootprint({-8, -8, 8, 8}, {0, 0, 1, 1});
      desc->SetEnginePart(engine);
      gpUnitTypeList->Add(desc);
    }
    for (const Start& s : Starts()) {
      GenUnit* u = level.AllocUnit(GEUNIT_KIND_VEHICLE, kDescID, 0, 0, CellCentre(s.x, s.y), s.player,
                                   GEUNIT_NO_AI);
      units.push_back(u);
      cellX.push_back(s.x);
    }
    level.UpdateState();
  }

  void Tick() {
    const int32_t n = static_cast<int32_t>(units.size());
    for (int32_t i = 0; i < n; ++i) {
      cellX[i] = cellX[i] + 1 == kCells ? 0 : cellX[i] + 1;
      const netVec3 at = units[i]->GetRelativePos();
      units[i]->SetPos(CellCentre(cellX[i], at.y.v >> 16));
    }
    level.UpdateState();
  }

  uint32_t Word(int32_t x, int32_t y) { return level.GetMap()->Vertex(x, y)->visibility & 0xFFu; }
};

// ---- the straight loop

struct PlainWorld {
  std::vector<uint32_t> words = std::vector<uint32_t>(kVertices * kVertices, 0);
  struct Unit {
    int32_t x, y, player;
    std::array<int32_t, kPlayers> percent;
  };
  std::vector<Unit> units;
  int64_t changes = 0;

  PlainWorld() {
    for (const Start& s : Starts()) {
      Unit u{s.x, s.y, s.player, {}};
      u.percent.fill(-1);
      units.push_back(u);
    }
    for (Unit& u : units) Reveal(u);
    for (Unit& u : units) Read(u);
  }

  // The vertices (vx, vy) with (2 (vx - x) - 1)^2 + (2 (vy - y) - 1)^2 at
  // most (2 r)^2: the disc around the cell's centre.
  void Reveal(const Unit& u) {
    const uint32_t mask = 1u << u.player;
    const int32_t x0 = u.x - kRadius + 1 < 0 ? 0 : u.x - kRadius + 1;
    const int32_t y0 = u.y - kRadius + 1 < 0 ? 0 : u.y - kRadius + 1;
    const int32_t x1 = u.x + kRadius + 1 > kVertices ? kVertices : u.x + kRadius + 1;
    const int32_t y1 = u.y + kRadius + 1 > kVertices ? kVertices : u.y + kRadius + 1;
    for (int32_t vy = y0; vy < y1; ++vy) {
      const int32_t dy = 2 * (vy - u.y) - 1;
      for (int32_t vx = x0; vx < x1; ++vx) {
        const int32_t dx = 2 * (vx - u.x) - 1;
        if (dx * dx + dy * dy <= 4 * kRadius * kRadius) words[vy * kVertices + vx] |= mask;
      }
    }
  }

  // 25 per corner of the unit's cell that a player has seen; the owner 100.
  void Read(Unit& u) {
    const uint32_t* row = &words[u.y * kVertices + u.x];
    const uint32_t corners[4] = {row[0], row[1], row[kVertices], row[kVertices + 1]};
    bool changed = false;
    for (int32_t p = 0; p < kPlayers; ++p) {
      int32_t v = 0;
      for (uint32_t c : corners) v += (c >> p & 1u) * 25;
      if (u.percent[p] != v) changed = true;
      u.percent[p] = v;
    }
    u.percent[u.player] = 100;
    changes += changed;
  }

  void Tick() {
    for (Unit& u : units) {
      u.x = u.x + 1 == kCells ? 0 : u.x + 1;
      Reveal(u);
    }
    for (Unit& u : units) Read(u);
  }
};

EngineWorld& Engine() {
  static EngineWorld* world = new EngineWorld(true);
  return *world;
}

EngineWorld& EngineWithoutGrid() {
  static EngineWorld* world = new EngineWorld(false);
  return *world;
}

PlainWorld& Plain() {
  static PlainWorld* world = new PlainWorld;
  return *world;
}

// One sweep of the map on both sides, then the same words and values.
bool Checked() {
  static const bool agree = [] {
    EngineWorld* engines[] = {&Engine(), &EngineWithoutGrid()};
    PlainWorld& p = Plain();
    for (int32_t t = 0; t < kCells; ++t) {
      for (EngineWorld* e : engines) e->Tick();
      p.Tick();
    }
    for (EngineWorld* e : engines) {
      for (int32_t y = 0; y < kVertices; ++y)
        for (int32_t x = 0; x < kVertices; ++x)
          if (e->Word(x, y) != p.words[y * kVertices + x]) return false;
      for (int32_t i = 0; i < kUnits; ++i)
        for (int32_t q = 0; q < kPlayers; ++q)
          if (e->units[i]->GetVisibilityPercentage(q) != p.units[i].percent[q]) return false;
    }
    return true;
  }();
  return agree;
}

bool Ready(benchmark::State& state) {
  if (Checked()) return true;
  state.SkipWithError("the engine and the straight loop see different things");
  return false;
}

void BM_EngineUnitTick(benchmark::State& state) {
  if (!Ready(state)) return;
  EngineWorld& w = Engine();
  for (auto _ : state) {
    w.Tick();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits);
}

void BM_EngineUnitTickWithoutGrid(benchmark::State& state) {
  if (!Ready(state)) return;
  EngineWorld& w = EngineWithoutGrid();
  for (auto _ : state) {
    w.Tick();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits);
}

void BM_PlainUnitTick(benchmark::State& state) {
  if (!Ready(state)) return;
  PlainWorld& w = Plain();
  for (auto _ : state) {
    w.Tick();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(w.changes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kUnits);
}

BENCHMARK(BM_EngineUnitTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineUnitTickWithoutGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUnitTick)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"a tick of 500 units: SetPos (reveal radius 5) and UpdateState vs a straight loop on a bare array",
     "BM_EngineUnitTick", "BM_PlainUnitTick", 0.5},
    {"the same without the level's path grid", "BM_EngineUnitTickWithoutGrid", "BM_PlainUnitTick", 0},
};

}  // namespace
