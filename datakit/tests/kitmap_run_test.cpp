// The land and the mini-map of a running kit quest, as a player sees them: a
// forked child runs the whole program under the dummy drivers, starts the
// quest by keys, and at the ends of its frames looks at the fog of war,
// closes the palace's panel (which covers the mini-map at the start), presses
// the mini-map with the mouse through SDL's own event queue, and reads the
// mini-map's pixels. It notes what it saw; the parent compares the notes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "geplayercolors.h"
#include "gs_gameview.h"
#include "gs_startup.h"
#include "gsnetworkdata.h"
#include "kit_child.h"
#include "map_support.h"
#include "obj_list.h"
#include "overheadgameview.h"
#include "sdl_events.h"
#include "zvdialog.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvoffport.h"

namespace kitmap {
namespace {

constexpr uint32_t kMapSeed = 20261217;
// The fog is counted once the quest runs, and again after 30 s of walking.
constexpr int32_t kFirstFrame = 40;
constexpr int32_t kWalkedFrame = kFirstFrame + 600;
// The presses on the mini-map: fractions of its width and height, one
// every few frames, each looked at before the next.
constexpr double kPresses[][2] = {{0.3, 0.3}, {0.45, 0.35}, {0.65, 0.7}, {0.35, 0.65}, {0.25, 0.5}};
constexpr int32_t kPressEvery = 4;
// Player 0's colour (palettes/plyr.pal, entry 1).
constexpr uint32_t kPlayer0 = 0x802050E0u;
constexpr uint32_t kMiniMap = 2;  // the game view identifier of the mini-map

using kitchild::Level;
using kitchild::Note;

// Map vertices player 0 has uncovered.
int64_t Lit() {
  Map* map = Level() != nullptr ? Level()->GetMap() : nullptr;
  if (map == nullptr) return -1;
  int64_t lit = 0;
  for (int32_t y = 0; y <= map->CellYCount(); ++y)
    for (int32_t x = 0; x <= map->CellXCount(); ++x) lit += (map->Vertex(x, y)->visibility & 1u) != 0;
  return lit;
}

std::vector<GenUnit*> OwnMobileUnits() {
  std::vector<GenUnit*> units;
  for (GenUnit* unit : kitchild::Units(GS_LIST_VEHICLES))
    if (unit->GetPlayer() == 0) units.push_back(unit);
  return units;
}

// Own mobile units standing on a cell whose corner player 0 has uncovered.
int OnLitGround(const std::vector<GenUnit*>& units) {
  Map* map = Level()->GetMap();
  int lit = 0;
  for (GenUnit* unit : units) {
    const netVec3 pos = unit->GetPos();
    const LongPoint cell = Map::WorldToMap(&pos);
    const bool inside = cell.x >= 0 && cell.x < map->CellXCount() && cell.y >= 0 && cell.y < map->CellYCount();
    lit += inside && (map->Vertex(cell)->visibility & 1u) != 0;
  }
  return lit;
}

bool PanelOpen(const char* id) { return kitchild::FindView(id) != nullptr; }

uint16_t ScreenPixel(int32_t x, int32_t y) {
  const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int64_t sLitFirst = 0;
size_t sPress = 0;
LongPoint sPressed{0, 0};  // in the mini-map's view coordinates

// The main view's frame on the mini-map (its shown ground, moved by the
// ground's height under its bottom edge) has the pressed point in its middle
// half: the view was centred on the point's own height.
bool CentredOn(OverheadGameView* map, LongPoint pressed) {
  ZVLRect frame{};
  if (!map->SiblingFrames().GetRectByID(GameviewController::GAMEVIEW_MAIN, &frame)) return false;
  return std::abs((frame.left + frame.right) / 2 - pressed.x) <= (frame.right - frame.left) / 4 &&
         std::abs((frame.top + frame.bottom) / 2 - pressed.y) <= (frame.bottom - frame.top) / 4;
}

bool sSecondPalacePress = false;

// A press of the main frame's palace button.
void PressPalace() { kitchild::Press(gMainFrameDialogView, 2009); }

// The palace lies in the middle half of the main view's frame.
bool PalaceInView(OverheadGameView* map) {
  GenUnit* palace = GameController::Instance()->GetPalace(0);
  if (palace == nullptr) return false;
  const ZVPoint at = map->GetUnitViewPos(palace);
  return CentredOn(map, LongPoint{at.x, at.y});
}

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return;
  static int32_t last = 0;
  if (frame == last) return;
  last = frame;
  if (frame == kFirstFrame) {
    sLitFirst = Lit();
    // The henchmen keep to the town, where the land is lit from the start:
    // a peasant is walked off sixteen cells (the walk order a script's Move
    // gives; its own thread lets it walk) to uncover land on the way.
    if (GenUnit* peasant = kitchild::OfType("AVp1", 0)) {
      const ZVPoint at = peasant->GetPos2D();
      peasant->FollowPath(0, ZVPoint{at.x + 16 * 32, at.y + 8 * 32}, 0, 0);
    }
    return;
  }
  if (frame < kWalkedFrame) return;
  auto* map = dynamic_cast<OverheadGameView*>(kitchild::View(kMiniMap));
  if (frame == kWalkedFrame) {
    const int64_t lit = Lit();
    const std::vector<GenUnit*> units = OwnMobileUnits();
    Note(std::string("30 s of walking: the lit land ") + (lit > sLitFirst * 5 / 4 ? "grew" : "did not grow") + "; " +
         std::to_string(OnLitGround(units)) + " of " + std::to_string(units.size()) + " own units on lit ground");
    // The palace's panel closes when its unit is deselected, and uncovers
    // the mini-map.
    Note(std::string("palace panel at the start: ") + (PanelOpen("KQ39") ? "open" : "closed"));
    GameController::Instance()->UnitDeselected();
    Note(std::string("palace deselected: the panel ") + (PanelOpen("KQ39") ? "stays" : "closes"));
    return;
  }
  if (map == nullptr || gMainFrameDialogView == nullptr) {
    Note("no mini-map");
    _exit(0);
  }
  if (sSecondPalacePress) {
    // The second press of the double press, a frame after the first.
    sSecondPalacePress = false;
    PressPalace();
    return;
  }
  if ((frame - kWalkedFrame) % kPressEvery != 0) return;
  if (sPress > 0 && sPress <= std::size(kPresses)) {
    Note("press " + std::to_string(sPress) + ": the main view " + (CentredOn(map, sPressed) ? "moved there" : "stayed"));
  }
  if (sPress == std::size(kPresses)) {
    // Each own unit's marker, 3 by 3 pixels, shows the player's colour (the
    // frame lines of the linked views are drawn over the markers and may
    // cross some of its pixels).
    const uint16_t colour = static_cast<uint16_t>(RGBToPixel(gPlayOffport, kPlayer0));
    int markers = 0, coloured = 0;
    for (GenUnit* unit : OwnMobileUnits()) {
      const ZVPoint at = map->GetUnitViewPos(unit);
      const LongPoint d = map->ViewToDisplay(at.x, at.y);
      ++markers;
      int seen = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) seen += ScreenPixel(d.x + dx, d.y + dy) == colour;
      coloured += seen > 0;
    }
    Note("own markers in player 0's colour: " + std::to_string(coloured) + " of " + std::to_string(markers));
    // The palace button: a press selects the palace and opens its panel, a
    // double press also brings the main view to it.
    PressPalace();
    ++sPress;
    return;
  }
  if (sPress == std::size(kPresses) + 1) {
    Note(std::string("palace button: the panel ") + (PanelOpen("KQ39") ? "opens" : "stays closed") +
         ", the view " + (PalaceInView(map) ? "on the palace" : "elsewhere"));
    PressPalace();
    sSecondPalacePress = true;
    ++sPress;
    return;
  }
  if (sPress == std::size(kPresses) + 2) {
    Note(std::string("palace button twice: the view ") + (PalaceInView(map) ? "on the palace" : "elsewhere"));
    _exit(0);
  }
  ZVLRect rect{};
  gMainFrameDialogView->GetItemGlobalRect(2001, &rect);
  const auto x = static_cast<uint16_t>(rect.left + (rect.right - rect.left) * kPresses[sPress][0]);
  const auto y = static_cast<uint16_t>(rect.top + (rect.bottom - rect.top) * kPresses[sPress][1]);
  sPressed = map->DisplayPtToViewPt(x, y);
  kitchild::Click(x, y);
  ++sPress;
}

[[noreturn]] void PlayMap(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kMapSeed, FrameEnd);
}

class KitMapRunTest : public kitchild::KitChildTest {};

// The own units uncover the land as they walk: after 30 s the lit land has
// grown and every own unit stands on lit ground. The palace's panel, open
// from the start, closes when the palace is deselected; then every press on
// the mini-map moves the main view to the point pressed, and the own units'
// markers show in the player's colour. The palace button opens the panel
// again, and pressed twice brings the main view back to the palace.
TEST_F(KitMapRunTest, UnitsUncoverTheLandAndTheMiniMapSteersTheView) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("map", PlayMap, run));
  EXPECT_EQ(run.notes,
            "30 s of walking: the lit land grew; 7 of 7 own units on lit ground\n"
            "palace panel at the start: open\n"
            "palace deselected: the panel closes\n"
            "press 1: the main view moved there\n"
            "press 2: the main view moved there\n"
            "press 3: the main view moved there\n"
            "press 4: the main view moved there\n"
            "press 5: the main view moved there\n"
            "own markers in player 0's colour: 7 of 7\n"
            "palace button: the panel opens, the view elsewhere\n"
            "palace button twice: the view on the palace\n")
      << run.log;
}

}  // namespace
}  // namespace kitmap
