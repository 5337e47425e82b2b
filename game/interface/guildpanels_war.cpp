// The war guild panel: three recruit types, two of them offered beside a
// standing temple, the members per type and the call to arms.
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gs_commands.h"
#include "gs_interfaceservices.h"
#include "gs_messagefactory.h"
#include "gs_messagefeed.h"
#include "gs_messagemanager.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "guildcontrollers.h"
#include "ge_level.h"
#include "obj_list.h"
#include "zvdialogdefs.h"
#include "zvdialogscroll.h"
#include "zvfourcc.h"

namespace {

// kItemExtraCost serves two buttons, kItemExtraRecruit and kItemDuarosRecruit. That works because
// RefreshRecruitButton never shows both buttons at once.
enum : int32_t {
  kItemExtraRecruit = 5000,
  kItemExtraCost = 5970,
  kItemRecruitAlone = 5001,
  kItemRecruitBeside = 8910,
  kItemDuarosRecruit = 8008,
  kItemRecruitCost = 8017,
  kItemProgress = 8022,
  kItemRecruitName = 8023,
  kItemCallToArms = 8009,
  kItemCallCost = 4481,
  kItemCount = 7949,
  kItemOneFrame = 7950,
  kItemTwoFrame = 7960,
  kItemMemberList = 8018,
};

// Produced-type indices.
constexpr int32_t kDuarosType = 0;
// These indices go to the controller's own calls, such as Recruit, GetRecruitCost and
// GetNumMembers. BuildingRec takes a type identifier instead, so the two kinds of number must not
// be mixed.
constexpr int32_t kMainType = 1;
constexpr int32_t kFervusType = 2;

constexpr int32_t kActionAssembly = 3;
// Keeps the low three bytes of an identifier, so that types differing only in the top byte compare
// as one family.
constexpr uint32_t kFamilyMask = 0x00FFFFFF;

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

}  // namespace

void WarGuildController::Init() {
  RefreshCallToArms();
  Base_GuildController::Init();
}

// Turns the produced-type index into a type identifier and asks the building for its count. A unit
// that is no BuildingRec, or an index without a produced type, counts as 0 members.
int32_t WarGuildController::GetNumMembers(int32_t index) {
  auto* guild = dynamic_cast<BuildingRec*>(GetUnit());
  const uint32_t type = GetProducedUnitZVID(GetUnit(), index);
  return guild != nullptr && type != 0 ? guild->GetNumMembers(type) : 0;
}

// Walks the level's building list and reports which of the two temple families the guild's player
// has standing. Both answers may be true at once, and both stay false when the guild, the level or
// its building list is missing.
void WarGuildController::GetValidTypes(bool& fervus, bool& duaros) {
  fervus = duaros = false;
  GSUnit* guild = Building();
  GE_Level* level = GetLevel();
  ObjListList* lists = level != nullptr ? level->ObjLists() : nullptr;
  ObjList* buildings = lists != nullptr ? lists->FindID_Deref(GS_LIST_BUILDINGS) : nullptr;
  if (guild == nullptr || buildings == nullptr) return;
  const uint32_t fervusFamily = ZVMakeID("ABQ") & kFamilyMask;
  const uint32_t duarosFamily = ZVMakeID("ABP") & kFamilyMask;
  for (ObjList::iterator it = buildings->Begin(); it != buildings->End(); ++it) {
    auto* unit = static_cast<GenUnit*>(it->object);
    // Only the guild owner's buildings count, and only with the first stage built and a health
    // state of at most 2. A building without the first-stage attribute reads 0 and is passed over.
    if (unit->GetPlayer() != guild->GetPlayer() || unit->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0 ||
        unit->GetHealthState() > 2)
      continue;
    const uint32_t family = unit->GetDescID() & kFamilyMask;
    if (family == fervusFamily) fervus = true;
    if (family == duarosFamily) duaros = true;
  }
}

// Fills the member counts. The main type is always shown; each other type appears when its temple
// stands or when it still has members. With the temple gone and three members left, the 3
// therefore stays visible.
void WarGuildController::RefreshNumMembers() {
  DialogView* view = GetView();
  if (view == nullptr || Building() == nullptr) return;
  view->SetItemTextToInt(kItemCount, GetNumMembers(kMainType), 0);
  bool fervus = false, duaros = false;
  GetValidTypes(fervus, duaros);
  const int32_t m2 = GetNumMembers(kFervusType);
  const int32_t m0 = GetNumMembers(kDuarosType);
  const bool a = fervus || m2 > 0;
  const bool b = duaros || m0 > 0;
  // Both layouts are hidden first, so a change from two extra types to one, or to none, leaves no
  // item of the former layout on the panel.
  for (int32_t item : {7950, 7955, 7954, 7956, 7953, 7960, 7964, 7962, 7963, 7961}) view->ShowControl(item, 0);
  const auto show = [view](std::initializer_list<int32_t> items) {
    for (int32_t item : items) view->ShowControl(item, 1);
  };
  // With both types present the wide frame takes both counts. With one type the single frame is
  // shared, and the items inside it tell which type it is.
  if (a && b) {
    view->SetItemTextToInt(7964, m2, 0);
    view->SetItemTextToInt(7963, m0, 0);
    show({kItemTwoFrame, 7964, 7962, 7963, 7961});
  } else if (a) {
    view->SetItemTextToInt(7955, m2, 0);
    show({kItemOneFrame, 7955, 7954});
  } else if (b) {
    view->SetItemTextToInt(7956, m0, 0);
    show({kItemOneFrame, 7956, 7953});
  }
}

