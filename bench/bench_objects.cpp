// Isometric 3D objects per frame, per 3D unit, beside a bare rotation loop.
//
// Scene: 100 objects of one description, 200 vertices (10 rings of 20 on a
// sphere of radius 20) and 300 polygons (60 quadrilaterals and 240
// triangles, half of them smooth), textured from a 64 × 64 5-6-5 "TILE"
// through an "IMAG" set, loaded from a library like the game's units, on a
// 10 × 10 grid of a 640 × 480 5-6-5 surface with a 32-bit z-buffer, each
// turned to its own direction, seen by the default isometric view.
//
// - Process: Dirty and ProcessForDrawing of every object (rotation,
//   polygon normals, shading, projection, view normals).
// - BareLoop: the peer, a plain 3 × 3 matrix times vector over the same
//   vertices into a buffer (rotation only).
//   Both report time per vertex; the goal is Process at most 4 × BareLoop
//   (ratio row at least 0.25).
// - WorldNormalsAlone: the world polygon normals of every object, one
//   step of Process, timed alone beside BareLoop (no goal).
// - Draw: Draw of every processed object (the z-buffer cleared before each
//   iteration, outside the timing).
// - Fillers: the same half triangles, recorded from one Draw, replayed
//   straight into the shader's fillers: the ratio row Fillers / Draw is the
//   share of Draw spent filling.
// All report µs per object.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchhome.h"
#include "ratio.h"
#include "tile_writer.h"
#include "zv3dobjdescbuilder.h"
#include "zv3dview.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvfilesystem.h"
#include "zvimagebuilder.h"
#include "zviso3dobj.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvshader.h"

namespace {

constexpr int kObjects = 100, kWidth = 640, kHeight = 480, kRings = 10, kSegments = 20;

std::string Texture() {
  ZVTestTileFields s;
  s.kind = ZVPixSprite::kSolid;
  s.width = 64, s.height = 64, s.rowBytes = 128;
  s.flags = 1 | 4;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const uint16_t c = static_cast<uint16_t>(((x ^ y) & 8) ? 0xFFE0 : 0x841F);
      s.block.push_back(static_cast<uint8_t>(c & 0xFF));
      s.block.push_back(static_cast<uint8_t>(c >> 8));
    }
  return ZVTestTileBytes(s);
}

std::string Sphere() {
  Zv3DObjDescBuilder b("unit");
  b.Texture(300);
  for (int r = 0; r < kRings; ++r) {
    const float lat = (-80.0f + 160.0f * r / (kRings - 1)) * 3.14159265f / 180.0f;
    for (int s = 0; s < kSegments; ++s) {
      const float lon = 6.2831853f * s / kSegments;
      b.Vertex(20 * std::cos(lat) * std::cos(lon), 20 * std::cos(lat) * std::sin(lon), 20 + 20 * std::sin(lat));
    }
  }
  auto at = [](int r, int s) { return r * kSegments + s % kSegments; };
  for (int r = 0; r + 1 < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      const int a = at(r, s), c = at(r, s + 1), d = at(r + 1, s + 1), e = at(r + 1, s);
      if (r < 3) {
        b.Quad(a, c, d, e).UV(1, 1, 0).UV(2, 1, 1).UV(3, 0, 1);
      } else {
        b.Triangle(a, c, d).UV(1, 1, 0).UV(2, 1, 1);
        b.Smooth(s & 1).TextureSet(0x10, 0);
        b.Triangle(a, d, e).UV(1, 1, 1).UV(2, 0, 1);
      }
      b.Smooth(s & 1).TextureSet(0x10, 0);
    }
  return b.ToBytes();
}

