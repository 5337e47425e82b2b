// Stand-in until the combat signal order lands: logs the call and answers 1.
#include <string>

#include "ge_unit.h"
#include "gs_orderstack.h"
#include "gs_seamlog.h"

int32_t GS_OrderProcessor::GiveOrder_CombatSignal(GenUnit* unit, int32_t start, int32_t end, int32_t, uint32_t,
                                                  uint32_t, uint32_t) {
  GS_LogSeamCall("GiveOrder_CombatSignal " + std::to_string(unit != nullptr ? unit->GetID() : 0) + " " +
                 std::to_string(start) + " " + std::to_string(end));
  return unit != nullptr ? 1 : 0;
}
