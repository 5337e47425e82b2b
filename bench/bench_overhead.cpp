// The overhead view's terrain, the work of every frame that scrolls or
// re-renders the mini-map: DrawMap of a whole 128 x 128 map, textured with
// 16 terrain textures of 32 x 32 noise in random cells and seen by player
// 0, into a 5-6-5 port the size of the map's extent, at cell sizes 1.0,
// 2.0 and 2.5 (one view each; their MIP textures are built before timing).
// The peer is memcpy of the port's bytes. Before timing, DrawMap is checked
// to cover every pixel of the port with its cell's block, and the peer
// copies that frame, so both sides produce the same bytes. Goal: DrawMap
// within 3x of memcpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "benchhome.h"
#include "benchterrain.h"
#include "ge_level.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "overheadgameview.h"
#include "ratio.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

constexpr int32_t kCells = 128;
constexpr int32_t kTextures = 16;
constexpr uint32_t kTerrainImage = 700;
constexpr int32_t kPureSet = 17;  // the texture set of terrain type 1
constexpr uint16_t kFill = 0xF81F;  // a colour the noise is kept clear of

// One cell size: its view, a port of the map's extent and the peer's pair
// of buffers of the same size.
struct Size {
  OverheadGameView* view = nullptr;
  std::unique_ptr<ZVOffport> port;
  std::vector<uint8_t> from, to;
  ZVLRect whole{};
};

struct Scene {
  Scene() {
    BenchViewPixels();
    ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);

    ZVImageBuilder b;
    b.Set(MapTextureTable::kFirstSet + kPureSet).Subset();
    ZVLibBuilder lib;
    std::mt19937 rng(121);
    BenchNoiseTextures(lib, b, rng, kTextures, kFill, kFill);
    level = BenchTerrainLevel(lib, b, kTerrainImage, kCells);
    Map* map = level->GetMap();
    for (int32_t y = 0; y < kCells; ++y)
      for (int32_t x = 0; x < kCells; ++x)
        map->Cell(x, y)->texture = MapCellTexture{static_cast<uint8_t>(rng() % kTextures), kPureSet, 0, 0};
    for (int32_t y = 0; y <= kCells; ++y)
      for (int32_t x = 0; x <= kCells; ++x) map->Vertex(x, y)->visibility = 1;

    const double sizes[] = {1.0, 2.0, 2.5};
    for (int32_t i = 0; i < 3; ++i) {
      zvFixed q;
      q = sizes[i];
      const int32_t extent = static_cast<int32_t>(sizes[i] * kCells);
      Size& s = size[i];
      s.whole = {0, 0, extent, extent};
      s.view = new OverheadGameView(static_cast<uint32_t>(i + 1), &s.whole, 0, level, false);
      s.view->SetCellSize(q);
      if (!s.view->BuildMIPTexture()) std::abort();
      s.port = std::make_unique<ZVOffport>(extent, extent, 3);
      s.from.resize(static_cast<size_t>(s.port->GetRowbytes()) * extent);
      s.to.resize(s.from.size());
    }
  }

  // DrawMap fills the whole port from the fill colour, and memcpy of that
  // frame gives the same bytes.
  bool Agree(Size& s) {
    s.port->FillRect(0, 0, s.whole.right, s.whole.bottom, kFill);
    s.view->DrawMap(s.port.get(), &s.whole, &s.whole);
    for (int32_t y = 0; y < s.whole.bottom; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(s.port->GetSurfacePtr(0, y));
      for (int32_t x = 0; x < s.whole.right; ++x)
        if (row[x] == kFill) return false;
    }
    std::memcpy(s.from.data(), s.port->GetBasePtr(), s.from.size());
    std::memcpy(s.to.data(), s.from.data(), s.to.size());
    return std::memcmp(s.to.data(), s.port->GetBasePtr(), s.to.size()) == 0;
  }

  BenchHome& home = *new BenchHome("bench_overhead");
  GE_Level* level = nullptr;
  Size size[3];
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

// Argument: the cell size in tenths.
Size& SizeOf(benchmark::State& state) {
  const int64_t tenths = state.range(0);
  return TheScene().size[tenths == 10 ? 0 : tenths == 20 ? 1 : 2];
}

// The cell size's scene, checked before timing; null (the run skipped)
// when DrawMap and the peer do not agree.
Size* Checked(benchmark::State& state) {
  Size& s = SizeOf(state);
  if (TheScene().Agree(s)) return &s;
  state.SkipWithError("DrawMap left pixels of the port undrawn");
  return nullptr;
}

void BM_DrawMap(benchmark::State& state) {
  Size* checked = Checked(state);
  if (!checked) return;
  Size& s = *checked;
  for (auto _ : state) {
    s.view->DrawMap(s.port.get(), &s.whole, &s.whole);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCells * kCells);
}

void BM_MemcpyView(benchmark::State& state) {
  Size* checked = Checked(state);
  if (!checked) return;
  Size& s = *checked;
  for (auto _ : state) {
    std::memcpy(s.to.data(), s.from.data(), s.to.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCells * kCells);
}

BENCHMARK(BM_DrawMap)->Arg(10)->Arg(20)->Arg(25)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyView)->Arg(10)->Arg(20)->Arg(25)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"128 x 128 map at cell size 1.0 (128 x 128 pixels): DrawMap vs memcpy", "BM_DrawMap/10", "BM_MemcpyView/10",
     1.0 / 3},
    {"128 x 128 map at cell size 2.0 (256 x 256 pixels): DrawMap vs memcpy", "BM_DrawMap/20", "BM_MemcpyView/20",
     1.0 / 3},
    {"128 x 128 map at cell size 2.5 (320 x 320 pixels): DrawMap vs memcpy", "BM_DrawMap/25", "BM_MemcpyView/25",
     1.0 / 3},
};

}  // namespace
