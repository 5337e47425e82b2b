#include <gtest/gtest.h>

#include <vector>

#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "gs_commandprobe.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"
#include "zvclock.h"

namespace {

using GC = GameController;

// Drops are recorded, not acted on.
class DropProbe : public GSManagerProbe {
 public:
  void DropPlayer(uint32_t player) override { dropped.push_back(player); }
  void SetPlayers(std::vector<uint32_t> players) { playerList = std::move(players); }
  int32_t Traffic() const { return GetHandleTraffic(); }
  std::vector<uint32_t> dropped;
};

TEST(NetworkControl, TheListIsTheLocalPlayerAlone) {
  PlayingController();
  GSNetworkData::Instance()->SetPlayerCount(4);
  DropProbe m;
  m.InitMessageManager();
  EXPECT_EQ(m.GetPlayerList(), std::vector<uint32_t>{1});
  EXPECT_EQ(m.GetLocalID(), 1u);
  EXPECT_EQ(GSNetworkData::Instance()->GetPlayerCount(), 1);
  EXPECT_EQ(m.IsHost(), 0);

  // Single-player: nobody is dropped, yet leaving is asked for, and leaving
  // only stops the hand-over of bundles.
  EXPECT_EQ(m.Traffic(), 1);
  m.DropAllPlayers();
  EXPECT_TRUE(m.dropped.empty());
  EXPECT_TRUE(m.GetRemoveSelfFromNetworkAtEndOfFrame());
  EXPECT_EQ(m.GetFlushRequest(), 1);
  m.RemoveSelfFromNetworkGame();
  EXPECT_EQ(m.Traffic(), 0);
  EXPECT_EQ(m.GetPlayerList(), std::vector<uint32_t>{1});

  // Others on the list are dropped, the local player never.
  m.SetPlayers({3, 1, 5});
  m.DropAllPlayers();
  EXPECT_EQ(m.dropped, (std::vector<uint32_t>{3, 5}));
  m.CleanUpMessageManager();
  GC::DeleteInstance();
}

TEST(NetworkControl, ClearingTheRemoveRequestStillFlushes) {
  DropProbe m;
  m.SetRemoveSelfFromNetworkAtEndOfFrame(false);
  EXPECT_FALSE(m.GetRemoveSelfFromNetworkAtEndOfFrame());
  EXPECT_EQ(m.GetFlushRequest(), 1);
}

TEST(NetworkControl, MovingTheLocalPlayerTakesItsIDToTheNewSlot) {
  GSNetworkData::DeleteInstance();
  GSNetworkData* data = GSNetworkData::Instance();
  GE_Level level;
  GE_RuntimeData::CreateInstance()->SetClientLevel(&level);
  DropProbe m;
  m.SetPlayerList();
  data->AddToPlayerMap(7);  // slot 0: another player
  data->AddToPlayerMap(1);  // slot 1: the local player
  m.AlterLocalPlayerNumber(3);
  EXPECT_EQ(data->GetPlayerID(0), 7u);
  EXPECT_EQ(data->GetPlayerID(1), 0xFFFFFFFFu);
  EXPECT_EQ(data->GetPlayerID(3), 1u);
  EXPECT_EQ(GC::Instance()->GetLocalPlayerNum(), 3);
  EXPECT_EQ(level.GetLocalPlayerID(), 3);
  // The ID no longer in the map: nobody else's slot is freed.
  data->SetPlayerMapEntry(3, 0xFFFFFFFFu);
  m.AlterLocalPlayerNumber(2);
  EXPECT_EQ(data->GetPlayerID(0), 7u);
  EXPECT_EQ(data->GetPlayerID(2), 1u);
  GE_RuntimeData::CreateInstance()->SetClientLevel(nullptr);
  GSNetworkData::DeleteInstance();
  GC::DeleteInstance();
}

// The frame loop's order, with the interface pass ending the game while the
// frame's end waits: the rest of the frame runs on a cleaned-up manager.
TEST(NetworkControl, EndingTheGameFromAnInterfacePassFinishesTheFrame) {
  GC* controller = PlayingController();
  GSMessageManager& m = *GSMessageManager::Instance();
  InitMessageManagerInstance(&m);
  m.InitMessageManager();
  ZVMilliTick_SetTestTime(1000);
  int passes = 0;
  controller->SetInterfacePass([&] {
    ZVMilliTick_AdvanceTestTime(10);
    if (++passes == 2) controller->EndScenario();
  });
  for (int32_t frame = 0; frame < 3; ++frame) {
    const uint32_t t0 = ZVMilliTick();
    m.BeginFrame(frame);
    m.ProcessOBBundles();
    const int32_t collected = m.CollectBundles();
    m.EndFrame(true, ZVMilliTick() - t0);
    m.SendBundles();
    if (m.GetRemoveSelfFromNetworkAtEndOfFrame()) {
      m.RemoveSelfFromNetworkGame();
      m.SetRemoveSelfFromNetworkAtEndOfFrame(false);
    }
    m.CalcFloatingAverage(ZVMilliTick() - t0);
    m.SetMinimumFrameTime(ZVMilliTick() - t0);
    if (!collected) controller->EndScenario();
    if (controller->GetGameState() != GC::STATE_PLAYING) break;
  }
  EXPECT_EQ(controller->GetGameState(), GC::STATE_SHUTDOWN_TO_MENUS);
  EXPECT_EQ(controller->GetPendingGameState(), GC::STATE_SHUTDOWN_TO_MENUS);
  EXPECT_EQ(controller->GetFrameCounter(), 0);
  EXPECT_EQ(GSNetworkData::Instance()->GetPlayMode(), 0);
  controller->SetInterfacePass(nullptr);
  ZVMilliTick_UseRealTime();
  GSMessageManager::DeleteInstance();
  gpMessageManagerInstance = nullptr;
  GC::DeleteInstance();
}

}  // namespace
