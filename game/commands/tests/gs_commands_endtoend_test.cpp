// A recorded game replayed: the commands of a live run, recorded as their
// bundles went out, read back by the replay into a second level built
// alike give that level the live run's state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "alterattributemessage.h"
#include "gs_commandlevel_fixture.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_levelstate.h"
#include "gsnetworkdata.h"
#include "playerresourcemessage.h"
#include "tempfolder_fixture.h"

namespace {

const uint32_t kE2eFlag = ZVMakeID("ARA1");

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
    AddTestUnitDesc(kE2eFlag, "unit", GEDESC_UNIT_ALT);
    GSNetworkData::ResetInstance();
  }
  void TearDown() override {
    replayLevel.reset();
    CommandLevelTest::TearDown();
    GSNetworkData::DeleteInstance();
    gNoRecorder = savedRecorder;
    SetReplayEndProc(nullptr);
    home.TearDown();
  }

  struct World {
    GSUnit* building[2];
    GSUnit* hero[2];
  };
  // The same units, with the same identifiers, on any new level.
  World Populate(GS_Level& l) {
    World w{};
    for (int32_t p : {0, 1}) {
      w.building[p] = static_cast<GSUnit*>(l.AllocUnit(GS_LIST_BUILDINGS, kBuilding, 0, 64, {96 + 256 * p, 96}, p, 0));
      w.hero[p] = static_cast<GSUnit*>(l.AllocUnit(GS_LIST_VEHICLES, kVehicle, 0, 64, {96 + 256 * p, 320}, p, 0));
    }
    return w;
  }
  // What a replay must reproduce; script agents are numbered per run.
  static std::vector<std::string> State(GE_Level& l) {
    std::vector<std::string> lines = LevelState(l);
    for (std::string& line : lines) {
      const std::string agent = " " + std::to_string(kAgentAttribute) + "=";
      const size_t at = line.find(agent);
      if (at != std::string::npos) line.erase(at, line.find(' ', at + 1) - at);
    }
    return lines;
  }

  Home home;
  int32_t savedRecorder = 1;
  std::unique_ptr<GS_Level> replayLevel;
};

TEST_F(CommandsEndToEndTest, AReplayGivesTheLiveRunsLevelState) {
  SetReplayEndProc([] {});
  InitMessageManagerInstance(manager);
  gNoRecorder = 0;
  manager->InitMessageManager();
  World live = Populate(*level);
  const uint32_t hero = live.hero[0]->GetID();
  const std::vector<std::string> start = State(*level);
  ZVAttribList attribs;
  attribs.Insert(ZVMakeID("TSRP"), 9);
  constexpr int32_t kFrames = 8;
  for (int32_t f = 0; f < kFrames; ++f) {
    RunFrame([&] {
      if (f == 1) manager->ClearRecorder();
      switch (f) {
        case 1:
          SendSetUnitName(hero, ZVString("Abcde"));
          SendCreateRewardFlag(level.get(), static_cast<int32_t>(kE2eFlag), 0, ZVPoint{200, 200}, 0, 0, 0, 30);
          break;
        case 2:
          manager->SendMessage(new AlterAttributeMessage(hero, attribs));
          manager->SendMessage(new PlayerResourceMessage(0, ATTRIB_TotalGold, 25, PLAYERRESOURCE_SPEND));
          break;
        case 3:
          SendGuildAction(6, static_cast<int32_t>(live.building[0]->GetID()), ZVPoint{0, 0});
          SendDestroyBuilding(level.get(), live.building[1], 0);  // not the sender's: refused alike
          break;
        default: break;
      }
    });
  }
  const std::vector<std::string> end = State(*level);
  ASSERT_NE(end, start);
  manager->CleanUpMessageManager();

  // The replay: a new level built alike, the recording read back.
  replayLevel.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
  for (int32_t p : {0, 1})
    static_cast<GS_Player*>(replayLevel->CreatePlayer(p))->Earn(ATTRIB_TotalGold, kStartGold);
  Populate(*replayLevel);
  gpRuntimeData->SetClientLevel(replayLevel.get());
  GE_GplHost::SetServerLevel(replayLevel.get());
  GSNetworkData::Instance()->SetPlayMode(2);
  manager->SetLevel(replayLevel.get());
  manager->InitMessageManager();
  ASSERT_EQ(manager->GetMode(), 2);
  for (int32_t f = 0; f <= kFrames + 1; ++f) {
    RunGameFrame(*manager, f, [&] {
      if (f == manager->GetStartingFrameNum()) manager->ReadRecordings();
    });
  }
  EXPECT_EQ(State(*replayLevel), end);
  gpRuntimeData->SetClientLevel(level.get());
  GE_GplHost::SetServerLevel(level.get());
}

}  // namespace
