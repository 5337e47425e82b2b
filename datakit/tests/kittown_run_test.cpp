// The town's buildings in a running kit quest, used as a player uses them: a
// forked child runs the whole program under the dummy drivers, starts the
// quest by keys, and at the ends of its frames presses the buildings where
// the main view shows them and the panels' buttons with the mouse, through
// SDL's own event queue. It notes what each press opened or changed; the
// parent compares the notes.

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "buildingcontrollers.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_gameview.h"
#include "gsruntimedata.h"
#include "isogenunit.h"
#include "kit_child.h"
#include "obj_list.h"
#include "researchbuildingcontrollers.h"
#include "researchcontroller.h"
#include "sdl_events.h"
#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace kittown {
namespace {

using kitchild::FindView;
using kitchild::IdText;
using kitchild::Level;
using kitchild::OpenPanels;
using kitchild::Step;
using kitchild::Text;
using kitchild::Treasury;

constexpr uint32_t kTownSeed = 20261217;
// Frames a step may wait: a press shows within a few; an upgrade stands
// finished at once, a research after 8 s (160 frames).
constexpr int kPatience = 40;
// Frames a placed building may take to go up (about 12 s of game time).
constexpr int kBuildUpPatience = 1000;
constexpr int kBuildPatience = 120;
constexpr int kResearchPatience = 240;
// Frames a press may wait for its building to show.
constexpr int kPressPatience = 400;

// Player 0's building of the family (first three characters), any level.
GenUnit* Building(const char* family) {
  const uint32_t want = ZVMakeID(family[0], family[1], family[2], '1') & 0xFFFFFFu;
  for (GenUnit* unit : kitchild::Units(GS_LIST_BUILDINGS))
    if (unit->GetPlayer() == 0 && (unit->GetDescID() & 0xFFFFFFu) == want) return unit;
  return nullptr;
}

std::string TypeOf(const char* family) {
  GenUnit* unit = Building(family);
  return unit != nullptr ? IdText(unit->GetDescID()) : "none";
}
bool Built(const char* family) {
  GenUnit* unit = Building(family);
  return unit != nullptr && unit->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) != 0;
}

// A press and its release at the point. Two quick presses on one spot
// make a double click, as two buildings brought to the view's middle in
// turn would: a press on the last one's spot goes a pixel aside.
bool PressAt(LongPoint at) {
  static LongPoint last{-1, -1};
  if (at.x == last.x && at.y == last.y) ++at.x;
  last = at;
  kitchild::Click(at.x, at.y);
  return true;
}

// A press on the building where the main view shows it, near the bottom
// of its selection rectangle in the middle, where every building stands on
// solid ground (its middle may be sky between a tower's legs). The view is
// first brought to it, as a player scrolls there; false while it is not
// shown.
bool PressBuilding(const char* family) {
  GenUnit* unit = Building(family);
  if (unit == nullptr) return false;
  ZVLRect on{};
  if (!kitchild::OnScreen(unit, &on)) {
    gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
    return false;
  }
  return PressAt({(on.left + on.right) / 2, on.bottom - (on.bottom - on.top) / 4});
}

bool Press(DialogView* view, int32_t item) {
  LongPoint at{0, 0};
  return kitchild::ItemMiddle(view, item, &at) && PressAt(at);
}
bool Press(const char* dialog, int32_t item) { return Press(FindView(dialog), item); }

// The blacksmith's site: three map cells beside the palace, land the kit
// keeps free for building. The henchmen are sent off first, so that none
// stands in the way.
ZVPoint Site() {
  GenUnit* palace = GameController::Instance()->GetPalace(0);
  const ZVPoint at = palace->GetPos2D();
  return {at.x - 3 * 32, at.y};
}
// A building's stage as its panel reflects it: a site (no stage built)
// or standing, with its hit points.
std::string Stage(GenUnit* unit) {
  const bool standing =
      unit->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0 && unit->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) != 0;
  return std::string(standing ? "standing" : "site") + ", HP " + std::to_string(unit->GetAttribDef(ATTRIB_HP, 0)) +
         "/" + std::to_string(unit->GetAttribDef(ATTRIB_MaxHP, 0));
}
// The game tick the site was first seen, and the whole seconds of game
// time it took to stand.
uint32_t sSiteTick = 0;
int32_t sGrowth = 0;

