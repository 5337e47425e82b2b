#pragma once
// Registers a unit description in the global unit list (made when there is
// none) and answers its engine part, for the tests to fill in further.

#include <cstdint>

#include "gamedesc.h"

inline UnitDesc_Engine& AddTestUnitDesc(uint32_t id, const char* shortName, int32_t subType = GEDESC_UNIT,
                                        uint32_t engineFlags = 0, uint32_t imageID = 0) {
  GE_UnitDescManager_Init();
  auto* desc = new GameDescData(id, subType, shortName);
  auto* engine = new UnitDesc_Engine;
  engine->mEngineFlags = engineFlags;
  engine->mImageID = imageID;
  desc->SetEnginePart(engine);
  gpUnitTypeList->Add(desc);
  return *engine;
}
