#pragma once
// The terrain chart, fourth stage of map generation: every cell gets a
// surface type (the key of a surface pattern of the current constant set),
// drawn from the terrain pattern of the cell's region. The cells are drawn
// in the order of one RGSRandomizer, one weighted draw per cell, so the
// chart makes width x height + width x height draws from RGSRnd().
//
// Belongs to the mission template for one generation; the template and the
// region chart are borrowed (never owned) and read only while it is built.
// Game thread only.

#include <cstdint>

#include "rgscellchart.h"
#include "zvpoint.h"

class RGSDistributionPattern;
class RGSMissionTemplate;
class RGSRegionChart;

class RGSTerrainChart : public RGSCellChart {
 public:
  // Builds the whole chart from the region chart's regions.
  RGSTerrainChart(RGSRegionChart* regionChart, LongPoint size, int32_t seed, RGSMissionTemplate& mission);
  RGSTerrainChart(const RGSTerrainChart&) = default;
  RGSTerrainChart& operator=(const RGSTerrainChart&) = default;
  ~RGSTerrainChart() override;

  int32_t DisplayChart() const override { return 1; }

  // The type of one weighted selection of the pattern (one draw; an empty
  // pattern gives "NONE"). The cell plays no part.
  uint32_t GenerateSurface(RGSDistributionPattern pattern, LongPoint cell);

  // A cell's surface type. Outside the chart: "NONE" read, nothing set (0).
  int32_t SetCellSurface(LongPoint p, uint32_t surface);
  uint32_t GetCellSurface(LongPoint p) const;

  // Charts are built once; answers 1 and changes nothing.
  int32_t Regenerate(int32_t /*seed*/) { return 1; }

  RGSMissionTemplate& GetTemplate() const { return *mTemplate; }

 private:
  RGSMissionTemplate* mTemplate;
};
