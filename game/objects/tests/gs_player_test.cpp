// The game's player: spending and earning tell the game controller, and a
// dead hero reaches the player's morgue.

#include "gs_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "game_misc_globals.h"
#include "gamecontroller.h"

TEST(GSPlayerTest, SpendAndEarnNotifyOnlyWhenTheBalanceChanges) {
  GameController* controller = GameController::Instance();
  controller->ResetStandIn();
  GS_Player player;
  player.SetIndex(3);

  EXPECT_FALSE(player.Spend(ATTRIB_TotalGold, 10));  // holds none yet
  EXPECT_TRUE(controller->mChanges.empty());

  player.Earn(ATTRIB_TotalGold, 250);
  EXPECT_FALSE(player.Spend(ATTRIB_TotalGold, 300));
  EXPECT_TRUE(player.Spend(ATTRIB_TotalGold, 200));
  EXPECT_EQ(player.Balance(ATTRIB_TotalGold), 50);
  const GSObjectChange notice{3, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, 0};
  EXPECT_EQ(controller->mChanges, (std::vector<GSObjectChange>{notice, notice}));
  controller->ResetStandIn();
}

TEST(GSPlayerTest, DeadHeroesGoToTheMorgue) {
  GS_Player player;
  player.AddToDead(ZVString("Brom"), ZVMakeID("AVh1"), 4);
  ASSERT_EQ(player.GetMorgue().GetBodys().entries(), 1u);
  EXPECT_EQ(player.GetMorgue().GetBodys()[0].type, ZVMakeID("AVh1"));
}
