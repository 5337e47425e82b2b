// The short kit's quest played to its end by play, on a fixed seed, in a
// forked child as kitquest_run_test.cpp plays the kit's: a scripted player
// recruits two warriors and puts an attack flag with a reward on the cave,
// the quest's one lair; the warriors bring it down and the quest is won.
// A player who does nothing loses it once the cave's monsters have brought
// the palace down. Each game is recorded with its per-frame checksums and
// replayed from the recording: the replay stops the program on the first
// frame whose state differs, and must reach the same end at the same frame
// with the same units.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_startup.h"
#include "gplai.h"
#include "gsnetworkdata.h"
#include "kit_child.h"
#include "sdl_events.h"
#include "zvcrc32.h"
#include "zvdialogdefs.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kSeed = 20261218;
// The scripted player's first recruit, once the town has settled.
constexpr int32_t kRecruitFrame = 20;
// The attack flag's reward: the treasury pays it when the flag goes up.
constexpr int32_t kReward = 200;
// Every this many frames the units' state is noted, in the game and in
// its replay alike.
constexpr int32_t kHashEvery = 100;

using kitchild::Server;
using kitchild::ServerOfType;
using kitchild::ServerUnits;

// CRC-32 over every unit's identifier, place and hit points, in identifier
// order, each value little-endian.
std::string UnitsHash() {
  std::vector<uint8_t> bytes;
  auto put = [&bytes](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  };
  const std::vector<GenUnit*> units = ServerUnits(GS_LIST_ALLUNITS);
  for (GenUnit* unit : units) {
    const ZVPoint at = unit->GetPos2D();
    put(unit->GetID());
    put(static_cast<uint32_t>(at.x));
    put(static_cast<uint32_t>(at.y));
    put(static_cast<uint32_t>(unit->GetAttribDef(ATTRIB_HP, 0)));
  }
  char text[64];
  std::snprintf(text, sizeof text, "%zu units %08x", units.size(),
                CalculateBufferCRC(bytes.data(), static_cast<int32_t>(bytes.size())));
  return text;
}

int32_t HitPoints(const char* type) {
  for (uint32_t list : {static_cast<uint32_t>(GS_LIST_BUILDINGS), static_cast<uint32_t>(GS_LIST_VEHICLES)}) {
    const std::vector<GenUnit*> found = ServerOfType(list, type);
    if (!found.empty()) return found.front()->GetAttribDef(ATTRIB_HP, 0);
  }
  return -1;
}

// ---- the scripted player: its commands go through the lock-step queue as
// the guild panel's recruit button and the attack flag's placement send
// them.

size_t sWarriorsAsked = 0;
bool sFlagged = false;

void Recruit() {
  GenUnit* guild = ServerOfType(GS_LIST_BUILDINGS, "ABg1").empty() ? nullptr : ServerOfType(GS_LIST_BUILDINGS, "ABg1")[0];
  if (guild == nullptr) return;
  ZVPoint exit{0, 0};
  guild->GetUnitExitPoint(&exit);
  SendCreateVehicle(Server(), static_cast<int32_t>(ZVMakeID("AVw1")), 8, exit, guild->GetPlayer(), 3, 0, ZVAttribList(),
                    guild->GetID());
  ++sWarriorsAsked;
  kitchild::Note("recruit " + std::to_string(sWarriorsAsked) + ", treasury " + std::to_string(kitchild::Treasury()));
}

// A frame of the scripted player: the first recruit, the second once the
// first is out, the flag once both are.
void PlayerFrame(int32_t frame) {
  const size_t warriors = ServerOfType(GS_LIST_VEHICLES, "AVw1").size();
  if (sWarriorsAsked == 0 && frame >= kRecruitFrame) {
    Recruit();
  } else if (sWarriorsAsked == 1 && warriors == 1) {
    Recruit();
  } else if (sWarriorsAsked == 2 && warriors == 2 && !sFlagged) {
    const std::vector<GenUnit*> caves = ServerOfType(GS_LIST_BUILDINGS, "BBy1");
    if (caves.empty()) return;
    sFlagged = true;
    SendCreateRewardFlag(Server(), static_cast<int32_t>(ZVMakeID("ARA2")), 0, caves[0]->GetPos2D(), 0, 0,
                         caves[0]->GetID(), kReward);
    kitchild::Note("attack flag on the cave, frame " + std::to_string(frame));
  }
}

