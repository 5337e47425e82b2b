// The isometric view's frame work, at 640 x 480 in 5-6-5 pixels.
//
// Terrain: a whole landscape-buffer refill (FillLandscapeBuffer) of a
// 64 x 64 map of rolling, textured, lit and seen terrain through the
// software render device, at view scales 1.0 and 0.5, in milliseconds.
// The goal is the 50 ms frame; memcpy of the buffer's 640 x 480 x 2 bytes
// is printed beside it as the floor of any full-screen work.
//
// Scrolling: 100 steps of 8 pixels (ViewPos by 8 along x, then
// UpdateScroll, which moves the view's pixels in the port and the
// landscape buffer's, and lists the exposed strips) beside the memmove of
// the same bytes of both surfaces, row by row. Both sides' surfaces are
// checked equal after one step before anything is timed. Goal: within
// 1.5x of memmove.
//
// Unit sprites: IsoGenUnit::DrawIMAG of 500 units, each one 8-bit
// packed-run sprite part (64 x 64, about half of each row transparent, as
// in the sprite benchmark) of 50 sprites, into the active 640 x 480 5-6-5
// offport at scale 1.0. Half of the units carry a draw effect whose palette
// number names a registered remap palette (with its inverse colour map, as
// the game's are), drawn through the remapped palette the draw keeps for
// each sprite; player colours are on (one colour into palette entry 0,
// which the sprites never show), copied in at every draw. The peer
// draws the same pixels at the same places with plain ZVPixSprite::Draw:
// copies of the sprites, the remapped half with the remapped colours
// already in their palette. Both frames are checked equal before anything
// is timed, in each blitter form: the best the processor allows, AVX2,
// SSE2 and the portable one; frames that differ stop the program. Goal:
// the plain draws take at least 0.77 of DrawIMAG's time in each. The
// resource touches DrawIMAG makes for each unit (its image and its sprite
// found and stamped with the tick) are also timed alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "benchhome.h"
#include "benchterrain.h"
#include "benchisolevel.h"
#include "dclip.h"
#include "gedraweffect.h"
#include "geplayercolors.h"
#include "isocamera.h"
#include "isogameview.h"
#include "isogenunit.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "prle_writer.h"
#include "ratio.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvblitters.h"
#include "zvdraweffect.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvrenderdevice.h"
#include "zvshader.h"
#include "zvspritemanager.h"
#include "urectlist.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kCells = 64;
constexpr int32_t kUnits = 500, kSprites = 50, kSize = 64;
constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr int32_t kRemapNumber = 1;

// One home for every scene's libraries.
BenchHome& Home() {
  static BenchHome* home = new BenchHome("bench_isoview");
  return *home;
}

struct UnitScene {
  UnitScene() : ours(kWidth, kHeight, 3), peer(kWidth, kHeight, 3) {
    BenchViewPixels();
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
      const ZVTestTileFields f = BenchUnitSprite(grid, kSize);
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
    // No colour resources here: Load makes the slots' palettes.
    auto* colours = new GEPlayerColors;
    colours->Load(0);
    colours->SetWorkFormat(0, 3);
    colours->SetColor(0, 0x80FF0000u);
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
      spriteIds.push_back(static_cast<uint32_t>(s + 1));
      places.push_back({x, y, peerSprites[static_cast<size_t>(s + (remapped ? kSprites : 0))]});
    }
  }

  void DrawOurs() {
    for (IsoGenUnit* unit : units) unit->DrawIMAG(view, -1);
  }
  // What DrawIMAG asks of the resource manager for each unit, alone: its
  // image and its sprite, each found and stamped with the tick for the
  // least-recently-used purge.
  void TouchResources() {
    for (size_t i = 0; i < units.size(); ++i) {
      units[i]->GetIMG()->LoadIMAG();
      ZVSpriteManager::LoadPix(library, spriteIds[i], gbUseDeferredUnitSpriteLoading);
    }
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
  BenchHome& home = Home();
  ZVOffport ours, peer;
  ZVLRect clip{0, 0, kWidth, kHeight};
  ZVLibHeader* library = nullptr;
  BenchIsoLevel* level = nullptr;
  IsoGameView* view = nullptr;
  std::vector<IsoGenUnit*> units;
  std::vector<uint32_t> spriteIds;  // each unit's sprite
  std::vector<ZVPixSprite*> peerSprites;
  std::vector<Place> places;
};

UnitScene& TheUnitScene() {
  static UnitScene* scene = new UnitScene;
  return *scene;
}

