/*
 * Turns commands for units into message objects and hands them to the global message manager, so
 * nothing here changes a unit directly. Each message names its units by identifier rather than by
 * pointer. The level argument is not used. The manager instance must be set and the commanded unit
 * must not be null before a call, while a target or building may be null.
 */
#include "unitmessages.h"

#include "ge_unit.h"
#include "messagemanager.h"

namespace {
// A null unit becomes 0, the value the action orders also take as having no target.
uint32_t IDOf(GenUnit* unit) { return unit ? unit->GetID() : 0; }
}  // namespace

void SendHalt(GE_Level*, GenUnit* unit, uint32_t scriptID, int32_t info) {
  gpMessageManagerInstance->SendMessage(new HaltMessage(unit->GetID(), scriptID, info));
}

void SendFollowPath(GE_Level*, GenUnit* unit, uint32_t scriptID, ZVPoint point, int32_t minRange, int32_t info) {
  // Here the point carries the destination and the target and action identifiers are 0; the two
  // follow-unit commands send the same message class with an empty point.
  gpMessageManagerInstance->SendMessage(new MoveMessage(unit->GetID(), scriptID, 0, point, minRange, 0, 0, info, 0));
}

void SendFollowUnit(GE_Level*, GenUnit* unit, uint32_t scriptID, GenUnit* target, int32_t minRange,
                    int32_t maxRange, int32_t info) {
  gpMessageManagerInstance->SendMessage(
      new MoveMessage(unit->GetID(), scriptID, IDOf(target), ZVPoint{}, minRange, maxRange, 0, info, 0));
}

void SendFollowUnitWithAction(GE_Level*, GenUnit* unit, uint32_t scriptID, GenUnit* target, uint32_t actionID,
                              int32_t info, int32_t actionPart) {
  gpMessageManagerInstance->SendMessage(
      new MoveMessage(unit->GetID(), scriptID, IDOf(target), ZVPoint{}, 0, 0, actionID, info, actionPart));
}

void SendAction(GE_Level*, GenUnit* unit, uint32_t scriptID, uint32_t actionID, GenUnit* target, ZVPoint point,
                int32_t info, int32_t actionPart) {
  gpMessageManagerInstance->SendMessage(
      new ActionMessage(unit->GetID(), scriptID, IDOf(target), point, actionID, info, actionPart));
}

void SendEnterBuilding(GE_Level*, GenUnit* unit, uint32_t scriptID, GenUnit* building, int32_t info) {
  gpMessageManagerInstance->SendMessage(new EnterBuildingMessage(unit->GetID(), scriptID, IDOf(building), info));
}

void SendExitBuilding(GE_Level*, GenUnit* unit, uint32_t scriptID, int32_t info) {
  gpMessageManagerInstance->SendMessage(new ExitBuildingMessage(unit->GetID(), scriptID, info));
}