// ---- the child: one game from the main menu to its end dialog, whose
// "End quest" leads back to the main menu, left by its way out.

bool sPlayer = false;
bool sReplay = false;
DialogView* sEndDialog = nullptr;

[[noreturn]] void PlayShort(const std::string& home, const std::string& notes, bool player, bool replay) {
  sPlayer = player && !replay;
  sReplay = replay;
  kitchild::PrepareChild(home, SHORT_TREE);
  kitchild::Notes().open(notes);
  DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
    static int menus = 0;
    const uint32_t id = view.GetDialogID();
    if (id == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
      const bool first = ++menus == 1;
      PushSDLKey(first ? SDLK_n : SDLK_ESCAPE, first ? 'n' : 27);
    }
    if ((id == ZVMakeID("KQ60") || id == ZVMakeID("KQ61")) && sEndDialog != &view) sEndDialog = &view;
  });
  SimpleMenu::SetRunHook([](SimpleMenu& menu) {
    if (menu.GetDialogID() == ZVMakeID("KQ44")) {
      GSNetworkData::Instance()->SetRandomSeed(kSeed);
      PushSDLKey(SDLK_RETURN, '\r');
    } else if (menu.GetDialogID() == ZVMakeID("KQ04")) {
      PushSDLKey(SDLK_l, 'l');
    } else if (menu.GetDialogID() == ZVMakeID("KQ11")) {
      kitchild::Note("message: " + kitchild::Text(menu, 8005));
      PushSDLKey(SDLK_RETURN, '\r');
    }
    return menu.GetItem();
  });
  // The quest start menu makes every game a new one; a replay is set up as
  // the game starts. Its scripts' random stream starts as the recorded
  // game's did (a replay leaves it to what it resumes from).
  if (replay)
    GameController::SetGameStartHook([] {
      GSNetworkData::Instance()->SetPlayMode(2);
      GetGplAI_Imp()->SeedRandomNumber(static_cast<int32_t>(kSeed));
    });
  // The promotion pictures at the way out each take a key.
  GS_SetPauseIdleHook([] { PushSDLKey(SDLK_SPACE, ' '); });
  GameController::SetFramePacing(false);
  GameController::SetFrameEndHook([](int32_t frame) {
    static int32_t last = 0;
    static bool over = false;
    const int32_t state = GameController::Instance()->GetGameState();
    if (state == GameController::STATE_GAME_OVER && !over) {
      over = true;
      int32_t purses = 0;
      for (GenUnit* warrior : ServerOfType(GS_LIST_VEHICLES, "AVw1")) purses += warrior->GetAttribDef(ATTRIB_Gold, 0);
      kitchild::Note("game over at frame " + std::to_string(frame) + ": palace " + std::to_string(HitPoints("ABJ1")) +
                     " hp, cave " + std::to_string(HitPoints("BBy1")) + " hp; " + UnitsHash());
      kitchild::Note("attack flags " + std::to_string(ServerUnits(GS_LIST_REWARDFLAGS).size()) + ", warriors' purses " +
                     std::to_string(purses));
    }
    if (state == GameController::STATE_PAUSED && sEndDialog != nullptr) {
      const bool won = sEndDialog->GetDialogID() == ZVMakeID("KQ60");
      kitchild::Note("dialog " + kitchild::IdText(sEndDialog->GetDialogID()) + ": " +
                     kitchild::Text(*sEndDialog, won ? 3 : 4055));
      sEndDialog = nullptr;
      PushSDLKey(SDLK_e, 'e');
    }
    if (frame == last || state != GameController::STATE_PLAYING) return;
    last = frame;
    if (frame % kHashEvery == 0) kitchild::Note("frame " + std::to_string(frame) + ": " + UnitsHash());
    if (sPlayer) PlayerFrame(frame);
  });
  char* argv[] = {const_cast<char*>("tlv_demo"), const_cast<char*>("-w"), const_cast<char*>("-debugout"),
                  const_cast<char*>(replay ? "-dochecksums" : "-recorder"), const_cast<char*>("-dochecksums"), nullptr};
  _exit(GS_Main(replay ? 4 : 5, argv));
}

