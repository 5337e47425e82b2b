// The research table, the research prices and the research panel.
#include "researchcontroller.h"

#include <string>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_level.h"
#include "gpldispatcherhandle.h"
#include "gs_commands.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "gs_player.h"
#include "gs_unit.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zverror.h"
#include "zvfixedlp.h"
#include "zvfourcc.h"

namespace {

// Each research row is three dialog items at fixed distances: button 5010 has its companion at
// 5510 and its label at 6010.
enum : int32_t {
  kItemBack = 8013,
  kCompanionOffset = 500,  // shown and hidden with its button
  kLabelOffset = 1000,     // the price, or the done mark
  // The range scanned for research buttons. It ends below 5500, so companions and labels are never
  // taken for buttons.
  kFirstButton = 5000,
  kLastButton = 5099,
};

// A building type keeps its family in the low three bytes and its level digit in the top byte.
// Masking lets all levels of one building compare equal.
constexpr uint32_t kFamilyMask = 0x00FFFFFF;
// The goal that makes every guardhouse count as fully researched.
constexpr int32_t kGuardhouseGoal = 3;
constexpr uint32_t kGuardhouseFamily = ZVMakeID("ABE") & kFamilyMask;
constexpr uint32_t kWizardsFamily = ZVMakeID("ABG") & kFamilyMask;
constexpr int32_t kStringNoGold = 262;
constexpr uint32_t kRefusalFore = 0x8000FF00u;
constexpr uint32_t kRefusalBack = 255;

// One research as fixed in the program. Time and cost are names of script constants, evaluated by
// InitResearchMap(); requiredLevel is the building level needed, and completionAttribute is what
// becomes nonzero on the building once the research is done.
struct ResearchRow {
  uint32_t item;
  const char* timeConstant;
  const char* costConstant;
  int32_t requiredLevel;
  int32_t nameString;
  uint32_t completionAttribute;
};

// In the order the table is built.
constexpr ResearchRow kResearchRows[] = {
    {5000, "#ResearchTimeWeaponLevel_2", "#ResearchCostWeaponLevel_2", 1, 195, ATTRIB_ResearchWeaponLevel_2},
    {5001, "#ResearchTimeArmorLevel_2", "#ResearchCostArmorLevel_2", 1, 196, ATTRIB_ResearchArmorLevel_2},
    {5002, "#ResearchTimeWeaponLevel_3", "#ResearchCostWeaponLevel_3", 2, 197, ATTRIB_ResearchWeaponLevel_3},
    {5003, "#ResearchTimeArmorLevel_3", "#ResearchCostArmorLevel_3", 2, 198, ATTRIB_ResearchArmorLevel_3},
    {5004, "#ResearchTimeWeaponLevel_4", "#ResearchCostWeaponLevel_4", 3, 199, ATTRIB_ResearchWeaponLevel_4},
    {5005, "#ResearchTimeArmorLevel_4", "#ResearchCostArmorLevel_4", 3, 200, ATTRIB_ResearchArmorLevel_4},
    {5010, "#ResearchTimeTournament", "#ResearchCostTournament", 1, 201, ATTRIB_ResearchTournament},
    {5020, "#ResearchTimeArrows", "#ResearchCostArrows", 1, 202, ATTRIB_ResearchArrows},
    {5021, "#ResearchTimeGoodGuard", "#ResearchCostGoodGuard", 2, 203, ATTRIB_ResearchGoodGuard},
    {5030, "#ResearchTimeWizardFireBlast", "#ResearchCostWizardFireBlast", 1, 204, ATTRIB_ResearchWizardFireBlast},
    {5031, "#ResearchTimeMagicResistance", "#ResearchCostMagicResistance", 1, 205, ATTRIB_ResearchMagicResistance},
    {5032, "#ResearchTimeTrainIntelligence", "#ResearchCostTrainIntelligence", 1, 206,
     ATTRIB_ResearchTrainIntelligence},
    {5033, "#ResearchTimeWizardMeteorStorm", "#ResearchCostWizardMeteorStorm", 2, 207,
     ATTRIB_ResearchWizardMeteorStorm},
    {5034, "#ResearchTimeEnergyBlast", "#ResearchCostEnergyBlast", 2, 208, ATTRIB_ResearchEnergyBlast},
    {5035, "#ResearchTimeFireShield", "#ResearchCostFireShield", 2, 209, ATTRIB_ResearchFireShield},
    {5040, "#ResearchTimeMarketDay", "#ResearchCostMarketDay", 1, 210, ATTRIB_ResearchMarketDay},
    {5041, "#ResearchTimeHealPotions", "#ResearchCostHealPotions", 1, 211, ATTRIB_ResearchHealingPotions},
    {5042, "#ResearchTimeRingsofProtection", "#ResearchCostRingsofProtection", 2, 212,
     ATTRIB_ResearchRingsofProtection},
    {5043, "#ResearchTimePowerfulItem", "#ResearchCostPowerfulItem", 3, 213, ATTRIB_ResearchPowerfulItem},
    // The trading post's potions mark the same attribute on its own building.
    {5050, "#ResearchTimeTradePostHealing", "#ResearchCostTradePostHealing", 1, 214, ATTRIB_ResearchHealingPotions},
};

// A family and the research button items of its buildings (0: none).
struct ResearchBuildingRow {
  uint32_t family;
  uint32_t items[6];
};

// Every nonzero item here needs a row in kResearchRows, or IsResearchCompleted() ends in
// debugfail. A new research for one of these buildings therefore goes into both tables.
constexpr ResearchBuildingRow sgResearchBuildings[] = {
    {ZVMakeID("ABC") & kFamilyMask, {5000, 5001, 5002, 5003, 5004, 5005}},
    {ZVMakeID("ABD") & kFamilyMask, {5010, 0, 0, 0, 0, 0}},
    {ZVMakeID("ABE") & kFamilyMask, {5020, 5021, 0, 0, 0, 0}},
    {ZVMakeID("ABG") & kFamilyMask, {5030, 5031, 5032, 5033, 5034, 5035}},
    {ZVMakeID("ABH") & kFamilyMask, {5040, 5041, 5042, 5043, 0, 0}},
    {ZVMakeID("ABL") & kFamilyMask, {5050, 0, 0, 0, 0, 0}},
};

// The rows with their script constants evaluated, keyed by button item. Built on the first lookup
// and kept until DeleteResearchMap().
std::map<uint32_t, RESEARCH_ENTRY> sgResearchMap;
bool sgResearchMapBuilt = false;

// The price reduction per wizards' guild level, 16.16, read once.
int32_t ResearchCostStep() {
  // A function-local static, so the text is converted on the first call. DeleteResearchMap() does
  // not reset it.
  static const int32_t step = Str2Fixed(ZVString("0.05"));
  return step;
}

// Searches the fixed rows and not the map, so a press can be recognised without evaluating any
// script constant.
bool IsResearchButton(int32_t item) {
  for (const ResearchRow& row : kResearchRows)
    if (static_cast<int32_t>(row.item) == item) return true;
  return false;
}

// The level digit of the type: '2' and '3', anything else 1.
int32_t TypeLevel(GenUnit* building) {
  // Takes the byte that kFamilyMask leaves out: a top byte of 0x32 is the digit 2 and gives level
  // 2.
  const char digit = static_cast<char>(building->GetDescID() >> 24);
  return digit == '2' ? 2 : digit == '3' ? 3 : 1;
}

// Without a local player the treasury counts as 0, so nothing with a price above 0 is affordable.
int32_t LocalTreasury() {
  GS_Player* local = GameController::Instance()->GetLocalPlayer();
  return local != nullptr ? local->Balance(ATTRIB_TotalGold) : 0;
}

}  // namespace

