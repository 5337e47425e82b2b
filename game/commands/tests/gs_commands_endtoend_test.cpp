// A recorded game replayed: the commands of a live run, recorded as their
// bundles went out, read back by the replay into a second level built
// alike give that level the live run's state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "alterattributemessage.h"
#include "gs_commandlevel_fixture.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_delaymessage.h"
#include "gs_levelstate.h"
#include "gs_orderstack.h"
#include "gsnetworkdata.h"
#include "playerresourcemessage.h"
#include "spellscontroller.h"
#include "tempfolder_fixture.h"

namespace {

const uint32_t kE2eFlag = ZVMakeID("ARA1");

// A state line of a unit with a local identifier (the lines start with the
// unit's identifier).
bool IsLocalUnitLine(const std::string& line) { return std::strtoul(line.c_str(), nullptr, 10) >= 0x80000000u; }
const uint32_t kE2eSpell = ZVMakeID("Sp12");
constexpr int32_t kE2eSpellPrice = 150;

class CommandsEndToEndTest : public CommandLevelTest {
 protected:
  // The temporary home folder the recorder file goes to.
  struct Home : TempHomeTest {
    void TestBody() override {}
    using TempHomeTest::SetUp;
    using TempHomeTest::TearDown;
  };
  void SetUp() override {
    home.SetUp();
    savedRecorder = gNoRecorder;
    CommandLevelTest::SetUp();
    AddTestUnitDesc(kE2eFlag, "Flag_Explore", GEDESC_UNIT_ALT);
    GSNetworkData::ResetInstance();
    GS_OrderProcessor::InstallInstance();
    SpellsController::SetSpellEntry(SPELL_ENTRY{kE2eSpell, 0, 1, kE2eSpellPrice});
  }
  void TearDown() override {
    replayLevel.reset();
    SpellsController::ClearSpellTable();
    CommandLevelTest::TearDown();
    GS_OrderProcessor::DeleteInstance();
    gpMessageManagerInstance = savedManager;
    GSNetworkData::DeleteInstance();
    gNoRecorder = savedRecorder;
    SetReplayEndProc(nullptr);
    home.TearDown();
  }

  struct World {
    GSUnit* building[2];
    GSUnit* hero[2];
    GSUnit* spareBuilding;  // the sender's, to be destroyed
    GSUnit* spareHero;      // the sender's, to be dismissed
    GSUnit* message;        // a message flag
  };
  // The same units, with the same identifiers, on any new level; the
  // buildings stand (hit points and an agent).
  World Populate(GS_Level& l) {
    World w{};
    const auto make = [&l](uint32_t list, uint32_t type, int32_t player, ZVPoint at) {
      return static_cast<GSUnit*>(l.AllocUnit(list, type, 0, 64, at, player, 0));
    };
    const auto stand = [](GSUnit* b, int32_t agent) {
      b->Attributes().Insert(ATTRIB_HP, 50);
      b->Attributes().Insert(ATTRIB_AgentID, agent);
      return b;
    };
    for (int32_t p : {0, 1}) {
      w.building[p] = stand(make(GS_LIST_BUILDINGS, kBuilding, p, {96 + 256 * p, 96}), 900 + p);
      w.hero[p] = make(GS_LIST_VEHICLES, kVehicle, p, {96 + 256 * p, 320});
    }
    w.spareBuilding = stand(make(GS_LIST_BUILDINGS, kBuilding, 0, {96, 500}), 902);
    w.spareHero = make(GS_LIST_VEHICLES, kVehicle, 0, {160, 320});
    w.message = make(kMessageKind, kMessage, -1, {500, 500});
    return w;
  }
  // What a replay must reproduce; script agents are numbered per run.
  // The shared state: units with local identifiers (the sender's
  // placeholders) exist on this machine only and are left out.
  static std::vector<std::string> State(GE_Level& l) {
    std::vector<std::string> lines = LevelState(l);
    std::erase_if(lines, IsLocalUnitLine);
    for (std::string& line : lines) {
      const std::string agent = " " + std::to_string(kAgentAttribute) + "=";
      const size_t at = line.find(agent);
      if (at != std::string::npos) line.erase(at, line.find(' ', at + 1) - at);
    }
    return lines;
  }
  static void AllowCheats() { GSNetworkData::Instance()->GetOptions().cheatsAllowed = 1; }

