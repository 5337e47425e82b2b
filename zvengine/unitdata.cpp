// A unit's movement and what it is told to do.

#include "gamedesc.h"
#include "ge_unit.h"

namespace {

// The movement entries of a description of subtype 1 to 3; null otherwise.
UnitDesc_Engine* MovementPart(GameDescData* desc) {
  if (desc == nullptr) return nullptr;
  const int32_t sub = desc->GetSubType();
  if (sub < GEDESC_PROJECTILE || sub > GEDESC_UNIT_ALT) return nullptr;
  return dynamic_cast<UnitDesc_Engine*>(desc->GetEnginePart());
}

}  // namespace

GameDescData* GenUnit::GetMovementDesc(uint32_t type) {
  UnitDesc_Engine* e = MovementPart(mObject.mpDesc);
  if (e == nullptr) return nullptr;
  for (const GEDescLink& m : e->mMovement)
    if (m.mID == type) return m.mpDesc;
  return nullptr;
}

GameDescData* GenUnit::GetMovementDescIndexed(int32_t index, uint32_t* type) {
  UnitDesc_Engine* e = MovementPart(mObject.mpDesc);
  if (e == nullptr || index < 0 || index > 7) return nullptr;
  if (type) *type = e->mMovement[index].mID;
  return e->mMovement[index].mpDesc;
}

bool GenUnit::SetMovementType(uint32_t type) {
  GameDescData* move = GetMovementDesc(type);
  if (move == nullptr) return false;
  mpMovementDesc = move;
  mObject.mMovementType = type;
  return true;
}

// The code of these comes with the unit's commands.
int32_t GenUnit::HasMovementType(uint32_t) { return 0; }
GameDescData* GenUnit::GetWeaponDesc(uint32_t, int32_t) { return nullptr; }
void GenUnit::EnterBuilding(uint32_t, GenUnit*, int32_t) {}
void GenUnit::ExitBuilding(uint32_t, int32_t) {}
void GenUnit::Action(uint32_t, int32_t, GenUnit*, ZVPoint, int32_t) {}
void GenUnit::ActionComplete(OrderEntry*) {}
bool GenUnit::SetupActionIMAG(ActionDesc*, uint32_t) { return false; }
bool GenUnit::GetActionIMAGID(ActionDesc*, uint32_t*) { return false; }
int32_t GenUnit::GetActionPartOrderStackID(ActionDesc*, uint32_t) { return 0; }
int32_t GenUnit::GetActionPartOrderStackID(uint32_t, uint32_t) { return 0; }
int32_t GenUnit::GetActionRate(ActionDesc*) { return 0; }
void GenUnit::Halt(uint32_t, int32_t) {}
void GenUnit::FollowPath(uint32_t, ZVPoint, int32_t, int32_t) {}
void GenUnit::FollowUnit(uint32_t, GenUnit*, int32_t, int32_t, int32_t) {}
void GenUnit::FollowUnitWithAction(uint32_t, GenUnit*, int32_t, int32_t, int32_t) {}
int32_t GenUnit::GetAnimationRate(int32_t, uint32_t) { return 0; }
int32_t GenUnit::GetMoveRate() { return 0; }
int32_t GenUnit::GetTurnRate() { return 0; }
