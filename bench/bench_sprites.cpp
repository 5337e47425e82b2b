// Sprites through the whole draw dispatch beside SDL 1.2 (every blitter
// form), and full-screen offport copies and fills beside memcpy and memset.
//
// Sprites: 500 different 8-bit 64 × 64 packed-run sprites sharing one
// palette, about half of every row transparent (one opaque run per row, or
// two around a hole), no shadow runs, drawn with ZVPixSprite::Draw (clip,
// effect, palette and table lookup included) at fixed places wholly inside
// a 640 × 480 5-6-5 offport. The palette is converted in place on the first
// draw (scratch flag 0), as the game draws. The peers draw the same pixels
// at the same places with SDL_BlitSurface: (1) a surface converted once to
// the destination's 5-6-5 format with SDL_SRCCOLORKEY | SDL_RLEACCEL, so SDL
// takes its RLE blit (checked after the first blit), and (2) the 8-bit
// surface itself with SDL_SRCCOLORKEY, SDL's keyed 8-to-16-bit blit. Before
// either side is timed the whole scene is drawn by each peer and by the
// sprites over one background and the screens compared; a peer that draws
// otherwise, or that SDL does not RLE-encode, stops the program.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "prle_writer.h"
#include "ratio.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvblitters.h"
#include "zvoffport.h"
#include "zvpalettearray.h"

