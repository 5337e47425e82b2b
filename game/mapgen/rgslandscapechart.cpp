#include "rgslandscapechart.h"

#include "rgscnstn.h"
#include "rgsdistpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsneighbouradjust.h"
#include "rgsrandomizer.h"
#include "rgsregionlookup.h"

RGSLandscapeChart::RGSLandscapeChart(RGSRegionChart* regionChart, LongPoint size, int32_t seed,
                                     RGSMissionTemplate& mission)
    : RGSCellChart(seed, size), mTemplate(&mission) {
  const RGSRandomizer order(size, seed);
  const int32_t count = cells.Width() * cells.Height();
  for (int32_t i = 0; i < count; ++i) {
    const LongPoint p = order[i];
    const RGSRegion& region = RGSRegionAt(mission, *regionChart, p);
    RGSDistributionPattern& pattern = RGSConstant().GetLandscapePattern(region.GetRegionLandscapePattern());
    SetCellMobjectIndex(p, GenerateMobjectIndex(pattern, p));
  }
}

RGSLandscapeChart::~RGSLandscapeChart() = default;

int32_t RGSLandscapeChart::GenerateMobjectIndex(RGSDistributionPattern& pattern, LongPoint /*cell*/) {
  return pattern.MakeRandomIndexSelection();
}

int32_t RGSLandscapeChart::SetCellMobjectIndex(const LongPoint& p, int32_t index) {
  RGSCell* cell = GetCell(p);
  if (cell == nullptr) return 0;
  // The index lives in the value field the other charts use for
  // identifiers.
  cell->value = static_cast<uint32_t>(index);
  return 1;
}

int32_t RGSLandscapeChart::GetCellMobject(const LongPoint& p) const {
  const RGSCell* cell = GetCell(p);
  return cell != nullptr ? static_cast<int32_t>(cell->value) : -1;
}

void RGSLandscapeChart::AdjustForNeighbors(RGSDistributionPattern& pattern, LongPoint p) const {
  RGSAdjustForNeighbors(*this, pattern, p);
}
