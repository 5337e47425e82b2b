// Dirty rectangles: 100,000 random rectangles added to a URectList that is
// cleared every 50, beside a plain list that only scans its (at most 50)
// rectangles for one already holding the new one before appending it.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "urectlist.h"

namespace {

// kEvery is both the clearing interval and the capacity of the plain scan's array, so changing it
// resizes both.
constexpr int kAdds = 100000, kEvery = 50;

// Built on the first call from a fixed seed, so both benchmarks add the same rectangles in the
// same order.
const std::vector<ZVLRect>& Rects() {
  static const std::vector<ZVLRect> rects = [] {
    std::mt19937 rng(50);
    std::vector<ZVLRect> v;
    for (int i = 0; i < kAdds; ++i) {
      const int32_t x = static_cast<int32_t>(rng() % 640), y = static_cast<int32_t>(rng() % 480);
      // Sides run from 8 to 64, so a rectangle starting at x = 639 can reach 703, past the 640
      // edge, and needs clipping.
      v.push_back({x, y, x + 8 + static_cast<int32_t>(rng() % 57), y + 8 + static_cast<int32_t>(rng() % 57)});
    }
    return v;
  }();
  return rects;
}

void BM_URectList_Add(benchmark::State& state) {
  const std::vector<ZVLRect>& rects = Rects();
  URectList list(0, 0, 640, 480);
  for (auto _ : state) {
    for (int i = 0; i < kAdds; ++i) {
      // True at i = 0 as well, so no iteration inherits rectangles from the one before.
      if (i % kEvery == 0) list.ClearAll();
      list.Add(&rects[static_cast<size_t>(i)], 0);
    }
    benchmark::DoNotOptimize(list.GetCount(0));
  }
  state.SetItemsProcessed(state.iterations() * kAdds);
}

void BM_Peer_PlainScan50(benchmark::State& state) {
  const std::vector<ZVLRect>& rects = Rects();
  // Cannot overflow: count returns to 0 every kEvery adds, and each add stores at most one
  // rectangle.
  ZVLRect stored[kEvery];
  int32_t count = 0;
  for (auto _ : state) {
    for (int i = 0; i < kAdds; ++i) {
      if (i % kEvery == 0) count = 0;
      ZVLRect r = rects[static_cast<size_t>(i)];
      const ZVLRect max{0, 0, 640, 480};
      if (!ZVRect_Clip(&r, &max)) continue;
      bool held = false;
      // One-way test: earlier rectangles lying inside the new one stay stored.
      for (int32_t k = 0; k < count && !held; ++k)
        held = stored[k].left <= r.left && stored[k].top <= r.top && r.right <= stored[k].right &&
               r.bottom <= stored[k].bottom;
      if (!held) stored[count++] = r;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kAdds);
}

}  // namespace

BENCHMARK(BM_URectList_Add)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_PlainScan50)->Unit(benchmark::kMillisecond);
