// The graveyard, help, event message and kill confirmation panels.
#include <cstdint>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameviewcontroller.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "gplai_imp.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "morgue.h"
#include "smallpanelcontrollers.h"
#include "zvdialogdefs.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"
#include "zvttipmanager.h"

namespace {

// Item numbers belong to a dialog, so one value may serve two panels: 8004 is the graveyard's list
// and also the help panel's back button. Each ButtonPressed may compare only with the names of its
// own panel.
enum : int32_t {
  kItemGoTo = 6,
  kItemText = 5000,
  kItemBack = 5001,
  kItemZoomCheck = 5005,
  kItemHelpScroll = 5010,
  kItemMessageScroll = 5053,
  kItemConfirm = 5501,
  kItemDismissFlag = 5503,
  kItemList = 8004,
  kItemHelpBack = 8004,
  kItemTitle = 8005,
  kItemCount = 8014,
  kItemHelp = 8029,
};

// The kill confirmation joins kStringConfirm with one of the three strings after it. The two parts
// are appended as they stand, so any space between them must be in the strings.
constexpr int32_t kStringConfirm = 20;
constexpr int32_t kStringConfirmBuilding = 21;
constexpr int32_t kStringConfirmOther = 22;
constexpr int32_t kStringConfirmFlag = 23;
constexpr int32_t kStringDeadHeroes = 185;
constexpr int32_t kStringZoomOn = 337;
constexpr int32_t kStringZoomOff = 338;

constexpr int32_t kRewardFlagKind = 4;
constexpr int32_t kActionDismiss = 5;
// Health states from this one on: dead or removed.
constexpr int32_t kFirstDeadHealth = 3;

// Drops the top byte of a type identifier, which holds its fourth character, so that "ABJ1" and
// "ABJ3" both compare equal to the palace family.
constexpr uint32_t kFamilyMask = 0x00FFFFFFu;
constexpr uint32_t kPalaceFamily = ZVMakeID("ABJ") & kFamilyMask;
constexpr uint32_t kHelpTable = ZVMakeID("HPTX");
constexpr uint32_t kRewardFlagHelp = ZVMakeID("h152");
// The scripts' string table has no identifier of its own.
constexpr uint32_t kScriptStringTable = 0xFFFFFFFFu;

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// Returns 1 so that a button handler can end with it, the same answer the handlers here give after
// opening a unit's own view.
int32_t Open(uint32_t dialog, GenUnit* unit) {
  GameController::Instance()->CreateDialogView(dialog, unit, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  return 1;
}

// Null when there is no type list, when the list lacks the type, or when the type's game part is
// not a building's; the cast turns that last case into null. Callers must test the result.
const BuildingDesc* BuildingDescOf(uint32_t type) {
  GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  return desc != nullptr ? dynamic_cast<const BuildingDesc*>(desc->GetGamePart()) : nullptr;
}

}  // namespace

// ---- graveyard

GraveyardController::GraveyardController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {}

// Counts the heroes in the list that the graveyard's index attribute selects in the level's
// graves. A missing unit, a level of another class or a missing index gives 0, so the caller can
// format the number without a test.
int32_t GraveyardController::NumDeadHeroes() {
  GenUnit* graveyard = GetUnit();
  auto* level = dynamic_cast<GS_Level*>(GetLevel());
  if (graveyard == nullptr || level == nullptr) return 0;
  // -1 is the default for an absent attribute, so it has to be told from a real index before the
  // graves are asked.
  const int32_t index = graveyard->GetAttribDef(ATTRIB_GravesIndex, -1);
  if (index == -1) return 0;
  // Scripts may set the index: one the registration does not hold answers
  // an empty list.
  return static_cast<int32_t>(level->GetGraves()->GetSomeDeadGuys(index).entries());
}

void GraveyardController::Init() {
  GenUnit* graveyard = GetUnit();
  DialogView* view = GetView();
  if (graveyard != nullptr && view != nullptr) {
    RefreshTitleBar();
    // Only the owner may open the list and see the count. For another player the list item is
    // disabled and the count text emptied, so nothing left in the dialog shows a number.
    const bool owner = graveyard->GetPlayer() == GameController::Instance()->GetLocalPlayerNum();
    view->SendItemMessage(kItemList, DLGMSG_DISABLE, owner ? 0 : 1, 0);
    view->SetItemText(kItemCount, owner ? GS_FormatString(InGameString(kStringDeadHeroes), {NumDeadHeroes()})
                                        : ZVString());
  }
  // The base Init runs even without a unit or view, as it does in the other panels here.
  StatsWindowController::Init();
}

int32_t GraveyardController::ButtonPressed(int32_t item) {
  switch (item) {
    case kItemList:
      if (GetView() != nullptr) GetView()->Invalidate();
      return Open(ZVMakeID("KQ16"), GetUnit());
    case kItemHelp: return Open(ZVMakeID("KQ95"), GetUnit());
    default: return StatsWindowController::ButtonPressed(item);
  }
}

// ---- help

HelpController::HelpController(DialogView* view, GenUnit* unit, uint32_t type)
    : StatsWindowController(view, unit, type), mHelpType(type) {}

// Finds a help identifier first and looks up its text once at the end. A type given at
// construction wins over the unit, so the panel can describe a building type that is not the
// unit's own.
void HelpController::Init() {
  GenUnit* unit = GetUnit();
  DialogView* view = GetView();
  if (view != nullptr) {
    uint32_t help = 0;
    if (mHelpType != 0) {
      if (const BuildingDesc* desc = BuildingDescOf(mHelpType)) help = desc->helpTextID;
    } else if (auto* gs = dynamic_cast<GSUnit*>(unit)) {
      // Buildings are tested first, then the reward flag, then whatever has a vehicle description.
      // The flag takes a fixed identifier instead of one from a description, so its test must come
      // before the vehicle branch.
      if (gs->IsBuilding(false)) {
        if (const BuildingDesc* desc = gs->GetGSBuildingDesc()) help = desc->helpTextID;
      } else if (gs->GetType() == kRewardFlagKind) {
        help = kRewardFlagHelp;
      } else if (const VehicleDesc* desc = gs->GetGSVehicleDesc()) {
        help = desc->helpTextID;
      }
    }
    // No identifier means no help: a table may label strings with 0.
    const ZVString* text = help != 0 ? ZVStrManager::FindID(nullptr, kHelpTable, help) : nullptr;
    // When nothing is found, the item keeps the text it already has.
    if (text != nullptr) view->SetItemText(kItemText, *text);
    view->AttachScrollBar(kItemHelpScroll, kItemText, true, false);
    RefreshTitleBar();
  }
  StatsWindowController::Init();
}

// Follows the same precedence as Init: with a help type the title comes from the type list and the
// unit is not consulted, even if no name is found.
void HelpController::RefreshTitleBar() {
  DialogView* view = GetView();
  if (view == nullptr) return;
  if (mHelpType != 0) {
    // The title uses the base type of the building, while Init looks up the help text with
    // mHelpType itself.
    GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(GetBaseBuildingType(mHelpType)) : nullptr;
    const ZVString* name = desc != nullptr ? desc->GetLongName() : nullptr;
    view->SetItemText(kItemTitle, name != nullptr ? *name : ZVString());
    return;
  }
  GenUnit* unit = GetUnit();
  if (unit == nullptr) return;
  const ZVString name = GS_Unit_GetName(unit, unit->IsBuilding(false) ? 3 : 0);
  // An empty name leaves the title as it was, unlike the type branch above, which clears it.
  if (!name.isEmpty()) view->SetItemText(kItemTitle, name);
}

// Back from help. A palace of any level returns to one of two fixed dialogs, chosen by whether the
// help was about a type or about the palace itself; any other unit gets its default view.
int32_t HelpController::ButtonPressed(int32_t item) {
  if (item != kItemHelpBack) return StatsWindowController::ButtonPressed(item);
  GenUnit* unit = GetUnit();
  if (unit != nullptr && (unit->GetDescID() & kFamilyMask) == kPalaceFamily)
    return Open(mHelpType != 0 ? ZVMakeID("KQ03") : ZVMakeID("KQ39"), unit);
  GameController::Instance()->CreateDialogView(unit);
  return 1;
}

// ---- event message

EventMessageController::EventMessageController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {}

void EventMessageController::Init() {
  GenUnit* flag = GetUnit();
  DialogView* view = GetView();
  if (view != nullptr) {
    // 0 stands for no message, whether the unit or its attribute is missing, and then the string
    // table is not asked for at all.
    const int32_t message = flag != nullptr ? flag->GetAttribDef(ATTRIB_Message_Text, 0) : 0;
    // An index the scripts' table does not hold (or no table) shows
    // nothing.
    ZVStrTbl* table = message != 0 ? GetGplAI_Imp()->GetAIStringTable() : nullptr;
    const ZVString* text = table != nullptr ? GetZVStrPtr(table, kScriptStringTable, message) : nullptr;
    // An empty string is written on failure, so text already in the item does not stay on show.
    view->SetItemText(kItemText, text != nullptr ? *text : ZVString());
    view->AttachScrollBar(kItemMessageScroll, kItemText, true, false);
    // The setting is a global that outlives the panel; the box is only its display and is filled
    // from it each time the panel opens.
    view->SendItemMessage(kItemZoomCheck, DLGMSG_SET_CHECK, gfZoomMessageFlags ? 1 : 0, 0);
  }
  StatsWindowController::Init();
}

int32_t EventMessageController::ButtonPressed(int32_t item) {
  switch (item) {
    case kItemZoomCheck:
      // The setting is read back from the box instead of being inverted, so the two cannot drift
      // apart.
      if (GetView() != nullptr)
        gfZoomMessageFlags = GetView()->SendItemMessage(kItemZoomCheck, DLGMSG_GET_CHECK, 0, 0) != 0;
      // The tooltip tells the state it had.
      if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Clear();
      return StatsWindowController::ButtonPressed(item);
    case kItemGoTo:
      // Centering needs the flag to exist, so it comes before the fall through to the dismissal.
      // Going to the place therefore also removes the flag.
      if (gGameviewControllerInstance != nullptr && GetUnit() != nullptr)
        gGameviewControllerInstance->Center(GetUnit(), GameviewController::GAMEVIEW_MAIN);
      [[fallthrough]];
    case kItemDismissFlag:
      GE_SoundManager::Instance()->PlayLocal(ZVMakeID("ME01"), ZVMakeID("EBE0"), false, nullptr);
      // This only sends the command. The answer is 0, not 1, because no other view has been opened
      // here.
      if (GenUnit* flag = GetUnit()) SendDestroyEventFlag(GetLevel(), flag, 0);
      // The panel closes once the flag is gone.
      return 0;
    default: return StatsWindowController::ButtonPressed(item);
  }
}

// The base call decides whether there is a tooltip. Only for the zoom box is its text then
// replaced, with string 337 when the box is checked and 338 when it is not.
int32_t EventMessageController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = DialogController::GetTooltip(item, subItem, text);
  DialogView* view = GetView();
  // The toolkit asks only for items of the panel's own dialog.
  if (view == nullptr || view->FindID(item) == nullptr) debugfail(__LINE__, "eventmessagecontroller");
  if (answer != 0 && item == kItemZoomCheck)
    text = InGameString(view->SendItemMessage(kItemZoomCheck, DLGMSG_GET_CHECK, 0, 0) != 0 ? kStringZoomOn
                                                                                             : kStringZoomOff);
  return answer;
}

