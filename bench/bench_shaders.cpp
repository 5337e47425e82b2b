// The triangle shaders beside their bounds and a plain rasteriser.
//
// Scene: 10,000 random triangles 8 to 64 pixels across (three points at
// random angles on a circle of that diameter, wound to face the viewer)
// wholly inside a 640 × 480 5-6-5 offport with a 32-bit z-buffer; depths,
// texture coordinates (0..1) and shades (0.5..1.5) random per vertex; an
// 8-bit 64 × 64 texture with a palette. One iteration draws all of them.
//
// - Flat: flags 0 (DrawFCFlatTriangle16 through DrawTriangle) beside
//   std::fill_n over exactly the spans the shader fills, taken from a
//   drawing of each triangle beforehand (the fill bound).
// - Gouraud: flags 7 (DrawGTFlatZBufTriangle816: Gouraud, textured,
//   z-buffered) beside a straightforward scanline rasteriser written here
//   (float edge walking, per-pixel float u, v, z and shade, the same
//   texture, palette, shading tables and z test), and beside the memory
//   bound: memset of 2 bytes and memcpy of 4 bytes per drawn pixel over
//   buffers of the screen's size. The z-buffer is cleared before each
//   iteration, outside the timing.
// - ClearZBufferRect of the whole buffer beside memset of as many bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "zv3dview.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvblittables.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvshader.h"

namespace {

constexpr int kTriangles = 10000, kWidth = 640, kHeight = 480, kTex = 64;

struct Span {
  int32_t y, x0, n;
};

struct Scene {
  Scene() : screen(kWidth, kHeight, 3), zbuffer(kWidth, kHeight, 5), texture(kTex, kTex, 1) {
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    InitShaders(0);
    screen.Lock();
    z = ZVShaderZBuffer::FromOffport(&zbuffer);
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = 0; y < kTex; ++y)
      for (int x = 0; x < kTex; ++x) *texture.GetSurfacePtr(x, y) = static_cast<uint8_t>(rng());
    auto* p = new ZVPalette(256);
    for (int i = 0; i < 256; ++i)
      p->SetRGB(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
    texture.AttachPalette(p);
    p->Collapse(2);
    palette = p->GetColorArray();

    vertices.resize(kTriangles * 3);
    for (int t = 0; t < kTriangles; ++t) {
      const float size = 8.0f + 56.0f * unit(rng);
      const float r = size * 0.5f;
      const float cx = r + 1 + (kWidth - 2 * r - 2) * unit(rng);
      const float cy = r + 1 + (kHeight - 2 * r - 2) * unit(rng);
      ShaderVertex* v = &vertices[static_cast<size_t>(t) * 3];
      for (int k = 0; k < 3; ++k) {
        const float a = 6.2831853f * unit(rng);
        v[k] = ShaderVertex{cx + r * std::cos(a), cy + r * std::sin(a), 100.0f + 9900.0f * unit(rng), 0.0f,
                            unit(rng), unit(rng), 0.5f + unit(rng)};
      }
      const float cross = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
      if (cross < 0.0f) std::swap(v[1], v[2]);
    }
    // The spans the shader fills, from drawing each triangle alone.
    FillScreen(0);
    for (int t = 0; t < kTriangles; ++t) {
      Draw(t, 0);
      int32_t y0 = kHeight, y1 = -1;
      for (int k = 0; k < 3; ++k) {
        y0 = std::min<int32_t>(y0, static_cast<int32_t>(std::floor(vertices[t * 3 + k].y)));
        y1 = std::max<int32_t>(y1, static_cast<int32_t>(std::ceil(vertices[t * 3 + k].y)));
      }
      for (int32_t y = std::max(y0, 0); y <= std::min(y1, kHeight - 1); ++y) {
        uint16_t* row = Row(y);
        int32_t x = 0;
        while (x < kWidth) {
          if (!row[x]) {
            ++x;
            continue;
          }
          const int32_t start = x;
          while (x < kWidth && row[x]) row[x++] = 0;
          spans.push_back(Span{y, start, x - start});
          spanPixels += x - start;
        }
      }
    }
  }
  uint16_t* Row(int32_t y) { return reinterpret_cast<uint16_t*>(screen.GetSurfacePtr(0, y)); }
  void FillScreen(uint16_t v) { std::fill_n(Row(0), kWidth * kHeight, v); }
  void ClearZ() { std::fill_n(z.entries, z.pitch * z.height, 0x7FFFFFFF); }
  void Draw(int t, uint32_t flags) {
    ShaderTriangle tri;
    tri.flags = flags;
    for (int k = 0; k < 3; ++k) tri.vertex[k] = &vertices[static_cast<size_t>(t) * 3 + k];
    tri.texture = &texture;
    tri.colour = 0xFFFF;
    gpSoftwareShader->DrawTriangle(&tri, &clip, &screen, &z);
  }

