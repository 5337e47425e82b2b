#include "rgssurfacechart.h"

#include <algorithm>

#include "rgschartcells.h"
#include "rgscnstn.h"
#include "rgsdistpattern.h"
#include "rgsrandomizer.h"
#include "rgsrnd.h"
#include "rgsterrainchart.h"

namespace {

constexpr uint32_t kNone = ZVMakeID("NONE");

// Neighbour d of p, clockwise from the upper left: NW, N, NE, E, SE, S, SW, W.
constexpr int32_t kNeighbourDX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int32_t kNeighbourDY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

LongPoint Neighbour(LongPoint p, int32_t d) { return LongPoint{p.x + kNeighbourDX[d], p.y + kNeighbourDY[d]}; }

// The smallest maximum clump that leaves maximum clump / 4 above zero.
constexpr int32_t kLeastMaxClump = 4;

}  // namespace

int32_t RGSSurfaceChart::MaxClump() {
  // Constant files can carry any high bound; below 4 the division in
  // GrowClump would be by zero.
  return std::max(RGSConstant().GetPatternValueByType(2).GetClumpRange().GetHigh(), kLeastMaxClump);
}

RGSSurfaceChart::RGSSurfaceChart(RGSTerrainChart* terrainChart, LongPoint size, int32_t seed)
    : RGSCellChart(seed, size), mTerrainChart(terrainChart) {
  const int32_t maxClump = MaxClump();
  const int32_t width = cells.Width();
  const int32_t height = cells.Height();

  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) SetCellTexture({x, y}, GetParentTexture({x, y}));

  // Clump centres come from a coarse grid of thirds, so column and row
  // 3 x (size / 3) - 1 is the last a centre reaches.
  const LongPoint coarse{width / 3, height / 3};
  const RGSRandomizer order(coarse, seed);
  const int32_t coarseCount = coarse.x * coarse.y;
  RGSRandom& stream = RGSRnd();
  for (int32_t j = 0; j < coarseCount; ++j) {
    const LongPoint uv = order[j];
    const int32_t px = 3 * uv.x + stream.RandomN(3);
    const int32_t py = 3 * uv.y + stream.RandomN(3);
    const LongPoint p{px, py};
    const uint32_t child = GetChildTexture(p);
    if (child == kNone) continue;
    const RGSDistributionPattern& pattern = RGSConstant().GetSurfacePattern(mTerrainChart->GetCellSurface(p));
    if (pattern.MakeRandomSelection().GetType() == child) GrowClump(p, child, maxClump);
  }

  // Clean-up of isolated cells. Cells change in visiting order, so a cell
  // changed earlier counts for the later ones: the stored maps rely on it.
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      const LongPoint p{x, y};
      const uint32_t child = GetChildTexture(p);
      if (child == kNone) continue;
      const uint32_t parent = GetParentTexture(p);
      const uint32_t texture = GetCellTexture(p);
      const uint32_t other = texture == parent ? child : parent;
      if (!CheckNonDiagionals(p, texture)) SetCellTexture(p, other);
    }
  }
}

RGSSurfaceChart::~RGSSurfaceChart() = default;

uint32_t RGSSurfaceChart::GetParentTexture(LongPoint p) const {
  return RGSConstant().GetSurfacePattern(mTerrainChart->GetCellSurface(p)).GetNode(0).GetType();
}

uint32_t RGSSurfaceChart::GetChildTexture(LongPoint p) const {
  const RGSDistributionPattern& pattern = RGSConstant().GetSurfacePattern(mTerrainChart->GetCellSurface(p));
  return pattern.GetSize() == 2 ? pattern.GetNode(1).GetType() : kNone;
}

int32_t RGSSurfaceChart::SetCellTexture(LongPoint p, uint32_t texture) { return RGSSetCellValue(*this, p, texture); }

uint32_t RGSSurfaceChart::GetCellTexture(LongPoint p) const { return RGSCellValue(*this, p, kNone); }

void RGSSurfaceChart::GrowClump(LongPoint p, uint32_t child, int32_t maxClump) {
  if (GetCell(p) == nullptr) return;
  const uint32_t surface = mTerrainChart->GetCellSurface(p);
  const RGSDistNode& first = RGSConstant().GetSurfacePattern(surface).GetNode(0);
  const uint32_t parent = first.GetType();
  // Data can give any maximum clump and fragmentation: a quarter of at
  // least 1 and k within 0..8 keep RandomN's bound at 0..8, so the count of
  // neighbours never exceeds the eight there are (the loop below would not
  // end otherwise).
  const int32_t quarter = std::max(maxClump, kLeastMaxClump) / 4;
  const int32_t k = std::clamp(first.GetFragmentation() / quarter, 0, 8);

  if (!CheckChildEnclosed(child, parent, p)) return;
  SetCellTexture(p, child);

  RGSRandom& stream = RGSRnd();
  const int32_t count = stream.RandomN(8 - k) + k;
  bool taken[8] = {};
  for (int32_t n = 0; n < count; ++n) {
    int32_t d = stream.RandomN(8);
    while (taken[d]) d = (d + 1) % 8;
    taken[d] = true;
    const LongPoint q = Neighbour(p, d);
    if (GetCell(q) != nullptr && mTerrainChart->GetCellSurface(q) == surface && CheckChildEnclosed(child, parent, q))
      SetCellTexture(q, child);
  }
}

bool RGSSurfaceChart::CheckChildEnclosed(uint32_t child, uint32_t parent, LongPoint p) const {
  for (int32_t d = 0; d < 8; ++d) {
    const RGSCell* cell = GetCell(Neighbour(p, d));
    if (cell != nullptr && cell->value != child && cell->value != parent) return false;
  }
  return true;
}

bool RGSSurfaceChart::CheckNonDiagionals(LongPoint p, uint32_t texture) const {
  // N, E, S, W.
  static constexpr int32_t kEdges[4] = {1, 3, 5, 7};
  for (const int32_t d : kEdges) {
    const RGSCell* cell = GetCell(Neighbour(p, d));
    if (cell != nullptr && cell->value == texture) return true;
  }
  return false;
}

void RGSSurfaceChart::AdjustForNeighbors(RGSDistributionPattern& pattern, LongPoint p) const {
  RGSAdjustForNeighbors(*this, pattern, p);
}
