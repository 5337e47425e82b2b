/*
 * Implements what the game adds to IsoGenUnit: setup and removal, attribute changes, paid rewards,
 * overlay stacking, clone chains, type changes and the building upgrade checks. Attribute writes
 * pass through AlterAttribute, which hands them to the base class, tells the controller and marks
 * cached displays as stale; the reward cost instead goes through the player's gold. Related units
 * are reached through numbered containers, whose entries may still be in ID form and are then
 * skipped. Setup draws from the random stream the peers share, so it has to run in the same order
 * on every machine.
 */
#include "gs_unit.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "game_misc_globals.h"
#include "gamedesc.h"
#include "ge_classcast.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "game_level.h"
#include "flagbitmap.h"
#include "gamecontroller.h"
#include "gpldispatcherhandle.h"
#include "gs_buildswitch.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unitimg.h"
#include "gs_upgradeservices.h"
#include "rgsrnd.h"
#include "obj_container.h"
#include "unitimg.h"
#include "zverror.h"

namespace {

// Unit containers the game uses.
constexpr uint32_t kChildren = 1;     // overlays and clones
constexpr uint32_t kAttachedTo = 101; // what the unit is attached to
constexpr int32_t kRewardFlagKind = 4;
const int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));

// Flags of the description's engine part as the game reads them.
constexpr uint32_t kRandomFacing = 0x4;
constexpr uint32_t kOverlayDoesNotStack = 0x1000;
// An action damaged buildings still show (second engine value).
constexpr uint32_t kDamagedBuildingAction = 240;
// Path cell size in world units.
constexpr int32_t kPathCell = 16;

constexpr int32_t kOneCell = 0x10000;  // 1.0 in 16.16
// A clone keeps off the path grid, has no script and places itself.
constexpr int32_t kCloneFlags = GEUNIT_OFF_GRID | GEUNIT_NO_AI | GEUNIT_DETACHED;

// Masks off the highest byte, which holds the fourth character, so a type matches on its first
// three characters "BBt" whatever the fourth one is.
bool IsChestType(uint32_t type) { return (type & 0x00FFFFFFu) == (ZVMakeID("BBt ") & 0x00FFFFFFu); }

// The row of a stacking overlay; 0 for any other unit.
int32_t StackingRow(GenUnit* unit) {
  GameDescData* desc = unit->GetDescPtr();
  if (desc == nullptr || desc->GetSubType() != GEDESC_OVERLAY) return 0;
  CommonUnitDesc_Engine* engine = unit->GetEngineDescPtr();
  // Only the flag rules stacking out: an overlay without an engine part still goes on to its row.
  if (engine && (engine->mEngineFlags & kOverlayDoesNotStack) != 0) return 0;
  auto* overlay = dynamic_cast<GS_OverlayDesc*>(desc->GetGamePart());
  return overlay ? overlay->row : 0;
}

// Returns the first resolved unit in the attached-to container that is a reward flag, or that is
// not one, as rewardFlag asks. The cast follows the match, so a first match that is not a GSUnit
// gives null and the search does not go on.
GSUnit* FirstAttached(GenUnit* unit, bool rewardFlag) {
  UnitContainer* list = unit->UnitContainers().FindListPtr(kAttachedTo);
  if (list == nullptr) return nullptr;
  for (UnitContainerEntry* e = list->Begin(); e != list->End(); ++e) {
    GenUnit* other = e->IsIDForm() ? nullptr : e->GetUnit();
    if (other && (other->GetType() == kRewardFlagKind) == rewardFlag) return dynamic_cast<GSUnit*>(other);
  }
  return nullptr;
}

GameController* Controller() { return GameController::Instance(); }

// The level whose teams count: the run-time data's.
GS_Level* CurrentLevel() {
  return gpRuntimeData ? dynamic_cast<GS_Level*>(gpRuntimeData->GetServerLevel()) : nullptr;
}

// Null when the unit has no level or its player is not a GS_Player, so callers test the result
// before using it.
GS_Player* PlayerOf(GenUnit* unit) {
  GE_Level* level = unit->GetLevel();
  return level ? dynamic_cast<GS_Player*>(level->GetPlayer(unit->GetPlayer())) : nullptr;
}

}  // namespace

GSUnit::GSUnit(GE_Level* level, int32_t kind) : IsoGenUnit(level, kind) {}