// Notes every half triangle (with its own copies of the vertices) before
// filling it, so the fills can be replayed alone.
class RecordingShader : public ZVSoftwareShader_565 {
 public:
  struct Half {
    int filler;
    ShaderFlatTriangle t;
    ShaderVertex p[4];
  };
  std::vector<Half> halves;
  void Note(int filler, const ShaderFlatTriangle* t) { halves.push_back({filler, *t, {*t->p0, *t->p1, *t->p2, *t->p3}}); }
  void DrawGTFlatTriangle816(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d) override {
    Note(0, t), ZVSoftwareShader_565::DrawGTFlatTriangle816(t, c, d);
  }
  void DrawGTFlatTriangle16(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d) override {
    Note(1, t), ZVSoftwareShader_565::DrawGTFlatTriangle16(t, c, d);
  }
  void DrawFTFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d,
                                 const ZVShaderZBuffer* z) override {
    Note(2, t), ZVSoftwareShader_565::DrawFTFlatZBufTriangle816(t, c, d, z);
  }
  void DrawFTFlatZBufTriangle16(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d,
                                const ZVShaderZBuffer* z) override {
    Note(3, t), ZVSoftwareShader_565::DrawFTFlatZBufTriangle16(t, c, d, z);
  }
  void DrawFCFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d,
                                 const ZVShaderZBuffer* z) override {
    Note(4, t), ZVSoftwareShader_565::DrawFCFlatZBufTriangle816(t, c, d, z);
  }
  void DrawGCFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d,
                                 const ZVShaderZBuffer* z) override {
    Note(5, t), ZVSoftwareShader_565::DrawGCFlatZBufTriangle816(t, c, d, z);
  }
  void DrawGTFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d,
                                 const ZVShaderZBuffer* z) override {
    Note(6, t), ZVSoftwareShader_565::DrawGTFlatZBufTriangle816(t, c, d, z);
  }
  void DrawGTFlatZBufTriangle16(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d,
                                const ZVShaderZBuffer* z) override {
    Note(7, t), ZVSoftwareShader_565::DrawGTFlatZBufTriangle16(t, c, d, z);
  }
  void DrawFCFlatTriangle16(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d) override {
    Note(8, t), ZVSoftwareShader_565::DrawFCFlatTriangle16(t, c, d);
  }
};

struct Scene {
  Scene() {
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    InitZv3D(0);
    ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
    ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);

    ZVImageBuilder image;
    image.Set(0x10).Subset().Frame({ZVImageBuilder::Sprite(50)});
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("IMAG"), 300, "skin", image.ToBytes());
    lib.AddEntry(ZVMakeID("TILE"), 50, "checks", Texture());
    lib.AddEntry(ZVMakeID("ZV3D"), 1, "unit", Sphere());
    if (lib.WriteFile("units.vrk") != 0 || !ZVLibManager::Instance()->AddLibrary("units.vrk")) std::abort();

    screen = new ZVOffport(kWidth, kHeight, 3);
    screen->Lock();
    view = Create3DView(1.0f, 0);
    view->surface = screen;
    view->zBuffer = AllocateZBuffer(kWidth, kHeight, 32);
    const float k2 = view->projection.c[1];
    for (int i = 0; i < kObjects; ++i) {
      auto* o = new ZvIso3DObj(0, 0);
      if (!o->LoadFrame(nullptr, 1, 1.0f)) std::abort();
      o->SetLocation(gmVector3(32.0f + 64 * (i % 10), (60.0f + 46 * (i / 10)) / k2, 0));
      o->SetZRot(i * 37);
      o->GetUpVector() = gmVector3(0, 0, 1);
      objects.push_back(o);
      vertices += o->GetVertexCount();
    }
    Process();
    // One draw recorded: the fills to replay, and the textures cached.
    ZVSoftwareShader* real = gpSoftwareShader;
    recorder = new RecordingShader;
    gpSoftwareShader = recorder;
    Draw();
    gpSoftwareShader = real;
    for (RecordingShader::Half& h : recorder->halves) {
      h.t.p0 = &h.p[0], h.t.p1 = &h.p[1], h.t.p2 = &h.p[2], h.t.p3 = &h.p[3];
    }
    z = ZVShaderZBuffer::FromOffport(view->zBuffer);
  }
  void Process() {
    for (ZvIso3DObj* o : objects) {
      o->Dirty();
      o->ProcessForDrawing(nullptr, view);
    }
  }
  void Draw() {
    for (ZvIso3DObj* o : objects) o->Draw(nullptr, view);
  }

  BenchHome home{"bench_objects"};
  ZVOffport* screen = nullptr;
  Obj3dView* view = nullptr;
  std::vector<ZvIso3DObj*> objects;
  int64_t vertices = 0;
  RecordingShader* recorder = nullptr;
  ZVShaderZBuffer z;
};

