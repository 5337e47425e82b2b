#pragma once
// A chart of cells over the map, base of the force, unit, region, terrain,
// surface, landscape and map-object charts. Every cell starts as the
// default cell ("NONE", owner 7). The chart owns its grid; a copy gets a
// grid of its own. Game thread only.

#include <cstdint>

#include "array2d.h"
#include "rgscell.h"
#include "rgschart.h"

class RGSCellChart : public RGSChart {
 public:
  RGSCellChart();
  RGSCellChart(int32_t seed, LongPoint size);
  RGSCellChart(const RGSCellChart& other);
  RGSCellChart& operator=(const RGSCellChart& other);
  virtual ~RGSCellChart();

  // The cell at p, or null when p lies outside the chart.
  RGSCell* GetCell(LongPoint p);
  const RGSCell* GetCell(LongPoint p) const;
  // Copies cell into place and answers 1; 0 and no change outside the chart.
  int32_t SetCell(const RGSCell& cell, LongPoint p);

 protected:
  Array2D<RGSCell> cells;
};
