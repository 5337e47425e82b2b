#pragma once
// The landscape chart, sixth stage of map generation: for every cell the
// index of one node of the landscape pattern of the cell's region (a node
// names a map-object pattern and the size of its clumps). The index is kept
// in the cell's value. One RGSRandomizer, then one weighted draw per cell.
//
// Belongs to the mission template for one generation; the template and the
// region chart are borrowed and read only while it is built. Game thread
// only.

#include <cstdint>

#include "rgscellchart.h"
#include "zvpoint.h"

class RGSDistributionPattern;
class RGSMissionTemplate;
class RGSRegionChart;

class RGSLandscapeChart : public RGSCellChart {
 public:
  RGSLandscapeChart(RGSRegionChart* regionChart, LongPoint size, int32_t seed, RGSMissionTemplate& mission);
  RGSLandscapeChart(const RGSLandscapeChart&) = default;
  RGSLandscapeChart& operator=(const RGSLandscapeChart&) = default;
  ~RGSLandscapeChart() override;

  int32_t DisplayChart() const override { return 1; }

  // One weighted index selection of the pattern (one draw; 0 when empty).
  int32_t GenerateMobjectIndex(RGSDistributionPattern& pattern, LongPoint cell);

  // A cell's node index. Outside the chart: -1 read, nothing set (0).
  int32_t SetCellMobjectIndex(const LongPoint& p, int32_t index);
  int32_t GetCellMobject(const LongPoint& p) const;

  // As the surface chart's: AdjustDist with each neighbour inside the chart.
  void AdjustForNeighbors(RGSDistributionPattern& pattern, LongPoint p) const;

  int32_t Regenerate(int32_t /*seed*/) { return 1; }

  RGSMissionTemplate& GetTemplate() const { return *mTemplate; }

 private:
  RGSMissionTemplate* mTemplate;
};
