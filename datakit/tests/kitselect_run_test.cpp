// Selecting the own units of a running kit quest with the mouse, as a player
// does: a forked child runs the whole program under the dummy drivers,
// starts the quest by keys, and at the ends of its frames presses the left
// button on a peasant and then on the guard where the main view shows them,
// through SDL's own event queue. It notes what each press selected and
// opened; the parent compares the notes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "gs_startup.h"
#include "gsnetworkdata.h"
#include "isogenunit.h"
#include "kit_child.h"
#include "obj_list.h"
#include "sdl_events.h"
#include "vehiclecontrollers.h"
#include "zvdialog.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace kitselect {
namespace {

using kitchild::MainView;
using kitchild::Note;
using kitchild::OnScreen;
using kitchild::OpenPanels;
using kitchild::Text;

constexpr uint32_t kSelectSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
// Frames a unit may take to show in the view, and a press to show.
constexpr int32_t kLookFrames = 400;
constexpr int32_t kPatience = 20;

// The green channel (0 to 255) of a 5-6-5 pixel of the play surface.
int32_t Green(int32_t x, int32_t y) {
  const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
  return ((p[0] | p[1] << 8) >> 5 & 0x3F) << 2;
}

// The ring the kit lays under the selected unit (the level's underlay 1,
// "AVn1"): how many pixels round the unit show the ring's green, whether
// the whole ring lies below the middle of the unit's picture (round its
// feet: a ring round its middle shows beside its body), and whether the ground where the ring lies is about as green
// (the green channels less than 64 apart), which would hide it.
constexpr uint32_t kRingGreen = (0x40 >> 3) << 11 | (0xF0 >> 2) << 5 | (0x40 >> 3);  // 0x40F040 in 5-6-5

std::string Ring(GenUnit* unit) {
  ZVLRect r{};
  if (!OnScreen(unit, &r)) return "off the view";
  int32_t drawn = 0, top = INT32_MAX, alike = 0, ground = 0;
  for (int32_t y = r.top - 24; y < r.bottom + 24; ++y)
    for (int32_t x = r.left - 24; x < r.right + 24; ++x) {
      if (x < 0 || y < 0 || x >= gPlayOffport->GetWidth() || y >= gPlayOffport->GetHeight()) continue;
      const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
      if (static_cast<uint32_t>(p[0] | p[1] << 8) != kRingGreen) continue;
      ++drawn;
      top = std::min(top, y);
      // The ground two pixels outside the ring, below it.
      if (y + 2 < gPlayOffport->GetHeight()) {
        const uint8_t* q = gPlayOffport->GetSurfacePtr(x, y + 2);
        if (static_cast<uint32_t>(q[0] | q[1] << 8) != kRingGreen) {
          ++ground;
          alike += std::abs(Green(x, y + 2) - static_cast<int32_t>(((kRingGreen >> 5) & 0x3F) << 2)) < 64;
        }
      }
    }
  if (drawn == 0) return "no ring";
  const bool low = top > (r.top + r.bottom) / 2;
  const std::string beside = alike * 8 <= ground ? "it stands out from the ground" : "about as green as the ground";
  return std::string("ring: ") + (drawn >= 40 ? "shown" : std::to_string(drawn) + " pixels") + ", " +
         (low ? "round the feet" : "above the feet") + "; " + beside;
}

// Pixels of the ring's green in the main view away from the selected
// unit: a ring left behind where a unit was selected or walked.
std::string StrayRing(GenUnit* selected) {
  ZVLRect r{};
  GameView* view = MainView();
  if (view == nullptr || !OnScreen(selected, &r)) return "off the view";
  const ZVLRect& area = view->ViewArea();
  int32_t stray = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) {
      if (x >= r.left - 24 && x < r.right + 24 && y >= r.top - 24 && y < r.bottom + 24) continue;
      const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
      stray += static_cast<uint32_t>(p[0] | p[1] << 8) == kRingGreen;
    }
  return stray == 0 ? "no ring elsewhere" : std::to_string(stray) + " ring pixels elsewhere";
}

