#pragma once
// A recruitable unit type for guild tests: a hero whose game part gives
// its recruit time, with the long name the arrival message shows.

#include <cstdint>

#include "gamedesc.h"
#include "gs_descparts.h"
#include "unitdesc_builder.h"
#include "vehicles.h"

inline void AddTestRecruitType(uint32_t type, int32_t recruitTime, const char* longName) {
  AddTestUnitDesc(type, "Hero", GEDESC_UNIT_ALT);
  auto* recruit = new VehicleDesc;
  recruit->hitPoints = 30;
  recruit->extraValue = recruitTime;
  gpUnitTypeList->Find(type)->SetGamePart(recruit);
  gpUnitTypeList->Find(type)->SetLongName(longName);
}
