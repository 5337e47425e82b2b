// The guild prices and powers, and the wizards', rangers', rogues' and
// temple panels.
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "gameviewcontroller.h"
#include "ge_soundmanager.h"
#include "gpldispatcherhandle.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "guildcontrollers.h"
#include "ge_level.h"
#include "obj_list.h"
#include "zvdialogdefs.h"
#include "zvdialogimage.h"
#include "zvdialogscroll.h"
#include "zvfourcc.h"
#include "zvttipmanager.h"

namespace {

// Prices and durations cached from the script constants. The prices are filled by their setters,
// the durations by the first panel that needs them.
int32_t sgRageOfKrolmCost = 0;
int32_t sgMoveCampCost = 0;
int32_t sgAssemblyCost = 0;
int32_t sgSuperchargeDuration = 0;
// A separate flag records the read, so a duration that is really 0 is not looked up again by every
// new panel.
bool sgSuperchargeRead = false;
int32_t sgRageDuration = 0;
int32_t sgDeathmatchRageDuration = 0;
bool sgRageDurationsRead = false;

// Several panels share item ids. 8009 is the camp move for the rangers, the collection for the
// rogues and the rage for the temple, and 8201 is the bar of both the supercharge and the rage;
// each controller gives the id its own meaning.
enum : int32_t {
  kItemSpellSkill = 8009,
  kItemMembers = 8004,
  kItemResearch = 8851,  // the wizards' guild's research panel
  kItemEnchantImage = 7004,
  kItemEnchantText = 17,
  kItemBar = 8201,
  kItemBarCaption = 8826,
  kItemMoveCampCost = 4485,
  kItemRageCost = 4484,
};

constexpr int32_t kActionRage = 1;
constexpr int32_t kActionExtortion = 2;
constexpr uint32_t kFlashColour = 0x8000FF00u;
constexpr int32_t kDeathmatchGoal = 3;
const uint32_t kMoveCursor = ZVMakeID("Move");

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// Evaluates the script expression on each call, which is why the results are kept in the variables
// above.
int32_t Constant(const char* name) { return GplExpressionHandle(ZVString(name)).GetIntegerResult(); }

// A null unit and a unit without the attribute both count as having no agent. The guild scripts
// below are run only for units that pass this test.
bool HasAgent(GenUnit* unit) { return unit != nullptr && unit->GetAttribDef(ATTRIB_AgentID, 0) != 0; }

void RunScriptOn(const char* name, GenUnit* unit) {
  GplDispatcherHandle script{ZVString(name)};
  script.QueueArgument_u(unit);
  script.Run();
}

// The flash and the line of the message box that say why nothing is sent.
void Refuse(int32_t string) {
  GS_FeedColorChange(1, kFlashColour, 255);
  GS_FeedText(&InGameString(string), -1, true);
}

// Null when there is no view controller; callers also allow for a controller without an active
// view.
GSGameView* ActiveGameView() {
  return gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->GetActive() : nullptr;
}

// Camp placement has no flag of its own: it is read from the active view's cursor type. Whatever
// sets or resets that cursor therefore also starts or ends the state the rangers' panel reacts to.
bool PlacingCamp() {
  GSGameView* active = ActiveGameView();
  return active != nullptr && active->GetCursorType() == kMoveCursor;
}

}  // namespace

// ---- prices and powers

void SetRageOfKrolmCost() { sgRageOfKrolmCost = Constant("#RageOfKrolmCost"); }
// Until these setters run the prices are 0, and with a price of 0 the panels' treasury checks let
// any treasury of 0 or more through. They read the constant once, so a changed constant shows only
// after another call.
void SetAssemblyCost() { sgAssemblyCost = Constant("#AssemblyCost"); }
void SetMoveCampCost() { sgMoveCampCost = Constant("#MoveCampCost"); }
int32_t GetRageOfKrolmCost() { return sgRageOfKrolmCost; }
int32_t GetAssemblyCost() { return sgAssemblyCost; }
int32_t GetMoveCampCost() { return sgMoveCampCost; }

// Works on the palace of the unit's own player, not the local player's, so it gives the same
// result for whichever player's temple is passed in. The script itself gets the temple.
void DoRageOfKrolm(GenUnit* unit) {
  if (!HasAgent(unit)) return;
  auto* palace = dynamic_cast<GSUnit*>(GameController::Instance()->GetPalace(unit->GetPlayer()));
  // One rage at a time; a player without a palace has none to rage.
  if (palace == nullptr || palace->GetAttribDef(ATTRIB_RageOfKrolmCount, 0) != 0) return;
  // The temple panel measures its bar from this tick, so it is stamped on the palace before the
  // script runs.
  palace->AlterAttribute(ATTRIB_RageBeginTime, static_cast<int32_t>(gGameSyncTick));
  RunScriptOn("DoRageOfKrolm", unit);
}

