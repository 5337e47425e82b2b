// The whole course of play as the program runs it: the main loop from the
// setup menus, whose quest menu generates a level from the quest's template
// and hands it over; 100 frames on the real clock with the real interface
// pass and game message manager; then the player quits from the main frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogview.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "ge_globaldata.h"
#include "gs_globaldata.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"
#include "gsruntimedata.h"
#include "interfacefactory.h"
#include "questdata.h"
#include "rgsmapgen_world.h"
#include "zvfourcc.h"

namespace {

using GC = GameController;

constexpr uint32_t kFrameTickNotice = 0x09435358u;
constexpr uint32_t kMainFrame = ZVMakeID("KQMK");
constexpr int32_t kFramesToPlay = 100;

// The main frame's controller as the test's player: it notes every frame
// notice and asks to quit once the frames are played.
class QuittingFrame : public MainFrameController {
 public:
  QuittingFrame(DialogView* view, GenUnit* unit, uint32_t extra, std::vector<uint32_t>* ticks)
      : MainFrameController(view, unit, extra), mTicks(ticks) {}
  void ObjectChanged(uint32_t, int32_t, uint32_t code, uint32_t value) override {
    if (code != kFrameTickNotice) return;
    mTicks->push_back(value);
    if (static_cast<int32_t>(mTicks->size()) == kFramesToPlay) GC::Instance()->SetGameState(GC::STATE_QUIT);
  }

 private:
  std::vector<uint32_t>* mTicks;
};

// The world installs the game's global data, which would delete the
// world's own camera with an engine global data an earlier test left.
struct NoEngineGlobalData {
  NoEngineGlobalData() {
    if (dynamic_cast<GS_GlobalData*>(gpZVEngineGlobalData) == nullptr) GE_GlobalData::DeleteInstance();
  }
};

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RGSMissionTemplate quest = rgsmapgen::QuestTemplate(64);
    quest.SetSeed(5);
    std::filesystem::create_directories(world.Home() + "quests");
    ASSERT_EQ(quest.Serialize((world.Home() + "quests/vamp.q").c_str()), 1);
    gGameSyncTick = 0;
  }
  void TearDown() override {
    SetStartupMenusStandIn(nullptr);
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSMessageManager::DeleteInstance();
    gpMessageManagerInstance = nullptr;
    GC::DeleteInstance();
    DialogViewManager::DeleteInstance();
    GSNetworkData::ResetInstance();
    gGameSyncTick = 0;
  }
  NoEngineGlobalData noEngineGlobalData;
  rgsmapgen::World world;
};

TEST_F(MainLoopTest, FromTheMenusThroughAGeneratedLevelToQuitting) {
  std::vector<std::string> menus;
  GE_Level* generated = nullptr;
  // The quest menu: the quest list read, the level generated and handed
  // over; the main menu would come next.
  SetStartupMenusStandIn([&](uint32_t& menu) {
    char text[5] = {};
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(menu >> (8 * i));
    menus.push_back(text);
    QuestData* quests = GetQuestData();
    ASSERT_EQ(quests->FillQuestList(ZVString("quests")), 1);
    quests->SetCurrentQuest(rgsmapgen::kQuestID);
    RGSMissionTemplate* quest = quests->GetTemplate(rgsmapgen::kQuestID);
    generated = quest->GenerateRandomMap();
    ASSERT_NE(generated, nullptr);
    quest->SetLevel(nullptr);  // the run-time data owns it from here
    GC::Instance()->ChangeLevel(generated, GC::CHANGE_LEVEL_0);
    menu = ZVMakeID("KQ29");
  });
  std::vector<uint32_t> ticks;
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [&ticks](uint32_t id, DialogView* view, GenUnit* unit, uint32_t extra) -> DialogController* {
        if (id == kMainFrame) return new QuittingFrame(view, unit, extra, &ticks);
        return new DialogController(view, unit, extra);
      });

  GC* gc = GC::Instance();
  gc->SetGameState(GC::STATE_SETUP_MENUS);
  gc->MainLoop();

  EXPECT_EQ(gc->GetGameState(), GC::STATE_QUIT);
  EXPECT_EQ(menus, std::vector<std::string>{"KQ29"});
  ASSERT_EQ(ticks.size(), static_cast<size_t>(kFramesToPlay));
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], 50u * (i + 1));
  EXPECT_EQ(gGameSyncTick, 50u * kFramesToPlay);
  EXPECT_EQ(gc->GetFrameCounter(), kFramesToPlay);
  // The shut-down closed every dialog and took the level with the run-time
  // data.
  EXPECT_EQ(gc->GetDialogCount(), 0);
  EXPECT_EQ(DialogViewManager::Instance()->GetViewCount(), 0);
  EXPECT_EQ(gpRuntimeData, nullptr);
}

}  // namespace