GSUnit::~GSUnit() {
  // Covers the same indices, 0 to 2, that CreateOrderStack accepts.
  for (int32_t i = 0; i < 3; ++i) RemoveOrderStack(i);
  Controller()->UnitUnhighlighted(this, true);
  // A borrowed bitmap is left to its owner; only one that belongs to this unit is deleted.
  if (!footprintBitmapBorrowed) delete footprintBitmap;
}

bool GSUnit::SetupData(bool restoring) {
  // Clears the valid bits too, so the name label and the health bar count as stale after setup.
  gsFlags = 0;
  int32_t direction = 0;
  if (!IsLocalOnly()) {
    // Every unit the peers share draws once, used or not, so the shared
    // stream stays in step on every machine.
    const int32_t directions = mpUnitIMG ? mpUnitIMG->GetMaxDirection(0) : 0;
    direction = RGSRnd().RandomN(directions);
  }
  CommonUnitDesc_Engine* engine = GetEngineDescPtr();
  // Only types with the random-facing flag use the drawn direction. A local-only unit made no draw
  // and faces direction 0.
  if (engine && (engine->mEngineFlags & kRandomFacing) != 0 && mpUnitIMG) mpUnitIMG->SetFacingDir(0, direction);
  // A restored unit skips SetupAttributes; a new one, or one reset by ChangeType, runs it and
  // passes on its result.
  return restoring ? true : SetupAttributes();
}

// The team is looked up by player in the server level's assignments, so it belongs to the player
// and not to the single unit. The base class answers only when there is no such level.
int32_t GSUnit::GetTeam() {
  GS_Level* level = CurrentLevel();
  return level ? level->GetTeamAssignments()->GetPlayerTeamNumber(GetPlayer()) : IsoGenUnit::GetTeam();
}

// Moves the whole player to the team, and with it every unit whose GetTeam looks that player up.
// Without a current level nothing happens.
void GSUnit::SetTeam(int32_t team) {
  if (GS_Level* level = CurrentLevel()) level->GetTeamAssignments()->SetPlayerTeamNumber(GetPlayer(), team);
}

// Removes the unit in a fixed order: everything the later notices need is read first, the base
// class then deletes the object, and listeners hear of it last. No member may be touched after the
// base call.
void GSUnit::Dealloc() {
  GSUnit* major = GetMajorParent();
  const uint32_t majorID = major ? major->GetID() : 0;
  const uint32_t id = GetID();

  // The overlays left on the parent close ranks (this unit still counts).
  if (GenUnit* parent = GetParentID_Deref()) {
    if (UnitContainer* children = parent->UnitContainers().FindListPtr(kChildren)) {
      // Gathered first and laid out afterwards, because SetOverlayPos walks this same container
      // itself.
      std::vector<GenUnit*> overlays;
      for (UnitContainerEntry* e = children->Begin(); e != children->End(); ++e) {
        GenUnit* child = e->IsIDForm() ? nullptr : e->GetUnit();
        if (child && child->GetDescPtr() && child->GetDescPtr()->GetSubType() == GEDESC_OVERLAY) overlays.push_back(child);
      }
      for (GenUnit* overlay : overlays) overlay->SetOverlayPos(0, nullptr);
    }
  }
  Controller()->UnitDeselected(this);

  uint32_t playerNotice = 0;
  const int32_t playerIndex = GetPlayer();
  if (GS_Player* player = PlayerOf(this)) {
    if (IsBuilding(false)) {
      playerNotice = ATTRIB_SC_BLDG_TYPES_CHANGED;
    } else if (IsVehicle() && UnitIsHero(this)) {
      const ZVString name = GetName();
      // A hero without a name is left out of the dead list but can still be counted as died below.
      if (name.length() != 0) player->AddToDead(name, GetDescID(), GetAttribDef(ATTRIB_ExperienceLevel, 0));
      // A dismissed hero leaves without adding to the count of heroes that died.
      if (GetAttribDef(ATTRIB_HasBeenDismissed, 0) == 0) player->GetStats().HeroDied();
      Best_Heros_Stats_t best;
      player->GetStats().GetHeroData(GetLevel(), playerIndex, best);
      playerNotice = ATTRIB_SC_HERO_COUNT_CHANGED;
    } else if (IsVehicle() && UnitIsHenchman(this)) {
      player->GetStats().HenchmanDied();
      playerNotice = ATTRIB_SC_HERO_COUNT_CHANGED;
    }
  }

  IsoGenUnit::Dealloc();  // deletes this unit: only the saved values below

  GameController* controller = Controller();
  // The major parent is told before the unit's own deletion is announced. The ID was saved above,
  // and 0 means there was no such parent.
  if (majorID != 0) controller->ObjectChanged(majorID, STATE_CHANGE_UNIT, ATTRIB_SC_CHILD_DESTROYED, id);
  controller->ObjectChanged(id, STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_DELETED, 0);
  if (playerNotice != 0)
    controller->ObjectChanged(static_cast<uint32_t>(playerIndex), STATE_CHANGE_PLAYER, playerNotice, 0);
}