  ZVOffport screen, zbuffer, texture;
  ZVShaderZBuffer z;
  const uint16_t* palette = nullptr;
  std::vector<ShaderVertex> vertices;
  std::vector<Span> spans;
  int64_t spanPixels = 0;
  ZVLRect clip{0, 0, kWidth, kHeight};
};

Scene& TheScene() {
  static Scene s;
  return s;
}

void Count(benchmark::State& state, int64_t pixels) {
  state.counters["tri/s"] = benchmark::Counter(static_cast<double>(kTriangles), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["Mpix/s"] =
      benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- flat colour

void BM_Flat_Shader(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    for (int t = 0; t < kTriangles; ++t) s.Draw(t, 0);
    benchmark::DoNotOptimize(s.Row(0));
  }
  Count(state, s.spanPixels);
}
BENCHMARK(BM_Flat_Shader);

void BM_Flat_FillSpansBound(benchmark::State& state) {
  Scene& s = TheScene();
  const uint16_t colour = 0x7BEF;
  for (auto _ : state) {
    for (const Span& sp : s.spans) std::fill_n(s.Row(sp.y) + sp.x0, sp.n, colour);
    benchmark::DoNotOptimize(s.Row(0));
  }
  Count(state, s.spanPixels);
}
BENCHMARK(BM_Flat_FillSpansBound);

// ---- Gouraud, textured, z-buffered

void BM_Gouraud_Shader(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    state.PauseTiming();
    s.ClearZ();
    state.ResumeTiming();
    for (int t = 0; t < kTriangles; ++t) s.Draw(t, 7);
    benchmark::DoNotOptimize(s.Row(0));
  }
  Count(state, s.spanPixels);
}
BENCHMARK(BM_Gouraud_Shader);

// The plain way: walk both edges in floats, interpolate every quantity per
// pixel in floats, convert per pixel.
void NaiveTriangle(Scene& s, const ShaderVertex* in) {
  const ShaderVertex* v[3] = {&in[0], &in[1], &in[2]};
  std::sort(v, v + 3, [](const ShaderVertex* a, const ShaderVertex* b) { return a->y < b->y; });
  const ShaderVertex &a = *v[0], &b = *v[1], &c = *v[2];
  if (c.y == a.y) return;
  const ZVPixel16SplitLookupTable* tables = gpPixel16SplitLookupTable;
  const uint8_t* tex = s.texture.GetSurfacePtr();
  const int32_t texRow = s.texture.GetRowbytes();
  auto lerp = [](const ShaderVertex& p, const ShaderVertex& q, float t) {
    return ShaderVertex{p.x + (q.x - p.x) * t, p.y, p.z + (q.z - p.z) * t, 0,
                        p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t, p.shade + (q.shade - p.shade) * t};
  };
  const int32_t y0 = std::max(0, static_cast<int32_t>(std::ceil(a.y)));
  const int32_t y1 = std::min(kHeight - 1, static_cast<int32_t>(std::floor(c.y)));
  for (int32_t y = y0; y <= y1; ++y) {
    const float fy = static_cast<float>(y);
    ShaderVertex l = lerp(a, c, (fy - a.y) / (c.y - a.y));
    ShaderVertex r = fy < b.y ? lerp(a, b, b.y == a.y ? 0.0f : (fy - a.y) / (b.y - a.y))
                              : lerp(b, c, c.y == b.y ? 0.0f : (fy - b.y) / (c.y - b.y));
    if (l.x > r.x) std::swap(l, r);
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::ceil(l.x)));
    const int32_t x1 = std::min(kWidth - 1, static_cast<int32_t>(std::floor(r.x)));
    const float w = r.x - l.x;
    if (w <= 0.0f) continue;
    uint16_t* row = s.Row(y);
    int32_t* zrow = s.z.entries + y * s.z.pitch;
    for (int32_t x = x0; x <= x1; ++x) {
      const float t = (static_cast<float>(x) - l.x) / w;
      const int32_t depth = static_cast<int32_t>((l.z + (r.z - l.z) * t) * 65536.0f);
      if (depth >= zrow[x]) continue;
      zrow[x] = depth;
      const float u = l.u + (r.u - l.u) * t, vv = l.v + (r.v - l.v) * t;
      const int32_t col = std::clamp(static_cast<int32_t>(u * (kTex - 1) + 0.5f), 0, kTex - 1);
      const int32_t line = static_cast<int32_t>(vv * (kTex - 1) + 0.5f) & (kTex - 1);
      const uint16_t p = s.palette[tex[line * texRow + col]];
      const float shade = l.shade + (r.shade - l.shade) * t;
      const int32_t level = std::clamp((static_cast<int32_t>(shade * 65536.0f) - 1) >> 12, 0, 31);
      row[x] = tables->Shade(p, level);
    }
  }
}

void BM_Gouraud_PlainFloat(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    state.PauseTiming();
    s.ClearZ();
    state.ResumeTiming();
    for (int t = 0; t < kTriangles; ++t) NaiveTriangle(s, &s.vertices[static_cast<size_t>(t) * 3]);
    benchmark::DoNotOptimize(s.Row(0));
  }
  Count(state, s.spanPixels);
}
BENCHMARK(BM_Gouraud_PlainFloat);

// 2 bytes written and 4 bytes read and written per pixel, over buffers of
// the screen's size.
void BM_Gouraud_MemoryBound(benchmark::State& state) {
  Scene& s = TheScene();
  std::vector<int32_t> depthSource(kWidth * kHeight, 1);
  const int64_t frame = int64_t{kWidth} * kHeight;
  for (auto _ : state) {
    for (int64_t left = s.spanPixels; left > 0; left -= frame) {
      const size_t n = static_cast<size_t>(std::min(left, frame));
      std::memset(s.Row(0), 0x5A, n * 2);
      std::memcpy(s.z.entries, depthSource.data(), n * 4);
    }
    benchmark::DoNotOptimize(s.Row(0));
    benchmark::DoNotOptimize(s.z.entries);
  }
  Count(state, s.spanPixels);
}
BENCHMARK(BM_Gouraud_MemoryBound);

// ---- z-buffer clearing

void BM_ClearZ_ClearZBufferRect(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    ClearZBufferRect(&s.zbuffer, nullptr);
    benchmark::DoNotOptimize(s.z.entries);
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_ClearZ_ClearZBufferRect);

void BM_ClearZ_MemsetBound(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    std::memset(s.z.entries, 0x7F, size_t{kWidth} * kHeight * 4);
    benchmark::DoNotOptimize(s.z.entries);
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_ClearZ_MemsetBound);

}  // namespace
