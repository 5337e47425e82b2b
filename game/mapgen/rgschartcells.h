#pragma once
// Cell helpers the later charts share: a cell's value read and written by
// point (outside the chart: the fallback read, nothing written, 0), the
// neighbour adjustment of a pattern, and the visit of every cell in one
// random order with the region the region chart gives it.

#include <cstdint>

#include "rgscellchart.h"
#include "rgsdistpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsrandomizer.h"
#include "rgsregionchart.h"

inline uint32_t RGSCellValue(const RGSCellChart& chart, LongPoint p, uint32_t outside) {
  const RGSCell* cell = chart.GetCell(p);
  return cell != nullptr ? cell->value : outside;
}

inline int32_t RGSSetCellValue(RGSCellChart& chart, LongPoint p, uint32_t value) {
  RGSCell* cell = chart.GetCell(p);
  if (cell == nullptr) return 0;
  cell->value = value;
  return 1;
}

// AdjustDist of a pattern with each neighbour of p inside the chart, in the
// order E, NE, SE, W, NW, SW, S, N, the order the stored patterns' weights
// assume.
inline void RGSAdjustForNeighbors(const RGSCellChart& chart, RGSDistributionPattern& pattern, LongPoint p) {
  static constexpr LongPoint kOffsets[8] = {{1, 0}, {1, -1}, {1, 1}, {-1, 0}, {-1, -1}, {-1, 1}, {0, 1}, {0, -1}};
  for (const LongPoint o : kOffsets) {
    const RGSCell* cell = chart.GetCell({p.x + o.x, p.y + o.y});
    if (cell != nullptr) pattern.AdjustDist(*cell);
  }
}

// The template's region at a cell of the region chart. The later charts
// are built over the template's size, as the region chart is; a cell the
// region chart lacks reads as region "NONE" rather than outside its grid.
inline RGSRegion& RGSRegionAt(RGSMissionTemplate& mission, const RGSRegionChart& regionChart, LongPoint p) {
  const uint32_t type = regionChart.GetCell(p) != nullptr ? regionChart.GetCellRegion(p) : ZVMakeID("NONE");
  return mission.GetRegion(type);
}

// Builds an RGSRandomizer over the size (its w x h draws) and calls
// visit(cell, region) for every cell in its order. The draws that visit
// makes then spread over the map in that order, which every stored map
// relies on.
template <class Visit>
void RGSVisitInRandomOrder(RGSMissionTemplate& mission, const RGSRegionChart& regionChart, LongPoint size,
                           int32_t seed, Visit visit) {
  const RGSRandomizer order(size, seed);
  const int32_t count = size.x > 0 && size.y > 0 ? size.x * size.y : 0;
  for (int32_t i = 0; i < count; ++i) {
    const LongPoint p = order[i];
    visit(p, RGSRegionAt(mission, regionChart, p));
  }
}
