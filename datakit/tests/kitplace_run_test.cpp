// Building placement on the running kit quest, as a player meets it: a
// forked child runs the whole program under the dummy drivers, starts the
// quest by keys and, at the ends of its frames, starts a farm's placement
// as the build menu does, has the site test judge the open land around the
// palace, and presses the mouse through SDL's own event queue to place two
// farms. It notes what it saw; the parent compares the notes.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_playdata.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_gameview.h"
#include "gs_player.h"
#include "gs_shellservices.h"
#include "gs_startup.h"
#include "gs_unitimg.h"
#include "gs_unitkinds.h"
#include "gsnetworkdata.h"
#include "kit_child.h"
#include "obj_list.h"
#include "sdl_events.h"
#include "zvdialog.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace kitplace {
namespace {

constexpr uint32_t kMapSeed = 20261217;
constexpr uint32_t kFarm = ZVMakeID("ABf1");
constexpr int32_t kFirstFrame = 40;
// Frames a placed farm's command takes to run, with room to spare.
constexpr int32_t kCommandFrames = 10;
// The land around the palace that a player means by "beside it": three map
// cells (32 world units each) from its middle, on every side.
constexpr int32_t kBeside = 3 * 32;
constexpr int32_t kSides[][2] = {{-kBeside, 0}, {kBeside, 0}, {0, -kBeside}, {0, kBeside}};

using kitchild::Level;
using kitchild::Note;
using kitchild::OnScreen;

GSGameView* Main() { return kitchild::GSView(GameviewController::GAMEVIEW_MAIN); }

int32_t Gold() {
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : -1;
}

int32_t NextFarmPrice() {
  int32_t cost = 0;
  FigureCost(0, static_cast<int32_t>(kFarm), &cost, 0, false);
  return cost;
}

int32_t Farms() {
  GE_Level* level = Level();
  GEUnitList* list = level != nullptr ? level->UnitList(GS_LIST_BUILDINGS) : nullptr;
  if (list == nullptr) return -1;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  int32_t farms = 0;
  for (size_t i = 0; i < units->entries(); ++i) farms += (*units)[i]->GetDescID() == kFarm;
  return farms;
}

void PointAt(LongPoint at) { kitchild::PointAt(at.x, at.y); }
void Press(LongPoint at) { kitchild::Click(at.x, at.y); }

ZVPoint sPalace{};
int32_t sGold = 0;
int32_t sRefusedCode = -1;
int32_t sRefusedBlue = 0;

// The screen's pixels in the box a farm's picture takes over a display
// point (its foot's middle), in the blue of its roof: the player colour of
// the kit, which the red tint of a refused site leaves none of. The box
// leaves out the picture's left quarter, where two cells beside the
// palace the end of the palace's hit-point bar (the same blue) shows.
int32_t RoofBlue(LongPoint at) {
  int32_t blue = 0;
  for (int32_t y = at.y - 56; y < at.y + 8; ++y)
    for (int32_t x = at.x - 16; x < at.x + 32; ++x) {
      if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
      const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
      const uint32_t pixel = p[0] | p[1] << 8;  // 5-6-5
      const uint32_t r = (pixel >> 11) << 3, g = ((pixel >> 5) & 63) << 2, b = (pixel & 31) << 3;
      blue += b >= 160 && r < 80 && g < 120;
    }
  return blue;
}

LongPoint Beside(int32_t dx) { return OnScreen({sPalace.x + dx, sPalace.y}); }

// Frames after the first: the looks of a refused and a free site, then two
// farms placed, each looked at once its command has run.
enum : int32_t {
  kLookRefused = 3,
  kLookFree = 6,
  kPressFirst = 8,
  kAfterFirst = kPressFirst + kCommandFrames,
  kPressSecond = kAfterFirst + 2,
  kAfterSecond = kPressSecond + kCommandFrames,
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
  // Until then the pointer rests on the side panel: at the screen's corner,
  // where the dummy driver starts it, it would scroll the view away.
  if (step < 0) PointAt(LongPoint{550, 420});
  if (step == 0) {
    sPalace = palace->GetPos2D();
    gGameviewControllerInstance->Center(palace, GameviewController::GAMEVIEW_MAIN);
    // The peasants and the guard walk around the palace, where they would
    // stand in the farm's way now and then: they are sent twenty cells off
    // first, so the sites are judged by the buildings alone.
    kitchild::SendMobileUnitsOff(sPalace);
    kitchild::StartPlacing(kFarm);
    // The site test under the pointer, at each side of the palace.
    std::string verdicts;
    for (const auto& side : kSides) {
      const LongPoint at = OnScreen({sPalace.x + side[0], sPalace.y + side[1]});
      // A point the test passes over leaves -1.
      sgConstructBlockedReason = -1;
      CheckConstructionSite(Main(), Level(), at.x, at.y, false);
      verdicts += " " + std::to_string(sgConstructBlockedReason);
    }
    Note("a farm three cells beside the palace, refusal codes:" + verdicts);
    // The ghost shows the ground it would take, in the look of a free site.
    ZVLRect shown{};
    auto* ghost = dynamic_cast<GSUnit*>(Level()->GetDragUnit());
    Note(std::string("the ghost's ground outline: ") +
         (ghost != nullptr && ghost->GetUnderlayEnclosingRect(&shown) ? "shown" : "none") + "; blocked look " +
         (GS_Level_GetUnderlay(Level(), GS_UNDERLAY_BLOCKED) != nullptr ? "there" : "missing"));
    // Two cells beside the palace the farm would crowd it.
    PointAt(Beside(2 * 32));
  } else if (step == kLookRefused) {
    sRefusedCode = sgConstructBlockedReason;
    sRefusedBlue = RoofBlue(Beside(2 * 32));
    PointAt(Beside(kSides[0][0]));
  } else if (step == kLookFree) {
    const int32_t freeBlue = RoofBlue(Beside(kSides[0][0]));
    Note("two cells beside: code " + std::to_string(sRefusedCode) + ", the ghost " +
         (sRefusedBlue == 0 ? "tinted" : "in its colours") + "; three cells beside: code " +
         std::to_string(sgConstructBlockedReason) + ", the ghost " + (freeBlue > 100 ? "in its colours" : "tinted"));
    sGold = Gold();
    Note("first farm priced " + std::to_string(NextFarmPrice()));
  } else if (step == kPressFirst) {
    Press(Beside(kSides[0][0]));
  } else if (step == kAfterFirst) {
    Note("after the first farm: " + std::to_string(Farms()) + " farm(s), " + std::to_string(sGold - Gold()) +
         " gold taken; the next priced " + std::to_string(NextFarmPrice()));
    sGold = Gold();
    kitchild::StartPlacing(kFarm);
    PointAt(Beside(kSides[1][0]));
  } else if (step == kPressSecond) {
    Press(Beside(kSides[1][0]));
  } else if (step == kAfterSecond) {
    Note("after the second farm: " + std::to_string(Farms()) + " farm(s), " + std::to_string(sGold - Gold()) +
         " gold taken");
    _exit(0);
  }
}

[[noreturn]] void PlayPlacement(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kMapSeed, FrameEnd);
}

class KitPlaceRunTest : public kitchild::KitChildTest {};

// Open land three map cells beside the palace takes a farm on every side:
// the kit's buildings stand on their ground, not on their whole pictures,
// and keep a small margin. The ghost shows the ground it would take, and
// two cells beside the palace, where it may not stand, it is tinted. Each
// farm takes its price from the treasury, and each further farm costs more
// than the one before, as the build menu then shows.
TEST_F(KitPlaceRunTest, FarmsStandBesideThePalaceAndEachFurtherOneCostsMore) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("place", PlayPlacement, run));
  EXPECT_EQ(run.notes,
            "a farm three cells beside the palace, refusal codes: 0 0 0 0\n"
            "the ghost's ground outline: shown; blocked look there\n"
            "two cells beside: code 1, the ghost tinted; three cells beside: code 0, the ghost in its colours\n"
            "first farm priced 300\n"
            "after the first farm: 1 farm(s), 300 gold taken; the next priced 375\n"
            "after the second farm: 2 farm(s), 375 gold taken\n")
      << run.log;
}

}  // namespace
}  // namespace kitplace