void DoExtortion(GenUnit* unit) {
  if (HasAgent(unit)) RunScriptOn("DoExtortion", unit);
}

void CallAssembly(GenUnit* unit) {
  if (HasAgent(unit)) RunScriptOn("DoAssembly", unit);
}

// ---- wizards' guild

WizardsGuildController::WizardsGuildController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_GuildController(view, unit, extra) {
  // Read by the first wizards' panel and shared by all later ones.
  if (!sgSuperchargeRead) {
    sgSuperchargeDuration = Constant("#SuperchargeDuration");
    sgSuperchargeRead = true;
  }
}

void WizardsGuildController::Init() {
  UpdateWhatsBeingEnchanted();
  UpdateSupercharge();
  Base_GuildController::Init();
}

// Shows the guild's level as text and picture. Called from Init and again whenever a building
// stage is completed, as the description id may then differ.
void WizardsGuildController::UpdateWhatsBeingEnchanted() {
  GSUnit* guild = Building();
  DialogView* view = GetView();
  if (guild == nullptr || view == nullptr) return;
  // The top byte of the description id is a character that gives the level: 0x32 is '2' and means
  // level 2, 0x33 is '3' and means level 3, and every other character counts as level 1.
  const char digit = static_cast<char>((guild->GetDescID() >> 24) & 0xFF);
  const int32_t level = digit == '2' ? 2 : digit == '3' ? 3 : 1;
  view->ShowControl(kItemEnchantImage, 1);
  view->ShowControl(kItemEnchantText, 1);
  if (auto* image = dynamic_cast<ZVDialogImage*>(view->FindID(kItemEnchantImage))) image->SetSubPart(0);
  view->SetItemText(kItemEnchantText, GS_FormatString(InGameString(191), {level}));
}

// The supercharge is recorded on the local player's palace, not on the guild. The guild only
// contributes whether its first stage is built; both must hold for the bar to show.
void WizardsGuildController::UpdateSupercharge() {
  GSUnit* guild = Building();
  DialogView* view = GetView();
  if (guild == nullptr || view == nullptr) return;
  GenUnit* palace = GameController::Instance()->GetPalace(LocalPlayerNum());
  const bool active = palace != nullptr && palace->GetAttribDef(ATTRIB_SuperChargeActive, 0) != 0 &&
                      guild->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0;
  view->ShowControl(kItemBar, active ? 1 : 0);
  view->ShowControl(kItemBarCaption, active ? 1 : 0);
  // Past this point palace cannot be null, because active is true only with a palace.
  if (!active) return;
  const uint32_t begin = static_cast<uint32_t>(palace->GetAttribDef(ATTRIB_SuperChargeBeginTime, 0));
  // The bar gets elapsed ticks against the full duration: begun at tick 1000 and now at 1250, it
  // is set to 250.
  SetBar(view, kItemBar, static_cast<int32_t>(gGameSyncTick - begin), sgSuperchargeDuration);
  view->SendItemMessage(kItemBar, DLGMSG_INVALIDATE, 0, 0);
}

int32_t WizardsGuildController::ButtonPressed(int32_t item) {
  // Without a building both special buttons fall through to the base class.
  if (item == kItemMembers && Building() != nullptr) return OpenForBuilding(ZVMakeID("KQ18"));
  // The guild researches the spells its wizards learn.
  if (item == kItemResearch && Building() != nullptr) return OpenForBuilding(ZVMakeID("KQa2"));
  return Base_GuildController::ButtonPressed(item);
}

// The frame tick is what moves the supercharge bar along; the stage codes refresh the level. The
// base class sees each code afterwards.
void WizardsGuildController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  switch (code) {
    case ATTRIB_FirstStageBuilt:
    case ATTRIB_CurrentStageBuilt: UpdateWhatsBeingEnchanted(); break;
    case ATTRIB_SC_FRAME_TICK: UpdateSupercharge(); break;
    default: break;
  }
  Base_GuildController::UpdateInterface(id, type, code, value);
}

// ---- rangers' guild

RangersGuild_Controller::~RangersGuild_Controller() { CancelMoveCamp(GetLevel()); }

void RangersGuild_Controller::Init() {
  RefreshMoveCampButton();
  Base_GuildController::Init();
}

