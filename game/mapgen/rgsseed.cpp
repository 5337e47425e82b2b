#include "rgsseed.h"

#include <vector>

#include "math3d.h"
#include "rgsregionchart.h"
#include "zvfixedlp.h"
#include "zvstring.h"

namespace {

const uint32_t kNone = ZVMakeID("NONE");

// PI is 3.14, not a finer value: the circle rings, and so every generated
// map, come from this coarse constant.
int32_t SeedPi() {
  static const int32_t pi = Str2Fixed(ZVString("3.14"));
  return pi;
}

// 256 / 2 pi in 16.16: turns an angle into a table index.
constexpr int32_t kAngleToIndex = 0x0028BE60;

// The table index of an angle. The index is brought into range modulo 256:
// a reduction into [0, 256] would let index 256 read past the 256-entry
// tables, and entry 0 is the same angle.
int32_t AngleIndex(int32_t angle) {
  const int32_t index = Fixed2Int(FixedMul(angle, kAngleToIndex));
  return ((index % 256) + 256) % 256;
}

// The offsets of the circle ring of radius r, in walking order. Built in
// 16.16 with FixedMul/FixedDiv and the 256-step tables exactly as the
// generator always has: integer parts toward minus infinity, and an offset
// that recurs out of sequence is kept twice. Any "better" circle changes
// which cells every seed claims.
std::vector<LongPoint> MakeCircleOffsets(int32_t r) {
  std::vector<LongPoint> offsets{LongPoint{0, r}};
  LongPoint previous{0, r};
  const int32_t rFixed = r << 16;
  const int32_t m = 7 * (r + 1);
  const int32_t step = FixedDiv(FixedMul(SeedPi(), 2 << 16), m << 16);
  for (int32_t k = 0; k < m; ++k) {
    const int32_t angle = FixedMul(k << 16, step);
    const int32_t index = AngleIndex(angle);
    const LongPoint offset{Fixed2Int(FixedMul(rFixed, sinTable[index])), Fixed2Int(FixedMul(rFixed, cosTable[index]))};
    if (!(offset == previous)) offsets.push_back(offset);
    previous = offset;
  }
  return offsets;
}

// Every seed of every chart walks the same rings, so each radius is worked
// out once per process (rings reach a third of the widest map).
constexpr int32_t kCachedRadii = 512;

const std::vector<LongPoint>& CircleOffsets(int32_t r) {
  static std::vector<std::vector<LongPoint>> cache(kCachedRadii);
  static std::vector<bool> made(kCachedRadii, false);
  if (r < 0 || r >= kCachedRadii) {
    static std::vector<LongPoint> uncached;
    uncached = MakeCircleOffsets(r);
    return uncached;
  }
  if (!made[static_cast<size_t>(r)]) {
    cache[static_cast<size_t>(r)] = MakeCircleOffsets(r);
    made[static_cast<size_t>(r)] = true;
  }
  return cache[static_cast<size_t>(r)];
}

}  // namespace

RGSSeed::RGSSeed(LongPoint location, uint32_t regionID, ShapeType shape, LongPoint chartSize, bool override)
    : location(location), regionID(regionID), shape(shape), chartSize(chartSize), override(override) {}

void RGSSeed::SetRadius(int32_t r) {
  if (r < chartSize.x / 2) radius = r;
}

void RGSSeed::ResetSeed(LongPoint newLocation) {
  location = newLocation;
  track.clear();
  previousTrack.clear();
  trackIndex = 0;
  radius = 0;
}

LongPoint RGSSeed::AdvanceSeed(RGSRegionChart& chart) {
  LongPoint result{-1, -1};
  bool done = false;
  int32_t n = static_cast<int32_t>(track.entries());
  for (;;) {
    if (n == 0 || trackIndex == n) {
      ++radius;
      done = ConstructTrack();
      n = static_cast<int32_t>(track.entries());
    }
    if (done) break;
    result = ProcessTrack(&done, chart);
    if (done || result.x != -1) break;
  }
  return result;
}

LongPoint RGSSeed::ProcessTrack(bool* done, RGSRegionChart& chart) {
  *done = true;
  LongPoint result{-1, -1};
  const int32_t n = static_cast<int32_t>(track.entries());
  const auto cells = track.begin();
  while (trackIndex < n && result.x == -1) {
    const LongPoint cell = cells[trackIndex];
    const uint32_t value = chart.GetCellRegion(cell);
    if (value == kNone) {
      result = cell;
      *done = false;
    } else if (value == regionID) {
      *done = false;
    }
    ++trackIndex;
  }
  return result;
}

bool RGSSeed::AppendInside(int32_t x, int32_t y) {
  if (x < 0 || x >= chartSize.x || y < 0 || y >= chartSize.y) return false;
  track.append(LongPoint{x, y});
  return true;
}

bool RGSSeed::ConstructTrack() {
  // Rings stop at a third of the chart width, whatever its height.
  if (chartSize.x / 3 < radius) return true;
  trackIndex = 0;
  track.clear();
  switch (shape) {
    case RGS_SHAPE_SQUARE:
      return ConstructSquare();
    case RGS_SHAPE_CIRCLE:
      return ConstructCircle();
  }
  return true;
}

bool RGSSeed::ConstructSquare() {
  bool none = true;
  const int32_t r = radius;
  int32_t x = location.x - r;
  int32_t y = location.y - r;
  for (int32_t i = 0; i < 8 * r; ++i) {
    if (AppendInside(x, y)) none = false;
    if (i < 2 * r)
      ++x;
    else if (i < 4 * r)
      ++y;
    else if (i < 6 * r)
      --x;
    else
      --y;
  }
  return none;
}

bool RGSSeed::ConstructCircle() {
  bool none = true;
  for (const LongPoint& offset : CircleOffsets(radius))
    if (AppendInside(location.x + offset.x, location.y + offset.y)) none = false;
  return none;
}

void RGSSeed::Cleanup(RGSRegionChart& chart) {
  for (const LongPoint& cell : previousTrack)
    if (chart.GetCellRegion(cell) == kNone) chart.SetCellRegion(cell, regionID);
  previousTrack = track;
  track.clear();
}