bool StartBlacksmith() {
  GenUnit* palace = GameController::Instance()->GetPalace(0);
  if (palace == nullptr || !kitchild::SendMobileUnitsOff(Site())) return false;
  gGameviewControllerInstance->Center(palace, GameviewController::GAMEVIEW_MAIN);
  return kitchild::StartPlacing(ZVMakeID("ABC1"));
}

// An item as the player sees it: "-" hidden, "(text)" disabled, else its
// text.
std::string Item(const char* dialog, int32_t item) {
  DialogView* view = FindView(dialog);
  ZVDialogItem* it = view != nullptr ? view->FindID(item) : nullptr;
  if (it == nullptr) return "<none>";
  if (it->IsVisible() <= 0) return "-";
  const std::string text = Text(*view, item);
  return it->IsDisabled() ? "(" + text + ")" : text;
}

// The controller class behind the open dialog.
std::string ControllerName(const char* dialog) {
  DialogView* view = FindView(dialog);
  DialogController* c = view != nullptr ? GameController::Instance()->GetDialogController(view) : nullptr;
  if (c == nullptr) return "none";
  if (typeid(*c) == typeid(Base_BuildingController)) return "Base_BuildingController";
  if (dynamic_cast<PalaceController*>(c)) return "PalaceController";
  if (dynamic_cast<GuardhouseController*>(c)) return "GuardhouseController";
  if (dynamic_cast<BlacksmithController*>(c)) return "BlacksmithController";
  if (dynamic_cast<MarketplaceController*>(c)) return "MarketplaceController";
  if (dynamic_cast<ResearchController*>(c)) return "ResearchController";
  return "other";
}

int32_t sGold = 0;

std::string Panel(const char* dialog) {
  return IdText(ZVMakeID(dialog[0], dialog[1], dialog[2], dialog[3])) + " " + ControllerName(dialog) + " \"" +
         Item(dialog, 8005) + "\" level " + Item(dialog, 7720) + ", upgrade " + Item(dialog, 8007) + " for " +
         Item(dialog, 8015);
}