namespace {

constexpr int kSprites = 500, kSize = 64, kWidth = 640, kHeight = 480;
constexpr uint8_t kKeyIndex = 255;  // transparent in the 8-bit peer
constexpr uint16_t kKey565 = 0xF81F;

struct Scene {
  Scene() : screen(kWidth, kHeight, 3), palettes(new ZVPaletteArray(1)) {
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    std::mt19937 rng(500);
    // Opaque colours never equal the 5-6-5 key; each is a palette colour
    // whose 5-6-5 form is exactly that value.
    ZVPalette* p = palettes->GetIndexed(0);
    for (int i = 0; i < 256; ++i) {
      uint16_t c = static_cast<uint16_t>(rng());
      if (c == kKey565) c ^= 1;
      colours[i] = c;
      p->SetRGB(i, static_cast<uint8_t>((c >> 11) << 3), static_cast<uint8_t>(((c >> 5) & 63) << 2),
                static_cast<uint8_t>((c & 31) << 3));
    }
    palettes->Reference();
    for (int s = 0; s < kSprites; ++s) {
      std::vector<int32_t> grid(kSize * kSize, -1);
      for (int y = 0; y < kSize; ++y) {
        int32_t* row = &grid[static_cast<size_t>(y * kSize)];
        const int len = 24 + static_cast<int>(rng() % 17);  // 24..40, 32 on average
        const int start = static_cast<int>(rng() % (kSize - len + 1));
        for (int x = start; x < start + len; ++x) row[x] = static_cast<int32_t>(rng() % 247);
        if (rng() % 2) {  // a hole: two runs
          const int hole = start + len / 2 - 2;
          for (int x = hole; x < hole + 4; ++x) row[x] = -1;
        }
      }
      ZVTestTileFields fields;
      fields.kind = ZVPixSprite::kPacked;
      fields.width = kSize, fields.height = kSize;
      fields.block = ZVTestPackGrid(grid, kSize, kSize, 1);
      ZVPixSprite* sprite = ZVTestMakeSprite(fields);
      sprite->AttachPaletteArray(palettes);
      sprites.push_back(sprite);
      grids.push_back(grid);
      places.push_back({static_cast<int>(rng() % (kWidth - kSize)), static_cast<int>(rng() % (kHeight - kSize))});
    }
  }
  ZVOffport screen;
  ZVPaletteArray* palettes;
  uint16_t colours[256];
  std::vector<ZVPixSprite*> sprites;
  std::vector<std::vector<int32_t>> grids;
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
};

Scene& TheScene() {
  static Scene s;
  return s;
}

struct SDLScene;
SDLScene& TheSDLScene();

void Sprites(benchmark::State& state, ZVBlitSIMD form) {
  const ZVBlitSIMD was = ZVBlitters_SetSIMD(form);
  if (ZVBlitters_SIMDInUse() != form) {
    ZVBlitters_SetSIMD(was);
    state.SkipWithError(kBenchLacksForm);
    return;
  }
  Scene& s = TheScene();
  TheSDLScene();  // the peer is made and checked before either side is timed
  const ZVDrawEffect plain(0, 0, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) s.sprites[i]->Draw(&s.screen, s.places[i].x, s.places[i].y, nullptr, &plain, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  ZVBlitters_SetSIMD(was);
}

// Every blitter form (a form the processor lacks is skipped).
void BM_Draw_500Sprites(benchmark::State& state) { Sprites(state, ZVBlitSIMD::kAVX512); }
void BM_Draw_500Sprites_AVX2(benchmark::State& state) { Sprites(state, ZVBlitSIMD::kAVX2); }
void BM_Draw_500Sprites_SSE2(benchmark::State& state) { Sprites(state, ZVBlitSIMD::kSSE2); }
void BM_Draw_500Sprites_Portable(benchmark::State& state) { Sprites(state, ZVBlitSIMD::kPortable); }

struct SDLScene {
  SDLScene() {
    Scene& s = TheScene();
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Color palette[256];
    for (int i = 0; i < 256; ++i) {
      const uint16_t c = s.colours[i];
      palette[i].r = static_cast<Uint8>((c >> 11) << 3);
      palette[i].g = static_cast<Uint8>(((c >> 5) & 63) << 2);
      palette[i].b = static_cast<Uint8>((c & 31) << 3);
    }
    palette[kKeyIndex] = {0xF8, 0, 0xF8, 0};
    for (int i = 0; i < kSprites; ++i) {
      SDL_Surface* eight = SDL_CreateRGBSurface(SDL_SWSURFACE, kSize, kSize, 8, 0, 0, 0, 0);
      SDL_SetColors(eight, palette, 0, 256);
      SDL_LockSurface(eight);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const int32_t v = s.grids[i][static_cast<size_t>(y * kSize + x)];
          static_cast<Uint8*>(eight->pixels)[y * eight->pitch + x] = v < 0 ? kKeyIndex : static_cast<Uint8>(v);
        }
      SDL_UnlockSurface(eight);
      SDL_SetColorKey(eight, SDL_SRCCOLORKEY, kKeyIndex);
      SDL_Surface* rle = SDL_ConvertSurface(eight, screen->format, SDL_SWSURFACE);
      SDL_SetColorKey(rle, SDL_SRCCOLORKEY | SDL_RLEACCEL, kKey565);
      keyed8.push_back(eight);
      rle565.push_back(rle);
    }
    // The RLE form is made on the first blit; make sure SDL took it.
    SDL_Rect at{0, 0, 0, 0};
    SDL_BlitSurface(rle565[0], nullptr, screen, &at);
    if (!(rle565[0]->flags & SDL_RLEACCEL)) {
      std::fprintf(stderr, "SDL did not RLE-encode the peer surface\n");
      std::abort();
    }
    // Same pixels: the whole scene drawn by each SDL peer and by the sprite
    // draw, over the same background, gives the same screen.
    std::mt19937 rng(7);
    std::vector<uint16_t> background(static_cast<size_t>(kWidth) * kHeight);
    for (uint16_t& p : background) p = static_cast<uint16_t>(rng());
    ZVOffport ours(kWidth, kHeight, 3);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(ours.GetSurfacePtr(0, y), &background[static_cast<size_t>(y) * kWidth], kWidth * 2);
    const ZVDrawEffect plain(0, 0, nullptr);
    for (int i = 0; i < kSprites; ++i) s.sprites[i]->Draw(&ours, s.places[i].x, s.places[i].y, nullptr, &plain, 0);
    SDL_Surface* check = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 16, 0xF800, 0x07E0, 0x001F, 0);
    for (const std::vector<SDL_Surface*>* sources : {&rle565, &keyed8}) {
      SDL_LockSurface(check);
      for (int y = 0; y < kHeight; ++y)
        std::memcpy(static_cast<Uint8*>(check->pixels) + y * check->pitch, &background[static_cast<size_t>(y) * kWidth],
                    kWidth * 2);
      SDL_UnlockSurface(check);
      for (int i = 0; i < kSprites; ++i) {
        SDL_Rect at{static_cast<Sint16>(s.places[i].x), static_cast<Sint16>(s.places[i].y), 0, 0};
        SDL_BlitSurface((*sources)[static_cast<size_t>(i)], nullptr, check, &at);
      }
      SDL_LockSurface(check);
      for (int y = 0; y < kHeight; ++y)
        if (std::memcmp(static_cast<Uint8*>(check->pixels) + y * check->pitch, ours.GetSurfacePtr(0, y), kWidth * 2) !=
            0) {
          std::fprintf(stderr, "the SDL peer draws other pixels than the sprites, row %d\n", y);
          std::abort();
        }
      SDL_UnlockSurface(check);
    }
    SDL_FreeSurface(check);
  }
  SDL_Surface* screen = nullptr;
  std::vector<SDL_Surface*> keyed8, rle565;
};

