// The advisor's announcements of the elves and the dwarves on the running
// kit quest: the Sylvan Lodge needs a blacksmith, the Mountain Hall a
// blacksmith and a guardhouse (the quest places the guardhouse). A forked
// child plays the quest under the dummy drivers, lets the advisor's checks
// look once while the blacksmith is missing, places a blacksmith with the
// mouse and follows the checks to the end. It notes what it saw.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "advisorchecks.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "gs_player.h"
#include "kit_child.h"
#include "sounddesc.h"
#include "zviddependencytable.h"

namespace kitfolk {
namespace {

constexpr uint32_t kMapSeed = 20261217;
constexpr uint32_t kBlacksmith = ZVMakeID("ABC1");
constexpr uint32_t kElves = ZVMakeID("ABc1");
constexpr uint32_t kDwarves = ZVMakeID("ABb1");
constexpr int32_t kFirstFrame = 40;
// The checks look every 10,000 ticks, 200 frames: the first look comes
// before the blacksmith, the next ones after it.
constexpr int32_t kPlaceFrame = 300;
constexpr int32_t kStandsFrame = kPlaceFrame + 500;  // a placed building goes up in about 12 s
constexpr int32_t kLastFrame = 1200;
constexpr int32_t kBeside = 3 * 32;  // open land three map cells from the palace

using kitchild::Level;
using kitchild::Note;

GSGameView* Main() { return kitchild::GSView(GameviewController::GAMEVIEW_MAIN); }

std::string Buildable(uint32_t type) {
  auto* level = dynamic_cast<GS_Level*>(Level());
  ZVIDDependencyList missing;
  return level != nullptr && level->CheckDependencies(0, type, missing) ? "buildable" : "locked";
}

// A check announces exactly when it switches itself off while the player
// has no building of its family: noted with the frame's place in the game.
struct Follow {
  const char* name;
  uint32_t type;
  bool was = true;
  int32_t offAt = 0;
  int32_t switchedOn = 0;  // a check that came back on would announce again
  std::string announced{};
  void Step(bool operative, int32_t frame, GS_Player* player) {
    if (was && !operative) {
      offAt = frame;
      announced = player->GetHighestBuildingLevel(type & 0x00FFFFFFu) == 0 ? "announced" : "silent";
    }
    if (!was && operative) ++switchedOn;
    was = operative;
  }
  std::string Text() const {
    if (offAt == 0) return std::string(name) + ": still waiting";
    return std::string(name) + ": " + announced + (offAt > kPlaceFrame ? " after the blacksmith" : " before it") +
           (switchedOn == 0 ? ", once" : ", again");
  }
};

Follow sElves{"elves", kElves};
Follow sDwarves{"dwarves", kDwarves};
ZVPoint sPalace{};

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return;
  static int32_t last = 0;
  if (frame == last) return;
  last = frame;
  GenUnit* palace = GameController::Instance()->GetPalace(0);
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  if (Main() == nullptr || Level() == nullptr || palace == nullptr || player == nullptr) {
    if (frame >= kFirstFrame) {
      Note("no main view, level, palace or player");
      _exit(0);
    }
    return;
  }
  // Until the press the pointer rests on the side panel: at the screen's
  // corner, where the dummy driver starts it, it scrolls the view away as
  // real time passes (under the sanitizers far enough to miss the site).
  if (frame < kPlaceFrame - 1) kitchild::PointAt(550, 420);
  if (frame < kFirstFrame) return;
  sElves.Step(player->ElvesCheck().isEnabled(), frame, player);
  sDwarves.Step(player->DwarvesCheck().isEnabled(), frame, player);
  if (frame == kFirstFrame) {
    Note(std::string("sounds: RA02 ") + (gpSoundTypeList->Find(ZVMakeID("RA02")) ? "described" : "missing") +
         ", RA03 " + (gpSoundTypeList->Find(ZVMakeID("RA03")) ? "described" : "missing"));
    Note("at the start: the lodge " + Buildable(kElves) + ", the hall " + Buildable(kDwarves));
    sPalace = palace->GetPos2D();
    gGameviewControllerInstance->Center(palace, GameviewController::GAMEVIEW_MAIN);
    // The henchmen walk off, so the site is judged by the buildings alone.
    kitchild::SendMobileUnitsOff(sPalace);
  } else if (frame == kPlaceFrame - 1) {
    Note("before the blacksmith: " + sElves.Text() + "; " + sDwarves.Text());
    kitchild::StartPlacing(kBlacksmith);
    const LongPoint site = kitchild::OnScreen(ZVPoint{sPalace.x - kBeside, sPalace.y});
    kitchild::Click(site.x, site.y);
  } else if (frame == kPlaceFrame + 10) {
    CancelConstructDrag(Level());
    const size_t blacksmiths = kitchild::AllOfType(kitchild::IdText(kBlacksmith).c_str()).size();
    Note("blacksmiths " + std::to_string(blacksmiths) + ", going up: the lodge " + Buildable(kElves) + ", the hall " +
         Buildable(kDwarves));
  } else if (frame == kStandsFrame) {
    Note("the blacksmith stands: the lodge " + Buildable(kElves) + ", the hall " + Buildable(kDwarves));
  } else if (frame == kLastFrame) {
    Note(sElves.Text());
    Note(sDwarves.Text());
    _exit(0);
  }
}

[[noreturn]] void PlayFolk(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kMapSeed, FrameEnd);
}

class KitFolkRunTest : public kitchild::KitChildTest {};

// Until a blacksmith stands neither building may be built and the advisor
// keeps quiet, also while a placed one goes up; once it stands, each
// announcement comes once, the dwarves' too, the quest's guardhouse standing.
TEST_F(KitFolkRunTest, TheAdvisorAnnouncesTheElvesAndDwarvesOnceTheirBuildingMayBeBuilt) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("folk", PlayFolk, run));
  EXPECT_EQ(run.notes,
            "sounds: RA02 described, RA03 described\n"
            "at the start: the lodge locked, the hall locked\n"
            "before the blacksmith: elves: still waiting; dwarves: still waiting\n"
            "blacksmiths 1, going up: the lodge locked, the hall locked\n"
            "the blacksmith stands: the lodge buildable, the hall buildable\n"
            "elves: announced after the blacksmith, once\n"
            "dwarves: announced after the blacksmith, once\n")
      << run.log;
}

}  // namespace
}  // namespace kitfolk