  Home home;
  int32_t savedRecorder = 1;
  MessageManager* savedManager = gpMessageManagerInstance;
  std::unique_ptr<GS_Level> replayLevel;
};

// One command of every game type; the earlier frames' results are the
// later commands' targets. Each frame's state is compared.
TEST_F(CommandsEndToEndTest, AReplayGivesTheLiveRunsLevelState) {
  SetReplayEndProc([] {});
  // The frame loop publishes the game's manager: the recorder asks it
  // whether a replay runs.
  InitMessageManagerInstance(manager);
  gNoRecorder = 0;
  AllowCheats();
  manager->InitMessageManager();
  World live = Populate(*level);
  const uint32_t hero = live.hero[0]->GetID();
  const std::vector<std::string> start = State(*level);
  ZVAttribList attribs;
  attribs.Insert(ZVMakeID("TSRP"), 9);
  ZVAttribList hp;
  hp.Insert(ATTRIB_HP, 1);
  constexpr int32_t kFrames = 8;
  std::vector<std::vector<std::string>> states;
  std::vector<int32_t> types;  // every game type sent
  for (int32_t f = 0; f < kFrames; ++f) {
    RunFrame([&] {
      if (f == 1) manager->ClearRecorder();
      switch (f) {
        case 1:
          SendSetUnitName(hero, ZVString("Abcde"));
          SendCreateRewardFlag(level.get(), static_cast<int32_t>(kE2eFlag), 0, ZVPoint{200, 200}, 0, 0, 0, 30);
          // The sender's placeholder is this machine's alone (the replay
          // makes none); it takes a local identifier, so the units made
          // after it keep theirs.
          SendCreateBuilding(level.get(), static_cast<int32_t>(kBuilding), 80, ZVPoint{400, 450}, 0, 1, 8, hp);
          SendCheatCode(0, 0);
          types.insert(types.end(), {1012, 1006, 1001, 1008});
          break;
        case 2:
          manager->SendMessage(new AlterAttributeMessage(hero, attribs));
          manager->SendMessage(new PlayerResourceMessage(0, ATTRIB_TotalGold, 25, PLAYERRESOURCE_SPEND));
          SendCreateVehicle(level.get(), static_cast<int32_t>(kVehicle), 0, ZVPoint{0, 0}, 0, 1, 0, ZVAttribList(),
                            live.building[0]->GetID());
          SendPlayerSpell(static_cast<int32_t>(kE2eSpell), 0, 200, 200, live.hero[1]->GetID(), 0);
          manager->SendMessage(new ExecutionAdjustmentMessage(1, 1, 2, 2));
          types.insert(types.end(), {1003, 1009, 1011});
          break;
        case 3: {
          SendGuildAction(6, static_cast<int32_t>(live.building[0]->GetID()), ZVPoint{0, 0});
          SendDestroyBuilding(level.get(), live.building[1], 0);  // not the sender's: refused alike
          SendDestroyBuilding(level.get(), live.spareBuilding, 0);
          SendDestroyVehicle(level.get(), live.spareHero, 0);
          SendUpgradeBuilding(level.get(), live.building[0], 0);
          SendDestroyEventFlag(level.get(), live.message, 0);
          const std::vector<GenUnit*> flags = Units(GS_LIST_REWARDFLAGS);
          ASSERT_EQ(flags.size(), 1u);
          SendDestroyRewardFlag(level.get(), flags[0], 0);
          types.insert(types.end(), {1010, 1002, 1004, 1005, 1013, 1007});
          break;
        }
        default: break;
      }
    });
    states.push_back(State(*level));
  }
  std::sort(types.begin(), types.end());
  std::vector<int32_t> all(13);
  std::iota(all.begin(), all.end(), 1001);
  EXPECT_EQ(types, all);
  const std::vector<std::string> end = State(*level);
  // Every placeholder went when its command was due.
  const std::vector<std::string> shown = LevelState(*level);
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), IsLocalUnitLine), 0);
  ASSERT_NE(end, start);
  for (int32_t f = 2; f <= 4; ++f) EXPECT_NE(states[f], states[f - 1]) << f;  // every command frame did something
  manager->CleanUpMessageManager();

  // The replay: a new level built alike, the recording read back.
  replayLevel.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
  for (int32_t p : {0, 1})
    static_cast<GS_Player*>(replayLevel->CreatePlayer(p))->Earn(ATTRIB_TotalGold, kStartGold);
  Populate(*replayLevel);
  EXPECT_EQ(State(*replayLevel), start);
  gpRuntimeData->SetClientLevel(replayLevel.get());
  GE_GplHost::SetServerLevel(replayLevel.get());
  GSNetworkData::Instance()->SetPlayMode(2);
  AllowCheats();
  manager->SetLevel(replayLevel.get());
  manager->InitMessageManager();
  ASSERT_EQ(manager->GetMode(), 2);
  for (int32_t f = 0; f <= kFrames + 1; ++f) {
    RunGameFrame(*manager, f, [&] {
      if (f == manager->GetStartingFrameNum()) manager->ReadRecordings();
    });
    if (f >= 1 && f < kFrames) {
      EXPECT_EQ(State(*replayLevel), states[f]) << "frame " << f;
    }
  }
  EXPECT_EQ(State(*replayLevel), end);
  gpRuntimeData->SetClientLevel(level.get());
  GE_GplHost::SetServerLevel(level.get());
}

}  // namespace
