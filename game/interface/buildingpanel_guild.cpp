// The guild panel base: recruiting, its progress and the member count.
#include <vector>

#include "buildingcontrollers.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_figurecost.h"
#include "gs_messagefactory.h"
#include "gs_messagefeed.h"
#include "gs_messagemanager.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "namegeneratorimp.h"
#include "obj_container.h"
#include "zvdialogdefs.h"
#include "zvdialogscroll.h"
#include "zvfourcc.h"

namespace {

enum : int32_t {
  kItemRecruit = 8008,
  kItemSpellSkill = 8009,
  kItemRecruitCost = 8017,
  kItemMemberCount = 8019,
  kItemProgress = 8022,
  kItemRecruitName = 8023,
};

constexpr uint32_t kMemberList = 100;
// Drops the top byte, which GetBuildingLevel reads as the stage, so that all stages of one
// building compare as the same family.
constexpr uint32_t kFamilyMask = 0x00FFFFFF;

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// The recruit command waits in the local player's bundles.
bool RecruitPending(uint32_t buildingID) {
  // Other kinds of order may be waiting for the same building, so only the recruit bit is tested.
  return (GSMessageManager::Instance()->GetPendingOrderFlags(buildingID) & GS_PENDING_RECRUIT) != 0;
}

}  // namespace

// Answers 0 for a null or foreign unit, a missing description and an index outside the list.
// Callers take 0 as "nothing to recruit", so they need no range check of their own.
uint32_t GetProducedUnitZVID(GenUnit* building, int32_t index) {
  auto* unit = dynamic_cast<GSUnit*>(building);
  BuildingDesc* desc = unit != nullptr ? unit->GetGSBuildingDesc() : nullptr;
  if (desc == nullptr || index < 0 || index >= desc->producedTypes.Count()) return 0;
  return *desc->producedTypes.GetIndexed(index);
}

Base_GuildController::Base_GuildController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_BuildingController(view, unit, extra) {
  if (unit == nullptr) return;
  UnitContainer* members = unit->UnitContainers().FindListPtr(kMemberList);
  if (members == nullptr) return;
  // Members already in the guild when the panel opens are watched here; those who join or leave
  // later are handled in UpdateInterface.
  for (UnitContainerEntry* e = members->Begin(); e != members->End(); ++e) {
    // An entry holds either an id or a unit pointer. A pointer entry without a unit yields 0 and
    // is skipped.
    const uint32_t id = e->IsIDForm() ? e->GetUnitID() : (e->GetUnit() != nullptr ? e->GetUnit()->GetID() : 0);
    if (id != 0) StartObserve({id, STATE_CHANGE_UNIT});
  }
}

void Base_GuildController::Init() {
  RefreshRecruitButton();
  RefreshNumMembers();
  Base_BuildingController::Init();
}

// False means the type is unknown. A known type without a long name still answers true and leaves
// the text empty.
bool Base_GuildController::GetRecruitName(int32_t index, ZVString& text) const {
  text = ZVString();
  const uint32_t type = GetProducedUnitZVID(GetUnit(), index);
  GameDescData* desc = type != 0 && gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  if (desc == nullptr) return false;
  if (desc->GetLongName() != nullptr) text = *desc->GetLongName();
  return true;
}

bool Base_GuildController::GetRecruitCost(int32_t index, int32_t& cost) const {
  cost = 0;
  const uint32_t type = GetProducedUnitZVID(GetUnit(), index);
  return type != 0 && FigureCost(type, &cost);
}

// Having exactly the price is enough: 350 gold pays for 350. An index that produces nothing leaves
// the cost at 0 and passes here; Recruit is what stops on it.
bool Base_GuildController::CanAfford(int32_t index) const {
  int32_t cost = 0;
  GetRecruitCost(index, cost);
  return LocalTreasury() >= cost;
}

int32_t Base_GuildController::GetNumMembers(int32_t) {
  auto* guild = dynamic_cast<BuildingRec*>(GetUnit());
  return guild != nullptr ? guild->GetNumMembers(0) : 0;
}

// The plain guild never steps in. An answer of true disables the recruit button, and the text, if
// set, becomes its label in place of string 19.
bool Base_GuildController::OverrideRecruit(const ZVString**) { return false; }

void Base_GuildController::RefreshNumMembers() {
  if (DialogView* view = GetView()) view->SetItemTextToInt(kItemMemberCount, GetNumMembers(0), 0);
}

