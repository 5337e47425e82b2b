/*
 * Builds a chart of terrain surfaces: the constructor visits cells of a region chart in random
 * order, looks up the terrain pattern of each visited cell's region and stores one random pick
 * from it.
 */
#include "rgsterrainchart.h"

#include "rgschartcells.h"
#include "rgscnstn.h"
#include "rgsdistpattern.h"

RGSTerrainChart::RGSTerrainChart(RGSRegionChart* regionChart, LongPoint size, int32_t seed,
                                 RGSMissionTemplate& mission)
    : RGSCellChart(seed, size), mTemplate(&mission) {
  RGSVisitInRandomOrder(mission, *regionChart, size, seed, [this](LongPoint p, const RGSRegion& region) {
    SetCellSurface(p, GenerateSurface(RGSConstant().GetTerrainPattern(region.GetRegionTerrainPattern()), p));
  });
}

RGSTerrainChart::~RGSTerrainChart() = default;

// The cell is ignored, so neighbouring surfaces have no influence on the pick.
uint32_t RGSTerrainChart::GenerateSurface(RGSDistributionPattern pattern, LongPoint /*cell*/) {
  return pattern.MakeRandomSelection().GetType();
}

int32_t RGSTerrainChart::SetCellSurface(LongPoint p, uint32_t surface) { return RGSSetCellValue(*this, p, surface); }

uint32_t RGSTerrainChart::GetCellSurface(LongPoint p) const { return RGSCellValue(*this, p, ZVMakeID("NONE")); }
