// A building with a prerequisite on the running kit quest: the lookout
// needs a finished farm. A forked child plays the quest under the dummy
// drivers, opens the build menu from the palace's panel with the types not
// yet buildable listed, tries to place a lookout and places a farm with
// the mouse, the menu staying open. It notes what it saw.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <string>

#include "buildinglistcontroller.h"
#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "gltextbox.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_playdata.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_gameview.h"
#include "gs_shellservices.h"
#include "kit_child.h"
#include "sdl_events.h"
#include "zvdialog.h"
#include "zvdialoglist.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace kitlocked {
namespace {

constexpr uint32_t kMapSeed = 20261217;
constexpr uint32_t kFarm = ZVMakeID("ABf1");
constexpr uint32_t kLookout = ZVMakeID("ABK1");
constexpr int32_t kFirstFrame = 40;
constexpr uint32_t kRed = 0x80FF0000u;  // a colour code's run, FF0000
constexpr int32_t kBeside = 3 * 32;  // open land three map cells from the palace

using kitchild::Level;
using kitchild::Note;
using kitchild::OnScreen;
using kitchild::Press;

GSGameView* Main() { return kitchild::GSView(GameviewController::GAMEVIEW_MAIN); }

// The menu's lines, "locked" before the ones drawn in red.
std::string MenuLines() {
  DialogView* view = kitchild::FindView("KQ03");
  ZVDialogItem* item = view != nullptr ? view->FindID(BuildingListController::kItemList) : nullptr;
  auto* list = dynamic_cast<ZVDialogListboxItem*>(item);
  if (list == nullptr) return "<no build menu>";
  std::string lines;
  for (int32_t i = 0; i < list->GetSubItemCount(); ++i) {
    const ZVDialogListSubItem* row = list->FindSubItemByIndex(i);
    const GLTextBox* box = row != nullptr ? row->text.get() : nullptr;
    if (box == nullptr || box->GetText() == nullptr) continue;
    std::string line = box->GetText()->data();
    line = line.substr(0, line.find('\n'));
    // The list keeps colour codes as runs beside the text.
    const ZVTextStreamAttribList& runs = box->GetAttribList();
    for (int32_t r = 0; r < runs.GetCount(); ++r)
      if (runs.Get(r)->foreColor == kRed && runs.Get(r)->pos == 0) line = "locked " + line;
    lines += (lines.empty() ? "" : " | ") + line;
  }
  return lines;
}

// Tries a placement of the type on open land beside the palace, as the
// build menu's Build button starts it; the refusal's code and text.
std::string TryToPlace(uint32_t type, ZVPoint palace) {
  CancelConstructDrag(Level());
  if (!StartConstructionDragUnit(Level(), type)) return "no placement";
  const LongPoint at = OnScreen({palace.x - kBeside, palace.y});
  sgConstructBlockedReason = -1;
  CheckConstructionSite(Main(), Level(), at.x, at.y, false);
  const int32_t code = sgConstructBlockedReason;
  CancelConstructDrag(Level());
  return "code " + std::to_string(code);
}

int32_t Count(uint32_t type) {
  GEUnitList* list = Level()->UnitList(GS_LIST_BUILDINGS);
  if (list == nullptr) return -1;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  int32_t n = 0;
  for (size_t i = 0; i < units->entries(); ++i) n += (*units)[i]->GetDescID() == type;
  return n;
}

// Of those, the ones whose first stage is built.
int32_t Standing(uint32_t type) {
  GEUnitList* list = Level()->UnitList(GS_LIST_BUILDINGS);
  if (list == nullptr) return -1;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  int32_t n = 0;
  for (size_t i = 0; i < units->entries(); ++i)
    n += (*units)[i]->GetDescID() == type && (*units)[i]->GetAttribDef(ATTRIB_FirstStageBuilt, 0) != 0;
  return n;
}

ZVPoint sPalace{};

enum : int32_t {
  kOpenPalace = 0,
  kOpenMenu = 3,
  kLookLocked = 6,
  kPlaceFarm = 8,
  kLookSite = 18,
  // A placed building stands whole some 12 s of game time later.
  kBuildUpFrames = 1000,
};

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return;
  static int32_t last = 0;
  if (frame == last) return;
  last = frame;
  GenUnit* palace = GameController::Instance()->GetPalace(0);
  if (Main() == nullptr || Level() == nullptr || palace == nullptr) {
    if (frame >= kFirstFrame) {
      Note("no main view, level or palace");
      _exit(0);
    }
    return;
  }
  const int32_t step = frame - kFirstFrame;
  if (step < 0) kitchild::PointAt(550, 420);
  if (step == kOpenPalace) {
    sPalace = palace->GetPos2D();
    gGameviewControllerInstance->Center(palace, GameviewController::GAMEVIEW_MAIN);
    // The henchmen walk off, so the site is judged by the buildings alone.
    kitchild::SendMobileUnitsOff(sPalace);
    BuildingListController::SetDisplayFlags(BuildingListController::kShowUnavailable, true);
    Press(gMainFrameDialogView, 2009);
  } else if (step == kOpenMenu) {
    Press(kitchild::FindView("KQ39"), 5002);
  } else if (step == kLookLocked) {
    Note("menu: " + MenuLines());
    Note("lookout: " + TryToPlace(kLookout, sPalace) + ", " + GameController::Instance()->GetInGameString(68).data());
  } else if (step == kPlaceFarm) {
    kitchild::StartPlacing(kFarm);
    const LongPoint at = OnScreen({sPalace.x - kBeside, sPalace.y});
    kitchild::Click(at.x, at.y);
  } else if (step == kLookSite) {
    // A farm still going up meets no prerequisite.
    Note("farms " + std::to_string(Count(kFarm)) + ", standing " + std::to_string(Standing(kFarm)));
    Note("menu: " + MenuLines());
    Note("lookout: " + TryToPlace(kLookout, {sPalace.x + 2 * kBeside, sPalace.y}));
  } else if (step > kLookSite && Standing(kFarm) > 0) {
    Note("farms " + std::to_string(Count(kFarm)) + ", standing " + std::to_string(Standing(kFarm)));
    Note("menu: " + MenuLines());
    // No longer refused for a missing building; a hero or peasant passing
    // over the spot just then (code 1) is no matter here.
    const std::string tried = TryToPlace(kLookout, {sPalace.x + 2 * kBeside, sPalace.y});
    Note("lookout: " + (tried == "code 0" || tried == "code 1" ? std::string("not locked") : tried));
    _exit(0);
  } else if (step > kLookSite + kBuildUpFrames) {
    Note("the farm never stood");
    _exit(0);
  }
}