// Tests four states in order: first stage unbuilt, order waiting, recruiting under way, idle. The
// first that applies sets the controls and returns, so a waiting order takes precedence over the
// timer.
void Base_GuildController::RefreshRecruitButton() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  if (building->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) {
    for (int32_t item : {kItemRecruit, kItemRecruitCost, kItemProgress, kItemRecruitName}) view->ShowControl(item, 0);
    return;
  }
  if (RecruitPending(building->GetID())) {
    view->ShowControl(kItemRecruit, 0);
    view->ShowControl(kItemRecruitCost, 0);
    view->ShowControl(kItemProgress, 1);
    // The order has not started its timer, so the bar stands empty at 0 of 1. Hiding the button
    // meanwhile keeps a second press from sending another order.
    SetBar(view, kItemProgress, 0, 1);
    view->ShowControl(kItemRecruitName, 0);
    return;
  }
  const int32_t start = building->GetAttribDef(ATTRIB_ButtonStartTime, 0);
  const int32_t length = building->GetAttribDef(ATTRIB_ButtonDelayTime, 0);
  // A delay other than 0 means that recruiting is under way.
  if (length != 0) {
    view->ShowControl(kItemRecruit, 0);
    view->ShowControl(kItemRecruitCost, 0);
    view->ShowControl(kItemRecruitName, 1);
    ZVString name;
    const uint32_t recruitType = static_cast<uint32_t>(building->GetAttribDef(ATTRIB_RecruitType, 0));
    GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(recruitType) : nullptr;
    auto* vehicle = desc != nullptr ? dynamic_cast<VehicleDesc*>(desc->GetGamePart()) : nullptr;
    int32_t pending = 0;
    // The name is stored as a number that needs the recruit type's name table to be read. If the
    // number, the type or the table is missing, the field is set to an empty name.
    if (building->Attributes().Find(ATTRIB_PendingUnitName, &pending) && vehicle != nullptr && vehicle->nameTable != 0)
      name = NameGeneratorManager::Instance()->DecodeName(pending, vehicle->nameTable);
    view->SetItemText(kItemRecruitName, name);
    view->ShowControl(kItemProgress, 1);
    // The bar shows elapsed ticks out of the whole delay: started at 1000 with a delay of 600, it
    // is half full at tick 1300.
    SetBar(view, kItemProgress, static_cast<int32_t>(gGameSyncTick - static_cast<uint32_t>(start)), length);
    view->SendItemMessage(kItemProgress, DLGMSG_INVALIDATE, 0, 0);
    return;
  }
  view->ShowControl(kItemProgress, 0);
  view->ShowControl(kItemRecruitName, 0);
  view->ShowControl(kItemRecruit, 1);
  auto* guild = dynamic_cast<BuildingRec*>(building);
  GS_Level* level = GameLevel();
  const uint32_t produced = GetProducedUnitZVID(building, 0);
  // A full guild or a disabled unit type rules out recruiting; without a level the type counts as
  // allowed. OverrideRecruit is asked only if these pass, so a full guild shows string 19.
  bool able = guild != nullptr && !guild->HasMaxMembers() && (level == nullptr || !level->IsUnitTypeDisabled(produced));
  const ZVString* overrideText = nullptr;
  if (able && OverrideRecruit(&overrideText)) able = false;
  view->SendItemMessage(kItemRecruit, DLGMSG_DISABLE, able ? 0 : 1, 0);
  if (able) {
    ZVString name;
    GetRecruitName(0, name);
    view->SetItemText(kItemRecruit, GS_FormatString(InGameString(17), {name}));
    int32_t cost = 0;
    GetRecruitCost(0, cost);
    // Lack of gold only colours the price. The button stays enabled, and ButtonPressed answers the
    // press with a message.
    ZVString text(CanAfford(0) ? "" : RedText());
    text.append(GS_FormatString(ZVString("%d"), {cost}));
    view->SetItemText(kItemRecruitCost, text);
  } else {
    view->SetItemText(kItemRecruit, overrideText != nullptr ? *overrideText : InGameString(19));
  }
  view->ShowControl(kItemRecruitCost, able ? 1 : 0);
}