// A reward or message flag is seen exactly as well as its parent is; without a parent it falls
// back to the base result like any other unit.
int32_t GSUnit::GetVisibilityPercentage(int32_t player) {
  if (GetType() == kRewardFlagKind || GetType() == kMessageFlagKind) {
    if (GenUnit* parent = GetParentID_Deref()) return parent->GetVisibilityPercentage(player);
  }
  return IsoGenUnit::GetVisibilityPercentage(player);
}

// The loose form is the base answer and does not filter chests; only the strict form excludes
// them.
bool GSUnit::IsBuilding(bool strict) {
  if (!strict) return IsoGenUnit::IsBuilding(false);
  return IsoGenUnit::IsBuilding(true) && !IsChestType(GetDescID());
}

// A dead building and an opened chest count as terrain besides whatever the base class reports.
bool GSUnit::IsTerrainFeature() {
  return IsoGenUnit::IsTerrainFeature() || (IsBuilding(false) && IsDead()) || IsOpenChest();
}

// A unit of type AVh1 is hostile to nobody and nobody is hostile to it, so both sides are checked
// before the base rule applies.
bool GSUnit::IsHostile(GenUnit* other) {
  const uint32_t neutral = ZVMakeID("AVh1");
  if (GetDescID() == neutral || (other && other->GetDescID() == neutral)) return false;
  return IsoGenUnit::IsHostile(other);
}

bool GSUnit::CanMove() { return IsoGenUnit::CanMove() && GetAttribDef(ATTRIB_IsFrozen, 0) == 0; }

bool GSUnit::GetActionIMAGID(ActionDesc* action, uint32_t* setID) {
  if (IsBuilding(false) && GetAttribDef(ATTRIB_HP, 0) < GetAttribDef(ATTRIB_MaxHP, 0)) {
    const ActionDesc_Std_Engine* e = action ? action->GetStd() : nullptr;
    // While a building is below its maximum hit points, every action but the damaged-building one
    // is refused, and so is a missing action or one without a standard part. setID is then left
    // untouched.
    if (e == nullptr || e->mIMAGID != kDamagedBuildingAction) return false;
  }
  return IsoGenUnit::GetActionIMAGID(action, setID);
}

int32_t GSUnit::GetActionRate(ActionDesc* action) {
  // The modifier is added before rounding, so even a large negative one ends in a rate of at least
  // 1.
  return RoundRate(IsoGenUnit::GetActionRate(action) + GetAttribDef(ATTRIB_ActionRateModifier, 0));
}

