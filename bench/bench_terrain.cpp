// Map::CalculateIntensities over a 256 x 256 map of rolling terrain beside a
// plain loop of the same dot products over the vertex normals it stored.
// Ours also computes every cell's two normals and averages them into the
// vertices, so the goal is to stay within 3x of the plain loop. The light
// bytes of both are compared before anything is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "map_support.h"
#include "ratio.h"
#include "zv3dview.h"

namespace {

class BenchMap : public Map {
 public:
  using Map::Map;
  using Map::SmoothMap;
  void SmoothMap(const LongPoint&, ZVLRect*, bool) override {}
};

constexpr int32_t kSize = 256;

GLLight Light() {
  GLLight light{};
  const point3d v{0.9f, 0.9f, 1.0f};
  GLLight_Init(&light, &v, 1.5f, 0.4f);
  return light;
}

BenchMap& Terrain() {
  static BenchMap* map = [] {
    auto* m = new BenchMap(kSize, kSize, nullptr);
    uint32_t x = 2024;
    for (int32_t vy = 0; vy <= kSize; ++vy)
      for (int32_t vx = 0; vx <= kSize; ++vx) {
        x = x * 1664525u + 1013904223u;
        const double h = 3.0 * std::sin(vx * 0.11) * std::cos(vy * 0.07) + static_cast<double>(x >> 24) / 512.0;
        m->Vertex(vx, vy)->height = zvFixed::FromRaw(static_cast<int32_t>(h * 65536.0));
      }
    return m;
  }();
  return *map;
}

// The peer: the dot product, clamp and byte of every stored normal.
void PlainLight(Map& map, const GLLight& light, std::vector<uint8_t>& out) {
  const float lx = light.scaledVector.x, ly = light.scaledVector.y, lz = light.scaledVector.z;
  const MapVertexData* v = map.Vertex(0, 0);
  const size_t n = static_cast<size_t>(map.TotalVertices());
  uint8_t* o = out.data();
  for (size_t i = 0; i < n; ++i) {
    const gmVector3& nv = v[i].normal;
    const float d = std::min(std::max(lx * nv[0] + ly * nv[1] + lz * nv[2], 0.0f), 1.0f);
    o[i] = d == 1.0f ? 255 : static_cast<uint8_t>(static_cast<int32_t>(d * 256.0f));
  }
}

bool Agree() {
  const GLLight light = Light();
  Map& map = Terrain();
  map.CalculateIntensities(&light, nullptr);
  std::vector<uint8_t> plain(static_cast<size_t>(map.TotalVertices()));
  PlainLight(map, light, plain);
  const MapVertexData* v = map.Vertex(0, 0);
  for (size_t i = 0; i < plain.size(); ++i)
    if (v[i].light != plain[i]) return false;
  return true;
}

void BM_CalculateIntensities(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("light bytes differ");
    return;
  }
  const GLLight light = Light();
  Map& map = Terrain();
  for (auto _ : state) {
    map.CalculateIntensities(&light, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * map.TotalVertices());
}

void BM_PlainLightLoop(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("light bytes differ");
    return;
  }
  const GLLight light = Light();
  Map& map = Terrain();
  std::vector<uint8_t> out(static_cast<size_t>(map.TotalVertices()));
  for (auto _ : state) {
    PlainLight(map, light, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * map.TotalVertices());
}

BENCHMARK(BM_CalculateIntensities);
BENCHMARK(BM_PlainLightLoop);

const BenchRatio kRows[] = {
    {"CalculateIntensities 256 x 256 vs plain light loop", "BM_CalculateIntensities", "BM_PlainLightLoop", 0.33},
};

}  // namespace