std::vector<Step> Steps() {
  auto opened = [](const char* dialog, std::function<std::string()> more = nullptr) {
    return [dialog, more] {
      if (FindView(dialog) == nullptr) return std::string();
      return Panel(dialog) + (more ? more() : std::string()) + "; open: " + OpenPanels();
    };
  };
  // A research panel: its items, each as the button and its price.
  auto items = [](std::vector<std::pair<const char*, int32_t>> shown) {
    return [shown] {
      if (FindView("KQa1") == nullptr) return std::string();
      std::string all = "KQa1 " + ControllerName("KQa1") + " \"" + Item("KQa1", 8005) + "\":";
      for (const auto& [name, item] : shown)
        all += std::string(" ") + name + " " + Item("KQa1", item) + " " + Item("KQa1", item + 1000) + ",";
      return all + " open: " + OpenPanels();
    };
  };
  auto upgraded = [](const char* family, const char* dialog, const char* type) {
    return [family, dialog, type] {
      if (TypeOf(family) != type || !Built(family) || FindView(dialog) == nullptr) return std::string();
      // The panel shows the new level once the notice of the finished
      // stage has come.
      if (Item(dialog, 7720) != std::string(1, type[3])) return std::string();
      return TypeOf(family) + " standing, " + std::to_string(sGold - Treasury()) + " gold taken; " + Panel(dialog);
    };
  };
  auto buy = [](const char* dialog) {
    return [dialog] {
      sGold = Treasury();
      return Press(dialog, 8007);
    };
  };
  return {
      {"palace", [] { return Press(gMainFrameDialogView, 2009); }, opened("KQ39"), kPatience},
      {"palace upgrade", buy("KQ39"), upgraded("ABJ", "KQ39", "ABJ2"), kBuildPatience},
      {"palace upgrade again", buy("KQ39"), upgraded("ABJ", "KQ39", "ABJ3"), kBuildPatience},
      {"guardhouse", [] { return PressBuilding("ABE"); },
       opened("KQ17", [] { return ", research " + Item("KQ17", 8851); }), kPatience},
      {"guardhouse research", [] { return Press("KQ17", 8851); }, items({{"arrows", 5020}, {"veterans", 5021}}),
       kPatience},
      {"arrows",
       [] {
         sGold = Treasury();
         return Press("KQa1", 5020);
       },
       [] {
         GenUnit* house = Building("ABE");
         if (FindView("KQ17") == nullptr || house == nullptr || house->GetAttribDef(ATTRIB_ResearchArrows, 0) == 0)
           return std::string();
         return "done, " + std::to_string(sGold - Treasury()) + " gold taken; research " + Item("KQ17", 8851) +
                ", upgrade " + Item("KQ17", 8007) + " for " + Item("KQ17", 8015);
       },
       kResearchPatience},
      {"guardhouse upgrade", buy("KQ17"), upgraded("ABE", "KQ17", "ABE2"), kBuildPatience},
      {"guardhouse research again", [] { return Press("KQ17", 8851); }, items({{"arrows", 5020}, {"veterans", 5021}}),
       kPatience},
      {"marketplace", [] { return PressBuilding("ABH"); },
       opened("KQ31", [] { return ", research " + Item("KQ31", 8851) + ", market day " + Item("KQ31", 8200); }),
       kPatience},
      // The upgrades spent the treasury: the chat line's cheat word fills it.
      kitchild::OpenChat("KQ65"),
      {"cheat",
       [] {
         kitchild::Type("gilded purse");
         PushSDLKey(SDLK_RETURN, '\r');
         sGold = Treasury();
         return true;
       },
       [] { return Treasury() > sGold ? "treasury up by " + std::to_string(Treasury() - sGold) : std::string(); },
       kPatience},
      // A blacksmith placed from the build menu is a site first: its
      // panel lies under the construction cover until it stands whole,
      // then offers its research and its upgrade.
      {"blacksmith placing", StartBlacksmith,
       [] {
         static int frames = 0;
         return ++frames > 3 ? "views " + kitchild::CursorTypes() : std::string();
       },
       kPatience},
      {"blacksmith placed",
       [] {
         sGold = Treasury();
         return PressAt(kitchild::OnScreen(Site()));
       },
       [] {
         GenUnit* smith = Building("ABC");
         if (smith == nullptr) return std::string();
         sSiteTick = gGameSyncTick;
         return TypeOf("ABC") + " " + Stage(smith) + ", " + std::to_string(sGold - Treasury()) + " gold taken";
       },
       kPatience},
      {"blacksmith site", [] { return PressBuilding("ABC"); },
       [] {
         if (FindView("KQ02") == nullptr || FindView("KQb9") == nullptr) return std::string();
         // The panel's hit points show how far the site is: the cover
         // lies below them.
         ZVLRect hp{}, cover{};
         FindView("KQ02")->GetItemGlobalRect(8010, &hp);
         FindView("KQb9")->ZVDialog_Linux()->GetRect(&cover);
         const std::string shown = hp.bottom <= cover.top ? Item("KQ02", 8010) + " in sight" : "HP under the cover";
         return Panel("KQ02") + ", research " + Item("KQ02", 8851) + ", " + shown + "; cover \"" +
                Item("KQb9", 1) + "\"; open: " + OpenPanels();
       },
       kPatience},
      // Built up in about 12 s of game time: the cover goes by itself.
      {"blacksmith", [] { return true; },
       [panel = opened("KQ02", [] { return ", " + Item("KQ02", 8010) + ", research " + Item("KQ02", 8851); })] {
         GenUnit* smith = Building("ABC");
         if (smith == nullptr || smith->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) return std::string();
         if (sGrowth == 0) sGrowth = static_cast<int32_t>((gGameSyncTick - sSiteTick) / 1000);
         const std::string shown = panel();
         if (shown.empty()) return shown;
         const std::string took = sGrowth >= 10 && sGrowth <= 20 ? "10 to 20" : std::to_string(sGrowth);
         return Stage(smith) + " after " + took + " s, " + shown;
       },
       kBuildUpPatience},
      {"lookout", [] { return PressBuilding("ABK"); },
       opened("KQb4", [] { return ", visitors " + Item("KQb4", 8021) + ", tax " + Item("KQb4", 8025); }), kPatience},
  };
}

