// Terrain painting as the random map generator does it: every cell of a
// 256 x 256 map of type 1 painted with Map::SetCellTexture (types 1 and 2
// alternating by rows, an ordinary random variation each), then one
// Map::RandomizeMap, from a fixed seed. The peer writes the texture bytes
// that pass ends with straight into the cells. Both start by laying the map
// back to type 1; the bytes of both are compared before anything is timed.
// The generator's whole map must take under 1 s, so the goal is the pass
// under 100 ms (shown in ms); the ratio row only shows what the
// neighbourhood repair costs over the bare writes.
//
// The texture image has what the painting reads: pure sets 5017 and 5034
// (two ordinary frames, one special, and in 5034 a texture two cells wide)
// and their mix 5018 with all 18 parts of two frames each. Painting never
// draws, so the image's frames name no tiles.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glrandom.h"
#include "map_support.h"
#include "benchhome.h"
#include "ratio.h"
#include "zvfilesystem.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"

namespace {

constexpr int32_t kSize = 256;
constexpr uint32_t kSeed = 20261214;
constexpr uint32_t kImage = 700;

class BenchMap : public Map {
 public:
  using Map::Map;
  using Map::SmoothMap;
  void SmoothMap(const LongPoint&, ZVLRect*, bool) override {}
};

struct Scene {
  Scene() {
    ZVLibManager_InitCommonProcessing();

    using B = ZVImageBuilder;
    B b;
    uint32_t tile = 1;
    for (int32_t type : {1, 2}) {
      b.Set(MapTextureTable::kFirstSet + static_cast<uint32_t>(17 * type)).Subset();
      b.Frame({B::Sprite(tile++, 0, 0)});
      b.Frame({B::Sprite(tile++, 0, 0)});
      b.Frame({B::Sprite(tile++, 1, 0)});
      if (type == 2) b.Frame({B::Sprite(tile++, 3, 0), B::Sprite(tile++, 32, 0)});
    }
    b.Set(MapTextureTable::kFirstSet + 18);
    for (int32_t part = 0; part < MapTextureTable::kPartCount; ++part) {
      b.Subset();
      b.Frame({B::Sprite(tile++, 0, 0)});
      b.Frame({B::Sprite(tile++, 1, 0)});
    }
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("IMAG"), kImage, "terrain", b.ToBytes());
    if (lib.WriteFile("terrain.vrk") != 0) std::abort();
    if (!ZVLibManager::Instance()->AddLibrary("terrain.vrk")) std::abort();

    ZVExID id;
    id.id = kImage;
    painted = new BenchMap(kSize, kSize, &id);
    plain = new BenchMap(kSize, kSize, &id);
    if (!painted->TextureTable().Load(nullptr)) std::abort();
  }
  ~Scene() {
    delete painted;
    delete plain;
    ZVLibManager::SetInstance(nullptr);
  }

  BenchHome home{"bench_terrainpaint"};
  BenchMap* painted = nullptr;
  BenchMap* plain = nullptr;
  std::vector<MapCellTexture> result;  // what the painting pass ends with
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void LayType1(Map& map) {
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) map.Cell(x, y)->texture = MapCellTexture{0, 17, 0, 0};
}

void PaintPass(Map& map) {
  LayType1(map);
  GLRnd().Seed(kSeed);
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) map.SetCellTexture(x, y, 1 + (y & 1), -1, -1, nullptr);
  map.RandomizeMap(-1);
}

void PlainPass(Map& map, const std::vector<MapCellTexture>& bytes) {
  LayType1(map);
  const MapCellTexture* from = bytes.data();
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) map.Cell(x, y)->texture = *from++;
}

bool SameBytes(const Map& map, const std::vector<MapCellTexture>& bytes) {
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) {
      const MapCellTexture& a = map.Cell(x, y)->texture;
      const MapCellTexture& b = bytes[static_cast<size_t>(y * kSize + x)];
      if (a.variation != b.variation || a.textureSet != b.textureSet || a.part != b.part || a.subIndex != b.subIndex)
        return false;
    }
  return true;
}

// Paints once for the peer's bytes, then checks that a second pass from the
// same seed ends alike and that the peer writes those bytes.
bool Agree() {
  Scene& s = TheScene();
  if (s.result.empty()) {
    PaintPass(*s.painted);
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x) s.result.push_back(s.painted->Cell(x, y)->texture);
  }
  PaintPass(*s.painted);
  PlainPass(*s.plain, s.result);
  return SameBytes(*s.painted, s.result) && SameBytes(*s.plain, s.result);
}

void BM_PaintMap(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("the painted and the written bytes differ");
    return;
  }
  Map& map = *TheScene().painted;
  for (auto _ : state) {
    PaintPass(map);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize);
}

void BM_PlainCellWrites(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("the painted and the written bytes differ");
    return;
  }
  Scene& s = TheScene();
  for (auto _ : state) {
    PlainPass(*s.plain, s.result);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize);
}

BENCHMARK(BM_PaintMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCellWrites)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"paint 256 x 256 + RandomizeMap vs plain writes", "BM_PaintMap", "BM_PlainCellWrites", 0},
};

}  // namespace
