#include "rgsterrainchart.h"

#include "rgscnstn.h"
#include "rgsdistpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsrandomizer.h"
#include "rgsregionlookup.h"

RGSTerrainChart::RGSTerrainChart(RGSRegionChart* regionChart, LongPoint size, int32_t seed,
                                 RGSMissionTemplate& mission)
    : RGSCellChart(seed, size), mTemplate(&mission) {
  // The cells are drawn in random order so that the sequence of draws is
  // spread over the map; the draws decide every map, so keep the order.
  const RGSRandomizer order(size, seed);
  const int32_t count = cells.Width() * cells.Height();
  for (int32_t i = 0; i < count; ++i) {
    const LongPoint p = order[i];
    const RGSRegion& region = RGSRegionAt(mission, *regionChart, p);
    const RGSDistributionPattern pattern = RGSConstant().GetTerrainPattern(region.GetRegionTerrainPattern());
    SetCellSurface(p, GenerateSurface(pattern, p));
  }
}

RGSTerrainChart::~RGSTerrainChart() = default;

uint32_t RGSTerrainChart::GenerateSurface(RGSDistributionPattern pattern, LongPoint /*cell*/) {
  return pattern.MakeRandomSelection().GetType();
}

int32_t RGSTerrainChart::SetCellSurface(LongPoint p, uint32_t surface) {
  RGSCell* cell = GetCell(p);
  if (cell == nullptr) return 0;
  cell->value = surface;
  return 1;
}

uint32_t RGSTerrainChart::GetCellSurface(LongPoint p) const {
  const RGSCell* cell = GetCell(p);
  return cell != nullptr ? cell->value : ZVMakeID("NONE");
}
