#pragma once
// AdjustForNeighbors of the surface and landscape charts: AdjustDist of a
// pattern with each neighbour of p inside the chart, in the order E, NE,
// SE, W, NW, SW, S, N, the order the stored patterns' weights assume.

#include "rgscellchart.h"
#include "rgsdistpattern.h"

inline void RGSAdjustForNeighbors(const RGSCellChart& chart, RGSDistributionPattern& pattern, LongPoint p) {
  static constexpr LongPoint kOffsets[8] = {{1, 0}, {1, -1}, {1, 1}, {-1, 0}, {-1, -1}, {-1, 1}, {0, 1}, {0, -1}};
  for (const LongPoint o : kOffsets) {
    const RGSCell* cell = chart.GetCell({p.x + o.x, p.y + o.y});
    if (cell != nullptr) pattern.AdjustDist(*cell);
  }
}
