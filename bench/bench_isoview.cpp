// The isometric view's frame work.
//
// Unit sprites: IsoGenUnit::DrawIMAG of 500 units, each one 8-bit
// packed-run sprite part (64 x 64, about half of each row transparent, as
// in the sprite benchmark) of 50 sprites, into the active 640 x 480 5-6-5 offport at scale 1.0. Half
// of the units carry a draw effect whose palette number names a registered
// remap palette (with its inverse colour map, as the game's are), so each
// of their draws makes the remapped palette; player colours are on (one
// colour into palette entry 0, which the sprites never show). The peer
// draws the same pixels at the same places with plain ZVPixSprite::Draw:
// copies of the sprites, the remapped half with the remapped colours
// already in their palette. Both frames are checked equal before anything
// is timed. Goal: DrawIMAG at most 1.3x the plain draws.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "benchhome.h"
#include "benchisolevel.h"
#include "dclip.h"
#include "gedraweffect.h"
#include "geplayercolors.h"
#include "isocamera.h"
#include "isogameview.h"
#include "isogenunit.h"
#include "prle_writer.h"
#include "ratio.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdraweffect.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvspritemanager.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kCells = 64;
constexpr int32_t kUnits = 500, kSprites = 50, kSize = 64;
constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr int32_t kRemapNumber = 1;