// Both sides in one form of the blitters: the processor's best, AVX2 or
// the portable one (a form the processor lacks is skipped).
bool UseForm(benchmark::State& state, ZVBlitSIMD form, ZVBlitSIMD* was) {
  *was = ZVBlitters_SetSIMD(form);
  if (form == ZVBlitSIMD::kAVX512 || ZVBlitters_SIMDInUse() == form) return true;
  ZVBlitters_SetSIMD(*was);
  state.SkipWithError(kBenchLacksForm);
  return false;
}

// Both frames agree in the form in use, or the program stops: a row
// without its peer would only print fewer ratios.
void CheckAgree(UnitScene& s) {
  if (s.Agree()) return;
  std::fprintf(stderr, "DrawIMAG and the plain sprite draws give different frames\n");
  std::abort();
}

void DrawIMAG500Units(benchmark::State& state, ZVBlitSIMD form) {
  UnitScene& s = TheUnitScene();
  ZVBlitSIMD was;
  if (!UseForm(state, form, &was)) return;
  CheckAgree(s);
  ActivateOffport(&s.ours);
  SetDClip(&s.clip);
  for (auto _ : state) {
    s.DrawOurs();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
  ZVBlitters_SetSIMD(was);
}

void PixSpriteDraw500Sprites(benchmark::State& state, ZVBlitSIMD form) {
  UnitScene& s = TheUnitScene();
  ZVBlitSIMD was;
  if (!UseForm(state, form, &was)) return;
  CheckAgree(s);
  for (auto _ : state) {
    s.DrawPeer();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
  ZVBlitters_SetSIMD(was);
}

void BM_ResourceTouches_500Units(benchmark::State& state) {
  UnitScene& s = TheUnitScene();
  for (auto _ : state) {
    s.TouchResources();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}

void BM_DrawIMAG_500Units(benchmark::State& state) { DrawIMAG500Units(state, ZVBlitSIMD::kAVX512); }
void BM_DrawIMAG_500Units_AVX2(benchmark::State& state) { DrawIMAG500Units(state, ZVBlitSIMD::kAVX2); }
void BM_DrawIMAG_500Units_SSE2(benchmark::State& state) { DrawIMAG500Units(state, ZVBlitSIMD::kSSE2); }
void BM_DrawIMAG_500Units_Portable(benchmark::State& state) { DrawIMAG500Units(state, ZVBlitSIMD::kPortable); }
void BM_PixSpriteDraw_500Sprites(benchmark::State& state) { PixSpriteDraw500Sprites(state, ZVBlitSIMD::kAVX512); }
void BM_PixSpriteDraw_500Sprites_AVX2(benchmark::State& state) {
  PixSpriteDraw500Sprites(state, ZVBlitSIMD::kAVX2);
}
void BM_PixSpriteDraw_500Sprites_SSE2(benchmark::State& state) {
  PixSpriteDraw500Sprites(state, ZVBlitSIMD::kSSE2);
}
void BM_PixSpriteDraw_500Sprites_Portable(benchmark::State& state) {
  PixSpriteDraw500Sprites(state, ZVBlitSIMD::kPortable);
}

BENCHMARK(BM_DrawIMAG_500Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixSpriteDraw_500Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawIMAG_500Units_AVX2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixSpriteDraw_500Sprites_AVX2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawIMAG_500Units_SSE2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixSpriteDraw_500Sprites_SSE2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawIMAG_500Units_Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResourceTouches_500Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixSpriteDraw_500Sprites_Portable)->Unit(benchmark::kMicrosecond);

// ---- terrain and scrolling

constexpr uint32_t kTerrainImage = 700;
constexpr int32_t kPureSet = 17;  // the texture set of terrain type 1

// A 64 x 64 map of rolling terrain in one textured type, lit by the level's
// light and seen by player 0, and a view over it with a landscape buffer
// that scrolls by moving pixels, rendering through the software device.
struct TerrainScene {
  TerrainScene() : port(kWidth, kHeight, 3), peerPort(kWidth, kHeight, 3), peerBuffer(kWidth, kHeight, 3) {
    BenchViewPixels();
    Home();

    using B = ZVImageBuilder;
    B b;
    b.Set(MapTextureTable::kFirstSet + kPureSet).Subset();
    ZVLibBuilder lib;
    std::mt19937 rng(160);
    for (uint32_t tile = 1; tile <= 3; ++tile) {
      // A 32 x 32 texture of its own noise.
      ZVTestTileFields f = ZVTestSolid565(32, 32, 0);
      for (size_t i = 0; i + 1 < f.block.size(); i += 2) {
        const uint16_t c = static_cast<uint16_t>(rng());
        f.block[i] = static_cast<uint8_t>(c);
        f.block[i + 1] = static_cast<uint8_t>(c >> 8);
      }
      lib.AddEntry(ZVMakeID("TILE"), 1000 + tile, "texture", ZVTestTileBytes(f));
      b.Frame({B::Sprite(1000 + tile, static_cast<int16_t>(tile == 3 ? 1 : 0), 0)});
    }
    level = BenchTerrainLevel(lib, b, kTerrainImage, kCells);
    Map* map = level->GetMap();
    map->SetAllTexturesToSetID(MapTextureTable::kFirstSet + kPureSet);
    for (int32_t y = 0; y <= kCells; ++y)
      for (int32_t x = 0; x <= kCells; ++x) {
        const double h = 2.0 * std::sin(x * 0.3) * std::cos(y * 0.2) + 2.0;
        map->Vertex(x, y)->height = zvFixed::FromRaw(static_cast<int32_t>(h * 65536.0));
        map->SetVisibilityFlags(x, y, 1);
      }
    map->CalculateIntensities(&level->GetLight(), nullptr);
    map->ClearVisibilityChanged();

    if (InitShaders(0) == 0) std::abort();
    GE_SetRenderDevice(new ZVSoftwareRenderDevice(nullptr, nullptr, nullptr));
    const ZVLRect area{0, 0, kWidth, kHeight};
    const int32_t options = GameView::kKeepLandscapeBuffer | GameView::kScrollByPixels;
    for (int32_t i = 0; i < 2; ++i) {
      views[i] = new IsoGameView(static_cast<uint32_t>(10 + i), &area, options, level, false);
      if (i == 1) views[i]->SetViewScale(0.5f);
      views[i]->ForceViewPos(i == 0 ? 400 : 200, i == 0 ? 200 : 100);
      views[i]->Init();
      if (!views[i]->LandscapeBuffer()) std::abort();
    }
  }

  IsoGameView* Scroller() { return views[0]; }

  // The share of the buffer's pixels the terrain lit (not black).
  static double Covered(const ZVOffport* buffer) {
    int64_t lit = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      const auto* p = reinterpret_cast<const uint16_t*>(buffer->GetSurfacePtr(0, y));
      for (int32_t x = 0; x < kWidth; ++x) lit += p[x] != 0;
    }
    return static_cast<double>(lit) / (kWidth * kHeight);
  }

  // One step of ours: 8 pixels along x, back and forth over 800 pixels.
  void StepOurs() {
    IsoGameView* v = Scroller();
    const LongPoint at = v->ViewPos();
    step = (step + 1) % 100;
    const int32_t dx = step < 50 ? 8 : -8;
    v->ViewPos(at.x + dx, at.y, 0);
    if (!v->UpdateScroll(&port)) std::abort();
    // Nothing draws here: the strips would pile up in the lists.
    v->GetUpdateRects()->ClearAll();
    v->LandscapeDirtyRects()->ClearAll();
  }
  // The peer: the same pixels of both surfaces moved by 8 along x.
  void StepPeer() {
    peerStep = (peerStep + 1) % 100;
    const bool right = peerStep < 50;  // the view moves right: pixels go left
    for (ZVOffport* o : {&peerPort, &peerBuffer})
      for (int32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = o->GetSurfacePtr(0, y);
        if (right)
          std::memmove(row, row + 16, (kWidth - 8) * 2);
        else
          std::memmove(row + 16, row, (kWidth - 8) * 2);
      }
  }
  static bool Same(const ZVOffport& a, const ZVOffport& b) {
    for (int32_t y = 0; y < kHeight; ++y)
      if (std::memcmp(a.GetSurfacePtr(0, y), b.GetSurfacePtr(0, y), kWidth * 2) != 0) return false;
    return true;
  }
  // One step from the same pixels moves them alike.
  bool Agree() {
    ZVOffport* buffer = Scroller()->LandscapeBuffer();
    std::mt19937 rng(8);
    for (int32_t y = 0; y < kHeight; ++y) {
      auto* p = reinterpret_cast<uint16_t*>(port.GetSurfacePtr(0, y));
      for (int32_t x = 0; x < kWidth; ++x) p[x] = static_cast<uint16_t>(rng());
      std::memcpy(peerPort.GetSurfacePtr(0, y), p, kWidth * 2);
      std::memcpy(peerBuffer.GetSurfacePtr(0, y), buffer->GetSurfacePtr(0, y), kWidth * 2);
    }
    peerStep = step;
    StepOurs();
    StepPeer();
    return Same(port, peerPort) && Same(*buffer, peerBuffer);
  }

  ZVOffport port, peerPort, peerBuffer;
  GE_Level* level = nullptr;
  IsoGameView* views[2] = {nullptr, nullptr};
  int32_t step = 0, peerStep = 0;
};

TerrainScene& TheTerrainScene() {
  static TerrainScene* scene = new TerrainScene;
  return *scene;
}

void BM_FillLandscapeBuffer(benchmark::State& state) {
  TerrainScene& s = TheTerrainScene();
  IsoGameView* v = s.views[state.range(0) == 100 ? 0 : 1];
  ZVOffport* buffer = v->LandscapeBuffer();
  buffer->FillRect(0, 0, kWidth, kHeight, 0);
  // The view lies inside the map: the terrain covers the whole buffer.
  if (!v->FillLandscapeBuffer() || TerrainScene::Covered(buffer) < 0.99) {
    state.SkipWithError("the landscape was not rendered over the buffer");
    return;
  }
  state.counters["covered"] = TerrainScene::Covered(buffer);
  for (auto _ : state) {
    if (!v->FillLandscapeBuffer()) {
      state.SkipWithError("the landscape was not rendered");
      return;
    }
    benchmark::ClobberMemory();
  }
}

void BM_MemcpyScreen(benchmark::State& state) {
  TerrainScene& s = TheTerrainScene();
  std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 2, 7), to(from.size());
  (void)s;
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  }
}

