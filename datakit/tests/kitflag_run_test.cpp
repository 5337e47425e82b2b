// Reward flags in a running kit quest, placed as a player places them: a
// forked child runs the whole program under the dummy drivers, starts the
// quest by keys, and at the ends of its frames presses the reward settings'
// buttons and the main view with the mouse through SDL's own event queue.
// It notes what each press placed; the parent compares the notes.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "gs_startup.h"
#include "gs_unit.h"
#include "gsnetworkdata.h"
#include "gsruntimedata.h"
#include "isogameview.h"
#include "kit_child.h"
#include "obj_list.h"
#include "sdl_events.h"
#include "zvdialog.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace kitflag {
namespace {

using kitchild::Click;
using kitchild::CursorTypes;
using kitchild::FindView;
using kitchild::IdText;
using kitchild::MainView;
using kitchild::Press;
using kitchild::Step;
using kitchild::Treasury;
using kitchild::Units;

constexpr uint32_t kFlagSeed = 20261217;
constexpr int kStepPatience = 40;  // frame ends a step may wait
constexpr int32_t kMonsters = 7;   // the monsters' player

GenUnit* Monster() { return kitchild::FirstOf(GS_LIST_VEHICLES, kMonsters); }

// What the player sees of the flags: each one's type, where it stands, its
// reward and the amount drawn over it (one line, or how many).
std::string Flags() {
  std::string seen;
  for (GenUnit* unit : Units(GS_LIST_REWARDFLAGS)) {
    auto* flag = dynamic_cast<GSUnit*>(unit);
    if (flag == nullptr) continue;
    GenUnit* parent = flag->GetParentID_Deref();
    const std::string on = parent == nullptr                      ? "on open ground"
                           : parent->GetPlayer() == kMonsters ? "on a monster"
                                                              : "on another unit";
    flag->UpdateNameTextBox();
    const GLTextBox& box = flag->GetNameTextBox();
    int32_t w = 0, h = 0, oneLine = 0;
    box.GetPixelDimensions(&w, &h);
    box.GetPixelDimensions(&w, &oneLine, 0);
    const std::string label = box.GetText() != nullptr ? box.GetText()->data() : "";
    seen += (seen.empty() ? "" : ", ") + IdText(flag->GetDescID()) + " " + on + " offering " +
            std::to_string(flag->GetAttribDef(ATTRIB_RewardCost, 0)) + ", \"" + label + "\" " +
            (h == oneLine ? "in one line" : "in " + std::to_string(oneLine > 0 ? h / oneLine : 0) + " lines");
  }
  return seen.empty() ? "no flag" : seen;
}

int32_t sGold = 0;
int32_t sGroundFrame = 0;

// What a press placed, once the treasury or the flags changed (or, for a
// press meant to place nothing, a few frames on).
std::string Placed() {
  const int32_t gold = Treasury();
  const std::string line = Flags() + "; treasury " + std::to_string(sGold) + " -> " + std::to_string(gold) +
                           "; views " + CursorTypes();
  sGold = gold;
  return line;
}

std::vector<Step> Steps() {
  return {
      // The monsters stand in the dark at the start, where no press finds
      // them: the cheat word shows the whole map.
      kitchild::OpenChat("KQ65 open"),
      kitchild::OpenEyes(Monster),
      {"rewards", [] { return Press("KQ39", 5001); },
       [] { return FindView("KQ41") != nullptr ? std::string("KQ41 open") : std::string(); }},
      {"attack flag", [] { return Press("KQ41", 5002); },
       [] {
         sGold = Treasury();
         return CursorTypes() == "Fl00 Fl00" ? "views " + CursorTypes() : "";
       }},
      // Open ground has nothing to flag: the mode stays for the next press.
      {"ground",
       [] {
         IsoGameView* view = MainView();
         if (view == nullptr) return false;
         sGroundFrame = GameController::Instance()->GetFrameCounter();
         Click(view->ViewArea().left + 20, view->ViewArea().top + 20);
         return true;
       },
       [] { return GameController::Instance()->GetFrameCounter() > sGroundFrame + 8 ? Placed() : ""; }},
      {"to the monster",
       [] {
         GenUnit* monster = Monster();
         IsoGameView* view = MainView();
         if (monster == nullptr || view == nullptr) return false;
         view->ViewPos(monster->GetPos(), 1);
         return true;
       },
       [] { return std::string("the main view on it"); }},
      {"monster",
       [] { return Monster() != nullptr && kitchild::ClickUnit(Monster()); },
       [] { return Treasury() != sGold ? Placed() : ""; }},
      {"explore flag", [] { return Press("KQ41", 5003); },
       [] { return CursorTypes() == "Fl01 Fl01" ? "views " + CursorTypes() : ""; }},
      {"explore",
       [] {
         IsoGameView* view = MainView();
         if (view == nullptr) return false;
         Click(view->ViewArea().left + 60, view->ViewArea().top + 300);
         return true;
       },
       [] { return Treasury() != sGold ? Placed() : ""; }},
  };
}

[[noreturn]] void PlayFlags(const std::string& home, const std::string& notes) {
  kitchild::PlaySteps(home, notes, kFlagSeed, Steps(), {.patience = kStepPatience, .state = Placed});
}

class KitFlagRunTest : public kitchild::KitChildTest {};

// The reward settings arm the attack flag on both regular views; a press on
// open ground places nothing and leaves it armed; a press on a monster puts
// the kit's attack flag over it, offering the kit's initial reward, which
// the treasury pays and the flag shows in one line, and the views return to
// selection. The exploration flag goes on open ground the same way.
TEST_F(KitFlagRunTest, TheRewardSettingsPlaceFlagsThatShowTheirAmount) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("flags", PlayFlags, run));
  // The child leaves without the shut-down: the log is looked at for
  // faults only (a flag type without its script object, a flag refused).
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "GplError", "Gpl:", "Reward flag", "Unable to"});
  EXPECT_EQ(run.notes,
            "chat: KQ65 open\n"
            "open eyes: a monster in sight\n"
            "rewards: KQ41 open\n"
            "attack flag: views Fl00 Fl00\n"
            "ground: no flag; treasury 1500 -> 1500; views Fl00 Fl00\n"
            "to the monster: the main view on it\n"
            "monster: ARA2 on a monster offering 100, \"100\" in one line; treasury 1500 -> 1400; views Sele Sele\n"
            "explore flag: views Fl01 Fl01\n"
            "explore: ARA2 on a monster offering 100, \"100\" in one line, ARX1 on open ground offering 100, "
            "\"100\" in one line; treasury 1400 -> 1300; views Sele Sele\n")
      << run.log;
}

}  // namespace
}  // namespace kitflag
