// The packed-run sprite blitters, every processor form, beside SDL 1.2 and
// beside a straight per-pixel loop; and the row copy and fill beside memcpy
// and memset.
//
// Scenes: 500 different 8-bit packed-run sprites at fixed places in a
// 640 × 480 5-6-5 buffer, drawn with one palette:
// - ragged: 64 × 64, about half of every row transparent (one opaque run
//   per row, or two around a hole), no shadow runs;
// - discs: 48-pixel discs (one run per row, 1 to 48 pixels);
// - clipped: the ragged sprites with their left 16 columns cut off, as at
//   the screen's left edge.
// Each is drawn with BPRCopy816 in every form (portable, SSE2, AVX2,
// AVX-512; a form the processor lacks is skipped) against SDL_BlitSurface
// of a surface converted once to 5-6-5 with SDL_SRCCOLORKEY | SDL_RLEACCEL,
// so SDL takes its RLE blit (checked after the first blit). The effects -
// shadow (BPR2Copy816 over ragged sprites whose runs are one in four shadow
// runs), translucent at 50% (BPR6Copy816b) and half size
// (BPR1Copy816_Scale_Div2) - are measured against a plain per-pixel loop
// over the same sprites as 8-bit bitmaps (255 transparent) doing the same
// effect. Before any timing, every form and every peer draws its whole
// scene and the screens are compared byte for byte. BVFill and BVCopy run
// the form the processor allows, as in the game.
//
// SDL draws pixels it converted to 5-6-5 once; the packed runs hold palette
// indexes, and every drawn pixel is looked up in the colour array at every
// draw. BM_LookupOnly_<shape>/<form> times that lookup alone: the same
// indexes in the same order drawn by BPRCopy816 as rows of one 1,024-pixel
// run, so the work per run is spread over a thousand pixels. Its ratio to
// SDL is the most any form can reach on the shape.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "prle_writer.h"
#include "ratio.h"
#include "zvapp.h"
#include "zvblittables.h"
#include "zvblitters.h"
#include "zvcolor.h"

namespace {

constexpr int kSprites = 500, kWidth = 640, kHeight = 480;
constexpr uint8_t kKeyIndex = 255;  // transparent in the 8-bit bitmaps
constexpr uint16_t kKey565 = 0xF81F;

enum Shape { kRagged, kDiscs, kClipped, kShadowed };

struct Sprite {
  int size = 0;
  std::vector<uint8_t> runs;
  std::vector<uint8_t> bitmap;  // size × size indexes, kKeyIndex transparent
  int x = 0, y = 0;
};

// The part of a sprite a shape draws: columns [first, size).
int FirstColumn(Shape shape) { return shape == kClipped ? 16 : 0; }

Sprite MakeSprite(std::mt19937& rng, int size, std::vector<int32_t> grid) {
  Sprite s;
  s.size = size;
  s.runs = ZVTestPackGrid(grid, size, size, 1);
  s.bitmap.resize(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) s.bitmap[i] = grid[i] < 0 ? kKeyIndex : static_cast<uint8_t>(grid[i]);
  s.x = static_cast<int>(rng() % (kWidth - size));
  s.y = static_cast<int>(rng() % (kHeight - size));
  return s;
}

// 64 × 64, one run per row or two around a hole; shadowed: one row in four
// is drawn with shadow indexes (a whole shadow run or two).
std::vector<int32_t> RaggedGrid(std::mt19937& rng, bool shadowed) {
  constexpr int kSize = 64;
  std::vector<int32_t> grid(kSize * kSize, -1);
  for (int y = 0; y < kSize; ++y) {
    int32_t* row = &grid[static_cast<size_t>(y * kSize)];
    const int len = 24 + static_cast<int>(rng() % 17);  // 24..40, 32 on average
    const int start = static_cast<int>(rng() % (kSize - len + 1));
    const bool shadow = shadowed && rng() % 4 == 0;
    for (int x = start; x < start + len; ++x) row[x] = static_cast<int32_t>(shadow ? 247 + rng() % 8 : rng() % 247);
    if (rng() % 2) {  // a hole: two runs
      const int hole = start + len / 2 - 2;
      for (int x = hole; x < hole + 4; ++x) row[x] = -1;
    }
  }
  return grid;
}

std::vector<int32_t> DiscGrid(std::mt19937& rng) {
  constexpr int kSize = 48;
  std::vector<int32_t> grid(kSize * kSize, -1);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int dx = 2 * x + 1 - kSize, dy = 2 * y + 1 - kSize;
      if (dx * dx + dy * dy <= kSize * kSize)
        grid[static_cast<size_t>(y * kSize + x)] = static_cast<int32_t>(rng() % 247);
    }
  return grid;
}