// Player 0's first mobile unit of the type, preferably one that the main
// view shows whole (then with the middle of its selection rectangle).
GenUnit* OwnOfType(const char* type, bool* shown, LongPoint* at) {
  const std::vector<GenUnit*> units = kitchild::AllOfType(type, 0);
  *shown = false;
  for (GenUnit* unit : units) {
    ZVLRect on{};
    if (OnScreen(unit, &on)) {
      *shown = true;
      *at = kitchild::Middle(on);
      return unit;
    }
  }
  return units.empty() ? nullptr : units.front();
}

// The henchman panel open for the unit, or null.
DialogView* PanelOf(GenUnit* unit) {
  ZVDialogManager* dialogs = ZVDialogManager::Instance();
  for (ZVDialog* dialog = dialogs->_First(); dialog != nullptr; dialog = dialogs->_Next(dialog)) {
    DialogView* view = DialogView::FromDialog(dialog);
    auto* panel = view != nullptr ? dynamic_cast<HenchmanController*>(GameController::Instance()->GetDialogController(view))
                                  : nullptr;
    if (panel != nullptr && panel->GetUnit() == unit) return view;
  }
  return nullptr;
}

// The units pressed in turn: a name for the notes and the type.
constexpr const char* kPressed[][2] = {{"peasant", "AVp1"}, {"guard", "AVg1"}};
size_t sTurn = 0;
GenUnit* sUnit = nullptr;  // pressed, waiting to be seen selected
int32_t sSince = 0;

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING || frame < kFirstFrame) return;
  static int32_t last = 0;
  if (frame == last) return;
  last = frame;
  if (sUnit != nullptr) {
    DialogView* panel = PanelOf(sUnit);
    if (panel == nullptr && frame - sSince < kPatience) return;
    std::string seen = std::string(kPressed[sTurn][0]) + ": " + (sUnit->IsSelected() ? "selected" : "not selected");
    if (panel != nullptr)
      seen += ", panel " + Text(*panel, 8005) + " " + Text(*panel, 8010);
    else
      seen += ", no panel";
    Note(seen + "; open: " + OpenPanels());
    if (sUnit->IsSelected()) Note("  " + Ring(sUnit) + "; " + StrayRing(sUnit));
    sUnit = nullptr;
    if (++sTurn == std::size(kPressed)) _exit(0);
    return;
  }
  LongPoint at{0, 0};
  bool shown = false;
  GenUnit* unit = OwnOfType(kPressed[sTurn][1], &shown, &at);
  if (!shown) {
    if (frame > kFirstFrame + kLookFrames) {
      Note(std::string("no ") + kPressed[sTurn][0] + " in the main view");
      _exit(0);
    }
    // Where the walks took it is no matter: the view is brought to it, as
    // the player would scroll there.
    if (unit != nullptr && gGameviewControllerInstance != nullptr)
      gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
    return;
  }
  kitchild::Click(at.x, at.y);
  sUnit = unit;
  sSince = frame;
}

[[noreturn]] void PlaySelect(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSelectSeed, FrameEnd);
}

class KitSelectRunTest : public kitchild::KitChildTest {};

// A left press on a peasant selects it: the selection ring shows round its
// feet, in a green that stands out from the grass, and none is left under
// the palace selected before; its henchman panel opens with its name
// and hit points in place of the palace's panel; a press on the guard then
// selects the guard, its panel takes the peasant's place, and the peasant's
// ring is gone wherever it walked.
TEST_F(KitSelectRunTest, ALeftPressOnAnOwnHenchmanSelectsItAndOpensItsPanel) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("select", PlaySelect, run));
  EXPECT_EQ(run.log.find("No panel for unit"), std::string::npos) << run.log;
  EXPECT_EQ(run.notes,
            "peasant: selected, panel Peasant HP 30/30; open: KQ92 KQ98\n"
            "  ring: shown, round the feet; it stands out from the ground; no ring elsewhere\n"
            "guard: selected, panel Guard HP 60/60; open: KQ92 KQ98\n"
            "  ring: shown, round the feet; it stands out from the ground; no ring elsewhere\n")
      << run.log;
}

}  // namespace
}  // namespace kitselect
