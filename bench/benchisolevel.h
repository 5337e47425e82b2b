#pragma once
// The isometric world of the unit benchmarks: a square level whose units
// are isometric, and a unit description showing one image of the libraries
// already open.

#include <cstdint>

#include "gamedesc.h"
#include "ge_level.h"
#include "isogenunit.h"

class BenchIsoLevel : public GE_Level {
 public:
  explicit BenchIsoLevel(int32_t cells) : GE_Level(cells * 32, cells * 32, 0, nullptr) {}
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new IsoGenUnit(this, kind); }
};

// Makes the unit description list (when there is none) and adds a unit
// description of that identifier showing the image.
inline void AddBenchUnitDesc(uint32_t descID, const char* name, uint32_t imageID) {
  if (!gpUnitTypeList) GE_UnitDescManager_Init();
  auto* desc = new GameDescData(descID, GEDESC_UNIT, name);
  auto* engine = new UnitDesc_Engine;
  engine->mImageID = imageID;
  desc->SetEnginePart(engine);
  gpUnitTypeList->Add(desc);
}
