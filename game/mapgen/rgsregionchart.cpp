#include "rgsregionchart.h"

#include <vector>

#include "rgsforcechart.h"
#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsrandomizer.h"
#include "rgsrnd.h"

namespace {

const uint32_t kNone = ZVMakeID("NONE");

// The eight neighbours clockwise from the upper left, y growing downwards.
constexpr LongPoint kNeighbour[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// Weight of a region that only a force sector asks for.
constexpr int32_t kOverrideRegionWeight = 20;

}  // namespace

RGSRegionChart::RGSRegionChart(int32_t seed, LongPoint size, const RGSDistributionPattern& regionPattern)
    : RGSCellChart(seed, size), regionPattern(regionPattern) {}

RGSRegionChart::RGSRegionChart(RGSMissionTemplate& mission, const RGSDistributionPattern& regionPattern,
                               RGSForceChart& forceChart, LongPoint size, int32_t seed)
    : RGSRegionChart(seed, size, regionPattern) {
  GenerateSeedpoints(mission, forceChart, seed);
  GrowRegions();
}

RGSRegionChart::RGSRegionChart(const RGSRegionChart& other) = default;
RGSRegionChart& RGSRegionChart::operator=(const RGSRegionChart& other) = default;
RGSRegionChart::~RGSRegionChart() = default;

uint32_t RGSRegionChart::GetCellRegion(const LongPoint& p) const { return cells.At(p.x, p.y).value; }

int32_t RGSRegionChart::SetCellRegion(const LongPoint& p, uint32_t type) {
  uint32_t& value = cells.At(p.x, p.y).value;
  if (value == kNone) ++filledCount;
  if (type == kNone) --filledCount;
  value = type;
  return 1;
}

bool RGSRegionChart::CheckNeighbors(const LongPoint& p, uint32_t type, int32_t need) const {
  auto holds = [&](int32_t d) {
    const int32_t x = p.x + kNeighbour[d].x;
    const int32_t y = p.y + kNeighbour[d].y;
    return cells.Contains(x, y) && cells.At(x, y).value == type;
  };
  int32_t d = 0;
  while (d < 8 && !holds(d)) ++d;
  if (d == 8) return false;
  // Counting starts after the first match, so with need 1 a cell whose
  // eight neighbours all hold the type fails: the run never restarts.
  int32_t run = 1;
  for (int32_t i = 0; i < 8; ++i) {
    d = (d + 1) % 8;
    run = holds(d) ? run + 1 : 0;
    if (run == need) return true;
  }
  return false;
}

bool RGSRegionChart::PlacementTest(const LongPoint& p, uint32_t type, const RGSSeed& seed) const {
  const bool border = p.x == 0 || p.y == 0 || p.x + 1 == size.x || p.y + 1 == size.y;
  return CheckNeighbors(p, type, seed.GetRadius() >= 2 && !border ? 2 : 1);
}

bool RGSRegionChart::Grow(int32_t seedIndex) {
  ++growCount;
  RGSSeed& seed = seeds[static_cast<size_t>(seedIndex)];
  const LongPoint p = seed.AdvanceSeed(*this);
  if (p.y == -1) return true;
  if (PlacementTest(p, seed.GetRegionID(), seed)) {
    SetCellRegion(p, seed.GetRegionID());
    return false;
  }
  // The last passing node wins, not the first: the maps depend on it.
  uint32_t chosen = kNone;
  for (int32_t i = 0; i < regionPattern.GetSize(); ++i) {
    const uint32_t type = regionPattern.GetNode(i).GetType();
    if (PlacementTest(p, type, seed)) chosen = type;
  }
  if (chosen != kNone) SetCellRegion(p, chosen);
  return false;
}

bool RGSRegionChart::SetToNewLoc(int32_t seedIndex, int32_t& counter, const RGSRandomizer& randomizer) {
  const int32_t total = size.x * size.y;
  RGSSeed& seed = seeds[static_cast<size_t>(seedIndex)];
  if (counter >= total || seed.GetOverride()) return false;
  // One counter serves every seed, so the randomizer's order is walked once
  // for the whole chart.
  while (counter < total) {
    const LongPoint q = randomizer[counter];
    ++counter;
    if (CheckNeighbors(q, kNone, 8)) {
      SetCellRegion(q, seed.GetRegionID());
      seed.ResetSeed(q);
      return true;
    }
  }
  return false;
}

void RGSRegionChart::GenerateSeedpoints(RGSMissionTemplate& mission, RGSForceChart& forceChart, int32_t seed) {
  const RGSRandomizer coarse(LongPoint{size.x / 10, size.y / 10}, seed);
  const int32_t coarseCount = (size.x / 10) * (size.y / 10);
  int32_t drawn = 0;
  const int32_t sectorWidth = size.x / 5;
  const int32_t sectorHeight = size.y / 5;

  // Pattern seeds lie on multiples of 10. When the coarse cells run out the
  // remaining nodes get no seed; the override seeds and the fill passes
  // still cover the chart.
  const int32_t patternNodes = regionPattern.GetSize();
  for (int32_t n = 0; n < patternNodes; ++n) {
    LongPoint p{-1, -1};
    while (drawn < coarseCount) {
      const LongPoint c = coarse[drawn++];
      if (GetCellRegion(LongPoint{10 * c.x, 10 * c.y}) == kNone) {
        p = LongPoint{10 * c.x, 10 * c.y};
        break;
      }
    }
    if (p.x == -1) break;
    const RGSDistNode& node = regionPattern.GetNode(n);
    const uint32_t type = node.GetType();
    for (int32_t j = 0; j <= node.GetFragmentation(); ++j) {
      SetCross(p, type);
      seeds.append(RGSSeed(p, type, RGS_SHAPE_CIRCLE, size, false));
    }
  }

  for (int32_t sx = 0; sx < RGSForceChart::kSectors; ++sx) {
    for (int32_t sy = 0; sy < RGSForceChart::kSectors; ++sy) {
      const RGSCell* force = forceChart.GetCell(LongPoint{sx, sy});
      if (force == nullptr || force->value == kNone) continue;
      const RGSLayoutPattern& layout = mission.GetUnitPattern(force->value);
      const uint32_t region = layout.GetRegionID();
      if (region == kNone || !layout.GetTerrainOverride()) continue;
      const LongPoint centre{sectorWidth * sx + sectorWidth / 2, sectorHeight * sy + sectorHeight / 2};
      if (!regionPattern.Contains(region)) regionPattern.AddNode(RGSDistNode(region, 0, 0, kOverrideRegionWeight, true));
      RGSSeed overrideSeed(centre, region, RGS_SHAPE_CIRCLE, size, true);
      FillSquare(LongPoint{sx, sy}, region);
      // Only the sector width: the sector's block is already this region,
      // so the seed starts growing just outside it.
      overrideSeed.SetRadius(sectorWidth / 2);
      seeds.append(overrideSeed);
    }
  }
}

int32_t RGSRegionChart::SetCross(const LongPoint& p, uint32_t type) {
  SetCellRegion(p, type);
  const LongPoint arms[4] = {{p.x, p.y - 1}, {p.x, p.y + 1}, {p.x - 1, p.y}, {p.x + 1, p.y}};
  for (const LongPoint& q : arms)
    if (cells.Contains(q.x, q.y) && GetCellRegion(q) == kNone) SetCellRegion(q, type);
  return 1;
}

LongPoint RGSRegionChart::FillSquare(const LongPoint& sector, uint32_t type) {
  const int32_t sectorWidth = size.x / 5;
  const int32_t sectorHeight = size.y / 5;
  for (int32_t x = sector.x * sectorWidth; x < (sector.x + 1) * sectorWidth; ++x)
    for (int32_t y = sector.y * sectorHeight; y < (sector.y + 1) * sectorHeight; ++y)
      if (GetCellRegion(LongPoint{x, y}) == kNone) SetCellRegion(LongPoint{x, y}, type);
  return sector;
}

LongPoint RGSRegionChart::FillCircle(const LongPoint& p, uint32_t /*type*/) { return p; }

void RGSRegionChart::GrowRegions() {
  RGSRandom& stream = RGSRnd();
  const RGSRandomizer relocation(size, seed);
  int32_t counter = 0;
  const int32_t total = size.x * size.y;
  std::vector<int32_t> ofType;
  while (filledCount < total) {
    if (seeds.isEmpty()) {
      // Fill pass. With nothing assigned it cannot make progress, so the
      // chart stops instead of looping for ever (left "NONE").
      const int32_t before = filledCount;
      for (int32_t x = 0; x < size.x; ++x) {
        for (int32_t y = 0; y < size.y; ++y) {
          if (cells.At(x, y).value != kNone) continue;
          for (const LongPoint& d : kNeighbour) {
            if (!cells.Contains(x + d.x, y + d.y)) continue;
            const uint32_t v = cells.At(x + d.x, y + d.y).value;
            if (v != kNone) {
              SetCellRegion(LongPoint{x, y}, v);
              break;
            }
          }
        }
      }
      if (filledCount == before) break;
      continue;
    }
    const uint32_t type = regionPattern.MakeRandomSelection().GetType();
    ofType.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(seeds.entries()); ++i)
      if (seeds[static_cast<size_t>(i)].GetRegionID() == type) ofType.push_back(i);
    if (ofType.empty()) {
      // May leave a second adjacent node of the type for a later step.
      regionPattern.RemoveNodesOfType(type);
      continue;
    }
    const int32_t chosen = ofType[static_cast<size_t>(stream.RandomN(static_cast<int32_t>(ofType.size())))];
    if (!Grow(chosen)) continue;
    if (filledCount >= total) break;
    const RGSSeed& exhausted = seeds[static_cast<size_t>(chosen)];
    // A seed that gave up on its first ring hands back its own cell.
    if (exhausted.GetRadius() == 1) SetCellRegion(exhausted.GetLocation(), kNone);
    if (!SetToNewLoc(chosen, counter, relocation)) seeds.removeAt(static_cast<size_t>(chosen));
  }
}
