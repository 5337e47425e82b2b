// The game's mini-map drawn the way an interface pass draws it: the plain
// (untextured) terrain of a 128 x 128 map, two thirds of it explored, and
// 1,000 unit markers of eight players (800 mobile units, 200 buildings),
// through a list of 50 dirty rectangles (a 10 x 5 grid covering the view,
// each one pixel short of its neighbours), at cell sizes 1, 2 and 4. At
// cell size 4 the plain map copies each explored cell's block of the
// terrain texture (16 textures of 32 x 32 noise in random cells), so the
// level has a terrain image.
//
// The peers are memset and memcpy of the same pixel area: every row of
// every dirty rectangle set to one value, or copied from the finished
// frame. Before timing, the frame is checked to cover every pixel of the
// dirty rectangles (none keeps the fill colour), to hold markers, and the
// memcpy peer to give the same bytes. Goal: within 3x of memcpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "benchhome.h"
#include "benchterrain.h"
#include "game_level.h"
#include "gamedesc.h"
#include "ge_unit.h"
#include "geplayercolors.h"
#include "gs_descparts.h"
#include "gs_overheadgameview.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "ratio.h"
#include "tile_writer.h"
#include "urectlist.h"
#include "zvfourcc.h"
#include "zvoffport.h"

namespace {

constexpr int32_t kCells = 128;
constexpr int32_t kVehicles = 800;
constexpr int32_t kBuildings = 200;
constexpr int32_t kGridX = 10, kGridY = 5;  // 50 dirty rectangles
constexpr uint16_t kFill = 0xF81F;          // never a terrain or player colour here
constexpr int32_t kTextures = 16;
constexpr uint32_t kTerrainImage = 700;
constexpr int32_t kPureSet = 17;  // the texture set of terrain type 1
constexpr uint32_t kVehicle = ZVMakeID("AVb1");
constexpr uint32_t kBuilding = ZVMakeID("ABb1");

void AddDesc(uint32_t id, int32_t subType, GameDescSubPart* part) {
  if (!gpUnitTypeList) GE_UnitDescManager_Init();
  auto* desc = new GameDescData(id, subType, "unit");
  desc->SetEnginePart(new UnitDesc_Engine);
  desc->SetGamePart(part);
  gpUnitTypeList->Add(desc);
}

// One cell size: its view, the dirty list, a port of the view's size and
// the peers' buffers of the same size.
struct Size {
  GSOverheadGameView* view = nullptr;
  std::unique_ptr<URectList> dirty;
  std::unique_ptr<ZVOffport> port;
  std::vector<uint8_t> frame, to;
};

struct Scene {
  Scene() {
    BenchViewPixels();
    ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
    auto* colours = new GEPlayerColors;
    colours->Load(0);
    for (int32_t slot = 0; slot < GEPlayerColors::kSlots; ++slot) {
      colours->SetWorkFormat(slot, 3);
      if (slot < 8) colours->SetColor(slot, 0x80000000u | (0x1F3F7Fu * static_cast<uint32_t>(slot + 1)));
    }
    GEPlayerColors::SetInstance(colours);
    AddDesc(kVehicle, GEDESC_UNIT_ALT, new VehicleDesc);
    AddDesc(kBuilding, GEDESC_UNIT, new BuildingDesc);

    level = TerrainLevel(static_cast<uint16_t>(colours->GetWorkColor(3)));
    Map* map = level->GetMap();
    std::mt19937 rng(99);
    for (int32_t i = 0; i < kVehicles + kBuildings; ++i) {
      const bool building = i >= kVehicles;
      netVec3 pos;
      pos.x = zvFixed::FromRaw(static_cast<int32_t>(rng() % (kCells << 16)));
      pos.y = zvFixed::FromRaw(static_cast<int32_t>(rng() % (kCells << 16)));
      GenUnit* unit = level->AllocUnit(building ? GEUNIT_KIND_BUILDING : GEUNIT_KIND_VEHICLE,
                                       building ? kBuilding : kVehicle, 0, 0, pos, i % 8, GEUNIT_NO_AI);
      if (!unit) std::abort();
      unit->Select(i % 97 == 0, false);
    }
    // Every player sees every unit, whatever the fog.
    const ZVLRect all{0, 0, kCells, kCells};
    map->RevealRectCells(&all, 0xFF, true);
    ObjList* units = level->ObjLists()->FindID_Deref(GS_LIST_ALLUNITS);
    for (ObjList::iterator it = units->Begin(); it != units->End(); ++it)
      static_cast<GenUnit*>((*it).object)->UpdateVisibilityPercentage();
    // Then two thirds of the terrain explored by player 0, the mini-map's.
    for (int32_t y = 0; y <= kCells; ++y)
      for (int32_t x = 0; x <= kCells; ++x) map->Vertex(x, y)->visibility = rng() % 3 != 0 ? 1u : 0u;
    GSOverheadGameView::_viewOptions = GSOverheadGameView::kShowMobiles | GSOverheadGameView::kShowBuildings;

    for (int32_t i = 0; i < 3; ++i) {
      const int32_t q = 1 << i;
      const int32_t side = kCells * q;
      Size& s = size[i];
      const ZVLRect whole{0, 0, side, side};
      s.view = new GSOverheadGameView(static_cast<uint32_t>(i + 2), &whole, 0, level, false);
      s.view->SetCellSize(zvFixed::FromRaw(q << 16));
      s.dirty = std::make_unique<URectList>(whole);
      for (int32_t gy = 0; gy < kGridY; ++gy) {
        for (int32_t gx = 0; gx < kGridX; ++gx) {
          const ZVLRect r{side * gx / kGridX, side * gy / kGridY, side * (gx + 1) / kGridX - 1,
                          side * (gy + 1) / kGridY - 1};
          s.dirty->Add_Global(&r, 0);
        }
      }
      s.port = std::make_unique<ZVOffport>(side, side, 3);
      s.frame.resize(static_cast<size_t>(s.port->GetRowbytes()) * side);
      s.to.resize(s.frame.size());
    }
  }