// ---- kill confirmation

KillConfirmController::KillConfirmController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {}

void KillConfirmController::Init() {
  GenUnit* unit = GetUnit();
  DialogView* view = GetView();
  if (unit != nullptr && view != nullptr) {
    // The default holds for anything that is neither a building nor a reward flag.
    int32_t what = kStringConfirmOther;
    if (unit->IsBuilding(false))
      what = kStringConfirmBuilding;
    else if (unit->GetType() == kRewardFlagKind)
      what = kStringConfirmFlag;
    ZVString question = InGameString(kStringConfirm);
    question.append(InGameString(what));
    view->SetItemText(kItemText, question);
  }
  StatsWindowController::Init();
}

// Back works without a unit, but confirming needs one. The confirm branches test the kinds in the
// same order as Init, so the command sent matches the question shown; keep the two in step.
int32_t KillConfirmController::ButtonPressed(int32_t item) {
  GenUnit* unit = GetUnit();
  if (item == kItemBack) {
    GameController::Instance()->CreateDialogView(unit);
    return 1;
  }
  if (item != kItemConfirm) return StatsWindowController::ButtonPressed(item);
  if (unit == nullptr) return 1;
  if (unit->IsBuilding(false)) {
    SendDestroyBuilding(GetLevel(), unit, 0);
  } else if (unit->GetType() == kRewardFlagKind) {
    SendDestroyRewardFlag(GetLevel(), unit, 0);
  } else if (unit->GetHealthState() < kFirstDeadHealth) {
    // A unit in health state 2 is still dismissed through the guild action, while state 3 goes to
    // the destroy command below. The action carries the unit's number and position, not its
    // pointer.
    SendGuildAction(kActionDismiss, static_cast<int32_t>(unit->GetID()), unit->GetPos2D());
    Open(ZVMakeID("KQb5"), unit);
  } else {
    SendDestroyVehicle(unit->GetLevel(), unit, 0);
  }
  return 1;
}
