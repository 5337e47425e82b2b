// The building site test of one interface pass (CheckConstructionSite with
// the mouse over the main view): a ghost whose footprint covers 8 x 8 map
// cells, on a level of 128 x 128 cells with 2,000 units on the path grid
// and a fog of war with holes. The pass converts the mouse point, moves the
// ghost, looks up the script constant and walks the footprint's cells and
// its two occupancy rectangles. The peer is a bare loop over the same map
// cells' corner reveal bits and the same path cells' unit lists, with the
// same verdicts; both are checked to agree over sites free and taken
// before timing. Goal: at least a quarter of the peer's speed, and well
// under 0.5 ms a pass (1% of the 50 ms frame).
//
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// so the pairs interleave.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "benchhome.h"
#include "benchterrain.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_globaldata.h"
#include "ge_gplhost.h"
#include "gs_cursormodes.h"
#include "gs_gameview.h"
#include "gs_shellservices.h"
#include "gs_unitkinds.h"
#include "isocamera.h"
#include "map_support.h"
#include "pathgrid.h"
#include "ratio.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kCells = 128, kUnits = 2000;
constexpr int32_t kWidth = 640, kHeight = 480;
// Near the middle, clear of the lines where the view finds no map cell.
constexpr int32_t kMouseX = kWidth / 2 - 5, kMouseY = kHeight / 2 - 5;
const uint32_t kSite = ZVMakeID("ABs8");   // 8 x 8 map cells (7 cells wide plus the cell of each edge)
const uint32_t kBlock = ZVMakeID("AVk8");  // one map cell
// The free site the timing runs on: no unit within 16 map cells.
const ZVPoint kFreeSite{2048, 2048};

void Fail(const char* what) {
  std::fprintf(stderr, "bench_placement: %s\n", what);
  std::abort();
}

void AddType(uint32_t id, int32_t subType, const ZVLRect& world, const ZVLRect& grid) {
  auto* desc = new GameDescData(id, subType, "unit");
  auto* engine = new UnitDesc_Engine;
  engine->mEngineFlags = CommonUnitDesc_Engine::kBlockGroundUnits;
  engine->SetFootprint(world, grid);
  desc->SetEnginePart(engine);
  gpUnitTypeList->Add(desc);
}

struct World {
  std::unique_ptr<BenchHome> home;
  std::unique_ptr<IsoCamera> camera;
  GE_Level* level = nullptr;  // the runtime data's
  std::unique_ptr<GSGameView> view;
};

World& TheWorld() {
  static World* world = nullptr;
  if (world != nullptr) return *world;
  world = new World;
  world->home = std::make_unique<BenchHome>("placement");
  BenchViewPixels();
  GE_UnitDescManager_Init();
  AddType(kSite, GEDESC_UNIT, ZVLRect{-112, -112, 112, 112}, ZVLRect{-7, -7, 7, 7});
  AddType(kBlock, GEDESC_UNIT_ALT, ZVLRect{-16, -16, 16, 16}, ZVLRect{-1, -1, 1, 1});
  world->camera = std::make_unique<IsoCamera>(30, 55, 1.0f);
  gpIsoCamera = world->camera.get();
  GE_GplHost_Install();
  world->level = GS_Level_Create(kCells * 32, kCells * 32, 0, nullptr);
  GE_GplHost::SetServerLevel(world->level);
  GE_RuntimeData::SetInstance(new GE_RuntimeData());
  gpRuntimeData->SetServerLevel(world->level);
  gpRuntimeData->SetClientLevel(world->level);
  for (int32_t p = 0; p < 2; ++p) world->level->CreatePlayer(p);
  GameController::Instance()->SetLocalPlayer(0);

  // Revealed for player 0 but for scattered vertices.
  Map* map = world->level->GetMap();
  map->RevealRectCells(nullptr, 1, true);
  for (int32_t y = 0; y <= kCells; ++y)
    for (int32_t x = 0; x <= kCells; ++x)
      if ((x * 7 + y * 3) % 5 == 0) map->Vertex(x, y)->visibility &= ~1u;

  std::mt19937 rng(101);
  for (int32_t placed = 0; placed < kUnits;) {
    const ZVPoint at{32 + static_cast<int32_t>(rng() % (kCells * 32 - 64)),
                     32 + static_cast<int32_t>(rng() % (kCells * 32 - 64))};
    if (std::abs(at.x - kFreeSite.x) < 512 && std::abs(at.y - kFreeSite.y) < 512) continue;
    if (world->level->AllocUnit(GEUNIT_KIND_VEHICLE, kBlock, 0, 8, at, 1, 0) == nullptr) Fail("no unit");
    ++placed;
  }

  const ZVLRect area{0, 0, kWidth, kHeight};
  world->view = std::make_unique<GSGameView>(GameView::TYPE_ISO, 0, &area, 5, world->level, false);
  if (!StartConstructionDragUnit(world->level, kSite)) Fail("no ghost");
  return *world;
}