  // The level on a terrain image of noise textures (kept clear of the fill
  // and the marker colour the check looks for), in random cells.
  static GS_Level* TerrainLevel(uint16_t marker) {
    ZVImageBuilder b;
    b.Set(MapTextureTable::kFirstSet + kPureSet).Subset();
    ZVLibBuilder lib;
    std::mt19937 rng(121);
    BenchNoiseTextures(lib, b, rng, kTextures, kFill, marker);
    GS_Level* level = BenchTerrainLevel<GS_Level>(lib, b, kTerrainImage, kCells);
    Map* map = level->GetMap();
    for (int32_t y = 0; y < kCells; ++y)
      for (int32_t x = 0; x < kCells; ++x)
        map->Cell(x, y)->texture = MapCellTexture{static_cast<uint8_t>(rng() % kTextures), kPureSet, 0, 0};
    return level;
  }

  // Draws the frame from the fill colour: every dirty pixel drawn, markers
  // among them; the memcpy peer then gives the same bytes.
  bool Agree(Size& s) {
    if (s.dirty->GetCount(0) != kGridX * kGridY) return false;
    const int32_t side = s.port->GetWidth();
    s.port->FillRect(0, 0, side, side, kFill);
    gDrawPage = 0;
    s.view->Draw(s.port.get(), s.dirty.get());
    std::memcpy(s.frame.data(), s.port->GetBasePtr(), s.frame.size());
    const uint16_t marker = static_cast<uint16_t>(GEPlayerColors::Instance()->GetWorkColor(3));
    bool markers = false;
    for (int32_t i = 0; i < s.dirty->GetCount(0); ++i) {
      const ZVLRect& r = *s.dirty->GetRect(i, 0);
      for (int32_t y = r.top; y < r.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(s.port->GetSurfacePtr(0, y));
        for (int32_t x = r.left; x < r.right; ++x) {
          if (row[x] == kFill) return false;
          markers = markers || row[x] == marker;
        }
      }
    }
    std::memset(s.to.data(), 0, s.to.size());
    Copy(s);
    for (int32_t i = 0; i < s.dirty->GetCount(0); ++i) {
      const ZVLRect& r = *s.dirty->GetRect(i, 0);
      for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * s.port->GetRowbytes() + static_cast<size_t>(r.left) * 2;
        if (std::memcmp(s.to.data() + at, s.frame.data() + at, static_cast<size_t>(r.right - r.left) * 2) != 0)
          return false;
      }
    }
    return markers;
  }