// Keeps the price and the enabled state of the call to arms in step with the treasury and the
// membership. Lack of gold does not disable the button; ButtonPressed answers that case with a
// message.
void WarGuildController::RefreshCallToArms() {
  DialogView* view = GetView();
  auto* guild = dynamic_cast<BuildingRec*>(Building());
  if (view == nullptr || guild == nullptr) return;
  const int32_t cost = GetAssemblyCost();
  // The flag is true only when the treasury falls short: a cost of 500 against 500 gold still
  // counts as affordable.
  view->SetItemText(kItemCallCost, PriceText(cost, LocalTreasury() < cost));
  // This 0 goes to BuildingRec, which expects a type identifier, so it does not mean the index
  // kDuarosType.
  view->SendItemMessage(kItemCallToArms, DLGMSG_DISABLE, guild->GetNumMembers(0) == 0 ? 1 : 0, 0);
}

// Chooses one of four states in a fixed order: first stage not built, recruit order pending, delay
// running, ready to recruit. The first three return early, so each must hide whatever an earlier
// refresh may have left showing.
void WarGuildController::RefreshRecruitButton() {
  GSUnit* building = Building();
  DialogView* view = GetView();
  if (building == nullptr || view == nullptr) return;
  const auto hide = [view](std::initializer_list<int32_t> items) {
    for (int32_t item : items) view->ShowControl(item, 0);
  };
  if (building->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) {
    hide({kItemRecruitCost, kItemRecruitAlone, kItemRecruitBeside, kItemExtraRecruit, kItemDuarosRecruit,
          kItemExtraCost, kItemProgress, kItemRecruitName});
    return;
  }
  // While a recruit waits to be executed no button may send a second one.
  if ((GSMessageManager::Instance()->GetPendingOrderFlags(building->GetID()) & GS_PENDING_RECRUIT) != 0) {
    hide({kItemRecruitAlone, kItemRecruitBeside, kItemExtraRecruit, kItemDuarosRecruit, kItemRecruitCost,
          kItemExtraCost});
    view->ShowControl(kItemProgress, 1);
    SetBar(view, kItemProgress, 0, 1);
    return;
  }
  const int32_t delay = building->GetAttribDef(ATTRIB_ButtonDelayTime, 0);
  if (delay != 0) {
    // The base shows the coming name and the progress.
    hide({kItemRecruitAlone, kItemRecruitBeside, kItemRecruitCost, kItemDuarosRecruit, kItemExtraRecruit,
          kItemExtraCost});
    Base_GuildController::RefreshRecruitButton();
    return;
  }
  const int32_t gold = LocalTreasury();
  hide({kItemProgress, kItemRecruitName});
  auto* guild = dynamic_cast<BuildingRec*>(building);
  // A unit that is no BuildingRec counts as full, which leaves its recruit buttons disabled.
  const bool full = guild == nullptr || guild->HasMaxMembers();
  GS_Level* level = GameLevel();
  // A type can be recruited when the guild has room and the level does not forbid it. Gold plays
  // no part here; a shortage only changes the flag handed to PriceText.
  const auto able = [&](uint32_t type) {
    return !full && (level == nullptr || !level->IsUnitTypeDisabled(type));
  };
  const auto price = [&](int32_t index, int32_t item) {
    int32_t cost = 0;
    GetRecruitCost(index, cost);
    view->SetItemText(item, PriceText(cost, cost > gold));
  };
  bool fervus = false, duaros = false;
  GetValidTypes(fervus, duaros);

  const bool able1 = able(ZVMakeID("AVL1"));
  // The main type has two buttons for two layouts, and exactly one is visible. As soon as either
  // temple makes a second type available, the "beside" button replaces the "alone" one.
  const int32_t main = fervus || duaros ? kItemRecruitBeside : kItemRecruitAlone;
  view->ShowControl(main == kItemRecruitBeside ? kItemRecruitAlone : kItemRecruitBeside, 0);
  view->ShowControl(main, 1);
  view->SendItemMessage(main, DLGMSG_DISABLE, able1 ? 0 : 1, 0);
  if (able1) {
    ZVString name;
    GetRecruitName(kMainType, name);
    // The lone button wraps the name in a longer text, while the button beside another shows the
    // bare name.
    view->SetItemText(main, main == kItemRecruitAlone ? GS_FormatString(InGameString(17), {name}) : name);
    price(kMainType, kItemRecruitCost);
  } else {
    view->SetItemText(main, InGameString(19));
  }
  view->ShowControl(kItemRecruitCost, able1 ? 1 : 0);

  if (fervus) {
    const bool able2 = able(ZVMakeID("AVM1"));
    view->SendItemMessage(kItemExtraRecruit, DLGMSG_DISABLE, able2 ? 0 : 1, 0);
    view->SetItemText(kItemExtraRecruit, InGameString(able2 ? 18 : 19));
    view->ShowControl(kItemExtraRecruit, 1);
    if (able2) price(kFervusType, kItemExtraCost);
    view->ShowControl(kItemExtraCost, able2 ? 1 : 0);
  } else {
    view->ShowControl(kItemExtraRecruit, 0);
  }

  // The extra place goes to the Fervus type first. With both temples standing the Duaros button
  // stays hidden, although RefreshNumMembers still shows both counts.
  if (duaros && !fervus) {
    const bool able0 = able(ZVMakeID("AVF1"));
    view->SendItemMessage(kItemDuarosRecruit, DLGMSG_DISABLE, able0 ? 0 : 1, 0);
    if (able0) {
      ZVString name;
      GetRecruitName(kDuarosType, name);
      view->SetItemText(kItemDuarosRecruit, name);
      price(kDuarosType, kItemExtraCost);
    } else {
      view->SetItemText(kItemDuarosRecruit, InGameString(19));
    }
    view->ShowControl(kItemDuarosRecruit, 1);
    view->ShowControl(kItemExtraCost, able0 ? 1 : 0);
  } else {
    view->ShowControl(kItemDuarosRecruit, 0);
  }
  // The branches above leave the shared extra price alone when their own type is not offered,
  // since the other type may be using it. Only when neither is offered must it be hidden here.
  if (!fervus && !duaros) view->ShowControl(kItemExtraCost, 0);
}

