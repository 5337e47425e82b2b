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

// Most seeds one pattern node puts down. Templates split a region into a
// handful of seeds; a fragmentation from a hostile quest file would
// otherwise make up to 2^31 seeds at one cell and never finish growing.
constexpr int32_t kMaxSeedsPerNode = 100;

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

int32_t RGSRegionChart::SetCellRegion(const LongPoint& p, uint32_t type) {
  uint32_t& value = cells.At(p.x, p.y).value;
  if (value == kNone) ++filledCount;
  if (type == kNone) --filledCount;
  value = type;
  return 1;
}

namespace {

// The clockwise run rule on a mask of the neighbours that hold the type
// (bit d for direction d): from the first such neighbour, eight steps
// round, each extending or breaking the run, true once the run equals need.
// With need 1 a cell whose eight neighbours all hold the type fails: the
// run starts at 1 and never comes back to it.
constexpr bool RunHolds(uint32_t mask, int32_t need) {
  int32_t d = 0;
  while (d < 8 && (mask & (1u << d)) == 0) ++d;
  if (d == 8) return false;
  int32_t run = 1;
  for (int32_t i = 0; i < 8; ++i) {
    d = (d + 1) % 8;
    run = (mask & (1u << d)) != 0 ? run + 1 : 0;
    if (run == need) return true;
  }
  return false;
}

// Runs reach 0 to 9 (all eight, counting the first twice); any other need
// never holds.
constexpr int32_t kMaxRun = 9;

struct RunTable {
  bool holds[kMaxRun + 1][256] = {};
  constexpr RunTable() {
    for (int32_t need = 0; need <= kMaxRun; ++need)
      for (uint32_t mask = 0; mask < 256; ++mask) holds[need][mask] = RunHolds(mask, need);
  }
};
constexpr RunTable kRuns;
static_assert(!kRuns.holds[1][0xFF] && kRuns.holds[1][0x7F] && !kRuns.holds[2][0x0A] && kRuns.holds[2][0x06]);

// The values of the eight neighbours, and which of them lie inside.
struct NeighbourValues {
  uint32_t value[8];
  uint32_t inside;  // bit d for direction d

  // Bit d set when neighbour d lies inside and holds the type.
  uint32_t MaskOf(uint32_t type) const {
    uint32_t mask = 0;
    for (int32_t d = 0; d < 8; ++d) mask |= (value[d] == type ? 1u : 0u) << d;
    return mask & inside;
  }
};

NeighbourValues ReadNeighbours(const Array2D<RGSCell>& cells, const LongPoint& p) {
  NeighbourValues n;
  if (p.x > 0 && p.y > 0 && p.x + 1 < cells.Width() && p.y + 1 < cells.Height()) {
    const RGSCell* above = cells[p.y - 1] + p.x;
    const RGSCell* row = cells[p.y] + p.x;
    const RGSCell* below = cells[p.y + 1] + p.x;
    n.value[0] = above[-1].value;
    n.value[1] = above[0].value;
    n.value[2] = above[1].value;
    n.value[3] = row[1].value;
    n.value[4] = below[1].value;
    n.value[5] = below[0].value;
    n.value[6] = below[-1].value;
    n.value[7] = row[-1].value;
    n.inside = 0xFF;
    return n;
  }
  n.inside = 0;
  for (int32_t d = 0; d < 8; ++d) {
    const int32_t x = p.x + kNeighbour[d].x;
    const int32_t y = p.y + kNeighbour[d].y;
    n.value[d] = 0;
    if (!cells.Contains(x, y)) continue;
    n.value[d] = cells.At(x, y).value;
    n.inside |= 1u << d;
  }
  return n;
}

}  // namespace

bool RGSRegionChart::CheckNeighbors(const LongPoint& p, uint32_t type, int32_t need) const {
  if (need < 0 || need > kMaxRun) return false;
  return kRuns.holds[need][ReadNeighbours(cells, p).MaskOf(type)];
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
  // PlacementTest for the seed's type and then every node's, with the
  // neighbours read once.
  const NeighbourValues around = ReadNeighbours(cells, p);
  const bool border = p.x == 0 || p.y == 0 || p.x + 1 == size.x || p.y + 1 == size.y;
  const bool* holds = kRuns.holds[seed.GetRadius() >= 2 && !border ? 2 : 1];
  if (holds[around.MaskOf(seed.GetRegionID())]) {
    SetCellRegion(p, seed.GetRegionID());
    return false;
  }
  // The last passing node wins, not the first: the maps depend on it.
  uint32_t chosen = kNone;
  for (int32_t i = 0; i < regionPattern.GetSize(); ++i) {
    const uint32_t type = regionPattern.GetNode(i).GetType();
    if (holds[around.MaskOf(type)]) chosen = type;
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
    const int32_t seedCount = node.GetFragmentation() < kMaxSeedsPerNode ? node.GetFragmentation() + 1 : kMaxSeedsPerNode;
    for (int32_t j = 0; j < seedCount; ++j) {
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
    int32_t index = 0;
    for (const RGSSeed& s : seeds) {
      if (s.GetRegionID() == type) ofType.push_back(index);
      ++index;
    }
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