[[noreturn]] void PlayLocked(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kMapSeed, FrameEnd);
}

class KitLockedRunTest : public kitchild::KitChildTest {};

// Until a farm stands, the lookout is listed in red and its placement is
// refused because a building is missing (code 5), also while a placed farm
// is still going up; once the farm stands, the open menu shows the lookout
// as an ordinary line and open land takes it.
TEST_F(KitLockedRunTest, TheLookoutWaitsForAFarm) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("locked", PlayLocked, run));
  EXPECT_EQ(run.notes,
            "menu: Blacksmith | Farm | Guardhouse | locked Lookout | Marketplace | locked Mountain Hall | "
            "Rangers' Guild | locked Sylvan Lodge | Warriors' Guild | Wizards' Guild | Wizards' Tower\n"
            "lookout: code 5, Another building must stand first.\n"
            "farms 1, standing 0\n"
            "menu: Blacksmith | Farm | Guardhouse | locked Lookout | Marketplace | locked Mountain Hall | "
            "Rangers' Guild | locked Sylvan Lodge | Warriors' Guild | Wizards' Guild | Wizards' Tower\n"
            "lookout: code 5\n"
            "farms 1, standing 1\n"
            "menu: Blacksmith | Farm | Guardhouse | Lookout | Marketplace | locked Mountain Hall | Rangers' Guild | "
            "locked Sylvan Lodge | Warriors' Guild | Wizards' Guild | Wizards' Tower\n"
            "lookout: not locked\n")
      << run.log;
}

}  // namespace
}  // namespace kitlocked