  // The peers: the dirty rectangles' rows copied from the frame, or set.
  static void Copy(Size& s) {
    const size_t rowBytes = static_cast<size_t>(s.port->GetRowbytes());
    for (int32_t i = 0; i < s.dirty->GetCount(0); ++i) {
      const ZVLRect& r = *s.dirty->GetRect(i, 0);
      const size_t bytes = static_cast<size_t>(r.right - r.left) * 2;
      for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * rowBytes + static_cast<size_t>(r.left) * 2;
        std::memcpy(s.to.data() + at, s.frame.data() + at, bytes);
      }
    }
  }
  static void Set(Size& s) {
    const size_t rowBytes = static_cast<size_t>(s.port->GetRowbytes());
    for (int32_t i = 0; i < s.dirty->GetCount(0); ++i) {
      const ZVLRect& r = *s.dirty->GetRect(i, 0);
      const size_t bytes = static_cast<size_t>(r.right - r.left) * 2;
      for (int32_t y = r.top; y < r.bottom; ++y)
        std::memset(s.to.data() + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(r.left) * 2, 0, bytes);
    }
  }

  BenchHome& home = *new BenchHome("bench_minimap");
  GS_Level* level = nullptr;
  Size size[3];
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

// Argument: the cell size (1, 2 or 4); null (the run skipped) when the
// frame and the peer do not agree.
Size* Checked(benchmark::State& state) {
  const int64_t q = state.range(0);
  Size& s = TheScene().size[q == 1 ? 0 : q == 2 ? 1 : 2];
  if (TheScene().Agree(s)) return &s;
  state.SkipWithError("the mini-map left dirty pixels undrawn, drew no markers or the copy differs");
  return nullptr;
}

// The checked scene's work, timed.
template <typename Work>
void Timed(benchmark::State& state, Work work) {
  Size* s = Checked(state);
  if (!s) return;
  for (auto _ : state) {
    work(*s);
    benchmark::ClobberMemory();
  }
}

void BM_MiniMap(benchmark::State& state) {
  Timed(state, [](Size& s) { s.view->Draw(s.port.get(), s.dirty.get()); });
}
void BM_MemcpyArea(benchmark::State& state) { Timed(state, Scene::Copy); }
void BM_MemsetArea(benchmark::State& state) { Timed(state, Scene::Set); }

BENCHMARK(BM_MiniMap)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyArea)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemsetArea)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"mini-map 128 x 128 cells at cell size 1, 1,000 markers, 50 dirty rectangles: vs memcpy", "BM_MiniMap/1",
     "BM_MemcpyArea/1", 1.0 / 3},
    {"mini-map at cell size 2: vs memcpy", "BM_MiniMap/2", "BM_MemcpyArea/2", 1.0 / 3},
    {"mini-map at cell size 4: vs memcpy", "BM_MiniMap/4", "BM_MemcpyArea/4", 1.0 / 3},
    {"mini-map at cell size 1: vs memset", "BM_MiniMap/1", "BM_MemsetArea/1", 0},
    {"mini-map at cell size 2: vs memset", "BM_MiniMap/2", "BM_MemsetArea/2", 0},
    {"mini-map at cell size 4: vs memset", "BM_MiniMap/4", "BM_MemsetArea/4", 0},
};

}  // namespace
