#pragma once
// The plainest unit that can stand on a level: it supplies the operations
// GenUnit leaves to the isometric unit with answers that draw and hit
// nothing (no hot spots, no copy). Tests, fuzz targets and benchmarks
// derive their units from it and override what they watch.

#include <cstdint>

#include "ge_unit.h"

class BareUnit : public GenUnit {
 public:
  BareUnit(GE_Level* level, int32_t kind) : GenUnit(level, kind) {}

  void Invalidate() override {}
  void RecalcRects(bool) override {}
  netVec3 IMG_Zscale_Hotspot(int32_t, int32_t, int32_t) override { return netVec3(); }
  bool IMG_GetHotSpots(int32_t, IMGHotSpots*, uint32_t) override { return false; }
  bool IMG_GetHotSpot(int32_t, ZVPoint*) override { return false; }
  bool IMG_GetHotSpot(int32_t, netVec3*) override { return false; }
  GenUnit* Copy() override { return nullptr; }
};