void GSUnit::AlterAttribute(uint32_t id, int32_t value) {
  // The reward cost is held back from the base write because ChangeReward must compare it with the
  // old value and charge the player first. It then does the write and the notice itself.
  if (id != ATTRIB_RewardCost) {
    IsoGenUnit::AlterAttribute(id, value);
    InvalidateUnitMessageBar(this);
    Controller()->ObjectChanged(GetID(), STATE_CHANGE_UNIT, id, static_cast<uint32_t>(value));
  }
  // Done for any attribute, since the display set depends on several of them: stage, hit points,
  // event and forced state. Passing false leaves the image alone while an init action is on the
  // action stack.
  if (IsBuilding(false)) Bldg_UpdateImage(this, false);

  if (id == ATTRIB_HP) {
    Invalidate();
    gsFlags &= ~GSUNIT_HPBAR_VALID;
    // From here on only a unit with no hit points left is handled.
    if (value > 0) return;
    // A destroyed building drops out of the selection unless its AlwaysView attribute is set.
    if (IsBuilding(false) && GetAttribDef(ATTRIB_AlwaysView, 0) == 0) {
      Controller()->UnitDeselected(this);
      Select(false, true);
    }
    // Only a unit with an agent ID runs the death script, which gets the unit as its argument.
    if (GetAttribDef(ATTRIB_AgentID, 0) != 0) {
      GplDispatcherHandle death(ZVString("Unit_Call_Deathscript"));
      death.QueueArgument_u(this);
      death.Run();
    }
  } else if (id == ATTRIB_FirstStageBuilt || id == ATTRIB_CurrentStageBuilt) {
    // A stage change can alter which building types the player has, so the player's listeners are
    // told as well as the unit's.
    Controller()->ObjectChanged(static_cast<uint32_t>(GetPlayer()), STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, 0);
  } else if (id == ATTRIB_RewardCost) {
    ChangeReward(value);
    gsFlags &= ~GSUNIT_NAME_VALID;
  } else if (id == ATTRIB_ExperienceLevel) {
    gsFlags &= ~GSUNIT_NAME_VALID;
  }
}

// The player pays for a raised reward at once, as much of it as whole
// reward steps of the gold allow. A lowered reward would pay gold back
// through a negative spend, which the player refuses: it is refused here.
void GSUnit::ChangeReward(int32_t value) {
  const int32_t old = GetAttribDef(ATTRIB_RewardCost, 0);
  int32_t delta = value - old;
  if (delta <= 0) {
    if (delta < 0) WriteErrLog("Reward of unit %u: lowering it from %d to %d refused\r\n", GetID(), old, value);
    return;
  }
  GS_Player* player = PlayerOf(this);
  if (player == nullptr) return;
  const int32_t gold = player->Balance(ATTRIB_TotalGold);
  // Gold that does not exceed the raise cuts it to whole steps: with 250 gold and a step of 100, a
  // raise of 300 becomes 200. With less than one step of gold, or a step that is not positive, it
  // becomes 0 and the next line gives up.
  if (gold <= delta) delta = gRewardDelta > 0 ? gold / gRewardDelta * gRewardDelta : 0;
  if (delta <= 0 || old + delta == 0) return;
  // The payment comes before the write, so a refused one leaves the reward as it was.
  if (!player->Spend(ATTRIB_TotalGold, delta)) return;
  // Calls the base class directly, as GSUnit::AlterAttribute would lead straight back here. The
  // stored value may be lower than the one asked for.
  IsoGenUnit::AlterAttribute(ATTRIB_RewardCost, old + delta);
  Controller()->ObjectChanged(GetID(), STATE_CHANGE_UNIT, ATTRIB_RewardCost, static_cast<uint32_t>(old + delta));
  InvalidateUnitMessageBar(this);
  player->GetStats().FlagPlaced(false, delta);
}

void GSUnit::SetOverlayPos(uint32_t hotSpot, netVec3* relative) {
  GenUnit* parent = GetParentID_Deref();
  if (parent == nullptr) {
    // Data and scripts can leave an overlay without its parent: it stays.
    WriteErrLog("Overlay %u has no parent; not laid out\r\n", GetID());
    return;
  }
  IsoGenUnit::SetOverlayPos(hotSpot, relative);
  // A row of 0 means the unit does not stack and keeps the place the base class gave it.
  const int32_t row = StackingRow(this);
  if (row <= 0) return;

  UnitContainer* children = parent->UnitContainers().FindListPtr(kChildren);
  if (children == nullptr) return;
  // Indexed by row, with entry 0 unused. Lower rows count all their overlays, while this unit's
  // own row counts only those ahead of it in the container. In row 3, with row 1 occupied and row
  // 2 empty, the overlay rises by one cell.
  std::vector<int32_t> before(static_cast<size_t>(row) + 1, 0);
  int32_t total = 0;
  for (int32_t r = 1; r <= row; ++r) {
    bool found = false;
    for (UnitContainerEntry* e = children->Begin(); e != children->End(); ++e) {
      GenUnit* child = e->IsIDForm() ? nullptr : e->GetUnit();
      if (child == nullptr || StackingRow(child) != r) continue;
      if (child == this) found = true;
      if (!found) ++before[r];
      if (r == row) ++total;
    }
  }

  const netVec3 own = GetPos();
  const netVec3 base = parent->GetPos();
  // The shifts below are offsets from the parent, so the world position is first made relative to
  // it.
  netVec3 rel = own;
  rel.x = own.x - base.x;
  rel.y = own.y - base.y;
  rel.z = own.z - base.z;
  // Each occupied lower row lifts this one by a cell.
  for (int32_t r = 1; r < row; ++r)
    if (before[r] != 0) rel.y -= zvFixed::FromRaw(kOneCell);
  // Spread alternately: 0, -0.5, +0.5, -1.0, +1.0 ...; an even count is
  // centred by a further eighth.
  const int32_t n = before[row];
  if (n != 0) {
    if (n % 2 != 0) rel.x -= zvFixed::FromRaw((n + 1) * kOneCell / 4);
    else rel.x += zvFixed::FromRaw(n * kOneCell / 4);
  }
  // total includes this unit. With two overlays in the row, the first ends at +0.125 and the
  // second at -0.5 + 0.125 = -0.375.
  if (total % 2 == 0) rel.x += zvFixed::FromRaw(kOneCell / 8);
  SetRelativePos(rel);
}