struct Scene {
  Scene() : screen(kWidth * kHeight) {
    glUsePixFormat = 3;
    glUsePixDepth = 16;
    InitPixel16BrightnessAdjustmentTable_HSV();
    if (!InitTransparencyPercentages() || !Init16BitLargeDarknessTable(50, 6)) {
      std::fprintf(stderr, "the effect tables were not built\n");
      std::abort();
    }
    pt16PercentTable = ZVPercentTable16(5);
    std::mt19937 rng(500);
    // Opaque colours never equal the 5-6-5 key.
    for (int i = 0; i < 256; ++i) {
      uint16_t c = static_cast<uint16_t>(rng());
      if (c == kKey565) c ^= 1;
      colours[i] = c;
    }
    for (int s = 0; s < kSprites; ++s) sprites[kRagged].push_back(MakeSprite(rng, 64, RaggedGrid(rng, false)));
    for (int s = 0; s < kSprites; ++s) sprites[kDiscs].push_back(MakeSprite(rng, 48, DiscGrid(rng)));
    sprites[kClipped] = sprites[kRagged];
    for (int s = 0; s < kSprites; ++s) sprites[kShadowed].push_back(MakeSprite(rng, 64, RaggedGrid(rng, true)));
    // Something to darken and blend with.
    for (auto& p : background) p = static_cast<uint16_t>(rng());
  }
  std::vector<uint16_t> screen;
  std::vector<uint16_t> background = std::vector<uint16_t>(kWidth * kHeight);
  uint16_t colours[256];
  std::vector<Sprite> sprites[4];
};

Scene& TheScene() {
  static Scene s;
  return s;
}

uint8_t* At(std::vector<uint16_t>& screen, const Sprite& s) {
  return reinterpret_cast<uint8_t*>(&screen[static_cast<size_t>(s.y * kWidth + s.x)]);
}

// ---- our blitters

enum Effect { kPlain, kShadow, kTranslucent, kHalf };

void DrawOurs(Effect effect, Shape shape, std::vector<uint16_t>& screen) {
  Scene& sc = TheScene();
  const int first = FirstColumn(shape);
  for (const Sprite& s : sc.sprites[shape]) {
    uint8_t* d = At(screen, s);
    switch (effect) {
      case kPlain:
        BPRCopy816(s.runs.data(), 0, first, s.size, s.size - first, sc.colours, d, kWidth * 2);
        break;
      case kShadow:
        BPR2Copy816(s.runs.data(), 0, 0, s.size, s.size, sc.colours, d, kWidth * 2);
        break;
      case kTranslucent:
        BPR6Copy816b(s.runs.data(), 0, 0, s.size, s.size, sc.colours, d, kWidth * 2);
        break;
      case kHalf:
        BPR1Copy816_Scale_Div2(s.runs.data(), 0, 0, s.size / 2, s.size / 2, sc.colours, d, kWidth * 2);
        break;
    }
  }
}

// ---- the straight per-pixel loops

uint16_t Darken(uint16_t p, const uint16_t* table) {
  const uint32_t code = gRGB_HSVTable16[p];
  return gHSV_RGBTable16[table[code & 63] | (code & 0xFFC0)];
}