// ---- the table

std::map<uint32_t, RESEARCH_ENTRY>& ResearchController::ResearchTable() { return sgResearchMap; }

// Evaluates two script constants per row, so the scripts defining them must be ready before the
// first lookup.
void InitResearchMap() {
  for (const ResearchRow& row : kResearchRows) {
    RESEARCH_ENTRY entry;
    entry.time = GplExpressionHandle(ZVString(row.timeConstant)).GetIntegerResult();
    entry.cost = GplExpressionHandle(ZVString(row.costConstant)).GetIntegerResult();
    entry.requiredLevel = row.requiredLevel;
    entry.nameString = row.nameString;
    entry.completionAttribute = row.completionAttribute;
    // Assigning by key means that a second run replaces the values and adds no duplicates.
    sgResearchMap[row.item] = entry;
  }
  sgResearchMapBuilt = true;
}

// Ends the life of every pointer GetResearchEntry() has handed out, so none may be kept across
// this call. The cleared flag lets the next lookup rebuild the table with fresh values.
void DeleteResearchMap() {
  sgResearchMap.clear();
  sgResearchMapBuilt = false;
}

// Builds the table when needed and returns null for an unknown item. The pointer refers into the
// map itself.
RESEARCH_ENTRY* ResearchController::GetResearchEntry(uint32_t item) {
  if (!sgResearchMapBuilt) InitResearchMap();
  auto found = sgResearchMap.find(item);
  return found != sgResearchMap.end() ? &found->second : nullptr;
}