// Too little gold only changes how the price is written; the button itself is disabled solely by
// the guild's button delay. The refusal for lack of gold comes in ButtonPressed.
void RangersGuild_Controller::RefreshMoveCampButton() {
  GSUnit* guild = Building();
  DialogView* view = GetView();
  if (guild == nullptr || view == nullptr) return;
  view->SetItemText(kItemMoveCampCost, PriceText(sgMoveCampCost, LocalTreasury() < sgMoveCampCost));
  view->SendItemMessage(kItemSpellSkill, DLGMSG_DISABLE, guild->GetAttribDef(ATTRIB_ButtonDelayTime, 0) != 0 ? 1 : 0,
                        0);
}

// While the camp is being placed this supplies other text for the recruit button and answers true.
// The text pointer is optional, so a caller may ask for the answer alone; the string belongs to
// the game controller.
bool RangersGuild_Controller::OverrideRecruit(const ZVString** text) {
  if (!PlacingCamp()) return false;
  if (text != nullptr) *text = &InGameString(279);
  return true;
}

// Adds the price to the base class's text, and only when the base class had a tooltip to give.
int32_t RangersGuild_Controller::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = Base_GuildController::GetTooltip(item, subItem, text);
  if (answer != 0 && item == kItemSpellSkill) text.append(GS_FormatString(InGameString(28), {sgMoveCampCost}));
  return answer;
}

// Any construction drag in progress is cancelled before the new one starts. The guild's own
// description is dragged, and its id is left with the cursor as the target, so that the cursor
// knows which guild is to move.
void RangersGuild_Controller::StartPlacement(GSUnit* guild) {
  GE_Level* level = GetLevel();
  CancelConstructDrag(level);
  StartConstructionDragUnit(level, guild->GetDescID());
  GS_Cursor::Instance()->SetTargetUnitID(static_cast<int32_t>(guild->GetID()));
}

int32_t RangersGuild_Controller::ButtonPressed(int32_t item) {
  GSUnit* guild = Building();
  if (item != kItemSpellSkill || guild == nullptr) return Base_GuildController::ButtonPressed(item);
  // Only negative hit points refuse the move. A missing attribute reads as 0 and passes.
  if (guild->GetAttribDef(ATTRIB_HP, 0) < 0) {
    Refuse(39);
  } else if (PlacingCamp()) {
    // A second press during placement starts the drag afresh. It skips the treasury check and
    // leaves the cursor type and cost as the first press set them.
    StartPlacement(guild);
  } else if (LocalTreasury() < sgMoveCampCost) {
    // A treasury equal to the price is enough: 500 gold against a price of 500 goes on to the
    // placement.
    Refuse(38);
  } else {
    // The move is paid when the command that places the camp executes.
    if (GSGameView* active = ActiveGameView()) active->SetCursorType(kMoveCursor);
    GS_Cursor::Instance()->SetCost(sgMoveCampCost);
    // Has to follow the change of cursor type, since OverrideRecruit answers through PlacingCamp,
    // which looks at that type.
    RefreshRecruitButton();
    StartPlacement(guild);
  }
  return 0;
}

// Gold affects how the price is shown and the delay affects whether the button works. A completed
// move also refreshes the recruit button, whose text was overridden during the placement.
void RangersGuild_Controller::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  switch (code) {
    case ATTRIB_TotalGold:
    case ATTRIB_ButtonDelayTime: RefreshMoveCampButton(); break;
    case ATTRIB_SC_COMPLETED_CAMP_MOVE:
      RefreshMoveCampButton();
      RefreshRecruitButton();
      break;
    default: break;
  }
  Base_GuildController::UpdateInterface(id, type, code, value);
}

// The destructor calls this with the current level, so a placement begun from the panel is
// cancelled when the panel goes away.
void RangersGuild_Controller::CancelMoveCamp(GE_Level* level) { GS_Cursor::Instance()->ForcedCancelCurrent(level); }

// ---- rogues' guild

namespace {

// Runs the named script with the guild as its argument and hands back the script's return value.
// Without an agent the answer is 0, which the panel treats as nothing to collect.
int32_t ExtortionScript(GenUnit* guild, const char* name) {
  if (!HasAgent(guild)) return 0;
  GplDispatcherHandle script{ZVString(name)};
  script.QueueArgument_u(guild);
  script.Run();
  return script.GetReturnValue();
}

}  // namespace

// Each call runs a script, so the methods below keep the total in a local variable when they need
// it more than once.
int32_t RoguesGuild_Controller::GetExtortedTotal() { return ExtortionScript(Building(), "ShowExtortionTotal"); }
int32_t RoguesGuild_Controller::GetExtortedCut() { return ExtortionScript(Building(), "ShowExtortionCut"); }