// The notes without the scripted player's own lines, which its replay
// does not write.
std::string GameLines(const std::string& notes) {
  std::string kept, line;
  std::istringstream in(notes);
  while (std::getline(in, line))
    if (line.rfind("recruit ", 0) != 0 && line.rfind("attack flag on", 0) != 0) kept += line + "\n";
  return kept;
}

// The frame the game ended on, from the notes; -1 without one.
int32_t EndFrame(const std::string& notes) {
  const size_t at = notes.find("game over at frame ");
  return at == std::string::npos ? -1 : std::stoi(notes.substr(at + 19));
}

class KitShortRunTest : public kitchild::KitChildTest {
 protected:
  void PlayAndReplay(const std::string& name, bool player, Run& game, Run& replay) {
    ASSERT_NO_FATAL_FAILURE(RunChild(
        name, [player](const std::string& home, const std::string& notes) { PlayShort(home, notes, player, false); },
        game, std::chrono::seconds(240)));
    ASSERT_NO_FATAL_FAILURE(RunChild(
        name, [player](const std::string& home, const std::string& notes) { PlayShort(home, notes, player, true); },
        replay, std::chrono::seconds(240)));
    kitchild::ExpectNotInLog(game.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk"});
    kitchild::ExpectNotInLog(replay.log, {"Error:", "Warning:", "GplError", "Gpl:", "debug_chk", "differs from the recorded"});
    EXPECT_EQ(GameLines(game.notes), replay.notes) << "the replay went another way";
  }
};

// The scripted player: two warriors recruited one after the other (the
// treasury pays each at once), the flag on the cave once both are out;
// the cave falls to them, the one who kills it takes the flag's reward,
// and the quest is won within a minute, the palace standing.
TEST_F(KitShortRunTest, RecruitsAndAFlagOnTheCaveWinTheQuest) {
  Run game, replay;
  ASSERT_NO_FATAL_FAILURE(PlayAndReplay("won", true, game, replay));
  const std::string& notes = game.notes;
  EXPECT_NE(notes.find("recruit 1, treasury 1500\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("recruit 2, treasury 1150\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("attack flag on the cave"), std::string::npos) << notes;
  EXPECT_NE(notes.find("message: Victory!\ndialog KQ60: The fens are quiet again."), std::string::npos) << notes;
  const int32_t end = EndFrame(notes);
  EXPECT_GT(end, 0) << notes;
  EXPECT_LE(end, 1200) << notes;
  EXPECT_NE(notes.find("cave 0 hp"), std::string::npos) << notes;
  EXPECT_EQ(notes.find("palace 0 hp"), std::string::npos) << notes;
  // The kill claimed the flag: it is down and its reward in a purse
  // (warriors start with none; a purse may have bought something since).
  const std::string claimed = "attack flags 0, warriors' purses ";
  const size_t claim = notes.find(claimed);
  ASSERT_NE(claim, std::string::npos) << notes;
  EXPECT_GE(std::stoi(notes.substr(claim + claimed.size())), kReward - 80) << notes;
}

// Nobody plays: the cave's monsters march on the palace and bring it down;
// the quest is lost, the cave standing.
TEST_F(KitShortRunTest, APlayerWhoDoesNothingLosesThePalace) {
  Run game, replay;
  ASSERT_NO_FATAL_FAILURE(PlayAndReplay("lost", false, game, replay));
  const std::string& notes = game.notes;
  EXPECT_NE(notes.find("palace 0 hp"), std::string::npos) << notes;
  EXPECT_NE(notes.find("dialog KQ61: The fens have swallowed your kingdom."), std::string::npos) << notes;
  EXPECT_EQ(notes.find("cave 0 hp"), std::string::npos) << notes;
  const int32_t end = EndFrame(notes);
  EXPECT_GT(end, 0) << notes;
  EXPECT_LE(end, 1800) << notes;
}

}  // namespace
