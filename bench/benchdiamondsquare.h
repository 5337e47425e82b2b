#pragma once
// A plain diamond-square, the peer of the map generator's fractal heights:
// over a square grid of (side + 1)^2 heights in 16.16, every vertex but the
// corners is generated once per call with one RandomN: the average of its
// neighbours inside the grid plus RandomN (range) / 1000 whole units, the
// offset shrinking by the scale after each half step. Rows outer, no marks,
// no clipping. `at (x, y)` gives the height to write, so the same walk runs
// over a bare array or a map's vertices.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ge_level.h"
#include "glrandom.h"
#include "map_support.h"

// Offset and scale in 16.16; answers the number of draws.
template <class Heights>
int64_t BenchDiamondSquare(Heights&& at, int32_t side, GLRandom& rnd, int32_t offset, int32_t scale) {
  int64_t draws = 0;
  auto range = [&] { return static_cast<int32_t>((static_cast<int64_t>(offset) * 1000) >> 16); };
  auto shrink = [&] { offset = static_cast<int32_t>((static_cast<int64_t>(offset) * scale) >> 16); };
  for (int32_t step = side; step > 1; step /= 2) {
    const int32_t half = step / 2;
    int32_t r = range();
    for (int32_t y = half; y < side; y += step)
      for (int32_t x = half; x < side; x += step) {
        const int32_t sum = at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                            at(x + half, y + half);
        at(x, y) = sum / 4 + (rnd.RandomN(r) / 1000 << 16);
        ++draws;
      }
    shrink();
    r = range();
    // The edge midpoints: on rows at even multiples of half they sit between
    // the columns of the step, on the others on them.
    for (int32_t y = 0; y <= side; y += half)
      for (int32_t x = (y / half) % 2 == 0 ? half : 0; x <= side; x += step) {
        int32_t sum = 0;
        int32_t n = 0;
        if (x > 0) sum += at(x - half, y), ++n;
        if (x < side) sum += at(x + half, y), ++n;
        if (y > 0) sum += at(x, y - half), ++n;
        if (y < side) sum += at(x, y + half), ++n;
        at(x, y) = sum / n + (rnd.RandomN(r) / 1000 << 16);
        ++draws;
      }
    shrink();
  }
  return draws;
}

// The bare form: heights row by row in a vector of its own.
struct BenchHeightGrid {
  int32_t side;
  std::vector<int32_t> heights;
  explicit BenchHeightGrid(int32_t s) : side(s), heights(static_cast<size_t>(s + 1) * (s + 1), 0) {}
  int32_t& operator()(int32_t x, int32_t y) { return heights[static_cast<size_t>(y) * (side + 1) + x]; }
};

// The peer over the vertices of a fresh side x side level: one checked run,
// then the timed ones. False when it drew other than once per vertex.
inline bool TimeMapDiamondSquare(benchmark::State& state, int32_t side, uint32_t seed, int32_t offset, int32_t scale) {
  auto level = std::make_unique<GE_Level>(side * 32, side * 32, 0, nullptr);
  Map* map = level->GetMap();
  auto at = [map](int32_t x, int32_t y) -> int32_t& { return map->Vertex(x, y)->height.v; };
  GLRandom rnd;
  rnd.Seed(seed);
  if (BenchDiamondSquare(at, side, rnd, offset, scale) != (side + 1) * (side + 1) - 4) return false;
  for (auto _ : state) {
    BenchDiamondSquare(at, side, rnd, offset, scale);
    benchmark::DoNotOptimize(map->Vertex(side / 2, side / 2)->height.v);
  }
  return true;
}