void RoguesGuild_Controller::Init() {
  RefreshExtortion();
  Base_GuildController::Init();
}

void RoguesGuild_Controller::RefreshExtortion() {
  DialogView* view = GetView();
  if (view == nullptr || Building() == nullptr) return;
  // The tooltip quotes the same sums, so one still on screen would show the old figures.
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Clear();
  const int32_t total = GetExtortedTotal();
  // The button shows what the player receives, not the whole sum: a total of 100 with a cut of 30
  // reads 70. Whether it is enabled depends on the total, so it is disabled only when that is
  // below 1.
  view->SetItemText(kItemSpellSkill, GS_FormatString(InGameString(193), {total - GetExtortedCut()}));
  view->SendItemMessage(kItemSpellSkill, DLGMSG_DISABLE, total < 1 ? 1 : 0, 0);
}

// Replaces the base class's tooltip for this item instead of adding to it, and always answers 1.
int32_t RoguesGuild_Controller::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  if (item != kItemSpellSkill) return Base_GuildController::GetTooltip(item, subItem, text);
  const int32_t total = GetExtortedTotal();
  const int32_t cut = GetExtortedCut();
  text = GS_FormatString(InGameString(327), {total - cut, cut});
  return 1;
}

int32_t RoguesGuild_Controller::ButtonPressed(int32_t item) {
  GSUnit* guild = Building();
  if (guild == nullptr) return Base_GuildController::ButtonPressed(item);
  if (item == kItemMembers) return OpenForBuilding(ZVMakeID("KQ18"));
  if (item != kItemSpellSkill) return Base_GuildController::ButtonPressed(item);
  // The sound is played for every press of this button, before it is known whether there is
  // anything to collect.
  if (GE_SoundManager* sounds = GE_SoundManager::Instance())
    sounds->Play(ZVMakeID("EN01"), ZVMakeID("EBE0"), false, nullptr, true);
  const int32_t total = GetExtortedTotal();
  if (total > 0) {
    // The sums for the message are worked out before the action is sent, so the message tells what
    // was there at the moment of the press.
    const int32_t cut = GetExtortedCut();
    GS_FeedColorChange(1, kFlashColour, 255);
    const ZVString text = GS_FormatString(InGameString(194), {total - cut, cut});
    GS_FeedText(&text, -1, true);
    SendGuildAction(kActionExtortion, static_cast<int32_t>(guild->GetID()), guild->GetPos2D());
    RefreshExtortion();
  }
  return 0;
}

// Gold changes matter only while at least one object is being observed; the base class is told in
// any case.
void RoguesGuild_Controller::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (code == ATTRIB_Gold && ObservedBegin() != ObservedEnd()) RefreshExtortion();
  Base_GuildController::ObjectChanged(id, type, code, value);
}

// ---- temple of Krolm

