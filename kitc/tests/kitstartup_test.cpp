// The game starts on the kit tree as a player starts it: a child process
// runs the whole program, windowed and logging, under the dummy drivers, with
// a temporary home and the data folder at the tree; SIGTERM ends it.

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "dialogview.h"
#include "zvdialogdefs.h"
#include "zvfourcc.h"
#include "gs_interfaceservices.h"
#include "gs_startup.h"
#include "kit_fixture.h"
#include "screen_pixels.h"
#include "sdl_events.h"
#include "zvapp.h"
#include "zvevents.h"
#include "zvlinuxglobals.h"

namespace {

// The lines as the program logs them, each ending in CR LF; false with the
// first one missing (or out of order) in *missing.
bool LogHoldsInOrder(const std::string& log, const std::vector<std::string>& lines, std::string* missing) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = log.find(line, at);
    if (found == std::string::npos) {
      *missing = line;
      return false;
    }
    at = found + line.size();
  }
  return true;
}

// The child's world: the dummy drivers, the home and the kit tree.
void GameEnvironment(const std::string& home) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("HOME", home.c_str(), 1);
  std::string data = KITC_TREE;
  setenv("TLVDEMO_DATA", (data + "/").c_str(), 1);
  ZVLinuxApp_SetHomeOverride(home.c_str());
}

// The game as a player starts it: windowed and logging.
[[noreturn]] void PlayGame() {
  char* argv[] = {const_cast<char*>("tlv_demo"), const_cast<char*>("-w"), const_cast<char*>("-debugout"), nullptr};
  _exit(GS_Main(3, argv));
}

class KitStartupTest : public KitFolderTest {
 protected:
  // The child: the game, whose setup menus are replaced by a procedure that
  // saves the title screen once, then pumps the window's events as a menu
  // would until the game is asked to quit.
  [[noreturn]] void RunGame(const std::string& home, const std::string& screen) {
    GameEnvironment(home);
    SetStartupMenusStandIn([screen, saved = false](uint32_t&) mutable {
      if (!saved) saved = SDL_SaveBMP(SDL_GetVideoSurface(), screen.c_str()) == 0;
      ProcessSystemEvents();
      SDL_Delay(5);
    });
    PlayGame();
  }
};

TEST_F(KitStartupTest, GameStartsOnTheTreeShowsTheTitleAndEndsOnSigterm) {
  const std::string home = mRoot + "/home";
  const std::string log = home + "/.wkp/tlv_demo/err.log";
  const std::string screen = mRoot + "/screen.bmp";
  std::filesystem::create_directories(home);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) RunGame(home, screen);

  // Up to the main loop: start-up under the sanitizers takes some seconds.
  // Four promotion pictures would then wait 25 s: a quit request waits for none.
  bool inLoop = false;
  int status = 0;
  bool ended = WaitForChildOrReady(
      pid, &status,
      [&] {
        inLoop = GetFile(log).find("Going in to main game loop\r\n") != std::string::npos &&
                 std::filesystem::exists(screen);
        return inLoop;
      },
      std::chrono::seconds(120));
  if (!ended) ended = EndChildOnSigterm(pid, &status);
  const std::string text = GetFile(log);
  ASSERT_TRUE(inLoop) << "the game never reached its main loop; its log:\n" << text;
  ASSERT_TRUE(ended) << "SIGTERM did not end the game within 15 s; its log:\n" << text;
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::string missing;
  EXPECT_TRUE(LogHoldsInOrder(text,
                           {"Local data path: ", "Initing Global Data\r\n", "Initing Network\r\n",
                            "Initing Game Sound Manager\r\n", "Game Specific Startup\r\n",
                            "Initing Static Game Data\r\n", "Initing Cursor\r\n", "Going in to main game loop\r\n",
                            "Deleting all sounds\r\n", "Deleting GplAI instance\r\n",
                            "Deleting GSNetworkData instance\r\n", "Deleting GS_MusicManager instance\r\n",
                            "Deleting GE_SoundManager instance\r\n", "Deleting GS_GlobalData instance\r\n",
                            "Deleteing ZVDialogManager instance\r\n"},
                           &missing))
      << "missing or out of order: " << missing << "\nthe log:\n" << text;
  EXPECT_EQ(text.find("Unable to"), std::string::npos) << text;

  // The title in the screen's top-left corner: the middle of each quarter.
  std::string title = KITC_TREE;
  SDL_Surface* picture = SDL_LoadBMP(title.append("/data/titlepage.bmp").c_str());
  SDL_Surface* shown = SDL_LoadBMP(screen.c_str());
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(shown, nullptr);
  ASSERT_GE(shown->w, picture->w);
  ASSERT_GE(shown->h, picture->h);
  for (const auto& [x, y] : QuarterMiddles(picture->w, picture->h)) {
    EXPECT_EQ(ScreenPixel565(shown, x, y), ScreenPixel565(picture, x, y)) << "at " << x << ", " << y;
  }
  SDL_FreeSurface(picture);
  SDL_FreeSurface(shown);
}

// The player's way through the kit's menus, keys queued as each menu opens:
// the main menu (its version line noted), the instructions and back, then
// leaving through the question; the promotion pictures follow, each noted
// by the kit picture on the screen and ended by a key, and the program ends
// by itself.
class KitMenusTest : public KitFolderTest {
 protected:
  // The number (1 to 4) of the kit's promotion picture on the screen; 0
  // for none.
  static int PromotionOnScreen() {
    static std::vector<SDL_Surface*> pictures;
    if (pictures.empty()) {
      for (int n = 1; n <= 4; ++n) {
        const std::string name = std::string(KITC_TREE) + "/data/promo0" + std::to_string(n) + ".bmp";
        pictures.push_back(SDL_LoadBMP(name.c_str()));
      }
    }
    SDL_Surface* screen = SDL_GetVideoSurface();
    for (size_t i = 0; i < pictures.size(); ++i) {
      SDL_Surface* p = pictures[i];
      if (p == nullptr || screen == nullptr || screen->w < p->w || screen->h < p->h) continue;
      bool same = true;
      for (const auto& [x, y] : QuarterMiddles(p->w, p->h))
        same &= ScreenPixel565(screen, x, y) == ScreenPixel565(p, x, y);
      if (same) return static_cast<int>(i) + 1;
    }
    return 0;
  }