int32_t GSUnit::GetAnimationRate(int32_t part, uint32_t unused) {
  return RoundRate(IsoGenUnit::GetAnimationRate(part, unused));
}
int32_t GSUnit::GetMoveRate() { return RoundRate(IsoGenUnit::GetMoveRate() + GetAttribDef(ATTRIB_MovementRateModifier, 0)); }
int32_t GSUnit::GetTurnRate() { return RoundRate(IsoGenUnit::GetTurnRate() + GetAttribDef(ATTRIB_TurnRateModifier, 0)); }

// Creates the stack on first use and returns the same one afterwards; an index outside 0 to 2
// gives null. The unit keeps ownership and removes the stacks in its destructor.
OrderStack* GSUnit::CreateOrderStack(int32_t index) {
  if (index < 0 || index > 2) return nullptr;
  if (mpOrderStacks[index] == nullptr) mpOrderStacks[index] = new GSOrderStack(this);
  return mpOrderStacks[index];
}

// ---- the game's own operations

bool GSUnit::IsSelectable() {
  // Asks the base class, so the open-chest case that GSUnit::IsTerrainFeature adds is not tested
  // here.
  if (IsoGenUnit::IsTerrainFeature()) return false;
  return !(IsBuilding(false) && IsDead());
}

// A hero type can still be kept out of the count by a flag in its description. UpgradeHeroCount
// relies on this test.
bool GSUnit::CountsAsHero() {
  VehicleDesc* desc = GetGSVehicleDesc();
  return GetType() == GEUNIT_KIND_VEHICLE && desc && UnitIsHero(this) && (desc->flags & VehicleDesc::kNotCountedAsHero) == 0;
}

bool GSUnit::IsPlaceholder() { return GetDescID() == ZVMakeID("ABA0") || GetDescID() == ZVMakeID("XL00"); }

void GSUnit::PeriodicHPDelta(int32_t, int32_t, int32_t) {}

ZVString GSUnit::GetName() { return ZVString(); }

void GSUnit::SetOverideName(const ZVString& name) {
  overrideName = name;
  // Makes UpdateNameTextBox rebuild the label on its next call; with the bit still set it would
  // return early.
  gsFlags &= ~GSUNIT_NAME_VALID;
}

// Open means exactly 0 hit points; a chest without the attribute reads as 0 and so counts as open
// too.
bool GSUnit::IsOpenChest() { return IsChestType(GetDescID()) && GetAttribDef(ATTRIB_HP, 0) == 0; }

int32_t GSUnit::CommonSetup(int32_t, int32_t) {
  SetPos(GetPos2D());
  return 1;
}

// grow is in path cells, added on every side before scaling to world units. Cells 3 to 5 with a
// grow of 1 give 2 * 16 = 32 to 6 * 16 = 96.
void GSUnit::GetUnderlayGridRect(ZVLRect* out, int32_t grow) {
  const ZVLRect cells = GetFootprintPathGridRect();
  out->left = (cells.left - grow) * kPathCell;
  out->top = (cells.top - grow) * kPathCell;
  out->right = (cells.right + grow) * kPathCell;
  out->bottom = (cells.bottom + grow) * kPathCell;
}

