// The panels of the wild and of the kingdom's servants in a running kit
// quest, opened as a player opens them: a forked child runs the whole
// program under the dummy drivers, starts the quest by keys, brings the
// main view to each kind of unit (as the player scrolls there) and presses
// the left button on it through SDL's own event queue, then presses the
// panel's buttons. It notes what each press opened and what the panel
// shows; the parent compares the notes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_gameview.h"
#include "isogenunit.h"
#include "kit_child.h"
#include "obj_list.h"
#include "sdl_events.h"
#include "zvdialogitem.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvoffport.h"

namespace kitwild {
namespace {

using kitchild::FindView;
using kitchild::Note;
using kitchild::OfType;
using kitchild::OpenPanels;
using kitchild::Text;

constexpr uint32_t kWildSeed = 20261217;
constexpr int32_t kFirstFrame = 40;
// Frames a unit may take to show in the view, and a press to answer.
constexpr int32_t kLookFrames = 200;
constexpr int32_t kPatience = 20;

// An item's text, or "hidden" while the panel hides it.
std::string Shown(DialogView& view, int32_t item) {
  ZVDialogItem* i = view.FindID(item);
  if (i == nullptr) return "<none>";
  return i->IsVisible() > 0 ? "\"" + Text(view, item) + "\"" : "hidden";
}

// A left press and its release at the point. The pointer stays where it
// pressed: SDL's own state does not follow pushed events. Unpaced frames
// come faster than a hand: a press on the very point of the one before
// (two units the view was centred on in turn) waits out the double-press
// time, which would otherwise turn it into a double press (an attack flag
// on a monster).
ZVInputTestState sPointer;
bool sHeld = false;  // the left button is down, its release due
void Press(int32_t x, int32_t y) {
  if (x == sPointer.x && y == sPointer.y) std::this_thread::sleep_for(std::chrono::milliseconds(350));
  sPointer.x = x, sPointer.y = y;
  sPointer.buttons = SDL_BUTTON(SDL_BUTTON_LEFT);
  ZVInput_SetTestState(&sPointer);
  PushSDLButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  sHeld = true;
}
// The release, a frame after the press, as a hand gives it.
void Release() {
  sPointer.buttons = 0;
  PushSDLButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, static_cast<uint16_t>(sPointer.x), static_cast<uint16_t>(sPointer.y));
  sHeld = false;
}

// A press in the middle of the dialog's item.
bool PressItem(const char* dialog, int32_t item) {
  DialogView* view = FindView(dialog);
  ZVLRect rect{};
  if (view == nullptr || !view->GetItemGlobalRect(item, &rect)) return false;
  const auto x = static_cast<uint16_t>((rect.left + rect.right) / 2);
  const auto y = static_cast<uint16_t>((rect.top + rect.bottom) / 2);
  ZVInput_SetTestState(nullptr);
  SDL_WarpMouse(x, y);
  SDL_Event move{};
  move.type = move.motion.type = SDL_MOUSEMOTION;
  move.motion.x = x, move.motion.y = y;
  SDL_PushEvent(&move);
  PushSDLButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
  PushSDLButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
  return true;
}

// With KIT_WILD_SHOTS naming a folder, each panel's first showing is kept
// there as a picture (PPM) of the play surface, to be looked at.
void Shot(const std::string& name) {
  const char* folder = getenv("KIT_WILD_SHOTS");
  if (folder == nullptr || *folder == 0 || gPlayOffport == nullptr) return;
  std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
  const int32_t w = gPlayOffport->GetWidth(), h = gPlayOffport->GetHeight();
  out << "P6\n" << w << " " << h << "\n255\n";
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
      const uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
      const char rgb[3] = {static_cast<char>((v >> 11) << 3), static_cast<char>(((v >> 5) & 0x3F) << 2),
                           static_cast<char>((v & 0x1F) << 3)};
      out.write(rgb, 3);
    }
}

// One unit kind pressed in turn: its type, the panel it opens and the
// items noted. The kinds near the palace come first; the monsters' corner
// lies in the dark, where no press finds a unit, until the cheat word
// (a null type) shows the whole map.
struct Kind {
  const char* type;
  const char* panel;
  int32_t items[5];
};
constexpr Kind kKinds[] = {
    {"ABJ1", "KQ39", {8005, 14, 13, 12}},
    {"AVt1", "KQ74", {8005, 5000, 5002, 5001}},
    {"ABv1", "KQ15", {8005, 8014}},
    {"BBy1", "KQa9", {8005, 8014}},
    {"BBs1", "KQd4", {8005, 8014}},
    {"BVs1", "KQa6", {8005, 8014}},
    {"BVs2", "KQa7", {8005, 8014}},
    {"BVs3", "KQb1", {8005, 8014}},
    {"BVo1", "KQa8", {8005}},
    {nullptr, nullptr, {}},
    {"BVm1", "KQ97", {8005, 4001, 4002, 4003, 8014}},
    {"BVw1", "KQ97", {8005, 4001, 4002, 4003, 8014}},
    {"BBL1", "KQa5", {8005, 8014}},
};