[[noreturn]] void PlayTown(const std::string& home, const std::string& notes) {
  kitchild::PlaySteps(home, notes, kTownSeed, Steps(),
                      {.patience = kPatience,
                       .pressPatience = kPressPatience,
                       .oncePerFrame = true,
                       .state = [] {
                         return "open: " + OpenPanels() + "; palace " + TypeOf("ABJ") +
                                (Built("ABJ") ? " built" : " building");
                       }});
}

class KitTownRunTest : public kitchild::KitChildTest {};

// The palace's panel buys its two upgrades, each standing finished a few
// seconds later at its price; at the top the upgrade button is off. The
// guardhouse's panel opens its research panel, which offers the level-1
// item with its price and not the level-2 one; the research takes its
// price and, once done, the guardhouse may be upgraded, after which the
// level-2 item is offered and the done one carries its mark. The
// marketplace opens its own panel. A blacksmith placed from the build menu
// is a site of 1 hit point whose panel lies under the construction cover;
// it stands whole by itself some 12 s later, the cover gone and its
// research offered; the lookout opens the plain building panel, its
// visitors button saying that none are inside.
TEST_F(KitTownRunTest, TheTownsPanelsUpgradeAndResearchInPlay) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("town", PlayTown, run));
  // The child leaves mid-game: no shut-down lines, but no fault either.
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk", "Couldn't load",
                                     "CreateDialogView:", "No panel for unit", "UpgradeBuilding:"});
  EXPECT_EQ(run.notes,
            "palace: KQ39 PalaceController \"PALACE\" level 1, upgrade Upgrade to level 2 for 400; open: KQ92 KQ39\n"
            "palace upgrade: ABJ2 standing, 400 gold taken; KQ39 PalaceController \"PALACE\" level 2, upgrade "
            "Upgrade to level 3 for 600\n"
            "palace upgrade again: ABJ3 standing, 600 gold taken; KQ39 PalaceController \"PALACE\" level 3, "
            "upgrade () for -\n"
            "guardhouse: KQ17 GuardhouseController \"GUARDHOUSE\" level 1, upgrade (Upgrade to level 2) for -, "
            "research Research; open: KQ92 KQ17\n"
            "guardhouse research: KQa1 ResearchController \"GUARDHOUSE\": arrows Arrows 120, veterans - -, open: "
            "KQ92 KQa1\n"
            "arrows: done, 120 gold taken; research (Research), upgrade Upgrade to level 2 for 350\n"
            "guardhouse upgrade: ABE2 standing, 350 gold taken; KQ17 GuardhouseController \"GUARDHOUSE\" level 2, "
            "upgrade () for -\n"
            "guardhouse research again: KQa1 ResearchController \"GUARDHOUSE\": arrows (Arrows) (), veterans "
            "Veteran guards 250, open: KQ92 KQa1\n"
            "marketplace: KQ31 MarketplaceController \"MARKETPLACE\" level 1, upgrade (Upgrade to level 2) for -, "
            "research Research, market day -; open: KQ92 KQ31\n"
            "chat: KQ65\n"
            "cheat: treasury up by 10000\n"
            "blacksmith placing: views Drag Sele\n"
            "blacksmith placed: ABC1 site, HP 1/250, 350 gold taken\n"
            "blacksmith site: KQ02 BlacksmithController \"BLACKSMITH\" level 1, upgrade - for -, research (Research), "
            "HP 1/250 in sight; cover \"The builders are still at work here.\"; open: KQ92 KQ02 KQb9\n"
            "blacksmith: standing, HP 250/250 after 10 to 20 s, KQ02 BlacksmithController \"BLACKSMITH\" level 1, "
            "upgrade (Upgrade to level 2) for -, HP 250/250, research Research; open: KQ92 KQ02\n"
            "lookout: KQb4 Base_BuildingController \"LOOKOUT\" level 1, upgrade () for -, visitors (No visitors), tax "
            "Tax; open: KQ92 KQb4\n")
      << run.log;
}

}  // namespace
}  // namespace kittown
