// The building and recruit price rule.
#include "gamedesc.h"
#include "ge_unit.h"
#include "gs_descparts.h"
#include "gs_figurecost.h"
#include "zverror.h"

bool FigureCost(uint32_t type, int32_t* cost) {
  *cost = 0;
  GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  if (desc == nullptr) {
    WriteErrLog("FigureCost: type 0x%08X unknown\r\n", type);
    return false;
  }
  if (const auto* vehicle = dynamic_cast<const VehicleDesc*>(desc->GetGamePart())) *cost = vehicle->cost;
  return true;
}
