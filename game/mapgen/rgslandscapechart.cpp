/*
 * Builds a chart whose cells hold landscape choices as indexes into distribution patterns. The
 * constructor does the filling: for each cell visited it finds the region's landscape pattern,
 * draws an index from it and stores that index.
 */
#include "rgslandscapechart.h"

#include "rgschartcells.h"
#include "rgscnstn.h"
#include "rgsdistpattern.h"

RGSLandscapeChart::RGSLandscapeChart(RGSRegionChart* regionChart, LongPoint size, int32_t seed,
                                     RGSMissionTemplate& mission)
    : RGSCellChart(seed, size), mTemplate(&mission) {
  RGSVisitInRandomOrder(mission, *regionChart, size, seed, [this](LongPoint p, const RGSRegion& region) {
    // The stored index has meaning only within this pattern, so whoever reads the cell must look
    // up the same region's pattern to resolve it.
    RGSDistributionPattern& pattern = RGSConstant().GetLandscapePattern(region.GetRegionLandscapePattern());
    SetCellMobjectIndex(p, GenerateMobjectIndex(pattern, p));
  });
}

RGSLandscapeChart::~RGSLandscapeChart() = default;

int32_t RGSLandscapeChart::GenerateMobjectIndex(RGSDistributionPattern& pattern, LongPoint /*cell*/) {
  return pattern.MakeRandomIndexSelection();
}

int32_t RGSLandscapeChart::SetCellMobjectIndex(const LongPoint& p, int32_t index) {
  // The index lives in the value field the other charts use for
  // identifiers.
  return RGSSetCellValue(*this, p, static_cast<uint32_t>(index));
}

int32_t RGSLandscapeChart::GetCellMobject(const LongPoint& p) const {
  return static_cast<int32_t>(RGSCellValue(*this, p, static_cast<uint32_t>(-1)));
}

void RGSLandscapeChart::AdjustForNeighbors(RGSDistributionPattern& pattern, LongPoint p) const {
  RGSAdjustForNeighbors(*this, pattern, p);
}
