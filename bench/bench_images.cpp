// Image drawing beside drawing the same sprites directly.
//
// One "IMAG" resource from a library file: a parent set whose one subset
// has 10 frames of two sub-frames each, and a child set of 10 frames of one
// sub-frame, offset by the subset's hot spot. Its 30 sprites are different
// 8-bit 64 × 64 packed-run sprites (the size of bench_sprites), about half
// of every row opaque, each with its own palette, in the same library. One pass draws 500 unit frames
// (frame i % 10 at fixed places wholly inside a 640 × 480 5-6-5 offport)
// with ZVImage::DrawToOffport: every sprite fetched through the resource
// manager, the child placed by its hot spot, the draw effect built per
// sprite. The peer draws the same sprites (looked up once beforehand) at
// the same places with ZVPixSprite::Draw. Goal: the image layer adds at
// most 20 %.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "benchhome.h"
#include "prle_writer.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdraweffect.h"
#include "zvfilesystem.h"
#include "zvimage.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvoffport.h"
#include "zvpalettearray.h"
#include "zvspritemanager.h"

namespace {

constexpr int kUnits = 500, kFrames = 10, kSize = 64, kWidth = 640, kHeight = 480;
constexpr uint32_t kSet = 0x40, kChild = 0x01000040;
constexpr int16_t kHotX = 10, kHotY = -12;  // where the child hangs

struct Place {
  int x, y, frame;
};

struct Scene {
  Scene() : screen(kWidth, kHeight, 3) {
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();

    std::mt19937 rng(20);
    ZVLibBuilder lib;
    for (uint32_t id = 1; id <= 3 * kFrames; ++id) {
      std::vector<int32_t> grid(kSize * kSize, -1);
      for (int y = 0; y < kSize; ++y) {
        const int len = 24 + static_cast<int>(rng() % 17);
        const int start = static_cast<int>(rng() % (kSize - len + 1));
        for (int x = start; x < start + len; ++x) grid[static_cast<size_t>(y * kSize + x)] = static_cast<int32_t>(rng() % 247);
      }
      ZVTestTileFields f;
      f.kind = ZVPixSprite::kPacked;
      f.width = kSize, f.height = kSize, f.hotSpotX = kSize / 2, f.hotSpotY = kSize - 4;
      f.block = ZVTestPackGrid(grid, kSize, kSize, 1);
      f.palettes = 1;
      lib.AddEntry(ZVMakeID("TILE"), id, "tile", ZVTestTileBytes(f));
    }
    ZVImageBuilder b;
    b.Set(kSet).Subset(kHotX, kHotY);
    for (int i = 0; i < kFrames; ++i)
      b.Frame({ZVImageBuilder::Sprite(static_cast<uint32_t>(1 + i)),
               ZVImageBuilder::Sprite(static_cast<uint32_t>(1 + kFrames + i), 3, -6)});
    b.Set(kChild).Subset(kHotX, kHotY);
    for (int i = 0; i < kFrames; ++i) b.Frame({ZVImageBuilder::Sprite(static_cast<uint32_t>(1 + 2 * kFrames + i))});
    lib.AddEntry(ZVMakeID("IMAG"), 1, "unit", b.ToBytes());
    if (lib.WriteFile("bench.vrk") != 0) std::abort();
    library = ZVLibManager::Instance()->AddLibrary("bench.vrk");
    image = library ? ZVImage::Load(library, 1) : nullptr;
    if (!image) std::abort();
    image->PreLoadFrames(false);

    for (int i = 0; i < kUnits; ++i)
      places.push_back({kSize + static_cast<int>(rng() % (kWidth - 3 * kSize)),
                        kSize + static_cast<int>(rng() % (kHeight - 3 * kSize)), i % kFrames});
    // The peer's sprites and offsets, as the image names them.
    for (int f = 0; f < kFrames; ++f) {
      for (int r = 0; r < 2; ++r) {
        int32_t x = 0, y = 0;
        ZVImageFrameID id;
        ZVPixSprite* s = image->Get2DSprite(kSet, 0, f, r, &x, &y, &id);
        parts[f].push_back({s, x, y});
      }
      int32_t x = 0, y = 0;
      ZVImageFrameID id;
      ZVPixSprite* s = image->Get2DSprite(kChild, 0, f, 0, &x, &y, &id);
      parts[f].push_back({s, x + kHotX, y + kHotY});
    }
  }
  ~Scene() {
    image->Release(true);
    ZVLibManager::SetInstance(nullptr);
    ZVBlitter_Shutdown();
  }

  struct Part {
    ZVPixSprite* sprite;
    int32_t x, y;
  };
  BenchHome home{"bench_images"};
  ZVOffport screen;
  ZVLibHeader* library = nullptr;
  ZVImage* image = nullptr;
  std::vector<Place> places;
  std::vector<Part> parts[kFrames];
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_Image_Draw_500Units(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    for (const Place& p : s.places) s.image->DrawToOffport(kSet, 0, p.frame, p.x, p.y, nullptr, &s.screen, false);
    benchmark::ClobberMemory();
  }
}

void BM_Peer_SpriteDraw_500Units(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    for (const Place& p : s.places)
      for (const Scene::Part& part : s.parts[p.frame]) {
        const ZVDrawEffect e(part.sprite, nullptr, -1);
        part.sprite->Draw(&s.screen, p.x + part.x, p.y + part.y, nullptr, &e, 0);
      }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_Image_Draw_500Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SpriteDraw_500Units)->Unit(benchmark::kMicrosecond);