// 100 steps of one side, once both sides were seen to move pixels alike.
void Steps(benchmark::State& state, void (TerrainScene::*step)()) {
  TerrainScene& s = TheTerrainScene();
  if (!s.Agree()) {
    state.SkipWithError("UpdateScroll and memmove move the pixels differently");
    return;
  }
  for (auto _ : state) {
    for (int32_t i = 0; i < 100; ++i) (s.*step)();
    benchmark::ClobberMemory();
  }
}

void BM_Scroll100Steps(benchmark::State& state) { Steps(state, &TerrainScene::StepOurs); }
void BM_Memmove100Steps(benchmark::State& state) { Steps(state, &TerrainScene::StepPeer); }

// Argument: the view scale in hundredths.
BENCHMARK(BM_FillLandscapeBuffer)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll100Steps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memmove100Steps)->Unit(benchmark::kMicrosecond);

const BenchRatio kRows[] = {
    {"landscape refill 640 x 480, scale 1.0: FillLandscapeBuffer vs memcpy (no goal; frame 50 ms)",
     "BM_FillLandscapeBuffer/100", "BM_MemcpyScreen", 0},
    {"landscape refill 640 x 480, scale 0.5: FillLandscapeBuffer vs memcpy (no goal; frame 50 ms)",
     "BM_FillLandscapeBuffer/50", "BM_MemcpyScreen", 0},
    {"100 scroll steps of 8 pixels: UpdateScroll vs memmove", "BM_Scroll100Steps", "BM_Memmove100Steps", 1.0 / 1.5},
    {"500 units, half remapped, best blitters: IsoGenUnit::DrawIMAG vs ZVPixSprite::Draw", "BM_DrawIMAG_500Units",
     "BM_PixSpriteDraw_500Sprites", 0.77},
    {"500 units, half remapped, AVX2 blitters: IsoGenUnit::DrawIMAG vs ZVPixSprite::Draw",
     "BM_DrawIMAG_500Units_AVX2", "BM_PixSpriteDraw_500Sprites_AVX2", 0.77},
    {"500 units, half remapped, SSE2 blitters: IsoGenUnit::DrawIMAG vs ZVPixSprite::Draw",
     "BM_DrawIMAG_500Units_SSE2", "BM_PixSpriteDraw_500Sprites_SSE2", 0.77},
    {"500 units, half remapped, portable blitters: IsoGenUnit::DrawIMAG vs ZVPixSprite::Draw",
     "BM_DrawIMAG_500Units_Portable", "BM_PixSpriteDraw_500Sprites_Portable", 0.77},
    // The image and sprite lookups with their tick stamps, which the plain
    // draws do not make: the share of DrawIMAG's time no blitter changes.
    {"  500 units: resource touches alone vs ZVPixSprite::Draw, AVX2", "BM_ResourceTouches_500Units",
     "BM_PixSpriteDraw_500Sprites_AVX2", 0},
};

}  // namespace