BuildingDesc* GSUnit::GetGSBuildingDesc() {
  GameDescData* desc = GetDescPtr();
  // The sub type tells which kind of game part the description carries, so it is checked before
  // the cast.
  if (desc == nullptr || desc->GetSubType() != GEDESC_UNIT) return nullptr;
  return GE_ClassCast<BuildingDesc>(desc->GetGamePart());
}

VehicleDesc* GSUnit::GetGSVehicleDesc() {
  GameDescData* desc = GetDescPtr();
  if (desc == nullptr || desc->GetSubType() != GEDESC_UNIT_ALT) return nullptr;
  return GE_ClassCast<VehicleDesc>(desc->GetGamePart());
}


// ---- queries

GSUnit* GSUnit::GetMajorParent() { return FirstAttached(this, false); }
GSUnit* GSUnit::GetTargetFlag() { return FirstAttached(this, true); }

// Negative hit points count as 0, and a missing maximum reads as 2, so a unit with neither
// attribute counts as damaged.
bool GSUnit::IsDamaged() {
  const int32_t hp = std::max(GetAttribDef(ATTRIB_HP, 0), 0);
  return hp < GetAttribDef(ATTRIB_MaxHP, 2);
}

// The level is the type's fourth character, held in the highest byte: '2' and '3' give 2 and 3,
// and anything else gives 1.
int32_t GSUnit::GetUnitLevel() const {
  const char fourth = static_cast<char>(GetDescID() >> 24);
  if (fourth == '2') return 2;
  if (fourth == '3') return 3;
  return 1;
}

// Rounds to the nearest multiple of the ticks per frame. With a step of 50, 70 becomes 50 and 80
// becomes 100. A rate below one step is not rounded, the result is at least 1, and a step of 0
// skips the division.
int32_t GSUnit::RoundRate(int32_t rate) {
  const int32_t step = GE_GlobalData::Instance()->GetTickPerFrame();
  if (step > 0 && rate >= step) rate = step * ((rate + step / 2) / step);
  return rate <= 0 ? 1 : rate;
}

// ---- changes

void GSUnit::ChangeType(uint32_t type, bool resetData) {
  if (gpUnitTypeList == nullptr || gpUnitTypeList->Find(type) == nullptr) {
    // Scripts name the type: an unknown one leaves the unit as it is.
    WriteErrLog("Unit %u: type 0x%08X unknown, type not changed\r\n", GetID(), type);
    return;
  }
  // Orders and grid cells are given up while the old description is still attached, as the new
  // type may cover other cells.
  ClearOrderStack(0);
  RemoveFromGrid();
  AttachDesc(type);
  if (mpUnitIMG) {
    mpUnitIMG->Initialize(0xD0);
    mpUnitIMG->RecalcDisplayDir();
  }
  Invalidate();
  // For a unit that is not local-only this draws from the shared random stream again, so every
  // peer has to make the same type change in the same order.
  if (resetData) SetupData(false);
  // Only a unit without a parent, or one detached from it, sets its position again; a child
  // carried by its parent is left where it is.
  if (GetParentID() == 0 || (GetFlags() & GEUNIT_DETACHED) != 0) SetPos(GetPos());
  RecalcSelectionRect();
  Controller()->ObjectChanged(GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_UNITTYPE_CHANGED, 0);
}

// Builds a chain in which each clone is held by, and follows, the one before it; this unit leads
// the first. If an allocation fails, the chain ends there with the clones made so far.
void GSUnit::CreateClones(int32_t count, int32_t speed) {
  AlterAttribute(ATTRIB_NumClones, count);
  GE_Level* level = GetLevel();
  if (level == nullptr) return;
  GenUnit* leader = this;
  for (int32_t i = 0; i < count; ++i) {
    GenUnit* clone = level->AllocUnit(GEUNIT_KIND_VEHICLE, GetDescID(), 0, 0, GetPos2D(), GetPlayer(), kCloneFlags);
    if (clone == nullptr) return;
    // Held by the one in front: removing the head takes the rest of the chain with it.
    leader->UnitContainers().Add(clone, leader, kChildren);
    clone->SetPos(GetPos());
    // The fade grows along the chain. If this unit has no fade of its own, the clone with index 2
    // of 4 gets level 2 * 10 / 4 = 5 out of 10.
    if (auto* gsClone = dynamic_cast<GSUnit*>(clone)) gsClone->SetCloneDrawEffect(this, count, i);
    clone->Show(0);
    GS_OrderProcessor::Instance()->GiveOrder_FollowClone(clone, leader, speed, 0);
    // Every clone stores the ID of the original unit, not of the one in front, along with its own
    // index. SetCloneDrawEffect without arguments reads both to work the fade out again.
    clone->AlterAttribute(ATTRIB_CloneParentID, static_cast<int32_t>(GetID()));
    clone->AlterAttribute(ATTRIB_WhichClone, i);
    leader = clone;
  }
}

