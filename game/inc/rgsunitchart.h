#pragma once
// The unit chart: the second stage of map generation, one cell per map
// cell. Each force of the force chart has its units placed inside its
// sector on a centred 5 x 5 grid of positions, spaced by the unit
// pattern's resolution; a cell holds the unit type and the force's owner,
// and beside it the lair key of a unit that has lair data. Keeps a pointer
// to the force chart it was built from (not owned; it must outlive this
// chart). Game thread only.

#include <cstdint>

#include "array2d.h"
#include "rgscellchart.h"
#include "zvpoint.h"
#include "zvrect.h"

class RGSForceChart;
class RGSMissionTemplate;

class RGSUnitChart : public RGSCellChart {
 public:
  // The default cell chart, no lairs and no force chart.
  RGSUnitChart();
  // Builds the chart. Draws: one per unit with two or more free cells,
  // sectors column by column, units in pattern order.
  RGSUnitChart(const RGSForceChart* forceChart, RGSMissionTemplate& mission, LongPoint size, int32_t seed);
  RGSUnitChart(const RGSUnitChart& other);
  RGSUnitChart& operator=(const RGSUnitChart& other);
  ~RGSUnitChart() override;

  int32_t DisplayChart() const override { return 1; }
  int32_t Regenerate(int32_t /*unused*/) { return 1; }

  // The resolution a unit pattern's resolution becomes in a sector of that
  // width.
  static int32_t ResolveResolution(int32_t patternResolution, int32_t sectorWidth);

  // The cell of a code on the grid at origin with that spacing, under the
  // force chart's symmetry (clamped to the 32-bit range).
  LongPoint ConvertToLocation(unsigned char code, LongPoint origin, int32_t resolution) const;
  // True when the rectangle (right and bottom inclusive) lies inside the
  // chart and every cell in it is "NONE". The point is not used.
  bool CheckFootprint(LongPoint unused, const ZVLRect* rect) const;
  // The lair key of the unit in the cell, or -1 (also outside the chart).
  int32_t GetLair(LongPoint cell) const;

  const RGSForceChart* GetForceChart() const { return forceChart; }

 private:
  Array2D<int32_t> lairs;
  const RGSForceChart* forceChart = nullptr;
};