uint16_t Blend565(uint32_t s, uint32_t d, const uint32_t* t) {
  auto channel = [t](uint32_t a, uint32_t b, uint32_t mask) { return (a + t[(b - a) & 511]) & mask; };
  return static_cast<uint16_t>(channel(s & 31, d & 31, 31) | channel((s >> 5) & 63, (d >> 5) & 63, 63) << 5 |
                               channel(s >> 11, d >> 11, 31) << 11);
}

void DrawLoop(Effect effect, Shape shape, std::vector<uint16_t>& screen) {
  Scene& sc = TheScene();
  const int step = effect == kHalf ? 2 : 1;
  for (const Sprite& s : sc.sprites[shape]) {
    uint16_t* row = &screen[static_cast<size_t>(s.y * kWidth + s.x)];
    for (int y = 0; y < s.size; y += step, row += kWidth) {
      const uint8_t* src = &s.bitmap[static_cast<size_t>(y * s.size)];
      for (int x = 0; x < s.size; x += step) {
        const uint8_t v = src[x];
        if (v == kKeyIndex) continue;
        uint16_t& d = row[x / step];
        if (effect == kShadow && v > 246) {
          d = Darken(d, g816LargeDarknessPercentTables[(v + 1) & 7]);
        } else if (effect == kTranslucent) {
          d = Blend565(sc.colours[v], d, pt16PercentTable);
        } else {
          d = sc.colours[v];
        }
      }
    }
  }
}

// ---- SDL 1.2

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
    for (Shape shape : {kRagged, kDiscs}) {
      for (const Sprite& sprite : s.sprites[shape]) {
        SDL_Surface* eight = SDL_CreateRGBSurface(SDL_SWSURFACE, sprite.size, sprite.size, 8, 0, 0, 0, 0);
        SDL_SetColors(eight, palette, 0, 256);
        SDL_LockSurface(eight);
        for (int y = 0; y < sprite.size; ++y)
          std::memcpy(static_cast<Uint8*>(eight->pixels) + y * eight->pitch,
                      &sprite.bitmap[static_cast<size_t>(y * sprite.size)], static_cast<size_t>(sprite.size));
        SDL_UnlockSurface(eight);
        SDL_SetColorKey(eight, SDL_SRCCOLORKEY, kKeyIndex);
        SDL_Surface* rle = SDL_ConvertSurface(eight, screen->format, SDL_SWSURFACE);
        SDL_SetColorKey(rle, SDL_SRCCOLORKEY | SDL_RLEACCEL, kKey565);
        (shape == kRagged ? keyed8 : discs8).push_back(eight);
        (shape == kRagged ? rle565 : discs565).push_back(rle);
      }
    }
    // The RLE form is made on the first blit; make sure SDL took it.
    SDL_Rect at{0, 0, 0, 0};
    SDL_BlitSurface(rle565[0], nullptr, screen, &at);
    SDL_BlitSurface(discs565[0], nullptr, screen, &at);
    if (!(rle565[0]->flags & SDL_RLEACCEL) || !(discs565[0]->flags & SDL_RLEACCEL)) {
      std::fprintf(stderr, "SDL did not RLE-encode the peer surfaces\n");
      std::abort();
    }
  }
  const std::vector<SDL_Surface*>& Sources(Shape shape, bool rle) const {
    if (shape == kDiscs) return rle ? discs565 : discs8;
    return rle ? rle565 : keyed8;
  }
  SDL_Surface* screen = nullptr;
  std::vector<SDL_Surface*> keyed8, rle565, discs8, discs565;
};

SDLScene& TheSDLScene() {
  static SDLScene s;
  return s;
}

