// The packed-run sprite blitter beside SDL 1.2, and the row copy and fill
// beside memcpy and memset.
//
// Sprites: 500 different 8-bit 64 × 64 packed-run sprites, about half of
// every row transparent (one opaque run per row, or two around a hole),
// no shadow runs, drawn with BPRCopy816 at fixed places wholly inside a
// 640 × 480 5-6-5 buffer. The peers draw the same pixels at the same places
// with SDL_BlitSurface: (1) a surface converted once to the destination's
// 5-6-5 format with SDL_SRCCOLORKEY | SDL_RLEACCEL, so SDL takes its RLE
// blit (checked after the first blit), and (2) the 8-bit surface itself with
// SDL_SRCCOLORKEY, SDL's keyed 8-to-16-bit blit. BVFill and BVCopy run
// the form the processor allows, as in the game.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "prle_writer.h"
#include "zvblitters.h"

namespace {

constexpr int kSprites = 500, kSize = 64, kWidth = 640, kHeight = 480;
constexpr uint8_t kKeyIndex = 255;  // transparent in the 8-bit peer
constexpr uint16_t kKey565 = 0xF81F;

struct Scene {
  Scene() : screen(kWidth * kHeight) {
    std::mt19937 rng(500);
    // Opaque colours never equal the 5-6-5 key.
    for (int i = 0; i < 256; ++i) {
      uint16_t c = static_cast<uint16_t>(rng());
      if (c == kKey565) c ^= 1;
      colours[i] = c;
    }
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
      runs.push_back(ZVTestPackGrid(grid, kSize, kSize, 1));
      grids.push_back(grid);
      places.push_back({static_cast<int>(rng() % (kWidth - kSize)), static_cast<int>(rng() % (kHeight - kSize))});
    }
  }
  std::vector<uint16_t> screen;
  uint16_t colours[256];
  std::vector<std::vector<uint8_t>> runs;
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

void Sprites(benchmark::State& state, bool simd) {
  const bool was = ZVBlitters_SetSIMD(simd);
  Scene& s = TheScene();
  uint8_t* base = reinterpret_cast<uint8_t*>(s.screen.data());
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      uint8_t* dst = base + (s.places[i].y * kWidth + s.places[i].x) * 2;
      BPRCopy816(s.runs[i].data(), 0, 0, kSize, kSize, s.colours, dst, kWidth * 2);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  ZVBlitters_SetSIMD(was);
}

// The form the processor allows (AVX-512 where present), and the portable one.
void BM_BPRCopy816_500Sprites(benchmark::State& state) { Sprites(state, true); }
void BM_BPRCopy816_500Sprites_Portable(benchmark::State& state) { Sprites(state, false); }

struct SDLScene {
  SDLScene() {
    Scene& s = TheScene();
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Color palette[256];
    for (int i = 0; i < 256; ++i) {
      // Expanded so the conversion to 5-6-5 gives back the colour exactly.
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
    // Same pixels: the SDL peers and the blitter draw one sprite alike.
    std::vector<uint16_t> ours(kSize * kSize, kKey565);
    BPRCopy816(s.runs[0].data(), 0, 0, kSize, kSize, s.colours, reinterpret_cast<uint8_t*>(ours.data()), kSize * 2);
    SDL_Surface* check = SDL_CreateRGBSurface(SDL_SWSURFACE, kSize, kSize, 16, 0xF800, 0x07E0, 0x001F, 0);
    for (SDL_Surface* src : {rle565[0], keyed8[0]}) {
      SDL_FillRect(check, nullptr, kKey565);
      SDL_BlitSurface(src, nullptr, check, nullptr);
      SDL_LockSurface(check);
      for (int y = 0; y < kSize; ++y)
        if (std::memcmp(static_cast<Uint8*>(check->pixels) + y * check->pitch, &ours[y * kSize], kSize * 2) != 0) {
          std::fprintf(stderr, "the SDL peer draws other pixels\n");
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

// ---- whole-screen copy and fill ----------------------------------------------------

constexpr int kRowBytes = kWidth * 2;

struct Buffers {
  std::vector<uint8_t> a = std::vector<uint8_t>(kRowBytes * kHeight, 1), b = std::vector<uint8_t>(kRowBytes * kHeight, 2);
};

Buffers& TheBuffers() {
  static Buffers b;
  return b;
}

void BM_BVCopy_Screen(benchmark::State& state) {
  Buffers& b = TheBuffers();
  for (auto _ : state) {
    BVCopy(b.a.data(), kHeight, kRowBytes, 0, b.b.data(), kRowBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kRowBytes * kHeight);
}

void BM_Peer_memcpy_Screen(benchmark::State& state) {
  Buffers& b = TheBuffers();
  for (auto _ : state) {
    std::memcpy(b.b.data(), b.a.data(), kRowBytes * kHeight);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kRowBytes * kHeight);
}

// A 16-bit colour in both halves of the pattern (its bytes differ), as the
// raster primitives fill.
void BM_BVFill_Screen(benchmark::State& state) {
  Buffers& b = TheBuffers();
  for (auto _ : state) {
    BVFill(kHeight, kRowBytes, 0x12341234u, b.b.data(), kRowBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kRowBytes * kHeight);
}

void BM_Peer_memset_Screen(benchmark::State& state) {
  Buffers& b = TheBuffers();
  for (auto _ : state) {
    std::memset(b.b.data(), 0x34, kRowBytes * kHeight);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kRowBytes * kHeight);
}

}  // namespace

BENCHMARK(BM_BPRCopy816_500Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BPRCopy816_500Sprites_Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SDL_RLE565_500Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SDL_Keyed8_500Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BVCopy_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memcpy_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BVFill_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memset_Screen)->Unit(benchmark::kMicrosecond);
