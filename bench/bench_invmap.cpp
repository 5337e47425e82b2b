// The palette's 4096-cell inverse colour map beside what it replaces: 4096
// nearest-colour searches (FindColorMatch over all 256 entries), one per
// cell centre. The map must be cheaper to build than the searches it saves.
#include <benchmark/benchmark.h>

#include <random>

#include "zvcolor.h"
#include "zvpalette.h"

namespace {

ZVPalette& Palette() {
  static ZVPalette p;
  static bool filled = false;
  if (!filled) {
    std::mt19937 rng(4096);
    for (int32_t i = 0; i < 256; ++i)
      p.SetRGB(i, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
    filled = true;
  }
  return p;
}

void BM_MakeInvMap(benchmark::State& state) {
  ZVPalette& p = Palette();
  for (auto _ : state) {
    p.MakeInvMap();
    benchmark::DoNotOptimize(p.GetInvMap()[100]);
  }
}

void BM_Peer_4096FindColorMatch(benchmark::State& state) {
  ZVPalette& p = Palette();
  for (auto _ : state) {
    for (int32_t cell = 0; cell < 4096; ++cell)
      benchmark::DoNotOptimize(FindColorMatch(static_cast<uint8_t>((cell >> 8) * 16 + 8),
                                              static_cast<uint8_t>(((cell >> 4) & 15) * 16 + 8),
                                              static_cast<uint8_t>((cell & 15) * 16 + 8), &p));
  }
}

}  // namespace

BENCHMARK(BM_MakeInvMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_4096FindColorMatch)->Unit(benchmark::kMicrosecond);