void GSUnit::DeleteClones() {
  if (GenUnit* head = FindCloneHead()) head->MarkForRemoval();
}
bool GSUnit::HasClones() { return FindCloneHead() != nullptr; }

// The first clone is recognised as a child of this unit's own type, so the search depends on the
// two types staying equal.
GenUnit* GSUnit::FindCloneHead() { return UnitContainers().FindObjType(GetDescID(), kChildren); }

// ---- the upgrade button

namespace {

constexpr uint32_t kMembers = 100;  // a guild's members
constexpr int32_t kLastLivingHealth = 2;

// In-game strings of the upgrade check and its tooltip.
enum : int32_t {
  kStrUpgradeOK = 11,
  kStrFirstStageBuilt = 12,
  kStrCannotUpgrade = 13,
  kStrDamaged = 14,
  kStrTooFewHeroes = 15,
  kStrMembersTooGreen = 16,
  kStrUpgradeTo = 26,
  kStrUpgradeCost = 27,
  kTipBaseNoUpgrade = 238,
  kTipLastStage = 239,
  kTipNotBuilt = 240,
  kTipResearch = 241,
  kTipHeroes = 242,
  kTipDamaged = 243,
  kTipMemberLevel = 244,
  kTipDisabled = 261,
};

const ZVString& InGameString(int32_t index) { return Controller()->GetInGameString(index); }

// The living heroes of the building's player that count as heroes.
int32_t UpgradeHeroCount(GSUnit* building) {
  GE_Level* level = building->GetLevel();
  GEUnitList* vehicles = level ? level->UnitList(GS_LIST_VEHICLES) : nullptr;
  if (vehicles == nullptr) return 0;
  // The vector is owned here and freed on return.
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(vehicles->GetUnitListVector());
  int32_t count = 0;
  for (size_t i = 0; i < units->entries(); ++i) {
    auto* unit = dynamic_cast<GSUnit*>((*units)[i]);
    if (unit && unit->GetPlayer() == building->GetPlayer() && unit->GetHealthState() <= kLastLivingHealth &&
        UnitIsHero(unit) && unit->CountsAsHero())
      ++count;
  }
  return count;
}

// The highest experience level among the members; 0 without any.
int32_t BestMemberLevel(UnitContainer* members) {
  int32_t best = 0;
  for (UnitContainerEntry* e = members->Begin(); e != members->End(); ++e) {
    GenUnit* member = e->IsIDForm() ? nullptr : e->GetUnit();
    if (member) best = std::max(best, member->GetAttribDef(ATTRIB_ExperienceLevel, 0));
  }
  return best;
}

// The values both the check and the tooltip read.
struct UpgradeFacts {
  // Type IDs of the neighbouring stages. 0 means there is none, which is also what a unit without
  // a building description reports.
  uint32_t next = 0;
  uint32_t previous = 0;
  bool nextDisabled = false;
  int32_t herosNeeded = 0;
  int32_t levelNeeded = 0;
};

UpgradeFacts ReadUpgradeFacts(GSUnit* building) {
  UpgradeFacts f;
  if (BuildingDesc* desc = building->GetGSBuildingDesc()) {
    f.next = desc->upgradeTo;
    f.previous = desc->upgradeFrom;
  }
  auto* level = dynamic_cast<GS_Level*>(building->GetLevel());
  // Without a next stage, or on a level that is not a GS_Level, nothing counts as disabled.
  f.nextDisabled = f.next != 0 && level != nullptr && level->IsUnitTypeDisabled(f.next);
  f.herosNeeded = building->GetAttribDef(ATTRIB_Upgrade_HerosNeeded, 0);
  f.levelNeeded = building->GetAttribDef(ATTRIB_Upgrade_MemberLevelNeeded, 0);
  return f;
}

}  // namespace