// What follows a panel's opening, in the order of the kinds: the button
// pressed in it, then the dialog whose items are noted once it is open and
// its first item has changed (or a while has passed).
struct Then {
  const char* type;
  const char* panel;
  int32_t button;
  const char* after;
  int32_t items[3];
};
constexpr Then kThen[] = {
    {"AVt1", "KQ74", 11, "KQ74", {5002, 12, 11}},
    {"AVt1", "KQ74", 12, "KQ74", {5002, 12, 11}},
    {"AVt1", "KQ74", 14, "KQ74", {5001, 13, 14}},
    {"ABv1", "KQ15", 8004, "KQ16", {8005, 5004}},
    {"ABv1", "KQ16", 8013, "KQ15", {8005}},
};

constexpr int32_t kTries = 3;  // presses on a unit (it may walk away)
constexpr int32_t kLockStep = 40;  // frames a command may take to act

size_t sKind = 0;
size_t sThen = 0;
GenUnit* sUnit = nullptr;  // pressed, its panel awaited
int32_t sTries = 0;
bool sNoted = false;       // the panel's first showing noted
bool sPressed = false;     // a panel's button pressed, its answer awaited
int32_t sAgain = 0;        // ... and pressed again
std::string sBefore;       // the first noted item's text before the press
int32_t sSince = 0;

std::string Items(const char* dialog, const int32_t* items, size_t count) {
  DialogView* view = FindView(dialog);
  std::string line = std::string("  ") + dialog + ":";
  for (size_t i = 0; i < count && items[i] != 0; ++i)
    line += " " + std::to_string(items[i]) + "=" + (view != nullptr ? Shown(*view, items[i]) : "<no panel>");
  return line;
}

void Next() {
  sUnit = nullptr;
  sTries = 0;
  sNoted = false;
  if (++sKind == std::size(kKinds)) _exit(0);
}

// The next step that follows the current kind's panel; false when none is
// left.
bool FollowUp(int32_t frame) {
  if (sThen == std::size(kThen) || std::string(kThen[sThen].type) != kKinds[sKind].type) return false;
  const Then& t = kThen[sThen];
  if (!sPressed) {
    if (frame - sSince < 10) return true;
    DialogView* after = FindView(t.after);
    sBefore = after != nullptr ? Shown(*after, t.items[0]) : "";
    if (!PressItem(t.panel, t.button)) {
      Note(std::string("  no button ") + std::to_string(t.button) + " in " + t.panel);
      ++sThen;
      return true;
    }
    sPressed = true;
    sSince = frame;
    return true;
  }
  DialogView* after = FindView(t.after);
  const bool answered = after != nullptr && Shown(*after, t.items[0]) != sBefore;
  if (!answered && frame - sSince < kLockStep) return true;
  // A press that changed nothing is made again, as a player would: after
  // a press on a building the first pushed presses in its panel may go
  // unanswered here (a player's press answers at once).
  if (!answered && sAgain < kTries) {
    ++sAgain;
    PressItem(t.panel, t.button);
    sSince = frame;
    return true;
  }
  sAgain = 0;
  Note(std::string("  ") + t.panel + " " + std::to_string(t.button) + " pressed; open: " + OpenPanels());
  Note(Items(t.after, t.items, std::size(t.items)));
  Shot(std::string(t.type) + "-" + t.panel + "-" + std::to_string(t.button));
  sPressed = false;
  sSince = frame;
  ++sThen;
  return true;
}

// The cheat word typed on the chat line; true once the monsters show.
bool OpenEyes(int32_t frame) {
  static int32_t typed = -1;
  if (typed < 0) {
    PushSDLKey(SDLK_RETURN, '\r');
    typed = 0;
    return false;
  }
  if (typed == 0) {
    if (FindView("KQ65") == nullptr) return false;
    kitchild::Type("open eyes");
    PushSDLKey(SDLK_RETURN, '\r');
    typed = frame;
    return false;
  }
  GenUnit* monster = OfType("BVm1");
  if (monster != nullptr && monster->GetVisibilityPercentage(0) > 0) return true;
  if (frame - typed > kLockStep) {
    Note("the cheat word showed no monster");
    _exit(0);
  }
  return false;
}

