// The henchman panel (whose henchman it is) and the monster panel (its
// defences in graded words).
#include <cstdint>

#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_unit.h"
#include "gs_stringformat.h"
#include "gsnetworkdata.h"
#include "vehiclecontrollers.h"
#include "zverror.h"

namespace {

enum : int32_t {
  kItemMagicResistance = 4001,
  kItemDodge = 4002,
  kItemParry = 4003,
  kItemRevenue = 8014,
  kItemOwner = 8030,
};

constexpr int32_t kStringOwner = 85;

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// The in-game string that words a defence value: five grades of twenty.
int32_t GradeString(int32_t value) {
  // Each bound belongs to the higher grade: 19 gives 245, 20 gives 246, and 80 or more gives 249.
  // Negative values fall into the lowest grade.
  if (value < 20) return 245;
  if (value < 40) return 246;
  if (value < 60) return 247;
  if (value < 80) return 248;
  return 249;
}

}  // namespace

// ---- henchman

void HenchmanController::Init() {
  RefreshOwnerField();
  Base_VehicleController::Init();
}

// Names the owner only for another player's henchman; the local player's own needs no label. The
// colour overlay is refreshed even when the label is hidden.
void HenchmanController::RefreshOwnerField() {
  RefreshPlayerColorOverlay();
  GenUnit* unit = GetUnit();
  DialogView* view = GetView();
  if (unit == nullptr || view == nullptr) return;
  const int32_t player = unit->GetPlayer();
  // A henchman of no player (-1) has no owner to name.
  if (player == GameController::Instance()->GetLocalPlayerNum() || player < 0) {
    view->ShowControl(kItemOwner, 0);
    return;
  }
  const ZVString name = GSNetworkData::Instance()->GetPlayerName(player);
  view->SetItemText(kItemOwner, GS_FormatString(InGameString(kStringOwner), {name}));
  view->ShowControl(kItemOwner, 1);
}

// ---- monster

void MonsterController::Init() {
  RefreshAttribute(ATTRIB_Parry);
  RefreshAttribute(ATTRIB_MagicResistance);
  RefreshAttribute(ATTRIB_Dodge);
  // The revenue item is hidden outright, as nothing in this controller fills it.
  if (DialogView* view = GetView()) view->ShowControl(kItemRevenue, 0);
  Base_VehicleController::Init();
}

// Maps the attribute to its text item and writes the value through the format string of its grade.
// A missing attribute counts as 0, so a value of 45 uses string 247 and none uses 245.
void MonsterController::RefreshAttribute(uint32_t attribute) {
  int32_t item = 0;
  if (attribute == ATTRIB_MagicResistance)
    item = kItemMagicResistance;
  else if (attribute == ATTRIB_Dodge)
    item = kItemDodge;
  else if (attribute == ATTRIB_Parry)
    item = kItemParry;
  else
    debugfail(__LINE__, "monstercontroller");
  GenUnit* unit = GetUnit();
  DialogView* view = GetView();
  if (unit == nullptr || view == nullptr) return;
  const int32_t value = unit->GetAttribDef(attribute, 0);
  // The temporary string is shared between controllers, so it is emptied again once the item has
  // its text.
  ZVString& text = commonTempString;
  GS_FormatString(&text, InGameString(GradeString(value)), {value});
  view->SetItemText(item, text);
  text = ZVString();
}

void MonsterController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // Passing on just these three codes keeps RefreshAttribute out of its debugfail branch.
  if (code == ATTRIB_Parry || code == ATTRIB_MagicResistance || code == ATTRIB_Dodge) RefreshAttribute(code);
  StatsWindowController::UpdateInterface(id, type, code, value);
}
