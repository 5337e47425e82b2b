// What a unit's description lets it do: its movement types and their
// rates, its weapons, and the rates and image sets of its actions.

#include "gamedesc.h"
#include "ge_unit.h"
#include "zverror.h"

namespace {

// Only projectiles and the two unit subtypes carry movement entries.
bool HasMovementEntries(const GameDescData* desc) {
  if (desc == nullptr) return false;
  const int32_t sub = desc->GetSubType();
  return sub >= GEDESC_PROJECTILE && sub <= GEDESC_UNIT_ALT;
}

// Weapons only come with the two unit subtypes.
bool HasWeaponEntries(const GameDescData* desc) {
  if (desc == nullptr) return false;
  const int32_t sub = desc->GetSubType();
  return sub == GEDESC_UNIT || sub == GEDESC_UNIT_ALT;
}

// The entries of a description that has them; null also when a record of
// the right subtype lacks its unit part, which then lists nothing.
UnitDesc_Engine* Entries(GameDescData* desc) {
  return dynamic_cast<UnitDesc_Engine*>(desc->GetEnginePart());
}

UnitDesc_Engine* MovementPart(GameDescData* desc) { return HasMovementEntries(desc) ? Entries(desc) : nullptr; }

// The rates of the cached movement description; a unit that cannot move
// has no business asking for them.
MovementDesc_Linear_Engine* CachedMovement(GameDescData* move) {
  auto* e = move ? dynamic_cast<MovementDesc_Linear_Engine*>(move->GetEnginePart()) : nullptr;
  if (e == nullptr) debugfail(__LINE__, "unitdata");
  return e;
}

}  // namespace

// ---- movement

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

int32_t GenUnit::HasMovementType(uint32_t type) {
  if (!HasMovementEntries(mObject.mpDesc)) debugfail(__LINE__, "unitdata");
  UnitDesc_Engine* e = Entries(mObject.mpDesc);
  if (e == nullptr) return 0;
  for (int32_t i = 0; i < 8; ++i)
    if (e->mMovement[i].mID == type) return i + 1;
  return 0;
}

bool GenUnit::SetMovementType(uint32_t type) {
  GameDescData* move = GetMovementDesc(type);
  if (move == nullptr) return false;
  mpMovementDesc = move;
  mObject.mMovementType = type;
  return true;
}

int32_t GenUnit::GetMoveRate() { return CachedMovement(mpMovementDesc)->mMoveRate; }
int32_t GenUnit::GetTurnRate() { return CachedMovement(mpMovementDesc)->mTurnRate; }

// ---- weapons

GameDescData* GenUnit::GetWeaponDesc(uint32_t value, int32_t mode) {
  if (!HasWeaponEntries(mObject.mpDesc)) debugfail(__LINE__, "unitdata");
  UnitDesc_Engine* e = Entries(mObject.mpDesc);
  if (e == nullptr) return nullptr;
  if (mode == 1) {
    for (const GEDescLink& w : e->mWeapons)
      if (w.mID == value) return w.mpDesc;
    return nullptr;
  }
  return value < 2 ? e->mWeapons[value].mpDesc : nullptr;
}

// ---- actions

int32_t GenUnit::GetActionRate(ActionDesc* action) {
  if (action == nullptr) debugfail(__LINE__, "unitdata");
  return action->mRate;
}

// A lookup of an unknown action gives no description: no set then.
bool GenUnit::GetActionIMAGID(ActionDesc* action, uint32_t* setID) {
  if (action == nullptr) return false;
  if (setID) *setID = action->mIMAGID;
  return true;
}

// Action parts run on stack 2, whatever the action.
int32_t GenUnit::GetActionPartOrderStackID(ActionDesc*, uint32_t) { return 2; }
int32_t GenUnit::GetActionPartOrderStackID(uint32_t, uint32_t) { return 2; }

// These read the unit image and come with it.
void GenUnit::ActionComplete(OrderEntry*) {}
bool GenUnit::SetupActionIMAG(ActionDesc*, uint32_t) { return false; }
// Without an image the rate is the normal 100.
int32_t GenUnit::GetAnimationRate(int32_t, uint32_t) { return 100; }
