/*
 * Logs the unit's ID, or 0 for none, with the flag and reports success without giving an order.
 */
#include <string>

#include "ge_unit.h"
#include "gs_orderstack.h"
#include "gs_seamlog.h"

int32_t GiveMinimapAnimateOrder(GenUnit* unit, bool on) {
  GS_LogSeamCall("GiveMinimapAnimateOrder " + std::to_string(unit != nullptr ? unit->GetID() : 0) + " " +
                 (on ? "1" : "0"));
  return 1;
}