// The base supplies the text first, and an answer of 0 is passed on untouched. After that a
// disabled recruit button has its text replaced by the reason, while an enabled one may have
// details appended.
int32_t WarGuildController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = Base_GuildController::GetTooltip(item, subItem, text);
  DialogView* view = GetView();
  if (answer == 0 || view == nullptr) return answer;
  const bool disabled = view->FindID(item)->IsDisabled();
  switch (item) {
    case kItemRecruitAlone:
    case kItemRecruitBeside:
    case kItemExtraRecruit:
      if (disabled) {
        text = InGameString(270);
      } else {
        AppendHeroNumber(text);
        AppendHeroCost(text, item == kItemExtraRecruit ? kFervusType : kMainType);
      }
      break;
    case kItemDuarosRecruit:
      if (disabled) text = InGameString(270);
      break;
    case kItemCallToArms: {
      auto* guild = dynamic_cast<BuildingRec*>(Building());
      // The same member test as in RefreshCallToArms, so the text agrees with the button's
      // disabled state.
      if (guild != nullptr && guild->GetNumMembers(0) > 0)
        text.append(GS_FormatString(InGameString(28), {GetAssemblyCost()}));
      else
        text = InGameString(260);
      break;
    }
    default: break;
  }
  return answer;
}

// Handles the main and extra recruit buttons, the member items and the call to arms. Everything
// else, the Duaros button included, goes to the base.
int32_t WarGuildController::ButtonPressed(int32_t item) {
  GSUnit* guild = Building();
  if (guild == nullptr) return Base_GuildController::ButtonPressed(item);
  switch (item) {
    case kItemExtraRecruit:
      Recruit(kFervusType);
      // Refreshing straight after the order lets the buttons disappear as soon as it is pending,
      // without waiting for a state change.
      RefreshRecruitButton();
      return 0;
    case kItemRecruitAlone:
    case kItemRecruitBeside:
      Recruit(kMainType);
      RefreshRecruitButton();
      return 0;
    // These four items belong to the extra member counts; pressing one acts as a press on the
    // ordinary member list.
    case 7953:
    case 7954:
    case 7961:
    case 7962: return Base_GuildController::ButtonPressed(kItemMemberList);
    case kItemCallToArms:
      // The command pays on its frame; the treasury here only says why
      // nothing is sent.
      if (LocalTreasury() < GetAssemblyCost()) {
        GS_FeedColorChange(1, 0x8000FF00u, 255);
        GS_FeedText(&InGameString(37), -1, true);
      } else {
        SendGuildAction(kActionAssembly, static_cast<int32_t>(guild->GetID()), guild->GetPos2D());
      }
      return 0;
    default: return Base_GuildController::ButtonPressed(item);
  }
}

// Gold and child changes can alter the price, its affordability or the member test of the call to
// arms. A change in building types may add or remove a temple, which decides both the recruit
// buttons and the member layout. The base sees every change afterwards.
void WarGuildController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  switch (code) {
    case ATTRIB_TotalGold:
    case ATTRIB_SC_CHILD_CREATED:
    case ATTRIB_SC_CHILD_DESTROYED: RefreshCallToArms(); break;
    case ATTRIB_SC_BLDG_TYPES_CHANGED:
      RefreshRecruitButton();
      RefreshNumMembers();
      break;
    default: break;
  }
  Base_GuildController::UpdateInterface(id, type, code, value);
}
