// The panels of a running kit quest, used as a player uses them: a forked
// child runs the whole program under the dummy drivers, starts the quest
// from the menus by keys, and at the ends of its frames presses the
// dialogs' buttons with the mouse (a press and a release over the button)
// and types on the keyboard, through SDL's own event queue. It notes what
// each press opened or changed; the parent compares the notes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "buildingcontrollers.h"
#include "buildinglistcontroller.h"
#include "chatcontroller.h"
#include "dialogview.h"
#include "dialogviewmanager.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_playdata.h"
#include "gs_gameview.h"
#include "gs_startup.h"
#include "gsnetworkdata.h"
#include "gsruntimedata.h"
#include "kit_child.h"
#include "optionmenucontrollers.h"
#include "rewardcontrollers.h"
#include "sdl_events.h"
#include "zvdialog.h"
#include "zvdialoglist.h"
#include "zvdialogmanager.h"
#include "zvfourcc.h"
#include "zvoffport.h"

namespace {

using kitchild::CursorTypes;
using kitchild::FindView;
using kitchild::IdText;
using kitchild::Note;
using kitchild::OpenPanels;
using kitchild::Step;
using kitchild::Text;
using kitchild::Type;

// The child leaves the game at kLastFrame.
constexpr uint32_t kPanelsSeed = 20261217;
constexpr int32_t kLastFrame = 600;

template <class Controller>
Controller* ControllerOf(DialogView* view) {
  return view != nullptr ? dynamic_cast<Controller*>(GameController::Instance()->GetDialogController(view)) : nullptr;
}

// A left press and its release in the middle of the item, as a mouse
// gives them; false when the view or the item is missing.
bool Press(DialogView* view, int32_t item) {
  ZVLRect rect{};
  if (view == nullptr || !view->GetItemGlobalRect(item, &rect)) return false;
  const auto x = static_cast<uint16_t>((rect.left + rect.right) / 2);
  const auto y = static_cast<uint16_t>((rect.top + rect.bottom) / 2);
  SDL_WarpMouse(x, y);
  PushSDLButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
  PushSDLButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
  return true;
}
bool Press(const char* dialog, int32_t item) { return Press(FindView(dialog), item); }

int32_t Treasury() {
  GE_Level* level = gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr;
  GE_Player* player = level != nullptr ? level->GetPlayer(0) : nullptr;
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : -1;
}


// The lines of the build menu's list.
std::string ListLines(DialogView* view) {
  ZVDialogItem* item = view != nullptr ? view->FindID(BuildingListController::kItemList) : nullptr;
  auto* list = dynamic_cast<ZVDialogListboxItem*>(item);
  if (list == nullptr) return "<no list>";
  std::string lines;
  for (int32_t i = 0; i < list->GetSubItemCount(); ++i) {
    const ZVDialogListSubItem* row = list->FindSubItemByIndex(i);
    const ZVString* text = row != nullptr ? row->GetText() : nullptr;
    std::string line = text != nullptr && text->data() != nullptr ? text->data() : "";
    for (char& c : line)
      if (c == '\n') c = '/';
    lines += (lines.empty() ? "" : " | ") + line;
  }
  return lines;
}

// Whether the dialog lies on the play surface, above the main frame.
bool OverPlayArea(DialogView* view) {
  ZVDialog* dialog = view != nullptr ? view->ZVDialog_Linux() : nullptr;
  if (dialog == nullptr || gMainFrameDialogView == nullptr) return false;
  ZVLRect frame{};
  dialog->GetRect(&frame);
  if (frame.left < 0 || frame.top < 0 || frame.right > gPlayWidth || frame.bottom > gPlayHeight) return false;
  ZVDialogManager* dialogs = ZVDialogManager::Instance();
  bool aboveFrame = false;
  for (ZVDialog* d = dialogs->_First(); d != nullptr; d = dialogs->_Next(d)) {
    if (d == gMainFrameDialogView->ZVDialog_Linux()) aboveFrame = true;
    if (d == dialog) return aboveFrame;
  }
  return false;
}

// The summed 5-6-5 channels of the play surface outside the dialog's
// rectangle (none: the whole surface).
int64_t Brightness(DialogView* outside) {
  if (gPlayOffport == nullptr) return 0;
  ZVLRect skip{};
  if (outside != nullptr) outside->ZVDialog_Linux()->GetRect(&skip);
  int64_t sum = 0;
  for (int32_t y = 0; y < gPlayOffport->GetHeight(); ++y)
    for (int32_t x = 0; x < gPlayOffport->GetWidth(); ++x) {
      if (x >= skip.left && x < skip.right && y >= skip.top && y < skip.bottom) continue;
      const uint8_t* p = gPlayOffport->GetSurfacePtr(x, y);
      const uint16_t pixel = static_cast<uint16_t>(p[0] | p[1] << 8);
      sum += (pixel >> 11) + ((pixel >> 5) & 0x3F) + (pixel & 0x1F);
    }
  return sum;
}
int64_t sBrightBefore = 0;

int32_t sGoldBefore = 0;
int32_t sEnterFrame = 0;
int32_t sGoldFrame = 0;
int32_t sGoldAt = 0;

std::vector<Step> Steps() {
  return {
      {"palace", [] { return Press(gMainFrameDialogView, 2009); },
       [] {
         DialogView* view = FindView("KQ39");
         if (view == nullptr) return std::string();
         return std::string("KQ39 ") + (ControllerOf<PalaceController>(view) ? "PalaceController" : "other") +
                (OverPlayArea(view) ? " over the play area" : " not over the play area") + "; open: " + OpenPanels();
       }},
      {"rewards", [] { return Press("KQ39", 5001); },
       [] {
         DialogView* view = FindView("KQ41");
         if (view == nullptr) return std::string();
         return std::string("KQ41 ") + (ControllerOf<Reward1Controller>(view) ? "Reward1Controller" : "other") +
                " attack " + Text(*view, 8) + " explore " + Text(*view, 5004) + "; open: " + OpenPanels();
       }},
      {"attack flag", [] { return Press("KQ41", 5002); },
       [] { return CursorTypes() == "Fl00 Fl00" ? "views " + CursorTypes() + "; open: " + OpenPanels() : ""; }},
      {"back", [] { return Press("KQ41", 8013); },
       [] {
         if (FindView("KQ39") == nullptr) return std::string();
         return "views " + CursorTypes() + "; open: " + OpenPanels();
       }},
      {"build", [] { return Press("KQ39", 5002); },
       [] {
         DialogView* view = FindView("KQ03");
         if (view == nullptr) return std::string();
         return std::string("KQ03 ") + (ControllerOf<BuildingListController>(view) ? "BuildingListController" : "other") +
                ": " + ListLines(view) + "; open: " + OpenPanels();
       }},
      {"build back", [] { return Press("KQ03", 8013); }, kitchild::WhenOpen("KQ39")},
      {"chat",
       [] {
         PushSDLKey(SDLK_RETURN, '\r');
         return true;
       },
       [] {
         DialogView* view = FindView("KQ65");
         if (view == nullptr) return std::string();
         return std::string("KQ65 ") + (ControllerOf<ChatController>(view) ? "ChatController" : "other");
       }},
      {"cheat",
       [] {
         Type("gilded purse");
         PushSDLKey(SDLK_RETURN, '\r');
         sGoldBefore = Treasury();
         sEnterFrame = GameController::Instance()->GetFrameCounter();
         sGoldFrame = 0;
         return true;
       },
       [] {
         // The gold is looked at a few frames after it came.
         const int32_t frame = GameController::Instance()->GetFrameCounter();
         if (sGoldFrame == 0 && Treasury() != sGoldBefore) {
           sGoldFrame = frame;
           sGoldAt = Treasury();
         }
         if (sGoldFrame == 0 || frame < sGoldFrame + 3) return std::string();
         return "treasury " + std::to_string(sGoldBefore) + " -> " + std::to_string(sGoldAt) + " at frame " +
                std::to_string(sGoldFrame) + ", " + std::to_string(Treasury()) + " three frames later; Enter at frame " +
                std::to_string(sEnterFrame) +
                "; chat open: " + (FindView("KQ65") != nullptr ? "yes" : "no");
       }},
      // Escape closes the line with what was typed unsent: the word that
      // would win the quest does nothing.
      kitchild::OpenChat("KQ65", "chat again"),
      {"cancel",
       [] {
         Type("sweet victory");
         PushSDLKey(SDLK_ESCAPE, 27);
         sEnterFrame = GameController::Instance()->GetFrameCounter();
         return true;
       },
       [] {
         // Long enough for a sent command to have run.
         if (GameController::Instance()->GetFrameCounter() < sEnterFrame + 20) return std::string();
         return std::string("chat open: ") + (FindView("KQ65") != nullptr ? "yes" : "no") + ", " +
                (GameController::Instance()->GetGameState() == GameController::STATE_PLAYING ? "playing" : "stopped");
       }},
      {"pause",
       [] {
         sBrightBefore = Brightness(nullptr);
         return Press(gMainFrameDialogView, 9005);
       },
       [] {
         DialogView* view = FindView("KQ36");
         // The pause begins on the command's frame.
         if (view == nullptr || GameController::Instance()->GetGameState() != GameController::STATE_PAUSED)
           return std::string();
         DialogViewManager* views = DialogViewManager::Instance();
         const bool modal = views->IsModalPresent(view) == 0 && views->IsModalPresent(gMainFrameDialogView) != 0;
         return std::string("KQ36 ") + (ControllerOf<OptionMenuController>(view) ? "OptionMenuController" : "other") +
                (modal ? " modal" : " not modal") + ", paused, " +
                (Brightness(view) * 4 < sBrightBefore * 3 ? "the play area darkened" : "the play area as bright");
       }},
      {"resume", [] { return Press("KQ36", 5006); },
       [] {
         if (GameController::Instance()->GetGameState() != GameController::STATE_PLAYING) return std::string();
         const bool bright = Brightness(nullptr) * 10 >= sBrightBefore * 9;
         return std::string("playing, ") + (bright ? "the play area bright again" : "the play area still dark") +
                "; open: " + OpenPanels();
       }},
      // The game goes on by itself; then the player leaves it the way the
      // option page offers.
      {"play on", [] { return true; },
       [] {
         const int32_t frame = GameController::Instance()->GetFrameCounter();
         if (frame < kLastFrame) return std::string();
         return "frame " + std::to_string(frame) + ", " +
                (GameController::Instance()->GetGameState() == GameController::STATE_PLAYING ? "playing" : "stopped");
       },
       kLastFrame},
      {"pause again", [] { return Press(gMainFrameDialogView, 9005); },
       [] {
         const bool paused = GameController::Instance()->GetGameState() == GameController::STATE_PAUSED;
         return paused && FindView("KQ36") != nullptr ? "KQ36" : "";
       }},
      {"leave", [] { return Press("KQ36", 5005); },
       [] { return FindView("KQ04") != nullptr ? "KQ04; open: " + OpenPanels() : ""; }},
      // The program ends before another frame ends.
      {"leave confirmed",
       [] {
         Note("leave confirmed");
         return Press("KQ04", 5501);
       },
       [] { return std::string(); }},
  };
}

// The steps go on while the option page pauses the game; the last one
// ends the program.
[[noreturn]] void PlayPanels(const std::string& home, const std::string& notes) {
  static kitchild::StepTable steps;
  kitchild::PrepareChild(home, KIT_TREE);
  kitchild::Notes().open(notes);
  steps.Start(Steps(), {.whilePaused = true});
  kitchild::StartOneQuest(kPanelsSeed);
  GS_SetPauseIdleHook([] { PushSDLKey(SDLK_SPACE, ' '); });
  const int status = kitchild::RunGame([](int32_t frame) { steps.FrameEnd(frame); });
  Note("exit " + std::to_string(status));
  _exit(status);
}

class KitPanelsRunTest : public kitchild::KitChildTest {};

// Each press opens what the button names, with its controller, and the game
// goes on: the palace button opens the palace's panel; its rewards button
// replaces it by the reward settings, with both rewards at the kit's
// initial value; placing an attack flag arms the flag cursor on both
// regular views and back returns to selection and the palace's panel; its
// build button lists the buildable types (the lookout waits for a farm),
// each further guild and tower priced above the one the quest places.
// Enter opens the chat line, and the typed cheat word with Enter adds 10,000 gold to the
// treasury at once on the frame the command is due, closing the line;
// Escape closes the line again without sending the word typed there. The
// pause button opens the option page, modal, over the paused and darkened
// play area, and its back button resumes the game in full light. At frame 600 the game still runs; the player
// pauses once more and leaves through the option page and its question,
// which ends the program.
TEST_F(KitPanelsRunTest, PanelsOpenAndActOverTheRunningQuest) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(RunChild("panels", PlayPanels, run));
  kitchild::ExpectCleanLog(run.log);
  kitchild::ExpectNotInLog(run.log, {"Unhandled menu id", "CreateDialogView:", "No panel for unit"});
  EXPECT_EQ(run.notes,
            "palace: KQ39 PalaceController over the play area; open: KQ92 KQ39\n"
            "rewards: KQ41 Reward1Controller attack 100 explore 100; open: KQ92 KQ41\n"
            "attack flag: views Fl00 Fl00; open: KQ92 KQ41\n"
            "back: views Sele Sele; open: KQ92 KQ39\n"
            "build: KQ03 BuildingListController: Blacksmith/350 gold | Farm/300 gold | Guardhouse/450 gold | "
            "Marketplace/800 gold | Rangers' Guild/1050 gold | Warriors' Guild/1200 gold | Wizards' Guild/1500 gold | "
            "Wizards' Tower/1125 gold; open: KQ92 KQ03\n"
            "build back: open: KQ92 KQ39\n"
            "chat: KQ65 ChatController\n"
            "cheat: treasury 1500 -> 11500 at frame 73, 11500 three frames later; Enter at frame 59; chat open: no\n"
            "chat again: KQ65\n"
            "cancel: chat open: no, playing\n"
            "pause: KQ36 OptionMenuController modal, paused, the play area darkened\n"
            "resume: playing, the play area bright again; open: KQ92 KQ39\n"
            "play on: frame 600, playing\n"
            "pause again: KQ36\n"
            "leave: KQ04; open: KQ92 KQ39 KQ04\n"
            "leave confirmed\n"
            "exit 0\n");
}

}  // namespace
