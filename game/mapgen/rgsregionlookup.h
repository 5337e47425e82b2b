#pragma once
// The template's region at a cell of the region chart, for the charts that
// follow it. Those charts are built over the template's size, as the region
// chart is; a cell the region chart lacks reads as region "NONE" rather
// than outside its grid.

#include "rgsmissiontemplate.h"
#include "rgsregionchart.h"

inline RGSRegion& RGSRegionAt(RGSMissionTemplate& mission, const RGSRegionChart& regionChart, LongPoint p) {
  const uint32_t type = regionChart.GetCell(p) != nullptr ? regionChart.GetCellRegion(p) : ZVMakeID("NONE");
  return mission.GetRegion(type);
}