void DrawSDL(Shape shape, bool rle, SDL_Surface* screen) {
  const SDLScene& peer = TheSDLScene();
  const Scene& s = TheScene();
  const std::vector<SDL_Surface*>& sources = peer.Sources(shape, rle);
  const int first = FirstColumn(shape);
  for (size_t i = 0; i < sources.size(); ++i) {
    const Sprite& sprite = s.sprites[shape][i];
    SDL_Rect from{static_cast<Sint16>(first), 0, static_cast<Uint16>(sprite.size - first),
                  static_cast<Uint16>(sprite.size)};
    SDL_Rect at{static_cast<Sint16>(sprite.x), static_cast<Sint16>(sprite.y), 0, 0};
    SDL_BlitSurface(sources[i], &from, screen, &at);
  }
}

// ---- the colour lookup alone

constexpr int kLookupWidth = 1024;

// The visible indexes of a shape's scene, in drawing order, packed as rows
// of one run each.
struct LookupScene {
  explicit LookupScene(Shape shape) {
    Scene& sc = TheScene();
    std::vector<int32_t> indexes;
    for (const Sprite& s : sc.sprites[shape])
      for (int y = 0; y < s.size; ++y)
        for (int x = FirstColumn(shape); x < s.size; ++x) {
          const uint8_t v = s.bitmap[static_cast<size_t>(y * s.size + x)];
          if (v != kKeyIndex) indexes.push_back(v);
        }
    pixels = static_cast<int64_t>(indexes.size());
    rows = static_cast<int>((indexes.size() + kLookupWidth - 1) / kLookupWidth);
    indexes.resize(static_cast<size_t>(rows) * kLookupWidth, -1);  // the last row's end is transparent
    runs = ZVTestPackGrid(indexes, kLookupWidth, rows, 1);
    screen.resize(static_cast<size_t>(rows) * kLookupWidth);
  }
  std::vector<uint8_t> runs;
  std::vector<uint16_t> screen;
  int rows = 0;
  int64_t pixels = 0;
};

LookupScene& TheLookupScene(Shape shape) {
  static LookupScene* scenes[3] = {nullptr, nullptr, nullptr};
  if (!scenes[shape]) scenes[shape] = new LookupScene(shape);
  return *scenes[shape];
}

void DrawLookups(Shape shape) {
  LookupScene& l = TheLookupScene(shape);
  BPRCopy816(l.runs.data(), 0, 0, l.rows, kLookupWidth, TheScene().colours,
             reinterpret_cast<uint8_t*>(l.screen.data()), kLookupWidth * 2);
}

// ---- same pixels before any timing

constexpr ZVBlitSIMD kForms[] = {ZVBlitSIMD::kPortable, ZVBlitSIMD::kSSE2, ZVBlitSIMD::kAVX2, ZVBlitSIMD::kAVX512};
const char* const kFormNames[] = {"Portable", "SSE2", "AVX2", "AVX512"};

void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// Every form against the portable one and the peer, from the same screen.
void CheckSamePixels() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  Scene& s = TheScene();
  const ZVBlitSIMD was = ZVBlitters_SetSIMD(ZVBlitSIMD::kPortable);
  for (Shape shape : {kRagged, kDiscs, kClipped}) {
    SDL_Surface* peer = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_LockSurface(peer);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(static_cast<Uint8*>(peer->pixels) + y * peer->pitch, &s.background[static_cast<size_t>(y * kWidth)],
                  kWidth * 2);
    SDL_UnlockSurface(peer);
    DrawSDL(shape, true, peer);
    std::vector<uint16_t> sdl(kWidth * kHeight);
    SDL_LockSurface(peer);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&sdl[static_cast<size_t>(y * kWidth)], static_cast<Uint8*>(peer->pixels) + y * peer->pitch,
                  kWidth * 2);
    SDL_UnlockSurface(peer);
    SDL_FreeSurface(peer);
    for (size_t f = 0; f < 4; ++f) {
      ZVBlitters_SetSIMD(kForms[f]);
      std::vector<uint16_t> ours = s.background;
      DrawOurs(kPlain, shape, ours);
      if (ours != sdl)
        Fail(std::string("SDL draws other pixels than the ") + kFormNames[f] + " form, shape " + std::to_string(shape));
    }
  }
  const struct {
    Effect effect;
    Shape shape;
  } effects[] = {{kShadow, kShadowed}, {kTranslucent, kRagged}, {kHalf, kRagged}};
  for (const auto& e : effects) {
    std::vector<uint16_t> loop = s.background;
    DrawLoop(e.effect, e.shape, loop);
    for (size_t f = 0; f < 4; ++f) {
      ZVBlitters_SetSIMD(kForms[f]);
      std::vector<uint16_t> ours = s.background;
      DrawOurs(e.effect, e.shape, ours);
      if (ours != loop)
        Fail(std::string("the per-pixel loop draws other pixels than the ") + kFormNames[f] + " form, effect " +
             std::to_string(e.effect));
    }
  }
  ZVBlitters_SetSIMD(was);
}

