// The kit's quest played on a fixed game seed, without frame pacing, for
// five minutes of game time: a forked child runs the whole program under
// the dummy drivers with a temporary home and starts the quest from the
// main menu by keys, as a player does. The units' places after a minute
// must be the same in every game, whether the program plays it first or
// again after an earlier one, and on every compiler.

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

#include "child_process.h"
#include "dialogview.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_startup.h"
#include "gsnetworkdata.h"
#include "sdl_events.h"
#include "zvapp.h"
#include "zvcrc32.h"
#include "zvdialogdefs.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kGameSeed = 20261217;
constexpr int32_t kHashFrame = 1200;  // one minute of game time
constexpr int32_t kLastFrame = 6000;  // five minutes
// The hash of every unit's (identifier, x, y) at kHashFrame. A commit that
// changes the kit, the rules or the random stream on purpose, and so this
// value, says so in its message.
constexpr uint32_t kGoldenHash = 0x35f5ba05u;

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

std::string GetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The child: "New quest" on the main menu, the game seed set and Start on
// the quest's menu; the hash noted at frame 1 and at kHashFrame. At
// kLastFrame the game ends back to the main menu for the next of the given
// number of games; after the last, a quit request.
int sGames = 0;
int sGamesLeft = 0;
[[noreturn]] void PlayQuest(const std::string& home, const std::string& notes, int games) {
  sGames = sGamesLeft = games;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("HOME", home.c_str(), 1);
  setenv("TLVDEMO_DATA", (std::string(KIT_TREE) + "/").c_str(), 1);
  ZVLinuxApp_SetHomeOverride(home.c_str());
  static std::ofstream out;
  out.open(notes);
  DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
    static int menus = 0;
    if (view.GetDialogID() == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
      // One more main menu than games means a quest ended early: leave.
      const bool again = ++menus <= sGames;
      PushSDLKey(again ? SDLK_n : SDLK_ESCAPE, again ? 'n' : 27);
    }
  });
  SimpleMenu::SetRunHook([](SimpleMenu& menu) {
    if (menu.GetDialogID() == ZVMakeID("KQ44")) {
      GSNetworkData::Instance()->SetRandomSeed(kGameSeed);
      PushSDLKey(SDLK_RETURN, '\r');
    } else if (menu.GetDialogID() == ZVMakeID("KQ04")) {
      PushSDLKey(SDLK_l, 'l');
    }
    return menu.GetItem();
  });
  GS_SetPauseIdleHook([] { PushSDLKey(SDLK_SPACE, ' '); });
  GameController::SetFramePacing(false);
  GameController::SetFrameEndHook([](int32_t frame) {
    static int32_t last = 0;
    if (frame == last) return;
    last = frame;
    if (frame == 1 || frame == kHashFrame) out << "frame " << frame << ": " << Hex(UnitsHash()) << std::endl;
    if (frame == kLastFrame) {
      out << "frames " << frame << std::endl;
      last = 0;
      if (--sGamesLeft > 0)
        GameController::Instance()->EndScenario();
      else
        ZVRequestQuit();
    }
  });
  char* argv[] = {const_cast<char*>("tlv_demo"), const_cast<char*>("-w"), const_cast<char*>("-debugout"), nullptr};
  _exit(GS_Main(3, argv));
}

class KitQuestRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("WKP_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "kitrun-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mRoot = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
  }

  struct Run {
    std::string notes;
    std::string log;
  };
  // A child playing the given number of games, which must end by itself
  // with status 0.
  void Play(const std::string& name, int games, Run& run) {
    const std::string home = mRoot + "/" + name;
    const std::string notes = home + "-notes.txt";
    std::filesystem::create_directories(home);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) PlayQuest(home, notes, games);
    int status = 0;
    const bool ended = WaitForChildOrReady(pid, &status, nullptr, std::chrono::seconds(140));
    if (!ended) EndChildOnSigterm(pid, &status);
    run.log = GetFile(home + "/.wkp/tlv_demo/err.log");
    run.notes = GetFile(notes);
    ASSERT_TRUE(ended) << "the game did not end by itself; noted:\n" << run.notes << "its log:\n" << run.log;
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << run.log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.log;
  }

  std::string mRoot;
};

TEST_F(KitQuestRunTest, FixedSeedRunIsTheSameEveryTime) {
  // Two games in one program, then one in another.
  Run first, second;
  ASSERT_NO_FATAL_FAILURE(Play("first", 2, first));
  ASSERT_NO_FATAL_FAILURE(Play("second", 1, second));

  // The whole five minutes were played each time and the game went down
  // cleanly.
  const std::string hashed = "frame " + std::to_string(kHashFrame) + ": ";
  const std::string game = second.notes;
  ASSERT_NE(game.find("frames " + std::to_string(kLastFrame) + "\n"), std::string::npos) << game << second.log;
  for (const Run* run : {&first, &second}) {
    for (const char* line : {"Error:", "Warning:", "GplError", "Gpl:", "Gpl state:", "debug_chk", "Unable to"})
      EXPECT_EQ(run->log.find(line), std::string::npos) << line << " in the log:\n" << run->log;
    EXPECT_NE(run->log.find("Deleting GS_GlobalData instance\r\n"), std::string::npos) << run->log;
  }

  // The units walked, the same way every time, to the kept places.
  EXPECT_EQ(first.notes, game + game);
  const size_t at = game.find(hashed);
  ASSERT_NE(at, std::string::npos) << game;
  const std::string startHash = game.substr(game.find("frame 1: ") + 9, 8);
  const std::string hash = game.substr(at + hashed.size(), 8);
  EXPECT_NE(hash, startHash) << "no unit moved";
  EXPECT_EQ(hash, Hex(kGoldenHash)) << game;
}

}  // namespace
