// Selecting the own units of a running kit quest with the mouse, as a player
// does: a forked child runs the whole program under the dummy drivers,
// starts the quest by keys, and at the ends of its frames presses the left
// button on a peasant and then on the guard where the main view shows them,
// through SDL's own event queue. It notes what each press selected and
// opened; the parent compares the notes.

#include <gtest/gtest.h>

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

using kitchild::OpenPanels;
using kitchild::Text;

constexpr uint32_t kSelectSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
// Frames a unit may take to show in the view, and a press to show.
constexpr int32_t kLookFrames = 400;
constexpr int32_t kPatience = 20;

GE_Level* Level() { return gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr; }

GameView* MainView() {
  GSGameView* view = gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->FindID(0) : nullptr;
  return view != nullptr ? view->GetGameView() : nullptr;
}

// The unit's selection rectangle on the screen, when the main view shows it
// whole.
bool OnScreen(GenUnit* unit, ZVLRect* on) {
  auto* iso = dynamic_cast<IsoGenUnit*>(unit);
  GameView* view = MainView();
  if (iso == nullptr || view == nullptr || (unit->Object().mFlags & GEUNIT_HIDDEN) != 0) return false;
  const ZVLRect& r = iso->GetSelectionRect();
  if (r.right <= r.left) return false;
  int32_t vx = 0, vy = 0;
  iso->GetViewPos(&vx, &vy);
  const LongPoint topLeft = view->ViewToDisplay(r.left + vx, r.top + vy);
  const LongPoint bottomRight = view->ViewToDisplay(r.right + vx, r.bottom + vy);
  if (!view->IsPointInView(topLeft.x, topLeft.y) || !view->IsPointInView(bottomRight.x, bottomRight.y)) return false;
  *on = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  return true;
}

// The green channel (0 to 255) of a 5-6-5 pixel of the play surface.
int32_t Green(int32_t x, int32_t y) {
  const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
  return ((p[0] | p[1] << 8) >> 5 & 0x3F) << 2;
}

// The brackets around the selected unit: how many of their pixels show
// the selection green, and whether the ground two pixels outside them is
// about as green (the green channels less than 64 apart), which hides them.
std::string Brackets(GenUnit* unit) {
  ZVLRect r{};
  if (!OnScreen(unit, &r)) return "off the view";
  const uint32_t arm = sgStateColors[kStateGreen];
  const int32_t armGreen = ((arm >> 5) & 0x3F) << 2;
  int32_t drawn = 0, ground = 0, alike = 0;
  auto look = [&](int32_t x, int32_t y, bool isArm) {
    if (isArm) {
      const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
      drawn += static_cast<uint32_t>(p[0] | p[1] << 8) == arm;
    } else {
      ++ground;
      alike += std::abs(Green(x, y) - armGreen) < 64;
    }
  };
  for (int32_t i = 0; i < 6; ++i) {
    // The horizontal arms along the top and bottom, the vertical ones
    // along the sides, each with the ground beside it.
    for (int32_t x : {r.left + i, r.right - 7 + i}) {
      look(x, r.top, true), look(x, r.bottom - 1, true);
      look(x, r.top - 2, false), look(x, r.bottom + 1, false);
    }
    for (int32_t y : {r.top + i, r.bottom - 7 + i}) {
      look(r.left, y, true), look(r.right - 1, y, true);
      look(r.left - 2, y, false), look(r.right + 1, y, false);
    }
  }
  // A few alike pixels (a blade of the unit's own art) are no harm.
  const std::string beside = alike * 8 <= ground ? "they stand out from the ground beside them"
                                                 : std::to_string(alike) + " of " + std::to_string(ground) +
                                                       " ground pixels beside them about as green";
  return "brackets: " + std::to_string(drawn) + " pixels in the selection green; " + beside;
}

// Player 0's first mobile unit of the type, preferably one that the main
// view shows whole (then with the middle of its selection rectangle).
GenUnit* OwnOfType(const char* type, bool* shown, LongPoint* at) {
  ObjListList* lists = Level() != nullptr ? Level()->ObjLists() : nullptr;
  ObjList* list = lists != nullptr ? lists->FindID_Deref(GS_LIST_VEHICLES) : nullptr;
  GenUnit* first = nullptr;
  *shown = false;
  if (list == nullptr) return nullptr;
  for (ObjList::iterator it = list->Begin(); it != list->End(); ++it) {
    auto* unit = static_cast<GenUnit*>((*it).object);
    if (unit == nullptr || unit->GetPlayer() != 0 || unit->GetDescID() != ZVMakeID(type[0], type[1], type[2], type[3]))
      continue;
    ZVLRect on{};
    if (OnScreen(unit, &on)) {
      *shown = true;
      *at = {(on.left + on.right) / 2, (on.top + on.bottom) / 2};
      return unit;
    }
    if (first == nullptr) first = unit;
  }
  return first;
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

std::ofstream sOut;
void Note(const std::string& line) { sOut << line << std::endl; }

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
    if (sUnit->IsSelected()) Note("  " + Brackets(sUnit));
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
  // The pointer stands where it pressed: SDL's own state does not follow
  // pushed events.
  static ZVInputTestState pointer;
  pointer.x = at.x, pointer.y = at.y;
  ZVInput_SetTestState(&pointer);
  PushSDLButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
  PushSDLButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
  sUnit = unit;
  sSince = frame;
}

[[noreturn]] void PlaySelect(const std::string& home, const std::string& notes) {
  kitchild::PrepareChild(home, KIT_TREE);
  sOut.open(notes);
  kitchild::StartOneQuest(kSelectSeed);
  kitchild::RunUnpaced(sOut, FrameEnd);
}

class KitSelectRunTest : public kitchild::KitChildTest {};

// A left press on a peasant selects it: its brackets show, in a green that
// stands out from the grass, and its henchman panel opens with its name
// and hit points in place of the palace's panel; a press on the guard then
// selects the guard, and its panel takes the peasant's place.
TEST_F(KitSelectRunTest, ALeftPressOnAnOwnHenchmanSelectsItAndOpensItsPanel) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("select", PlaySelect, run));
  EXPECT_EQ(run.log.find("No panel for unit"), std::string::npos) << run.log;
  EXPECT_EQ(run.notes,
            "peasant: selected, panel Peasant HP 30/30; open: KQ92 KQ98\n"
            "  brackets: 48 pixels in the selection green; they stand out from the ground beside them\n"
            "guard: selected, panel Guard HP 60/60; open: KQ92 KQ98\n"
            "  brackets: 48 pixels in the selection green; they stand out from the ground beside them\n")
      << run.log;
}

}  // namespace
}  // namespace kitselect