TempleToKrolm_Controller::TempleToKrolm_Controller(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_GuildController(view, unit, extra) {
  // The palace is observed as well as the temple because the rage count and its begin time are
  // kept there. Only its id is remembered.
  if (GenUnit* palace = GameController::Instance()->GetPalace(LocalPlayerNum())) {
    mPalaceID = palace->GetID();
    StartObserve({mPalaceID, STATE_CHANGE_UNIT});
  }
  if (!sgRageDurationsRead) {
    sgRageDuration = Constant("#Rage_Krolm_Duration");
    sgDeathmatchRageDuration = Constant("#Deathmatch_Rage_Krolm_Duration");
    sgRageDurationsRead = true;
  }
}

// Looks the palace up by id on every use, so no pointer is held between events. Null without a
// level or when no palace was found at construction.
GenUnit* TempleToKrolm_Controller::Palace() const {
  GE_Level* level = GetLevel();
  return level != nullptr && mPalaceID != 0 ? level->FindUnitID(mPalaceID) : nullptr;
}

void TempleToKrolm_Controller::Init() {
  RefreshRageButton();
  Base_GuildController::Init();
}

// Counts the heroes of the temple's owner among the level's vehicle list. A missing temple, level
// or list gives 0, which disables the rage button. The cast is unchecked, so the list must hold
// nothing but GenUnit objects.
int32_t TempleToKrolm_Controller::GetHeroCount() {
  GSUnit* temple = Building();
  GE_Level* level = GetLevel();
  ObjListList* lists = level != nullptr ? level->ObjLists() : nullptr;
  ObjList* units = lists != nullptr ? lists->FindID_Deref(GS_LIST_VEHICLES) : nullptr;
  if (temple == nullptr || units == nullptr) return 0;
  int32_t count = 0;
  for (ObjList::iterator it = units->Begin(); it != units->End(); ++it) {
    auto* unit = static_cast<GenUnit*>(it->object);
    if (unit->GetPlayer() == temple->GetPlayer() && UnitIsHero(unit)) ++count;
  }
  return count;
}

void TempleToKrolm_Controller::RefreshSpellSkillButton() { RefreshRageButton(); }

// Chooses between three displays: nothing without a palace or a built stage, the bar alone while a
// rage is running, and otherwise the button with its price.
void TempleToKrolm_Controller::RefreshRageButton() {
  GSUnit* temple = Building();
  DialogView* view = GetView();
  if (temple == nullptr || view == nullptr) return;
  // Sets all four controls each time, so no state leaves behind a control that the previous one
  // showed.
  const auto show = [view](bool button, bool bar) {
    view->ShowControl(kItemSpellSkill, button ? 1 : 0);
    view->ShowControl(kItemRageCost, button ? 1 : 0);
    view->ShowControl(kItemBar, bar ? 1 : 0);
    view->ShowControl(kItemBarCaption, bar ? 1 : 0);
  };
  GenUnit* palace = Palace();
  // Without a palace there is no rage to call.
  if (palace == nullptr || temple->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) == 0) {
    show(false, false);
    return;
  }
  if (palace->GetAttribDef(ATTRIB_RageOfKrolmCount, 0) != 0) {
    show(false, true);
    GS_Level* level = GameLevel();
    // Deathmatch games have their own duration. Without a level the ordinary one is used.
    const int32_t duration =
        level != nullptr && level->GetGoal() == kDeathmatchGoal ? sgDeathmatchRageDuration : sgRageDuration;
    const uint32_t begin = static_cast<uint32_t>(palace->GetAttribDef(ATTRIB_RageBeginTime, 0));
    // Elapsed ticks since the stamp that DoRageOfKrolm put on the palace: a stamp of 2000 at tick
    // 2300 puts the bar at 300.
    SetBar(view, kItemBar, static_cast<int32_t>(gGameSyncTick - begin), duration);
    view->SendItemMessage(kItemBar, DLGMSG_INVALIDATE, 0, 0);
    return;
  }
  show(true, false);
  view->SetItemText(kItemRageCost, PriceText(sgRageOfKrolmCost, LocalTreasury() < sgRageOfKrolmCost));
  // The button needs at least one hero to act on. Lack of gold does not disable it; ButtonPressed
  // refuses with a message instead.
  view->SendItemMessage(kItemSpellSkill, DLGMSG_DISABLE, GetHeroCount() == 0 ? 1 : 0, 0);
}

int32_t TempleToKrolm_Controller::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = Base_GuildController::GetTooltip(item, subItem, text);
  if (answer != 0 && item == kItemSpellSkill) text.append(GS_FormatString(InGameString(28), {sgRageOfKrolmCost}));
  return answer;
}

// Only sends the action; no gold is taken here and no rage is started. A missing palace ends the
// press silently, while a short treasury gives the flash and the message.
int32_t TempleToKrolm_Controller::ButtonPressed(int32_t item) {
  GSUnit* temple = Building();
  if (item != kItemSpellSkill || temple == nullptr) return Base_GuildController::ButtonPressed(item);
  if (Palace() == nullptr) return 0;
  if (LocalTreasury() < sgRageOfKrolmCost) {
    Refuse(36);
    return 0;
  }
  SendGuildAction(kActionRage, static_cast<int32_t>(temple->GetID()), temple->GetPos2D());
  // Disabled at once, without waiting for the action to take effect, so that a second press does
  // not send it again. The next RefreshRageButton sets the state anew.
  if (DialogView* view = GetView()) view->SendItemMessage(kItemSpellSkill, DLGMSG_DISABLE, 1, 0);
  return 0;
}

void TempleToKrolm_Controller::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  switch (code) {
    case ATTRIB_TotalGold:
    case ATTRIB_RageOfKrolmCount:
    case ATTRIB_SC_HERO_COUNT_CHANGED: RefreshRageButton(); break;
    case ATTRIB_SC_FRAME_TICK: {
      GenUnit* palace = Palace();
      // On frame ticks a refresh is needed only while the bar is moving. This spares the walk over
      // the vehicle list for the hero count on every other frame.
      if (palace != nullptr && palace->GetAttribDef(ATTRIB_RageOfKrolmCount, 0) != 0) RefreshRageButton();
      break;
    }
    default: break;
  }
  Base_GuildController::UpdateInterface(id, type, code, value);
}
