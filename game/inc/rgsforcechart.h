#pragma once
// The force chart: the first stage of map generation. The map is split into
// 5 x 5 sectors, one chart cell each; every force of the force layout that
// stands on the map goes to one sector, under one of eight random
// symmetries of the grid. A cell holds the force's unit-pattern id and its
// owning player (-1 for none); beside the cells, the index of the force
// node placed in each sector. Game thread only.
//
// Location codes "A" to "Y" name the 25 places row by row; any other code
// names no place on the map (off-map lairs use 1 to 8).

#include <cstdint>

#include "array2d.h"
#include "rgscellchart.h"
#include "zvpoint.h"

class RGSLayoutPattern;
class RGSMissionTemplate;

// True for the codes "A" to "Y".
inline bool RGSIsSectorCode(unsigned char code) { return code >= 'A' && code <= 'Y'; }

// The place (u, v) of a code on a 5-wide grid, before any symmetry:
// column (code - 65) % 5, row (code - 65) / 5, both rounded toward zero.
LongPoint RGSCodePlace(unsigned char code);

// Place (u, v) of the 5 x 5 grid under symmetry `rotation`; a rotation
// outside 1 to 7 acts as 0.
LongPoint RGSApplySymmetry(LongPoint place, int32_t rotation);

class RGSForceChart : public RGSCellChart {
 public:
  static constexpr int32_t kSectors = 5;

  // Builds the chart; with a size other than 5 x 5 it places nothing and
  // draws nothing. Draws: one for the rotation, then one per force node
  // with two or more free sectors.
  RGSForceChart(RGSLayoutPattern forceLayout, RGSMissionTemplate& mission, LongPoint size, int32_t seed);
  RGSForceChart(const RGSForceChart& other);
  RGSForceChart& operator=(const RGSForceChart& other);
  ~RGSForceChart() override;

  int32_t DisplayChart() const override { return 1; }
  int32_t Regenerate(int32_t /*unused*/) { return 1; }

  int32_t GetRotation() const { return rotation; }
  // The sector of a code under this chart's symmetry.
  LongPoint ConvertToLocation(unsigned char code) const;
  // The force node index placed in the sector, or -1 (also for a sector
  // outside the chart).
  int32_t GetLairIndex(LongPoint sector) const;

 private:
  Array2D<int32_t> lairIndex;
  int32_t rotation = 0;
};