SDLScene& TheSDLScene() {
  static SDLScene s;
  return s;
}

void SDLBlits(benchmark::State& state, bool rle) {
  SDLScene& peer = TheSDLScene();
  Scene& s = TheScene();
  const std::vector<SDL_Surface*>& sources = rle ? peer.rle565 : peer.keyed8;
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      SDL_Rect at{static_cast<Sint16>(s.places[i].x), static_cast<Sint16>(s.places[i].y), 0, 0};
      SDL_BlitSurface(sources[i], nullptr, peer.screen, &at);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_Peer_SDL_RLE565_500Sprites(benchmark::State& state) { SDLBlits(state, true); }
void BM_Peer_SDL_Keyed8_500Sprites(benchmark::State& state) { SDLBlits(state, false); }

// ---- whole-screen offport copy and fill -----------------------------------------------

constexpr size_t kScreenBytes = size_t{kWidth} * kHeight * 2;

struct Screens {
  Screens() : a(kWidth, kHeight, 3), b(kWidth, kHeight, 3) {
    std::memset(a.GetBasePtr(), 1, kScreenBytes);
    std::memset(b.GetBasePtr(), 2, kScreenBytes);
  }
  ZVOffport a, b;
};

Screens& TheScreens() {
  static Screens s;
  return s;
}

void BM_OffportBlit_Screen(benchmark::State& state) {
  Screens& s = TheScreens();
  const ZVLRect all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    s.a.Blit(&s.b, &all, &all, nullptr, nullptr, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

void BM_Peer_memcpy_Screen(benchmark::State& state) {
  Screens& s = TheScreens();
  for (auto _ : state) {
    std::memcpy(s.b.GetBasePtr(), s.a.GetBasePtr(), kScreenBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

// A 16-bit colour whose two bytes differ, as the game fills.
void BM_OffportFillRect_Screen(benchmark::State& state) {
  Screens& s = TheScreens();
  for (auto _ : state) {
    s.b.FillRect(0, 0, kWidth, kHeight, 0x1234);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

void BM_Peer_memset_Screen(benchmark::State& state) {
  Screens& s = TheScreens();
  for (auto _ : state) {
    std::memset(s.b.GetBasePtr(), 0x34, kScreenBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

// The same goals as the blitter alone (bench_blitters), through the draw.
const BenchRatio kRows[] = {
    {"Draw 500 sprites, AVX-512 vs SDL RLE", "BM_Draw_500Sprites", "BM_Peer_SDL_RLE565_500Sprites", 1.2},
    {"Draw 500 sprites, AVX2 vs SDL RLE", "BM_Draw_500Sprites_AVX2", "BM_Peer_SDL_RLE565_500Sprites", 1.2},
    {"Draw 500 sprites, SSE2 vs SDL RLE", "BM_Draw_500Sprites_SSE2", "BM_Peer_SDL_RLE565_500Sprites", 1.0},
    {"Draw 500 sprites, portable vs SDL RLE", "BM_Draw_500Sprites_Portable", "BM_Peer_SDL_RLE565_500Sprites", 0},
};

}  // namespace

BENCHMARK(BM_Draw_500Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw_500Sprites_AVX2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw_500Sprites_SSE2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw_500Sprites_Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SDL_RLE565_500Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SDL_Keyed8_500Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OffportBlit_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memcpy_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OffportFillRect_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memset_Screen)->Unit(benchmark::kMicrosecond);