// Level 0 asks about everything the building's own level allows, another level about exactly the
// items of that level. For an ABC building of level 2, level 0 covers items 5000 to 5003, while
// level 1 covers just 5000 and 5001. The first unfinished item makes the answer false; a null
// building, an unlisted family or a level without items gives true.
bool ResearchController::IsResearchCompleted(GenUnit* building, int32_t level) {
  if (building == nullptr) return true;
  const uint32_t family = building->GetDescID() & kFamilyMask;
  // Null if the level is of another class; the goal is then not consulted and the attributes
  // decide.
  auto* gameLevel = dynamic_cast<GS_Level*>(building->GetLevel());
  if (family == kGuardhouseFamily && gameLevel != nullptr && gameLevel->GetGoal() == kGuardhouseGoal) return true;
  const int32_t buildingLevel = TypeLevel(building);
  for (const ResearchBuildingRow& row : sgResearchBuildings) {
    if (row.family != family) continue;
    for (uint32_t item : row.items) {
      if (item == 0) continue;
      const RESEARCH_ENTRY* entry = GetResearchEntry(item);
      // Both tables are fixed in the program: a gap is a broken build.
      if (entry == nullptr) debugfail(356, "researchcontroller");
      const bool counts = level == 0 ? entry->requiredLevel <= buildingLevel : entry->requiredLevel == level;
      if (counts && building->GetAttribDef(entry->completionAttribute, 0) == 0) return false;
    }
  }
  return true;
}

// Takes 5% off for each level of the owner's highest wizards' guild. A cost of 1000 with a level 2
// guild comes to about 900. Without a building, an owner or a guild the full cost stands. The
// price label and CanAfford() both call this, which keeps them in agreement.
int32_t FigureResearchCost(int32_t cost, GenUnit* building) {
  int32_t best = 0;
  GE_Level* level = building != nullptr ? building->GetLevel() : nullptr;
  const int32_t owner = building != nullptr ? building->GetPlayer() : -1;
  if (level != nullptr && owner >= 0) {
    if (auto* player = dynamic_cast<GS_Player*>(level->GetPlayer(owner)))
      best = player->GetHighestBuildingLevel(kWizardsFamily);
  }
  zvFixedLP step;
  // The step is already a 16.16 value, so it goes in raw; as a plain integer it would count as
  // whole units.
  step = zvFixed::FromRaw(ResearchCostStep());
  zvFixedLP levels;
  levels = best;
  const zvFixedLP reduction = levels * step;
  zvFixedLP price;
  price = cost;
  price -= price * reduction;
  // Drops the ten fraction bits, which rounds the price down to whole gold.
  return price.v >> 10;
}

// ---- the buttons

void ResearchController::SetupResearchButton(DialogView* view, GenUnit* building, int32_t item) {
  // Decides visibility first, for button, label and companion together, and then the state of a
  // visible row: done, or for sale at a price.
  if (view == nullptr || building == nullptr) return;
  const RESEARCH_ENTRY* row = GetResearchEntry(static_cast<uint32_t>(item));
  if (row == nullptr) {
    WriteErrLog("Research button %d has no research entry; left as it is\r\n", item);
    return;
  }
  const int32_t level = TypeLevel(building);
  // An item of level n waits for every item of level n - 1.
  bool available = level >= row->requiredLevel;
  // Item 5002 needs level 2, so it stays hidden until 5000 and 5001 are done. Items of level 1
  // must skip this call: it would pass 0, which asks about all the building's research, and an
  // unfinished item would then hide itself.
  if (available && row->requiredLevel > 1) available = IsResearchCompleted(building, row->requiredLevel - 1);
  const int32_t current = building->GetAttribDef(ATTRIB_CurrentResearchItem, 0);
  // While one research runs, its own row is the only one shown; with none running, all available
  // rows are.
  const int32_t shown = available && (current == 0 || current == item) ? 1 : 0;
  view->ShowControl(item, shown);
  view->ShowControl(item + kLabelOffset, shown);
  view->ShowControl(item + kCompanionOffset, shown);
  if (shown == 0) return;

  const int32_t done = building->GetAttribDef(row->completionAttribute, 0) != 0 ? 1 : 0;
  view->SendItemMessage(item, DLGMSG_DISABLE, done, 0);
  view->SendItemMessage(item + kLabelOffset, DLGMSG_DISABLE, done, 0);
  if (done != 0) {
    // A finished research turns its label from a price into the done mark, so the text is emptied
    // as well as the image changed.
    view->SendItemMessage(item + kLabelOffset, DLGMSG_SET_IMAGE_ID, static_cast<int32_t>(ZVMakeID("INBb")), 1);
    view->SendItemMessage(item + kLabelOffset, DLGMSG_SET_IMAGE_PART, 0, 1015);
    view->SetItemText(item + kLabelOffset, "");
    return;
  }
  const int32_t price = FigureResearchCost(row->cost, building);
  ZVString& text = DialogController::commonTempString;
  // A price above the treasury gets a colour code in front. The literal is split in two because
  // the digits of FF0000 would otherwise be read as part of the \x escape. The buffer is shared,
  // so it is overwritten here and used at once.
  text = ZVString(LocalTreasury() < price ? "\x01" "FF0000" : "");
  text.append(ZVString(std::to_string(price).c_str()));
  view->SetItemText(item + kLabelOffset, text);
}