void CentreOn(World& w, ZVPoint site) {
  w.view->GetGameView()->ViewPos(GE_WorldPointToMap(w.level, site), 1);
}

// The peer: the same cells read in plain loops; 0 free, 1 taken, 2 too
// little seen (with the constant's 0 per cent wanted, only off the map).
int32_t BareSiteTest(World& w, ZVPoint at) {
  GE_Level* level = w.level;
  GenUnit* ghost = level->GetDragUnit();
  const ZVLRect foot = ghost->GetFootprintRect();
  const int32_t left = foot.left + at.x, top = foot.top + at.y, right = foot.right + at.x,
                bottom = foot.bottom + at.y;
  if (left < 0 || top < 0 || right / 32 >= kCells || bottom / 32 >= kCells) return 2;
  Map* map = level->GetMap();
  int32_t hidden = 0;
  for (int32_t cy = top / 32; cy <= bottom / 32; ++cy)
    for (int32_t cx = left / 32; cx <= right / 32; ++cx) {
      const uint32_t seen = map->Vertex(cx, cy)->visibility | map->Vertex(cx + 1, cy)->visibility |
                            map->Vertex(cx, cy + 1)->visibility | map->Vertex(cx + 1, cy + 1)->visibility;
      hidden += (seen & 1u) == 0;
    }
  benchmark::DoNotOptimize(hidden);
  PathGrid* grid = level->GetPathGrid();
  const ZVLRect cells = ghost->GetFootprintPathGridRect();
  const ZVPoint p{at.x / 16, at.y / 16};
  // Margin 0: any other unit; margin 8: living buildings (there are none).
  for (int32_t margin : {0, GSConstructData::Instance()->constructMargin}) {
    const int32_t x0 = p.x + cells.left - margin, x1 = p.x + cells.right + margin;
    const int32_t y0 = p.y + cells.top - margin, y1 = p.y + cells.bottom + margin;
    if (x0 < 0 || y0 < 0 || x1 >= grid->GetWidth() || y1 >= grid->GetHeight()) return 1;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        GenUnit** list = grid->GetGridList_NoBounds(x, y);
        if (list == nullptr) continue;
        for (int32_t i = 0; i < 8 && list[i] != nullptr; ++i)
          if (list[i] != ghost && (margin == 0 || list[i]->IsBuilding(true))) return 1;
      }
  }
  return 0;
}

// Ours and the peer give the same verdict over free and taken sites.
void CheckAgree() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  World& w = TheWorld();
  std::mt19937 rng(7);
  int32_t taken = 0, free = 0;
  for (int32_t i = 0; i < 64; ++i) {
    const ZVPoint site = i == 0 ? kFreeSite
                                : ZVPoint{256 + static_cast<int32_t>(rng() % (kCells * 32 - 512)),
                                          256 + static_cast<int32_t>(rng() % (kCells * 32 - 512))};
    CentreOn(w, site);
    CheckConstructionSite(w.view.get(), w.level, kMouseX, kMouseY, false);
    const int32_t peer = BareSiteTest(w, w.level->GetDragUnit()->GetPos2D());
    if (peer != sgConstructBlockedReason) Fail("the peer's verdict differs");
    (peer == 0 ? free : taken) += 1;
  }
  if (free == 0 || taken == 0) Fail("the sites are all alike");
  CentreOn(w, kFreeSite);
  CheckConstructionSite(w.view.get(), w.level, kMouseX, kMouseY, false);
  const ZVPoint at = w.level->GetDragUnit()->GetPos2D();
  if (std::abs(at.x - kFreeSite.x) > 64 || std::abs(at.y - kFreeSite.y) > 64) Fail("the mouse is not over the site");
  if (sgConstructBlockedReason != 0) Fail("the timed site is not free");
}

void BM_SiteTest(benchmark::State& state) {
  World& w = TheWorld();
  CheckAgree();
  CentreOn(w, kFreeSite);
  for (auto _ : state) {
    CheckConstructionSite(w.view.get(), w.level, kMouseX, kMouseY, false);
    benchmark::DoNotOptimize(sgConstructBlockedReason);
  }
}

void BM_BareLoop(benchmark::State& state) {
  World& w = TheWorld();
  CheckAgree();
  CentreOn(w, kFreeSite);
  CheckConstructionSite(w.view.get(), w.level, kMouseX, kMouseY, false);
  const ZVPoint at = w.level->GetDragUnit()->GetPos2D();
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.level);
    int32_t verdict = BareSiteTest(w, at);
    benchmark::DoNotOptimize(verdict);
  }
}

BENCHMARK(BM_SiteTest);
BENCHMARK(BM_BareLoop);
const BenchRatio kRatio("Site test per pass, 8 x 8 cells, 2,000 units", "BM_SiteTest", "BM_BareLoop", 0.25);

}  // namespace