  // Runs the game as `game` drives it in a child process, which must end
  // by itself with status 0; `seen` gets what the driver noted, `text` the
  // game's log.
  void RunToItsEnd(void (*game)(const std::string& home, const std::string& notes), std::string& seen,
                   std::string& text) {
    const std::string home = mRoot + "/home";
    const std::string notes = mRoot + "/notes.txt";
    std::filesystem::create_directories(home);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) game(home, notes);
    int status = 0;
    const bool ended = WaitForChildOrReady(pid, &status, nullptr, std::chrono::seconds(120));
    if (!ended) EndChildOnSigterm(pid, &status);
    text = GetFile(home + "/.wkp/tlv_demo/err.log");
    seen = GetFile(notes);
    ASSERT_TRUE(ended) << "the game did not end by itself; what it showed:\n" << seen << "its log:\n" << text;
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  [[noreturn]] static void RunGame(const std::string& home, const std::string& notes) {
    GameEnvironment(home);
    static std::ofstream out;
    out.open(notes);
    static int mainMenus = 0;
    static bool instructions = false;
    static bool left = false;
    DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
      if (view.GetDialogID() == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
        char text[128] = {};
        reinterpret_cast<const ZVString*>(m.arg2)->copyTo(text, sizeof text);
        out << "main menu: " << text << std::endl;
        if (++mainMenus == 1) {
          PushSDLKey(SDLK_h, 'h');
        } else if (mainMenus == 2) {
          PushSDLKey(SDLK_ESCAPE, 27);
        }
      } else if (view.GetDialogID() == ZVMakeID("KQc7") && !instructions) {
        instructions = true;
        out << "instructions" << std::endl;
        PushSDLKey(SDLK_ESCAPE, 27);
      }
    });
    // The question says nothing to its items: it is seen as it runs.
    SimpleMenu::SetRunHook([](SimpleMenu& menu) {
      if (menu.GetDialogID() == ZVMakeID("KQ04")) {
        out << "question" << std::endl;
        left = true;
        PushSDLKey(SDLK_l, 'l');
      }
      return menu.GetItem();
    });
    // Each wait of a promotion picture is ended by a key.
    GS_SetPauseIdleHook([] {
      if (!left) return;
      out << "wait on picture " << PromotionOnScreen() << std::endl;
      PushSDLKey(SDLK_SPACE, ' ');
    });
    PlayGame();
  }
};

TEST_F(KitMenusTest, MainMenuInstructionsAndLeaving) {
  std::string seen, text;
  ASSERT_NO_FATAL_FAILURE(RunToItsEnd(RunGame, seen, text));
  const std::string menu = seen.substr(0, seen.find('\n') + 1);
  EXPECT_EQ(seen, menu + "instructions\n" + menu +
                      "question\nwait on picture 1\nwait on picture 2\nwait on picture 3\nwait on picture 4\n");
  EXPECT_NE(menu.find(strLinuxVersionString), std::string::npos) << menu;
  EXPECT_EQ(text.find("Unhandled menu id"), std::string::npos) << text;
}

// The quest's way in: "New quest" on the main menu opens the quest's start
// menu, whose texts the game fills and whose Back returns to the main menu;
// then leaving as above.
class KitQuestMenuTest : public KitMenusTest {
 protected:
  [[noreturn]] static void RunGame(const std::string& home, const std::string& notes) {
    GameEnvironment(home);
    static std::ofstream out;
    out.open(notes);
    static int mainMenus = 0;
    static bool left = false;
    DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
      if (view.GetDialogID() == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
        out << "main menu" << std::endl;
        const bool first = ++mainMenus == 1;
        PushSDLKey(first ? SDLK_n : SDLK_ESCAPE, first ? 'n' : 27);
      } else if (view.GetDialogID() == ZVMakeID("KQ44") && m.item == 8885 && m.message == DLGMSG_SET_TEXT_STRING) {
        char text[128] = {};
        reinterpret_cast<const ZVString*>(m.arg2)->copyTo(text, sizeof text);
        out << "quest name: " << text << std::endl;
      }
    });
    SimpleMenu::SetRunHook([](SimpleMenu& menu) {
      if (menu.GetDialogID() == ZVMakeID("KQ44")) {
        out << "quest start" << std::endl;
        PushSDLKey(SDLK_ESCAPE, 27);
      } else if (menu.GetDialogID() == ZVMakeID("KQ04")) {
        out << "question" << std::endl;
        left = true;
        PushSDLKey(SDLK_l, 'l');
      }
      return menu.GetItem();
    });
    GS_SetPauseIdleHook([] {
      if (left) PushSDLKey(SDLK_SPACE, ' ');
    });
    PlayGame();
  }
};

TEST_F(KitQuestMenuTest, NewQuestOpensTheQuestStartAndBackReturns) {
  std::string seen, text;
  ASSERT_NO_FATAL_FAILURE(RunToItsEnd(RunGame, seen, text));
  EXPECT_EQ(seen, "main menu\nquest name: The Vampire of the Fens\nquest start\nmain menu\nquestion\n") << text;
  EXPECT_EQ(text.find("Unhandled menu id"), std::string::npos) << text;
}

}  // namespace
