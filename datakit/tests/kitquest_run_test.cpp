// The kit's quest played on a fixed game seed, without frame pacing, to its
// end: a forked child runs the whole program under the dummy drivers with a
// temporary home and starts the quest from the main menu by keys, as a
// player does. The units' places after a minute must be the same in every
// game, whether the program plays it first or again after an earlier one,
// and on every compiler. The palace's script ends the quest after 75 s of
// game time: the victory message, the fade, the end-game dialog, whose "End
// quest" leads back to the main menu.
// Before the end, a pause opens the option pages, walked through by keys.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_startup.h"
#include "gsnetworkdata.h"
#include "kit_child.h"
#include "sdl_events.h"
#include "zvapp.h"
#include "zvcrc32.h"
#include "zvdialogdefs.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gs_pausemessage.h"

namespace {

constexpr uint32_t kGameSeed = 20261217;
constexpr int32_t kHashFrame = 1200;  // one minute of game time
// The quest is won by play once every lair has fallen; here the player
// types the cheat that wins it 75 s (75,000 ticks of 50 a frame) after
// the start, and the game ends as the command runs, two frames on.
constexpr int32_t kCheatFrame = 75000 / 50;
constexpr int32_t kCheatWin = 3;
// Between the two, the game is paused and the option pages are walked
// through by their keys, back to the game.
constexpr int32_t kPauseFrame = 1300;
struct PageStep {
  const char* page;
  SDLKey key;
  char text;
};
constexpr PageStep kPages[] = {{"KQ36", SDLK_o, 'o'},
                               {"KQ37", SDLK_a, 'a'},
                               {"KQd5", SDLK_o, 'o'},
                               {"KQ36", SDLK_q, 'q'},
                               {"KQ88", SDLK_ESCAPE, 27}};
// The hash of every unit's (identifier, x, y) at kHashFrame. A commit that
// changes the kit, the rules or the random stream on purpose, and so this
// value, says so in its message.
constexpr uint32_t kGoldenHash = 0x9d788774u;

// CRC-32 over (identifier, x, y) of every unit of the server level, in
// identifier order, each value little-endian.
uint32_t UnitsHash() {
  GE_Level* level = gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr;
  GEUnitList* list = level != nullptr ? level->UnitList(GS_LIST_ALLUNITS) : nullptr;
  if (list == nullptr) return 0;
  std::vector<GenUnit*> units;
  list->SnapshotUnits(units);
  std::sort(units.begin(), units.end(), [](GenUnit* a, GenUnit* b) { return a->GetID() < b->GetID(); });
  std::vector<uint8_t> bytes;
  auto put = [&bytes](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  };
  for (GenUnit* unit : units) {
    const ZVPoint at = unit->GetPos2D();
    put(unit->GetID());
    put(static_cast<uint32_t>(at.x));
    put(static_cast<uint32_t>(at.y));
  }
  return CalculateBufferCRC(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

using kitchild::ExpectCleanLog;
using kitchild::Text;

// The child: "New quest" on the main menu, the game seed set and Start on
// the quest's menu; the hash noted at frame 1 and at kHashFrame, then the
// frame of the game's end, the victory message, and the end-game dialog
// when it opens with the fade steps done before it. "End quest" on that
// dialog leads to the main menu for the next of the given number of games;
// after the last, the main menu's way out.
int sGames = 0;
DialogView* sEndDialog = nullptr;
[[noreturn]] void PlayQuest(const std::string& home, const std::string& notes, const std::string& tree, int games) {
  sGames = games;
  kitchild::PrepareChild(home, tree);
  static std::ofstream out;
  out.open(notes);
  DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
    static int menus = 0;
    if (view.GetDialogID() == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
      const bool again = ++menus <= sGames;
      PushSDLKey(again ? SDLK_n : SDLK_ESCAPE, again ? 'n' : 27);
    }
    const uint32_t id = view.GetDialogID();
    // Each option page, as it opens, gets the key of the next.
    static size_t page = 0;
    static uint32_t lastPage = 0;
    if (page < std::size(kPages) && id != lastPage) {
      const PageStep& step = kPages[page];
      if (id == ZVMakeID(step.page[0], step.page[1], step.page[2], step.page[3])) {
        out << "page " << step.page << std::endl;
        lastPage = id;
        PushSDLKey(step.key, step.text);
        if (++page == std::size(kPages)) page = 0, lastPage = 0;
      }
    }
    if ((id == ZVMakeID("KQ60") || id == ZVMakeID("KQ61")) && sEndDialog != &view) {
      sEndDialog = &view;
      const int32_t steps = EndGameSequence::Instance()->GetFadeSteps();
      out << "dialog " << (id == ZVMakeID("KQ60") ? "KQ60" : "KQ61") << " after " << (steps >= 15 ? "at least 15" : "too few")
          << " fade steps" << std::endl;
    }
  });
  SimpleMenu::SetRunHook([](SimpleMenu& menu) {
    if (menu.GetDialogID() == ZVMakeID("KQ44")) {
      GSNetworkData::Instance()->SetRandomSeed(kGameSeed);
      PushSDLKey(SDLK_RETURN, '\r');
    } else if (menu.GetDialogID() == ZVMakeID("KQ04")) {
      PushSDLKey(SDLK_l, 'l');
    } else if (menu.GetDialogID() == ZVMakeID("KQ11")) {
      out << "message: " << Text(menu, 8005) << " / " << Text(menu, 5000) << std::endl;
      PushSDLKey(SDLK_RETURN, '\r');
    }
    return menu.GetItem();
  });
  GS_SetPauseIdleHook([] { PushSDLKey(SDLK_SPACE, ' '); });
  GameController::SetFramePacing(false);
  GameController::SetFrameEndHook([](int32_t frame) {
    static int32_t last = 0;
    static bool over = false;
    const int32_t state = GameController::Instance()->GetGameState();
    if (state == GameController::STATE_GAME_OVER && !over) {
      over = true;
      out << "game over at frame " << frame << std::endl;
    }
    if (state == GameController::STATE_PAUSED && sEndDialog != nullptr) {
      // The dialog is open (its Init paused the game): note it, then "End
      // quest".
      out << Text(*sEndDialog, 8005) << ": "
          << Text(*sEndDialog, sEndDialog->GetDialogID() == ZVMakeID("KQ60") ? 3 : 4055) << std::endl;
      sEndDialog = nullptr;
      over = false;
      last = 0;
      PushSDLKey(SDLK_e, 'e');
    }
    if (frame == last) return;
    last = frame;
    if (frame == 1 || frame == kHashFrame) out << "frame " << frame << ": " << Hex(UnitsHash()) << std::endl;
    if (frame == kCheatFrame) SendCheatCode(kCheatWin, 0);
    if (frame == kPauseFrame) {
      // As the main frame's pause button does.
      GSMessageManager* messages = GSMessageManager::Instance();
      gGameSpeedNew = messages->GetTimePerFrame();
      SendPauseGame(nullptr, PAUSEGAME_BEGIN, messages->GetLocalID(), ZVString(), 0);
    }
  });
  char* argv[] = {const_cast<char*>("tlv_demo"), const_cast<char*>("-w"), const_cast<char*>("-debugout"), nullptr};
  _exit(GS_Main(3, argv));
}

class KitQuestRunTest : public kitchild::KitChildTest {
 protected:
  // A child playing the given number of games, which must end by itself
  // with status 0.
  void Play(const std::string& name, int games, Run& run, const std::string& tree = KIT_TREE) {
    RunChild(
        name, [&](const std::string& home, const std::string& notes) { PlayQuest(home, notes, tree, games); }, run);
  }
};

const std::string kPagesSeen = "page KQ36\npage KQ37\npage KQd5\npage KQ36\npage KQ88\n";

TEST_F(KitQuestRunTest, FixedSeedRunIsTheSameEveryTime) {
  // Two games in one program, then one in another.
  Run first, second;
  ASSERT_NO_FATAL_FAILURE(Play("first", 2, first));
  ASSERT_NO_FATAL_FAILURE(Play("second", 1, second));
  for (const Run* run : {&first, &second}) ExpectCleanLog(run->log);

  // The units walked, the same way every time, to the kept places.
  const std::string hashed = "frame " + std::to_string(kHashFrame) + ": ";
  const std::string game = second.notes;
  EXPECT_EQ(first.notes, game + game);
  const size_t at = game.find(hashed);
  ASSERT_NE(at, std::string::npos) << game;
  const std::string startHash = game.substr(game.find("frame 1: ") + 9, 8);
  const std::string hash = game.substr(at + hashed.size(), 8);
  EXPECT_NE(hash, startHash) << "no unit moved";
  EXPECT_EQ(hash, Hex(kGoldenHash)) << game;

  // Then the option pages opened one after the other and the game went on;
  // the quest ended in a victory on the cheat's frame: the message, the
  // fade, and the victory dialog with the quest's name and end text.
  const std::string end = game.substr(at + hashed.size() + 9);
  EXPECT_EQ(end,
            kPagesSeen + "game over at frame " + std::to_string(kCheatFrame + 2) +
                "\n"
                "message: Victory! / You have won the quest!\n"
                "dialog KQ60 after at least 15 fade steps\n"
                "The Vampire of the Fens: The fens are quiet again. The vampire's shadow has left the land, and "
                "your heroes come home to a grateful kingdom.\n")
      << game;
}

}  // namespace