// ---- the benchmarks

// Times 500 sprites drawn by draw(), the pixels checked first.
template <class Draw>
void Time(benchmark::State& state, Draw draw) {
  CheckSamePixels();
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void Ours(benchmark::State& state, Effect effect, Shape shape, int form) {
  const ZVBlitSIMD was = ZVBlitters_SetSIMD(kForms[form]);
  if (ZVBlitters_SIMDInUse() == kForms[form]) {
    Time(state, [&] { DrawOurs(effect, shape, TheScene().screen); });
  } else {
    state.SkipWithError(kBenchLacksForm);
  }
  ZVBlitters_SetSIMD(was);
}

// The lookup alone, in one form; the pixels it draws are the scene's, in
// order, checked once against the colour array.
void LookupsOnly(benchmark::State& state, Shape shape, int form) {
  const ZVBlitSIMD was = ZVBlitters_SetSIMD(kForms[form]);
  if (ZVBlitters_SIMDInUse() != kForms[form]) {
    ZVBlitters_SetSIMD(was);
    state.SkipWithError(kBenchLacksForm);
    return;
  }
  LookupScene& l = TheLookupScene(shape);
  std::fill(l.screen.begin(), l.screen.end(), 0);
  DrawLookups(shape);
  Scene& sc = TheScene();
  size_t at = 0;
  for (const Sprite& s : sc.sprites[shape])
    for (int y = 0; y < s.size; ++y)
      for (int x = FirstColumn(shape); x < s.size; ++x) {
        const uint8_t v = s.bitmap[static_cast<size_t>(y * s.size + x)];
        if (v != kKeyIndex && l.screen[at++] != sc.colours[v]) Fail("the lookup rows draw other colours");
      }
  Time(state, [&] { DrawLookups(shape); });
  ZVBlitters_SetSIMD(was);
}

void Loop(benchmark::State& state, Effect effect, Shape shape) {
  Time(state, [&] { DrawLoop(effect, shape, TheScene().screen); });
}

void SDLBlits(benchmark::State& state, Shape shape, bool rle) {
  Time(state, [&] { DrawSDL(shape, rle, TheSDLScene().screen); });
}

const char* const kShapeNames[] = {"Ragged", "Discs", "Clipped", "Shadowed"};
const char* const kEffectNames[] = {"Plain", "Shadow", "Translucent50", "HalfSize"};

// Registered in a table so every form of every row is there; names are
// BM_<effect>_<shape>/<form>, BM_Loop_<effect>_<shape>, BM_Peer_SDL_*.
struct Registration {
  Registration() {
    auto unit = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
    for (Shape shape : {kRagged, kDiscs, kClipped}) {
      const std::string base = std::string("Plain_") + kShapeNames[shape];
      for (int f = 0; f < 4; ++f)
        unit(benchmark::RegisterBenchmark(("BM_" + base + "/" + kFormNames[f]).c_str(), Ours, kPlain, shape, f));
      unit(benchmark::RegisterBenchmark(("BM_Peer_SDL_RLE565_" + std::string(kShapeNames[shape])).c_str(), SDLBlits,
                                        shape, true));
      for (int f = 0; f < 4; ++f)
        unit(benchmark::RegisterBenchmark(
            ("BM_LookupOnly_" + std::string(kShapeNames[shape]) + "/" + kFormNames[f]).c_str(), LookupsOnly, shape,
            f));
    }
    unit(benchmark::RegisterBenchmark("BM_Peer_SDL_Keyed8_Ragged", SDLBlits, kRagged, false));
    const struct {
      Effect effect;
      Shape shape;
    } effects[] = {{kShadow, kShadowed}, {kTranslucent, kRagged}, {kHalf, kRagged}};
    for (const auto& e : effects) {
      const std::string base = std::string(kEffectNames[e.effect]) + "_" + kShapeNames[e.shape];
      for (int f = 0; f < 4; ++f)
        unit(benchmark::RegisterBenchmark(("BM_" + base + "/" + kFormNames[f]).c_str(), Ours, e.effect, e.shape, f));
      unit(benchmark::RegisterBenchmark(("BM_Loop_" + base).c_str(), Loop, e.effect, e.shape));
    }
  }
} const kRegistration;

// Goals by form: SSE2 at least SDL's RLE blit, AVX2 and AVX-512 a fifth
// faster; every fast form of an effect at least the per-pixel loop. The
// lookup rows have no goal: they give the most a form could reach.
const BenchRatio kRows[] = {
    {"500 ragged 64 px, portable vs SDL RLE", "BM_Plain_Ragged/Portable", "BM_Peer_SDL_RLE565_Ragged", 0},
    {"500 ragged 64 px, SSE2 vs SDL RLE", "BM_Plain_Ragged/SSE2", "BM_Peer_SDL_RLE565_Ragged", 1.0},
    {"500 ragged 64 px, AVX2 vs SDL RLE", "BM_Plain_Ragged/AVX2", "BM_Peer_SDL_RLE565_Ragged", 1.2},
    {"500 ragged 64 px, AVX-512 vs SDL RLE", "BM_Plain_Ragged/AVX512", "BM_Peer_SDL_RLE565_Ragged", 1.2},
    {"  500 ragged 64 px, SSE2 lookups alone vs SDL RLE", "BM_LookupOnly_Ragged/SSE2", "BM_Peer_SDL_RLE565_Ragged", 0},
    {"  500 ragged 64 px, AVX2 lookups alone vs SDL RLE", "BM_LookupOnly_Ragged/AVX2", "BM_Peer_SDL_RLE565_Ragged", 0},
    {"  500 ragged 64 px, AVX-512 lookups alone vs SDL RLE", "BM_LookupOnly_Ragged/AVX512", "BM_Peer_SDL_RLE565_Ragged", 0},
    {"500 discs 48 px, portable vs SDL RLE", "BM_Plain_Discs/Portable", "BM_Peer_SDL_RLE565_Discs", 0},
    {"500 discs 48 px, SSE2 vs SDL RLE", "BM_Plain_Discs/SSE2", "BM_Peer_SDL_RLE565_Discs", 1.0},
    {"500 discs 48 px, AVX2 vs SDL RLE", "BM_Plain_Discs/AVX2", "BM_Peer_SDL_RLE565_Discs", 1.2},
    {"500 discs 48 px, AVX-512 vs SDL RLE", "BM_Plain_Discs/AVX512", "BM_Peer_SDL_RLE565_Discs", 1.2},
    {"  500 discs 48 px, SSE2 lookups alone vs SDL RLE", "BM_LookupOnly_Discs/SSE2", "BM_Peer_SDL_RLE565_Discs", 0},
    {"  500 discs 48 px, AVX2 lookups alone vs SDL RLE", "BM_LookupOnly_Discs/AVX2", "BM_Peer_SDL_RLE565_Discs", 0},
    {"  500 discs 48 px, AVX-512 lookups alone vs SDL RLE", "BM_LookupOnly_Discs/AVX512", "BM_Peer_SDL_RLE565_Discs", 0},
    {"500 left-clipped, portable vs SDL RLE", "BM_Plain_Clipped/Portable", "BM_Peer_SDL_RLE565_Clipped", 0},
    {"500 left-clipped, SSE2 vs SDL RLE", "BM_Plain_Clipped/SSE2", "BM_Peer_SDL_RLE565_Clipped", 1.0},
    {"500 left-clipped, AVX2 vs SDL RLE", "BM_Plain_Clipped/AVX2", "BM_Peer_SDL_RLE565_Clipped", 1.2},
    {"500 left-clipped, AVX-512 vs SDL RLE", "BM_Plain_Clipped/AVX512", "BM_Peer_SDL_RLE565_Clipped", 1.2},
    {"  500 left-clipped, SSE2 lookups alone vs SDL RLE", "BM_LookupOnly_Clipped/SSE2", "BM_Peer_SDL_RLE565_Clipped", 0},
    {"  500 left-clipped, AVX2 lookups alone vs SDL RLE", "BM_LookupOnly_Clipped/AVX2", "BM_Peer_SDL_RLE565_Clipped", 0},
    {"  500 left-clipped, AVX-512 lookups alone vs SDL RLE", "BM_LookupOnly_Clipped/AVX512", "BM_Peer_SDL_RLE565_Clipped", 0},
    {"shadow, portable vs per-pixel loop", "BM_Shadow_Shadowed/Portable", "BM_Loop_Shadow_Shadowed", 0},
    {"shadow, SSE2 vs per-pixel loop", "BM_Shadow_Shadowed/SSE2", "BM_Loop_Shadow_Shadowed", 1.0},
    {"shadow, AVX2 vs per-pixel loop", "BM_Shadow_Shadowed/AVX2", "BM_Loop_Shadow_Shadowed", 1.0},
    {"shadow, AVX-512 vs per-pixel loop", "BM_Shadow_Shadowed/AVX512", "BM_Loop_Shadow_Shadowed", 1.0},
    {"translucent 50%, portable vs per-pixel loop", "BM_Translucent50_Ragged/Portable", "BM_Loop_Translucent50_Ragged",
     0},
    {"translucent 50%, SSE2 vs per-pixel loop", "BM_Translucent50_Ragged/SSE2", "BM_Loop_Translucent50_Ragged", 1.0},
    {"translucent 50%, AVX2 vs per-pixel loop", "BM_Translucent50_Ragged/AVX2", "BM_Loop_Translucent50_Ragged", 1.0},
    {"translucent 50%, AVX-512 vs per-pixel loop", "BM_Translucent50_Ragged/AVX512", "BM_Loop_Translucent50_Ragged",
     1.0},
    {"half size, portable vs per-pixel loop", "BM_HalfSize_Ragged/Portable", "BM_Loop_HalfSize_Ragged", 0},
    {"half size, SSE2 vs per-pixel loop", "BM_HalfSize_Ragged/SSE2", "BM_Loop_HalfSize_Ragged", 1.0},
    {"half size, AVX2 vs per-pixel loop", "BM_HalfSize_Ragged/AVX2", "BM_Loop_HalfSize_Ragged", 1.0},
    {"half size, AVX-512 vs per-pixel loop", "BM_HalfSize_Ragged/AVX512", "BM_Loop_HalfSize_Ragged", 1.0},
};

// ---- whole-screen copy and fill ----------------------------------------------------

constexpr int kRowBytes = kWidth * 2;

struct Buffers {
  std::vector<uint8_t> a = std::vector<uint8_t>(kRowBytes * kHeight, 1),
                       b = std::vector<uint8_t>(kRowBytes * kHeight, 2);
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

BENCHMARK(BM_BVCopy_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memcpy_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BVFill_Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_memset_Screen)->Unit(benchmark::kMicrosecond);