// Returns 0 when the upgrade may go ahead, 1 when a requirement is not met, 2 while the current
// stage is unfinished and 3 when there is nothing to upgrade to. The first test that fails
// decides, so their order also picks the message. text is set in every case.
int32_t GSUnit::CheckUpgrade(ZVString& text) {
  auto answer = [&](int32_t code, int32_t string) {
    text = InGameString(string);
    return code;
  };
  if (!IsBuilding(false)) return answer(3, kStrCannotUpgrade);
  const UpgradeFacts f = ReadUpgradeFacts(this);
  // The build-everything switch lifts the disabled-type test and, further down, all the
  // requirements, but a next stage must still exist and the current one must be finished.
  const bool upgradable = f.next != 0 && (sgAllBuildingsBuildable || !f.nextDisabled);
  if (GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0)
    return answer(2, GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0 ? kStrFirstStageBuilt : kStrUpgradeOK);
  if (!upgradable) return answer(3, kStrCannotUpgrade);
  if (sgAllBuildingsBuildable) return answer(0, kStrUpgradeOK);
  if (IsDamaged()) return answer(1, kStrDamaged);
  if (GetAttribDef(ATTRIB_ResearchNotCompleted, 0) != 0) return answer(1, kStrUpgradeOK);
  if (f.herosNeeded != 0 && UpgradeHeroCount(this) < f.herosNeeded) return answer(1, kStrTooFewHeroes);
  // A building without a member container passes the level test, whereas one with an empty
  // container has a best level of 0 and fails it.
  UnitContainer* members = UnitContainers().FindListPtr(kMembers);
  if (f.levelNeeded != 0 && members != nullptr && BestMemberLevel(members) < f.levelNeeded)
    return answer(1, kStrMembersTooGreen);
  return answer(0, kStrUpgradeOK);
}

// Returns 0 and leaves text alone for a unit that is not a building, otherwise 1. Damage is tested
// first here, while CheckUpgrade reports an unfinished stage before damage.
int32_t GSUnit::GetUpgradeTooltip(ZVString& text) {
  if (!IsBuilding(false)) return 0;
  const UpgradeFacts f = ReadUpgradeFacts(this);
  if (IsDamaged()) {
    text = InGameString(kTipDamaged);
  } else if (GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0) {
    text = InGameString(kTipNotBuilt);
  } else if (f.next == 0) {
    text = InGameString(f.previous != 0 ? kTipLastStage : kTipBaseNoUpgrade);
  } else if (f.nextDisabled) {
    text = InGameString(kTipDisabled);
  } else if (GetAttribDef(ATTRIB_ResearchNotCompleted, 0) != 0) {
    text = InGameString(kTipResearch);
  } else if (int32_t heroes = f.herosNeeded != 0 ? UpgradeHeroCount(this) : 0; heroes < f.herosNeeded) {
    // When no heroes are needed, both numbers are 0 and this branch is passed over without walking
    // the unit list. With 2 of 5 heroes the text gets 2 and 5.
    GS_FormatString(&text, InGameString(kTipHeroes), {heroes, f.herosNeeded});
  } else if (UnitContainer* members = UnitContainers().FindListPtr(kMembers);
             f.herosNeeded == 0 && f.levelNeeded != 0 && members != nullptr &&
             BestMemberLevel(members) < f.levelNeeded) {
    GS_FormatString(&text, InGameString(kTipMemberLevel), {BestMemberLevel(members), f.levelNeeded});
  } else {
    // Data may name a next stage the type list lacks: the text then goes
    // without the name rather than stopping the game.
    ZVString out = InGameString(kStrUpgradeTo);
    GameDescData* nextDesc = gpUnitTypeList ? gpUnitTypeList->Find(f.next) : nullptr;
    if (nextDesc == nullptr)
      WriteErrLog("Upgrade tooltip of unit %u: next stage 0x%08X is not a unit type\r\n", GetID(), f.next);
    else if (nextDesc->GetLongName())
      out.append(*nextDesc->GetLongName());
    // The cost phrase comes last, after the prefix and the stage's long name if there is one.
    int32_t cost = 0;
    GetUpgradeCost(this, &cost);
    out.append(GS_FormatString(InGameString(kStrUpgradeCost), {cost}));
    text = out;
  }
  return 1;
}
