// Stand-ins until the timed building orders land: each logs its call and
// answers 1 (0 for a null unit).
#include <string>

#include "ge_unit.h"
#include "gs_orderstack.h"
#include "gs_seamlog.h"

namespace {
// The logged line is the operation's name and the unit's ID, such as "GiveOrder_Gamble 17"; a null
// unit is logged as 0.
int32_t LogGive(const char* name, GenUnit* unit) {
  GS_LogSeamCall(std::string(name) + " " + std::to_string(unit != nullptr ? unit->GetID() : 0));
  return unit != nullptr ? 1 : 0;
}
}  // namespace

// These define the same members as gs_delayedorders.cpp, so a program can link only one of the
// two. No order reaches a stack here, whatever the answer says, and the delay, item and flags are
// not logged.
int32_t GS_OrderProcessor::GiveOrder_Delayed(GenUnit* unit, int32_t, uint32_t, uint32_t, uint32_t) {
  return LogGive("GiveOrder_Delayed", unit);
}
int32_t GS_OrderProcessor::GiveOrder_Gamble(GenUnit* unit) { return LogGive("GiveOrder_Gamble", unit); }
int32_t GS_OrderProcessor::GiveOrder_MarketDay(GenUnit* unit) { return LogGive("GiveOrder_MarketDay", unit); }
int32_t GS_OrderProcessor::GiveOrder_Research(GenUnit* unit, uint32_t) { return LogGive("GiveOrder_Research", unit); }
int32_t GS_OrderProcessor::GiveOrder_RubbleRemoval(GenUnit* unit) {
  return LogGive("GiveOrder_RubbleRemoval", unit);
}
int32_t GS_OrderProcessor::GiveOrder_WizTowerEnchant(GenUnit* unit, uint32_t) {
  return LogGive("GiveOrder_WizTowerEnchant", unit);
}
