/*
 * Places units on a map by working through the force chart's sectors. Each occupied sector names a
 * unit pattern, whose nodes are scaled, rotated and centred in the sector, and each node then
 * takes one of its still-empty places at random. Unit and owner go to the cell grid, while a
 * parallel grid holds lair keys. Earlier sectors and nodes claim their places first, so the loop
 * order is part of the result.
 */
#include "rgsunitchart.h"

#include <algorithm>
#include <vector>

#include "rgsforcechart.h"
#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"

namespace {
const uint32_t kUnitNone = ZVMakeID("NONE");
constexpr int32_t kGrid = RGSForceChart::kSectors;

// Saturates instead of wrapping, so an oversized coordinate stays far outside the map and is
// rejected by GetCell rather than landing on a valid cell.
int32_t ClampToLong(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

RGSUnitChart::RGSUnitChart() = default;

RGSUnitChart::RGSUnitChart(const RGSForceChart* forceChart, RGSMissionTemplate& mission, LongPoint size, int32_t seed)
    : RGSCellChart(seed, size), lairs(size.x, size.y), forceChart(forceChart) {
  const int32_t width = cells.Width();
  const int32_t height = cells.Height();
  // Both grids must be filled before any placement: the candidate check below relies on kUnitNone
  // meaning free, and GetLair on -1 meaning no lair.
  for (int32_t i = 0; i < width * height; ++i) {
    cells.Data()[i].value = kUnitNone;
    lairs.Data()[i] = -1;
  }
  // Without a force chart the map stays empty but can still be queried.
  if (forceChart == nullptr) return;
  // Sizes come from quest files: keep the grid arithmetic in 64 bits.
  const int64_t sectorWidth = size.x / kGrid;
  const int64_t sectorHeight = size.y / kGrid;

  std::vector<LongPoint> candidates;
  for (int32_t sx = 0; sx < kGrid; ++sx) {
    for (int32_t sy = 0; sy < kGrid; ++sy) {
      const RGSCell* force = forceChart->GetCell(LongPoint{sx, sy});
      if (force == nullptr || force->value == kUnitNone) continue;
      const RGSLayoutPattern& pattern = mission.GetUnitPattern(force->value);
      const int32_t owner = force->owner;
      const int32_t lairIndex = forceChart->GetLairIndex(LongPoint{sx, sy});

      const int64_t resolution = ResolveResolution(pattern.GetResolution(), static_cast<int32_t>(sectorWidth));
      // The 5 by 5 pattern grid is centred in its sector: at width 40 and resolution 5 it spans
      // 25, so it starts (40 - 25) / 2 = 7 cells in. At width 10 and resolution 3 the offset is
      // -2.
      const LongPoint origin{ClampToLong(sx * sectorWidth + (sectorWidth - 5 * resolution) / 2),
                             ClampToLong(sy * sectorHeight + (sectorHeight - 5 * resolution) / 2)};

      for (int32_t j = 0; j < pattern.GetSize(); ++j) {
        const RGSLayoutNode& node = pattern.GetNode(j);
        candidates.clear();
        for (int32_t c = 0; c < node.GetNumberOfLocations(); ++c) {
          // A grid wider than a narrow sector overhangs the map; such a
          // place is no candidate, so it takes no part in the draw.
          const LongPoint place = ConvertToLocation(node.GetLocation(c), origin, static_cast<int32_t>(resolution));
          const RGSCell* cell = GetCell(place);
          if (cell != nullptr && cell->value == kUnitNone) candidates.push_back(place);
        }
        // A node with no free place is dropped, and no random number is used for it.
        if (candidates.empty()) continue;
        // A single candidate is taken without a draw; drawing here as well would shift the later
        // picks.
        const size_t pick = candidates.size() == 1
                                ? 0
                                : static_cast<size_t>(RGSRnd().RandomN(static_cast<int32_t>(candidates.size())));
        const LongPoint chosen = candidates[pick];
        cells.At(chosen.x, chosen.y) = RGSCell(node.GetType(), owner);
        if (lairIndex != -1) {
          // The key combines the sector's lair index with the node's position in the pattern, so
          // reordering nodes changes which of them are lairs.
          const uint32_t key = RGSLairKey(lairIndex, j);
          if (mission.IsLair(key)) lairs.At(chosen.x, chosen.y) = static_cast<int32_t>(key);
        }
      }
    }
  }
}

RGSUnitChart::RGSUnitChart(const RGSUnitChart& other) = default;
RGSUnitChart& RGSUnitChart::operator=(const RGSUnitChart& other) = default;
RGSUnitChart::~RGSUnitChart() = default;

int32_t RGSUnitChart::ResolveResolution(int32_t patternResolution, int32_t sectorWidth) {
  // Only the sector width is looked at, for both directions: sectors are
  // square on every map the generator makes.
  const int64_t l = patternResolution;
  // Picks a spacing whose five steps fit the sector. At width 40 a pattern value of 8 is kept (5 *
  // 8 = 40), while 9 needs 45 and drops to 5. At width 20 even 5 needs 25, so the result is 3.
  if (l > 5 && 5 * l <= sectorWidth) return patternResolution;
  const int64_t capped = std::min<int64_t>(l, 5);
  return 5 * capped <= sectorWidth ? static_cast<int32_t>(capped) : 3;
}

LongPoint RGSUnitChart::ConvertToLocation(unsigned char code, LongPoint origin, int32_t resolution) const {
  const int32_t rotation = forceChart != nullptr ? forceChart->GetRotation() : 0;
  const LongPoint place = RGSApplySymmetry(RGSCodePlace(code), rotation);
  return LongPoint{ClampToLong(static_cast<int64_t>(origin.x) + static_cast<int64_t>(place.x) * resolution),
                   ClampToLong(static_cast<int64_t>(origin.y) + static_cast<int64_t>(place.y) * resolution)};
}

// Rectangle edges are inclusive, so left 2 and right 4 cover three columns. The bounds test must
// come first because the loop reads cells unchecked.
bool RGSUnitChart::CheckFootprint(LongPoint /*unused*/, const ZVLRect* rect) const {
  if (rect->top < 0 || rect->left < 0 || rect->bottom >= cells.Height() || rect->right >= cells.Width()) return false;
  for (int32_t y = rect->top; y <= rect->bottom; ++y)
    for (int32_t x = rect->left; x <= rect->right; ++x)
      if (cells.At(x, y).value != kUnitNone) return false;
  return true;
}

int32_t RGSUnitChart::GetLair(LongPoint cell) const {
  return lairs.Contains(cell.x, cell.y) ? lairs.At(cell.x, cell.y) : -1;
}