void FrameEnd(int32_t frame) {
  if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING || frame < kFirstFrame) return;
  static int32_t last = 0;
  if (frame == last) return;
  last = frame;
  if (sHeld) {
    Release();
    return;
  }
  const Kind& kind = kKinds[sKind];
  if (kind.type == nullptr) {
    if (OpenEyes(frame)) Next();
    return;
  }
  if (sUnit != nullptr && sNoted) {
    if (!FollowUp(frame)) Next();
    return;
  }
  if (sUnit != nullptr) {
    DialogView* panel = FindView(kind.panel);
    if (panel == nullptr && frame - sSince < kPatience) return;
    if (panel == nullptr) {
      sUnit = nullptr;
      if (sTries < kTries) return;  // pressed again at the next frame end
      Note(std::string(kind.type) + ": no panel " + kind.panel + "; open: " + OpenPanels());
      Next();
      return;
    }
    if (!sNoted) {
      Note(std::string(kind.type) + ": " + (sUnit->IsSelected() ? "selected" : "not selected") + "; open: " +
           OpenPanels());
      Note(Items(kind.panel, kind.items, std::size(kind.items)));
      Shot(std::string(kind.type) + "-" + kind.panel);
      sNoted = true;
      sSince = frame;
    }
    return;
  }
  GenUnit* unit = OfType(kind.type);
  if (unit == nullptr) {
    Note(std::string(kind.type) + ": none in the quest");
    Next();
    return;
  }
  ZVLRect on{};
  if (!kitchild::OnScreen(unit, &on)) {
    static int32_t looking = 0;
    if (++looking > kLookFrames) {
      Note(std::string(kind.type) + ": never in the main view");
      _exit(0);
    }
    // Where it stands is no matter: the view is brought to it, as the
    // player would scroll there.
    if (gGameviewControllerInstance != nullptr)
      gGameviewControllerInstance->Center(unit, GameviewController::GAMEVIEW_MAIN);
    return;
  }
  const LongPoint at = kitchild::Middle(on);
  Press(at.x, at.y);
  sUnit = unit;
  ++sTries;
  sSince = frame;
}

[[noreturn]] void PlayWild(const std::string& home, const std::string& notes) {
  kitchild::PlayQuest(home, notes, kWildSeed, FrameEnd);
}

class KitWildRunTest : public kitchild::KitChildTest {};

// Each kind of the wild and of the kingdom's servants, pressed where the
// view shows it, is selected and opens its own panel, which shows what the
// game fills in: the monsters' defences in words (the scripts give them),
// a lair's gold, a sign post's gold or message, the tax collector's
// amounts, which his buttons step within their range, and the graveyard,
// whose list opens and goes back. The palace supports the collector.
TEST_F(KitWildRunTest, EachKindOpensItsPanelWithWhatTheGameFillsIn) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("wild", PlayWild, run));
  kitchild::ExpectNotInLog(run.log,
                           {"Error:", "GplError", "Gpl:", "debug_chk", "Couldn't load", "No panel", "CreateDialogView"});
  EXPECT_EQ(run.notes,
            "ABJ1: selected; open: KQ92 KQ39\n"
            "  KQ39: 8005=\"PALACE\" 14=\"2\" 13=\"1\" 12=\"1\"\n"
            "AVt1: selected; open: KQ92 KQ74\n"
            "  KQ74: 8005=\"Tax collector\" 5000=\"0\" 5002=\"100\" 5001=\"250\"\n"
            "  KQ74 11 pressed; open: KQ92 KQ74\n"
            "  KQ74: 5002=\"150\" 12=\"-\" 11=\"+\"\n"
            "  KQ74 12 pressed; open: KQ92 KQ74\n"
            "  KQ74: 5002=\"100\" 12=\"-\" 11=\"+\"\n"
            "  KQ74 14 pressed; open: KQ92 KQ74\n"
            "  KQ74: 5001=\"300\" 13=\"-\" 14=hidden\n"
            "ABv1: selected; open: KQ92 KQ15\n"
            "  KQ15: 8005=\"GRAVEYARD\" 8014=\"Dead heroes: 0\"\n"
            "  KQ15 8004 pressed; open: KQ92 KQ16\n"
            "  KQ16: 8005=\"GRAVEYARD\" 5004=\"Details\"\n"
            "  KQ16 8013 pressed; open: KQ92 KQ15\n"
            "  KQ15: 8005=\"GRAVEYARD\"\n"
            "BBy1: selected; open: KQ92 KQa9\n"
            "  KQa9: 8005=\"CAVE\" 8014=\"Revenue: 300 gold\"\n"
            "BBs1: selected; open: KQ92 KQd4\n"
            "  KQd4: 8005=\"CRYPT\" 8014=\"Revenue: 500 gold\"\n"
            "BVs1: selected; open: KQ92 KQa6\n"
            "  KQa6: 8005=\"Sign post\" 8014=\"Holds 250 gold\"\n"
            "BVs2: selected; open: KQ92 KQa7\n"
            "  KQa7: 8005=\"Sign post\" 8014=\"A lair stirs in the wilderness.\"\n"
            "BVs3: selected; open: KQ92 KQb1\n"
            "  KQb1: 8005=\"Quest stone\" 8014=\"\"\n"
            "BVo1: selected; open: KQ92 KQa8\n"
            "  KQa8: 8005=\"Gold vein\"\n"
            "BVm1: selected; open: KQ92 KQ97\n"
            "  KQ97: 8005=\"Monster\" 4001=\"Weak (10)\" 4002=\"Fair (25)\" 4003=\"Good (45)\" 8014=hidden\n"
            "BVw1: selected; open: KQ92 KQ97\n"
            "  KQ97: 8005=\"Wolf\" 4001=\"Weak (5)\" 4002=\"Strong (65)\" 4003=\"Fair (30)\" 8014=hidden\n"
            "BBL1: selected; open: KQ92 KQa5\n"
            "  KQa5: 8005=\"DEN\" 8014=\"Revenue: 150 gold\"\n")
      << run.log;
}

}  // namespace
}  // namespace kitwild
