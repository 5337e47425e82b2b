// A hero's panel in a running kit quest, as a player meets it: a forked
// child runs the whole program under the dummy drivers, presses the warrior
// in the main view, reads the level its panel shows, and lets the pointer
// rest on a button of the panel where a unit of the mini view or the
// mini-map lies under it; it notes which tooltip procedure answers there
// first and what the message bar then shows. The parent compares the notes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "kit_child.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvfourcc.h"
#include "zvttipmanager.h"

namespace kitpolish {
namespace {

using kitchild::FindView;
using kitchild::GSView;
using kitchild::Note;
using kitchild::Text;

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
constexpr int32_t kPatience = 250;
constexpr int32_t kLevel = 7003;  // the hero panel's level
// Units under the pointer: units only, a hit on one of their pixels.
constexpr uint32_t kPickMask = 48;
constexpr int32_t kPickOnPixel = 0x20;

// Player 0's first unit of the type.
GenUnit* Own(const char* type) { return kitchild::OfType(type, 0); }

// A unit that the mini view (game view 1) or the mini-map (2) shows at the
// screen point, or null.
GenUnit* UnitOfASideViewAt(int32_t x, int32_t y) {
  for (uint32_t id : {1u, 2u}) {
    GSGameView* view = GSView(id);
    int vx = x, vy = y;
    if (view == nullptr || view->GetGameView() == nullptr || !view->ContainsPoint(vx, vy)) continue;
    GenUnit* unit = nullptr;
    if ((view->GetGameView()->FindUnitAtViewPt(vx, vy, &unit, kPickMask, 0) & kPickOnPixel) != 0 && unit != nullptr)
      return unit;
  }
  return nullptr;
}

// A point of one of the panel's items with a tooltip (the topmost item
// there) under which a side view shows a unit; the item, or null.
ZVDialogItem* ButtonOverAUnit(DialogView& panel, int32_t* x, int32_t* y) {
  ZVDialog* dialog = panel.ZVDialog_Linux();
  for (ZVDialogItem* item = dialog->FirstItem(); item != nullptr; item = dialog->NextItem(item)) {
    if ((item->GetFlags() & FLAG_HAS_TOOLTIP) == 0 || !item->IsVisible()) continue;
    ZVLRect r{};
    panel.GetItemGlobalRect(static_cast<int32_t>(item->GetID()), &r);
    for (int32_t py = r.top; py < r.bottom; ++py)
      for (int32_t px = r.left; px < r.right; ++px)
        if (dialog->FindItemByPos(px, py, nullptr) == item && UnitOfASideViewAt(px, py) != nullptr) {
          *x = px, *y = py;
          return item;
        }
  }
  return nullptr;
}

// Steps, each looked at on a later frame than the one before.
int32_t sStep = 0;
int32_t sWaited = 0;
ZVDialogItem* sButton = nullptr;

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING || frame < kFirstFrame) return;
  if (++sWaited > kPatience) {
    Note("step " + std::to_string(sStep) + ": nothing came");
    _exit(0);
  }
  switch (sStep) {
    case 0: {
      // The heroes the quest placed, before any panel asks for them.
      std::string levels;
      for (const char* type : {"AVw1", "AVr1", "AVz1"}) {
        GenUnit* hero = Own(type);
        if (hero == nullptr) return;
        levels += std::string(levels.empty() ? "" : ", ") + type + " " +
                  std::to_string(hero->GetAttribDef(ATTRIB_ExperienceLevel, 0));
      }
      Note("the heroes' levels: " + levels);
      GameController::Instance()->UnitSelected(Own("AVw1"), true);
      break;
    }
    case 1: {
      DialogView* panel = FindView("KQ20");
      if (panel == nullptr) return;
      Note("the warrior's panel: level " + Text(*panel, kLevel));
      // The mini view follows the palace: the town's buildings stand round
      // it there (the heroes walk off exploring).
      gGameviewControllerInstance->SetTrack(Own("ABJ1"), GameviewController::GAMEVIEW_MINI);
      break;
    }
    case 2: {
      DialogView* panel = FindView("KQ20");
      if (panel == nullptr) return;
      int32_t x = 0, y = 0;
      sButton = ButtonOverAUnit(*panel, &x, &y);
      if (sButton == nullptr) return;  // the mini view not yet drawn round the warrior
      // The manager shows the tooltip of the first procedure that answers
      // there: the panel's, not the side view's under it.
      const uint32_t first = ZVTTipManager::Instance()->CheckAt(x, y);
      Note(std::string("the first to answer there: ") +
           (first != 0 && first == panel->ZVDialog_Linux()->GetToolTipID() ? "the panel" : "another"));
      kitchild::PointAt(x, y);
      break;
    }
    default: {
      const std::string shown = kitchild::TooltipInMessageBar();
      if (shown.empty()) return;
      DialogView* panel = FindView("KQ20");
      ZVString own;
      if (panel == nullptr || GameController::Instance()->GetTooltip(panel, static_cast<int32_t>(sButton->GetID()), -1,
                                                                     own) == 0)
        return;
      std::string expected;
      for (int32_t i = 0; i < own.length(); ++i) expected += static_cast<char>(own.charAt(i) & 0xFF);
      for (char& c : expected)
        if (c == '\n') c = '/';
      Note("resting on a button of the panel over a unit of a side view: " +
           (shown.rfind("\"" + expected + "\"", 0) == 0 ? std::string("the button's own tooltip")
                                                         : "another tooltip") +
           ", " + shown.substr(shown.rfind('"') + 2));
      _exit(0);
    }
  }
  ++sStep;
  sWaited = 0;
}

[[noreturn]] void PlayPolish(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSeed, FrameEnd);
}

class KitPolishRunTest : public kitchild::KitChildTest {};

// Every hero the quest places starts at the first experience level, and
// its panel says so. The panel lies over the mini-map and the mini view,
// whose tooltip procedures the tooltip manager asks before the panel's:
// resting on the panel's button where a unit lies under it shows the
// button's tooltip in the message bar, not the unit's.
TEST_F(KitPolishRunTest, HeroesStartAtLevelOneAndAPanelsButtonsKeepTheirTooltips) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("polish", PlayPolish, run));
  kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "Gpl", "debug_chk", "Couldn't load"});
  EXPECT_EQ(run.notes,
            "the heroes' levels: AVw1 1, AVr1 1, AVz1 1\n"
            "the warrior's panel: level 1\n"
            "the first to answer there: the panel\n"
            "resting on a button of the panel over a unit of a side view: the button's own tooltip, in the message "
            "bar\n")
      << run.log;
}

}  // namespace
}  // namespace kitpolish
