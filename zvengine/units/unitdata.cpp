// What a unit's description lets it do: its movement types and their
// rates, its weapons, and the rates and image sets of its actions.

#include "actiondesc.h"
#include "gamedesc.h"
#include "ge_classcast.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvimage.h"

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

// The slots of a description that has them; null also when a record of
// the right subtype lacks its unit part, which then lists nothing.
GameDescEntry* MovementSlots(GameDescData* desc) {
  GameDescSubPart* part = desc->GetEnginePart();
  CommonUnitDesc_Engine* unit = part ? part->AsUnitPart() : nullptr;
  return unit ? unit->MovementSlots() : nullptr;
}

GameDescEntry* WeaponSlots(GameDescData* desc) {
  GameDescSubPart* part = desc->GetEnginePart();
  CommonUnitDesc_Engine* unit = part ? part->AsUnitPart() : nullptr;
  return unit ? unit->WeaponSlots() : nullptr;
}

GameDescEntry* MovementPart(GameDescData* desc) { return HasMovementEntries(desc) ? MovementSlots(desc) : nullptr; }

// The rates of the cached movement description; a unit that cannot move
// has no business asking for them.
MovementDesc_Linear_Engine* CachedMovement(GameDescData* move) {
  auto* e = move ? GE_ClassCast<MovementDesc_Linear_Engine>(move->GetEnginePart()) : nullptr;
  if (e == nullptr) debugfail(__LINE__, "unitdata");
  return e;
}

}  // namespace

// ---- movement

GameDescData* GenUnit::GetMovementDesc(uint32_t type) {
  GameDescEntry* slots = MovementPart(mObject.mpDesc);
  if (slots == nullptr) return nullptr;
  // A movement slot's key is its movement type.
  for (int32_t i = 0; i < 8; ++i)
    if (slots[i].mValue == type) return slots[i].mpDesc;
  return nullptr;
}

GameDescData* GenUnit::GetMovementDescIndexed(int32_t index, uint32_t* type) {
  GameDescEntry* slots = MovementPart(mObject.mpDesc);
  if (slots == nullptr || index < 0 || index > 7) return nullptr;
  if (type) *type = slots[index].mValue;
  return slots[index].mpDesc;
}

int32_t GenUnit::HasMovementType(uint32_t type) {
  if (!HasMovementEntries(mObject.mpDesc)) debugfail(__LINE__, "unitdata");
  GameDescEntry* slots = MovementSlots(mObject.mpDesc);
  if (slots == nullptr) return 0;
  for (int32_t i = 0; i < 8; ++i)
    if (slots[i].mValue == type) return i + 1;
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
  GameDescEntry* slots = WeaponSlots(mObject.mpDesc);
  if (slots == nullptr) return nullptr;
  if (mode == 1) {
    for (int32_t i = 0; i < 2; ++i)
      if (slots[i].mID == value) return slots[i].mpDesc;
    return nullptr;
  }
  return value < 2 ? slots[value].mpDesc : nullptr;
}

// ---- actions

int32_t GenUnit::GetActionRate(ActionDesc* action) {
  if (action == nullptr) debugfail(__LINE__, "unitdata");
  const ActionDesc_Std_Engine* e = action->GetStd();
  return e ? e->mRate : 0;
}

// A lookup of an unknown action gives no description: no set then.
bool GenUnit::GetActionIMAGID(ActionDesc* action, uint32_t* setID) {
  if (action == nullptr) return false;
  if (setID) *setID = action->GetStd() ? action->GetStd()->mIMAGID : 0;
  return true;
}

// Action parts run on stack 2, whatever the action.
int32_t GenUnit::GetActionPartOrderStackID(ActionDesc*, uint32_t) { return 2; }
int32_t GenUnit::GetActionPartOrderStackID(uint32_t, uint32_t) { return 2; }

// Shows the action's set. Part 0 carries on with its frame when the new
// set is of a family the old one shares (a walk turning into a walk that
// attacks); any other part starts its action from frame 0.
bool GenUnit::SetupActionIMAG(ActionDesc* action, uint32_t part) {
  if (action == nullptr) debugfail(__LINE__, "unitdata");
  uint32_t set = 0;
  if (!GetActionIMAGID(action, &set) || set == 0 || mpUnitIMG == nullptr) return false;
  const uint32_t before = part == 0 ? mpUnitIMG->GetFamilyBits() : 0;
  UnitIMGPartEntry* entry = mpUnitIMG->PartEntry(part, 0);
  const int32_t frame = entry ? entry->GetFrame() : 0;
  const bool shown = mpUnitIMG->SetDisplaySet(set, 0);
  const uint32_t after = part == 0 ? mpUnitIMG->GetFamilyBits() : 0;
  mpUnitIMG->SetFrame(part, (before & after) != 0 ? frame : 0);
  return shown;
}

// The animations end with the action; an action that has a closing set
// (a sword sheathed) plays it once from the direction the unit shows.
void GenUnit::ActionComplete(OrderEntry* order) {
  ClearAnimationOrders(0, 0xFFFFFFFFu, 1);
  if (order == nullptr || order->GetType() != kOrderInitAction || gpActionTypeList == nullptr) return;
  auto* action = dynamic_cast<ActionDesc*>(gpActionTypeList->Find(static_cast<OrderInitAction*>(order)->GetActionID()));
  if (action == nullptr || action->GetCompletionIMAGID() == 0) return;
  if (mpUnitIMG) mpUnitIMG->DisplayDirToFacingDir();
  GiveAnimateOrder(this, action->GetCompletionIMAGID(), 0, 0, 0, -1);
}

// The rate is the delay of the shown set's animation record, in
// milliseconds per frame; 100 wherever the image has none to give.
int32_t GenUnit::GetAnimationRate(int32_t part, uint32_t) {
  constexpr int32_t kNormalRate = 100;
  if (mpUnitIMG == nullptr || part < 0 || part >= mpUnitIMG->GetPartCount()) return kNormalRate;
  UnitIMGPartEntry* entry = mpUnitIMG->PartEntryIndexed(part);
  const ZVImageSet* set = entry->GetIMAGSet();
  const ZVImageAnimation* animation = set ? set->GetAnimation() : nullptr;
  return animation && animation->delay != 0 ? animation->delay : kNormalRate;
}

MovementDesc_Linear_Engine* GE_UnitMovement(GenUnit* unit) {
  GameDescData* move = unit ? unit->GetMovementDesc() : nullptr;
  return move ? GE_ClassCast<MovementDesc_Linear_Engine>(move->GetEnginePart()) : nullptr;
}