void ResearchController::RefreshResearchButtons(DialogView* view, GenUnit* building) {
  if (view == nullptr || building == nullptr) return;
  ZVDialog* dialog = view->ZVDialog_Linux();
  if (dialog == nullptr) return;
  // Collected first: the refresh must not walk a list it changes.
  std::vector<int32_t> buttons;
  for (ZVDialogItem* i = dialog->FirstItem(); i != nullptr; i = dialog->NextItem(i)) {
    const int32_t id = i->GetID();
    // Companions and labels lie above this range and are handled together with their button.
    if (id >= kFirstButton && id <= kLastButton) buttons.push_back(id);
  }
  for (int32_t id : buttons) {
    // A template item in the range that is no research button is not
    // ours to drive.
    if (GetResearchEntry(static_cast<uint32_t>(id)) == nullptr) {
      WriteErrLog("Dialog item %d of a research panel has no research entry; skipped\r\n", id);
      continue;
    }
    SetupResearchButton(view, building, id);
  }
}

// ---- the panel

ResearchController::ResearchController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  // Watches the local player, so that changes of gold reach UpdateInterface(). A negative number
  // means there is no player to watch.
  const int32_t local = GameController::Instance()->GetLocalPlayerNum();
  if (local >= 0) StartObserve({static_cast<uint32_t>(local), STATE_CHANGE_PLAYER});
}

void ResearchController::Init() {
  RefreshTitleBar();
  RefreshResearchButtons(GetView(), GetUnit());
}

// A price equal to the treasury is affordable, matching the label, which turns red only below the
// price. An unknown item is never affordable.
bool ResearchController::CanAfford(int32_t item) {
  const RESEARCH_ENTRY* row = GetResearchEntry(static_cast<uint32_t>(item));
  if (row == nullptr) return false;
  return FigureResearchCost(row->cost, GetUnit()) <= LocalTreasury();
}

// Returns 1 after the building's own view has been opened in place of this panel, and 0 after a
// refusal, which leaves the panel open.
int32_t ResearchController::ButtonPressed(int32_t item) {
  GenUnit* building = GetUnit();
  if (building == nullptr) return StatsWindowController::ButtonPressed(item);
  if (IsResearchButton(item)) {
    // Checked again at the press, because a price in red leaves the button enabled.
    if (!CanAfford(item)) {
      // The colours are set before the text they are meant for.
      GS_FeedColorChange(1, kRefusalFore, kRefusalBack);
      GS_FeedText(&GameController::Instance()->GetInGameString(kStringNoGold), building->GetPlayer(), true);
      return 0;
    }
    // The item number tells the command which research to start. No gold is taken and no attribute
    // set here.
    SendUpgradeBuilding(building->GetLevel(), building, item);
    GameController::Instance()->CreateDialogView(building);
    return 1;
  }
  if (item == kItemBack) {
    GameController::Instance()->CreateDialogView(building);
    return 1;
  }
  return StatsWindowController::ButtonPressed(item);
}

void ResearchController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // The attribute's index is the top byte of the code: 0x18 is 24 and 0x2B is 43, both inside the
  // range that redraws the rows.
  const uint32_t index = code >> 24;
  if (index >= 24 && index <= 43) RefreshResearchButtons(GetView(), GetUnit());
  // The research ends by clearing the item under research after its
  // completion attribute: only then do the other rows show again.
  if (code == ATTRIB_CurrentResearchItem) RefreshResearchButtons(GetView(), GetUnit());
  // Gold decides the colour of each price. The type test keeps this to changes reported for a
  // player.
  if (type == STATE_CHANGE_PLAYER && code == ATTRIB_TotalGold) RefreshResearchButtons(GetView(), GetUnit());
  StatsWindowController::UpdateInterface(id, type, code, value);
}