Scene& TheScene() {
  static Scene s;
  return s;
}

void PerObject(benchmark::State& state) {
  state.counters["per_object"] =
      benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void PerVertex(benchmark::State& state, int64_t vertices) {
  state.counters["per_vertex"] = benchmark::Counter(static_cast<double>(vertices),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_Objects_Process(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) s.Process();
  PerObject(state);
  PerVertex(state, s.vertices);
}
BENCHMARK(BM_Objects_Process);

void BM_Objects_BareLoop(benchmark::State& state) {
  Scene& s = TheScene();
  std::vector<gmVector3> out(static_cast<size_t>(s.vertices));
  std::vector<gmMatrix3> rotations;
  for (ZvIso3DObj* o : s.objects) rotations.push_back(o->GetRotationMatrix());
  for (auto _ : state) {
    gmVector3* w = out.data();
    for (size_t i = 0; i < s.objects.size(); ++i) {
      const gmMatrix3 m = rotations[i];
      const Zv3DVertex* v = s.objects[i]->GetVertexList();
      for (int32_t k = 0, n = s.objects[i]->GetVertexCount(); k < n; ++k) *w++ = m * v[k].position;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  PerObject(state);
  PerVertex(state, s.vertices);
}
BENCHMARK(BM_Objects_BareLoop);

// The world polygon normals alone, over the points the last processing
// left: one of the prescribed steps of Process (the shading reads them; the
// view normals for the back-face test are a second pass as long). A lower
// bound of what Process must spend beside the rotation.
void BM_Objects_WorldNormalsAlone(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state)
    for (ZvIso3DObj* o : s.objects) o->CalculateNormals();
  PerObject(state);
  PerVertex(state, s.vertices);
}
BENCHMARK(BM_Objects_WorldNormalsAlone);

void BM_Objects_Draw(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    state.PauseTiming();
    ClearZBufferRect(s.view->zBuffer, nullptr);
    state.ResumeTiming();
    s.Draw();
    benchmark::DoNotOptimize(s.screen->GetBasePtr());
  }
  PerObject(state);
}
BENCHMARK(BM_Objects_Draw);

void BM_Objects_Fillers(benchmark::State& state) {
  Scene& s = TheScene();
  ZVSoftwareShader* f = gpSoftwareShader;
  const ZVLRect* clip = &s.view->clipRect;
  ZVOffport* d = s.screen;
  const ZVShaderZBuffer* z = &s.z;
  for (auto _ : state) {
    state.PauseTiming();
    ClearZBufferRect(s.view->zBuffer, nullptr);
    state.ResumeTiming();
    for (const RecordingShader::Half& h : s.recorder->halves) {
      switch (h.filler) {
        case 0: f->DrawGTFlatTriangle816(&h.t, clip, d); break;
        case 1: f->DrawGTFlatTriangle16(&h.t, clip, d); break;
        case 2: f->DrawFTFlatZBufTriangle816(&h.t, clip, d, z); break;
        case 3: f->DrawFTFlatZBufTriangle16(&h.t, clip, d, z); break;
        case 4: f->DrawFCFlatZBufTriangle816(&h.t, clip, d, z); break;
        case 5: f->DrawGCFlatZBufTriangle816(&h.t, clip, d, z); break;
        case 6: f->DrawGTFlatZBufTriangle816(&h.t, clip, d, z); break;
        case 7: f->DrawGTFlatZBufTriangle16(&h.t, clip, d, z); break;
        default: f->DrawFCFlatTriangle16(&h.t, clip, d); break;
      }
    }
    benchmark::DoNotOptimize(s.screen->GetBasePtr());
  }
  PerObject(state);
  state.counters["halves"] = static_cast<double>(s.recorder->halves.size());
}
BENCHMARK(BM_Objects_Fillers);

const BenchRatio kRows[] = {
    {"3D units: processing vs bare rotation", "BM_Objects_Process", "BM_Objects_BareLoop", 0.25},
    {"  world polygon normals alone vs bare rotation", "BM_Objects_WorldNormalsAlone", "BM_Objects_BareLoop", 0},
    {"3D units: share of drawing in the fillers", "BM_Objects_Draw", "BM_Objects_Fillers", 0},
};

}  // namespace
