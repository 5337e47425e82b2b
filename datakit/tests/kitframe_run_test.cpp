// The main frame's side controls in a running kit quest, as a player uses
// them: a forked child runs the whole program under the dummy drivers, lets
// the pointer rest on a button and on the palace and reads the message bar,
// then presses zoom and the mini view's controls through SDL's own event
// queue and looks at the views. It notes what it saw; the parent compares
// the notes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "isogameview.h"
#include "kit_child.h"
#include "overheadgameview.h"
#include "sdl_events.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvevents.h"
#include "zvttipmanager.h"

namespace kitframe {
namespace {

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
// Each step is looked at this many frames after the one before.
constexpr int32_t kStepEvery = 4;
constexpr uint32_t kMiniMap = 2;  // the game view identifier of the mini-map
// Main frame items.
constexpr int32_t kMessageBar = 2004;
constexpr int32_t kPause = 9005;
constexpr int32_t kZoom = 8734;
constexpr int32_t kNext = 1009;
constexpr int32_t kCentre = 1040;
constexpr int32_t kBuildings = 1014;
// Units under the pointer: units only, a hit on one of their pixels.
constexpr uint32_t kPickMask = 48;
constexpr int32_t kPickOnPixel = 0x20;

using kitchild::GSView;
using kitchild::Level;
using kitchild::MainView;
using kitchild::Note;

OverheadGameView* MiniMap() { return dynamic_cast<OverheadGameView*>(kitchild::View(kMiniMap)); }

ZVLRect ItemRect(int32_t item) {
  ZVLRect rect{};
  gMainFrameDialogView->GetItemGlobalRect(item, &rect);
  return rect;
}

void Press(int32_t item) { kitchild::Press(gMainFrameDialogView, item); }

// The tooltip shown, where it is: in the message bar or elsewhere.
std::string Tooltip() {
  std::string text;
  ZVDialog* tip = kitchild::TooltipText(&text);
  if (tip == nullptr) return "no tooltip";
  ZVLRect at{};
  tip->GetRect(&at);
  const ZVLRect bar = ItemRect(kMessageBar);
  // A one-line text sits at most 3 pixels above the bar, inside its width.
  const bool inBar = at.left == bar.left && at.right <= bar.right && at.top >= bar.top - 3 && at.top < bar.bottom;
  return "\"" + text + "\" " + (inBar ? "in the message bar" : "elsewhere");
}

// A point of the main view's screen over one of the palace's own pixels.
bool PointOnPalace(int32_t* x, int32_t* y) {
  GenUnit* palace = GameController::Instance()->GetPalace(0);
  IsoGameView* main = MainView();
  if (palace == nullptr || main == nullptr) return false;
  gGameviewControllerInstance->Center(palace, GameviewController::GAMEVIEW_MAIN);
  const ZVLRect& area = main->ViewArea();
  const int32_t cx = (area.left + area.right) / 2;
  for (int32_t dy = 0; dy < 80; dy += 2) {
    const int32_t cy = (area.top + area.bottom) / 2 - dy;
    const LongPoint at = main->DisplayPtToViewPt(cx, cy);
    GenUnit* found = nullptr;
    if ((main->FindUnitAtViewPt(at.x, at.y, &found, kPickMask, 0) & kPickOnPixel) != 0 && found == palace) {
      *x = cx, *y = cy;
      return true;
    }
  }
  return false;
}

// The main view's frame on the mini-map: its width, and whether the unit
// lies in its middle half.
ZVLRect MainFrameOnMap() {
  ZVLRect frame{};
  if (OverheadGameView* map = MiniMap()) map->SiblingFrames().GetRectByID(GameviewController::GAMEVIEW_MAIN, &frame);
  return frame;
}
bool MainViewOn(GenUnit* unit) {
  OverheadGameView* map = MiniMap();
  if (map == nullptr || unit == nullptr) return false;
  const ZVLRect frame = MainFrameOnMap();
  const ZVPoint at = map->GetUnitViewPos(unit);
  return std::abs((frame.left + frame.right) / 2 - at.x) <= (frame.right - frame.left) / 4 &&
         std::abs((frame.top + frame.bottom) / 2 - at.y) <= (frame.bottom - frame.top) / 4;
}

GenUnit* MiniViewTarget() {
  GSGameView* mini = GSView(GameviewController::GAMEVIEW_MINI);
  return mini != nullptr && Level() != nullptr ? Level()->FindUnitID(mini->GetTrackedUnit()) : nullptr;
}

bool Enabled(int32_t item) {
  ZVDialogItem* it = gMainFrameDialogView->FindID(item);
  return it != nullptr && !it->IsDisabled();
}

int32_t sStep = 0;
int32_t sWaited = 0;
constexpr int32_t kMostWaits = 250;
int32_t sFrameWidth = 0;
int32_t sCentreTries = 0;

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return;
  if (frame < kFirstFrame || (frame - kFirstFrame) % kStepEvery != 0) return;
  if (gMainFrameDialogView == nullptr || MainView() == nullptr || MiniMap() == nullptr) {
    Note("no main frame or views");
    _exit(0);
  }
  // A tooltip shows once the pointer has rested a millisecond, which a few
  // unpaced frames may not last: the steps that read one wait for it.
  if ((sStep == 1 || sStep == 2) && Tooltip() == "no tooltip" && ++sWaited < kMostWaits) return;
  sWaited = 0;
  switch (sStep++) {
    case 0:
      // The palace's panel, open from the start, would cover the mini-map.
      GameController::Instance()->UnitDeselected();
      Note("at the start: " + Tooltip());
      kitchild::PointAt((ItemRect(kPause).left + ItemRect(kPause).right) / 2,
                        (ItemRect(kPause).top + ItemRect(kPause).bottom) / 2);
      break;
    case 1: {
      if (sCentreTries == 0) Note("resting on Pause: " + Tooltip());
      int32_t x = 0, y = 0;
      // The view, moved while the game started, takes the centring on
      // the palace at a later frame: looked for again then.
      if (!PointOnPalace(&x, &y)) {
        if (++sCentreTries < kMostWaits) {
          --sStep;
          break;
        }
        Note("the palace is not under the view's middle");
        _exit(0);
      }
      kitchild::PointAt(x, y);
      break;
    }
    case 2:
      Note("resting on the palace: " + Tooltip());
      sFrameWidth = MainFrameOnMap().right - MainFrameOnMap().left;
      Press(kZoom);
      break;
    case 3:
      Note("zoom: the main view's scale " + std::to_string(MainView()->GetViewScale()) + ", its frame on the mini-map " +
           std::to_string((MainFrameOnMap().right - MainFrameOnMap().left) * 10 / sFrameWidth) + "/10 as wide");
      Press(kZoom);
      break;
    case 4:
      Note("zoom again: the main view's scale " + std::to_string(MainView()->GetViewScale()));
      Note(std::string("no kind of target: next ") + (Enabled(kNext) ? "enabled" : "disabled"));
      Press(kBuildings);
      break;
    case 5:
      Note(std::string("buildings checked: next ") + (Enabled(kNext) ? "enabled" : "disabled"));
      Press(kNext);
      break;
    case 6: {
      GenUnit* target = MiniViewTarget();
      Note(std::string("next: the mini view follows ") +
           (target == nullptr ? "nothing" : target->IsBuilding(false) ? "a building" : "a mobile unit"));
      // The main view away from it, then centre.
      const LongPoint at = MainView()->ViewPos();
      MainView()->ViewPos(at.x + 600, at.y + 400, 1);
      Note(std::string("moved away: the main view ") + (MainViewOn(target) ? "on" : "away from") +
           " the mini view's target");
      Press(kCentre);
      break;
    }
    case 7:
      Note(std::string("centre: the main view ") + (MainViewOn(MiniViewTarget()) ? "on" : "away from") +
           " the mini view's target");
      Press(kBuildings);
      break;
    default:
      Note(std::string("buildings unchecked: next ") + (Enabled(kNext) ? "enabled" : "disabled"));
      _exit(0);
  }
}

[[noreturn]] void PlayFrame(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kSeed, FrameEnd);
}

class KitFrameRunTest : public kitchild::KitChildTest {};

// Resting on a button or a unit writes its tooltip into the message bar;
// zoom halves the main view's scale (its frame on the mini-map doubles) and
// back; checking a kind of target enables the mini view's stepping, next
// follows a unit of that kind, centre brings the main view to it, and with
// no kind checked stepping is disabled again.
TEST_F(KitFrameRunTest, TooltipsShowInTheMessageBarAndTheSideControlsSteerTheViews) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("frame", PlayFrame, run));
  EXPECT_EQ(run.notes,
            "at the start: no tooltip\n"
            "resting on Pause: \"Pause the game\" in the message bar\n"
            "resting on the palace: \"Palace: HP 400/400\" in the message bar\n"
            "zoom: the main view's scale 0.500000, its frame on the mini-map 20/10 as wide\n"
            "zoom again: the main view's scale 1.000000\n"
            "no kind of target: next disabled\n"
            "buildings checked: next enabled\n"
            "next: the mini view follows a building\n"
            "moved away: the main view away from the mini view's target\n"
            "centre: the main view on the mini view's target\n"
            "buildings unchecked: next disabled\n")
      << run.log;
}

}  // namespace
}  // namespace kitframe