struct UnitScene {
  UnitScene() : ours(kWidth, kHeight, 3), peer(kWidth, kHeight, 3) {
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
    std::mt19937 rng(47);

    // The sprites (1 to kSprites) and an image each.
    ZVLibBuilder lib;
    std::vector<ZVTestTileFields> fields;
    for (int32_t s = 0; s < kSprites; ++s) {
      std::vector<int32_t> grid(kSize * kSize, -1);
      // As the sprite benchmark's: one run of 24 to 40 pixels per row, or
      // two around a hole.
      for (int32_t y = 0; y < kSize; ++y) {
        int32_t* row = &grid[static_cast<size_t>(y * kSize)];
        const int32_t len = 24 + static_cast<int32_t>(rng() % 17);
        const int32_t start = static_cast<int32_t>(rng() % (kSize - len + 1));
        for (int32_t x = start; x < start + len; ++x) row[x] = 1 + static_cast<int32_t>(rng() % 246);
        if (rng() % 2) {
          const int32_t hole = start + len / 2 - 2;
          for (int32_t x = hole; x < hole + 4; ++x) row[x] = -1;
        }
      }
      ZVTestTileFields f;
      f.kind = ZVPixSprite::kPacked;
      f.width = kSize, f.height = kSize;
      f.hotSpotX = kSize / 2, f.hotSpotY = kSize - 4;
      f.block = ZVTestPackGrid(grid, kSize, kSize, 1);
      f.palettes = 1;
      const uint32_t id = static_cast<uint32_t>(s + 1);
      lib.AddEntry(ZVMakeID("TILE"), id, "tile", ZVTestTileBytes(f));
      ZVImageBuilder image;
      image.Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(id)});
      lib.AddEntry(ZVMakeID("IMAG"), id, "image", image.ToBytes());
      fields.push_back(f);
    }
    if (lib.WriteFile("units.vrk") != 0) std::abort();
    library = ZVLibManager::Instance()->AddLibrary("units.vrk");
    if (!library) std::abort();

    // The remap palette: 256 colours of their own.
    auto* remap = new ZVPalette(256);
    for (int32_t i = 0; i < 256; ++i)
      remap->SetRGB(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
    remap->MakeInvMap();
    if (!GEDrawEffect::AddPalette(remap, kRemapNumber)) std::abort();
    auto* colours = new GEPlayerColors;
    colours->SetColor(0, 0x80FF0000u, 3);
    GEPlayerColors::SetInstance(colours);

    gpIsoCamera = new IsoCamera(55, 55, 1.0f);
    level = new BenchIsoLevel(kCells);
    const ZVLRect area{0, 0, kWidth, kHeight};
    view = new IsoGameView(1, &area, 0, level, false);
    for (int32_t s = 0; s < kSprites; ++s)
      AddBenchUnitDesc(ZVMakeID("UD00") + static_cast<uint32_t>(s), "unit", static_cast<uint32_t>(s + 1));

    // The peer's sprites: plain copies, then copies with the remapped
    // colours in their palette.
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t s = 0; s < kSprites; ++s) {
        ZVPixSprite* sprite = ZVTestMakeSprite(fields[static_cast<size_t>(s)]);
        if (r == 1) {
          ZVPalette* remapped = sprite->GetPalette(0)->CreateRemapped(remap);
          sprite->GetPalette(0)->Copy(remapped);
          remapped->AddRef(-1);
          delete remapped;
        }
        peerSprites.push_back(sprite);
      }

    netVec3 pos;
    for (int32_t i = 0; i < kUnits; ++i) {
      const int32_t s = static_cast<int32_t>(rng() % kSprites);
      auto* unit = static_cast<IsoGenUnit*>(level->AllocUnit(
          GEUNIT_KIND_VEHICLE, ZVMakeID("UD00") + static_cast<uint32_t>(s), 0, kSet, pos, 0, 0));
      if (!unit || unit->GetIMG()->GetPartCount() != 1) std::abort();
      const int32_t x = kSize / 2 + static_cast<int32_t>(rng() % (kWidth - kSize));
      const int32_t y = kSize + static_cast<int32_t>(rng() % (kHeight - kSize - 4));
      unit->SetViewPos(x, y);
      const bool remapped = (i & 1) != 0;
      if (remapped) {
        GEDrawEffect e(0x000000FFu | (static_cast<uint32_t>(kRemapNumber) << 24));
        unit->SetDrawEffectOverride(e);
      }
      units.push_back(unit);
      places.push_back({x, y, peerSprites[static_cast<size_t>(s + (remapped ? kSprites : 0))]});
    }
  }

  void DrawOurs() {
    for (IsoGenUnit* unit : units) unit->DrawIMAG(view, -1);
  }
  void DrawPeer() {
    const ZVDrawEffect plain;
    for (const Place& p : places) p.sprite->Draw(&peer, p.x, p.y, &clip, &plain, 0);
  }
  // Both frames from a clear screen, equal and not empty.
  bool Agree() {
    ours.FillRect(0, 0, kWidth, kHeight, 0);
    peer.FillRect(0, 0, kWidth, kHeight, 0);
    ActivateOffport(&ours);
    SetDClip(&clip);
    DrawOurs();
    DrawPeer();
    bool drawn = false;
    for (int32_t y = 0; y < kHeight; ++y) {
      const void* a = ours.GetSurfacePtr(0, y);
      const void* b = peer.GetSurfacePtr(0, y);
      if (std::memcmp(a, b, kWidth * 2) != 0) return false;
      for (int32_t x = 0; x < kWidth && !drawn; ++x) drawn = static_cast<const uint16_t*>(a)[x] != 0;
    }
    return drawn;
  }

  struct Place {
    int32_t x, y;
    ZVPixSprite* sprite;
  };
  BenchHome home{"bench_isoview"};
  ZVOffport ours, peer;
  ZVLRect clip{0, 0, kWidth, kHeight};
  ZVLibHeader* library = nullptr;
  BenchIsoLevel* level = nullptr;
  IsoGameView* view = nullptr;
  std::vector<IsoGenUnit*> units;
  std::vector<ZVPixSprite*> peerSprites;
  std::vector<Place> places;
};

UnitScene& TheUnitScene() {
  static UnitScene* scene = new UnitScene;
  return *scene;
}

void BM_DrawIMAG_500Units(benchmark::State& state) {
  UnitScene& s = TheUnitScene();
  if (!s.Agree()) {
    state.SkipWithError("DrawIMAG and the plain sprite draws give different frames");
    return;
  }
  ActivateOffport(&s.ours);
  SetDClip(&s.clip);
  for (auto _ : state) {
    s.DrawOurs();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_PixSpriteDraw_500Sprites(benchmark::State& state) {
  UnitScene& s = TheUnitScene();
  if (!s.Agree()) {
    state.SkipWithError("DrawIMAG and the plain sprite draws give different frames");
    return;
  }
  for (auto _ : state) {
    s.DrawPeer();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}

BENCHMARK(BM_DrawIMAG_500Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixSpriteDraw_500Sprites)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"500 units, half remapped: IsoGenUnit::DrawIMAG vs ZVPixSprite::Draw", "BM_DrawIMAG_500Units",
     "BM_PixSpriteDraw_500Sprites", 1.0 / 1.3},
};

}  // namespace
