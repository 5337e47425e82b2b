// The fastbook as a player meets it: a forked child plays a quest under
// the dummy drivers, unpaced, and lets the pointer rest on some of the
// strip's spell buttons in turn. For each it notes whether the button is
// disabled, whether the screen shows its icon under the veil (the dark
// grid the kit lays over a spell the kingdom cannot cast), and what the
// message bar shows. The parent compares the notes: in the Barrow Hills,
// whose town has no wizards' guild, every spell names the guild it needs;
// in the hand-made quest the level-2 guild allows Lightning Bolt, whose
// tooltip gives its price, but not Lightning Storm or Super Charge, which
// need the guild's third level (the kit names every level alike).

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogview.h"
#include "gamecontroller.h"
#include "kit_child.h"
#include "zvdialogitem.h"
#include "zvfourcc.h"

namespace kitfastbook {
namespace {

using kitchild::FindView;
using kitchild::Note;

constexpr uint32_t kSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
// Frame ends a rest may wait for its tooltip.
constexpr int32_t kPatience = 60;
// The veil's colour (spells/veil.shape) and the least of its pixels over a
// 24-pixel icon that make it seen: its lines have 288.
constexpr Uint8 kVeil = 0x20;
constexpr int32_t kVeiled = 100;

// The pixels of the veil's colour the screen shows in the rectangle.
int32_t VeilPixels(const ZVLRect& r) {
  SDL_Surface* screen = SDL_GetVideoSurface();
  if (screen == nullptr || SDL_LockSurface(screen) != 0) return -1;
  const Uint32 veil = SDL_MapRGB(screen->format, kVeil, kVeil, kVeil);
  const int bpp = screen->format->BytesPerPixel;
  int32_t count = 0;
  for (int32_t y = std::max(r.top, 0); y < std::min<int32_t>(r.bottom, screen->h); ++y)
    for (int32_t x = std::max(r.left, 0); x < std::min<int32_t>(r.right, screen->w); ++x) {
      const Uint8* p = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch + x * bpp;
      Uint32 v = 0;
      if (bpp == 2)
        v = *reinterpret_cast<const Uint16*>(p);
      else if (bpp == 4)
        v = *reinterpret_cast<const Uint32*>(p);
      if (v == veil) ++count;
    }
  SDL_UnlockSurface(screen);
  return count;
}

std::vector<int32_t> sButtons;
size_t sAt = 0;
bool sPointed = false;
int32_t sWaited = 0;
std::string sLast;  // the tooltip the last button showed

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING || frame < kFirstFrame) return;
  DialogView* book = FindView("KQ92");
  if (book == nullptr) {
    if (++sWaited > kPatience) {
      Note("no fastbook");
      _exit(0);
    }
    return;
  }
  if (sAt == sButtons.size()) _exit(0);
  const int32_t id = sButtons[sAt];
  ZVLRect r{};
  if (!book->GetItemGlobalRect(id, &r)) {
    Note(std::to_string(id) + ": no such button");
    _exit(0);
  }
  if (!sPointed) {
    kitchild::PointAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    sPointed = true;
    sWaited = 0;
    return;
  }
  const std::string shown = kitchild::TooltipInMessageBar();
  if ((shown.empty() || shown == sLast) && ++sWaited <= kPatience) return;
  ZVDialogItem* button = book->FindID(id);
  Note(std::to_string(id) + ": " + (button != nullptr && button->IsDisabled() ? "disabled" : "enabled") + ", " +
       (VeilPixels(r) >= kVeiled ? "veiled" : "clear") + ", " +
       (shown.empty() || shown == sLast ? std::string("no tooltip") : shown));
  sLast = shown;
  sPointed = false;
  ++sAt;
}

[[noreturn]] void PlayFastbook(const std::string& home, const std::string& notes, uint32_t quest,
                               std::vector<int32_t> buttons) {
  sButtons = std::move(buttons);
  kitchild::PrepareChild(home, KIT_TREE);
  kitchild::Notes().open(notes);
  kitchild::StartOneQuest(kSeed, quest);
  kitchild::RunUnpaced(kitchild::Notes(), FrameEnd);
}

class KitFastbookRunTest : public kitchild::KitChildTest {};

// A spell the kingdom's buildings allow shows clear and tells its price;
// one they don't is disabled, shows under the veil and names the building.
TEST_F(KitFastbookRunTest, TheButtonsShowWhatTheKingdomMayCastAndTheirTooltipsSayWhy) {
  const struct {
    const char* name;
    uint32_t quest;
    std::vector<int32_t> buttons;
    const char* notes;
  } cases[] = {
      {"hills", ZVMakeID("HILL"), {4417, 4419},
       "4417: disabled, veiled, \"Farseeing: an eye watches hidden ground within the wizards' reach/Needs Wizards' "
       "Guild\" in the message bar\n"
       "4419: disabled, veiled, \"Lightning Bolt: strikes one enemy within the wizards' reach/Needs Wizards' "
       "Guild\" in the message bar\n"},
      {"kit", 0, {4419, 4421, 4422},
       "4419: enabled, clear, \"Lightning Bolt: strikes one enemy within the wizards' reach/Cost: 400 gold\" in the "
       "message bar\n"
       "4421: disabled, veiled, \"Lightning Storm: strikes everything around the spot/Needs Wizards' Guild\" in "
       "the message bar\n"
       "4422: disabled, veiled, \"Super Charge: doubles the wizards' reach for a while/Needs Wizards' Guild\" in "
       "the message bar\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run run;
    ASSERT_NO_FATAL_FAILURE(RunChild(
        c.name,
        [&](const std::string& home, const std::string& notes) { PlayFastbook(home, notes, c.quest, c.buttons); },
        run));
    // The child leaves from the frame end: the log has no shut-down.
    kitchild::ExpectNotInLog(run.log, {"Error:", "Warning:", "Gpl", "debug_chk", "Couldn't load"});
    EXPECT_EQ(run.notes, c.notes) << run.log;
  }
}

}  // namespace
}  // namespace kitfastbook