void Base_GuildController::AppendHeroNumber(ZVString& text) const {
  auto* guild = dynamic_cast<BuildingRec*>(GetUnit());
  if (guild == nullptr) return;
  // Counts the hero about to be recruited: with 2 members of at most 4 the numbers passed are 3
  // and 4.
  text.append(GS_FormatString(InGameString(9), {guild->GetNumMembers(0) + 1, guild->GetMaxMembers()}));
}

void Base_GuildController::AppendHeroCost(ZVString& text, int32_t index) const {
  int32_t cost = 0;
  if (GetRecruitCost(index, cost)) text.append(GS_FormatString(InGameString(0), {cost}));
}

void Base_GuildController::Recruit(int32_t index) {
  GSUnit* building = Building();
  const uint32_t type = GetProducedUnitZVID(building, index);
  // A null building also gives type 0, so this test guards the uses of building below.
  if (type == 0) return;
  ZVPoint exit{0, 0};
  building->GetUnitExitPoint(&exit);
  SendCreateVehicle(GetLevel(), static_cast<int32_t>(type), 8, exit, building->GetPlayer(), 3, 0, ZVAttribList(),
                    building->GetID());
}

int32_t Base_GuildController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = Base_BuildingController::GetTooltip(item, subItem, text);
  DialogView* view = GetView();
  // Number and cost are added only for an enabled button, as a disabled one carries the reason it
  // cannot be used.
  if (answer != 0 && item == kItemRecruit && view != nullptr && !view->FindID(item)->IsDisabled()) {
    AppendHeroNumber(text);
    AppendHeroCost(text, 0);
  }
  return answer;
}

int32_t Base_GuildController::ButtonPressed(int32_t item) {
  GSUnit* building = Building();
  if (building == nullptr) return Base_BuildingController::ButtonPressed(item);
  switch (item) {
    case kItemRecruit:
      if (CanAfford(0)) {
        Recruit(0);
        // Redraws at once, so that a waiting order replaces the button with the empty bar without
        // a notice from the game.
        RefreshRecruitButton();
      } else {
        GS_FeedColorChange(1, 0x8000FF00u, 255);
        GS_FeedText(&InGameString(31), building->GetPlayer(), true);
      }
      return 0;
    case kItemSpellSkill:
      // Both sides are masked, so each stage of this family opens the dialog. Other families go to
      // the base class.
      if ((building->GetDescID() & kFamilyMask) == (ZVMakeID("ABY") & kFamilyMask))
        return OpenForBuilding(ZVMakeID("KQ66"));
      return Base_BuildingController::ButtonPressed(item);
    default: return Base_BuildingController::ButtonPressed(item);
  }
}

void Base_GuildController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  switch (code) {
    case ATTRIB_CurrentStageBuilt: RefreshTitleBar(); break;
    case ATTRIB_TotalGold:
    case ATTRIB_ButtonDelayTime: RefreshRecruitButton(); break;
    case ATTRIB_FirstStageBuilt:
    case ATTRIB_SC_CHILD_CREATED:
    case ATTRIB_SC_CHILD_DESTROYED:
      RefreshRecruitButton();
      RefreshNumMembers();
      RefreshUpgradeButton();
      // The guild's own notices name the child by its identifier; a
      // member's children are not the guild's.
      if (type == STATE_CHANGE_UNIT && Building() != nullptr && id == Building()->GetID()) {
        if (code == ATTRIB_SC_CHILD_CREATED && value != 0) StartObserve({value, STATE_CHANGE_UNIT});
        if (code == ATTRIB_SC_CHILD_DESTROYED) StopObserve({value, STATE_CHANGE_UNIT});
      }
      break;
    case ATTRIB_SC_FRAME_TICK: {
      GSUnit* building = Building();
      // Ticks matter only while the timer runs, to move the bar. Its start and end arrive as
      // changes of ATTRIB_ButtonDelayTime, handled above.
      if (building != nullptr && building->GetAttribDef(ATTRIB_ButtonDelayTime, 0) != 0) RefreshRecruitButton();
      break;
    }
    case ATTRIB_SC_BECAME_GRAVESTONE:
    case ATTRIB_SC_HERO_COUNT_CHANGED:
      RefreshRecruitButton();
      RefreshNumMembers();
      break;
    default: break;
  }
  // The building panel then handles the same notice, so codes listed in both, such as
  // ATTRIB_FirstStageBuilt, refresh the guild's controls first.
  Base_BuildingController::UpdateInterface(id, type, code, value);
}
