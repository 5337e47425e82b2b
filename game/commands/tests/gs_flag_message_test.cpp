// Reward flags and event flags: posting, the one attack flag per player and
// target, selection on the owner's machine, the reward's price, and the
// decoders' refusal of what the sender may not do.
#include <gtest/gtest.h>

#include <string>

#include "game_misc_globals.h"
#include "gs_commandlevel_fixture.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "log_capture.h"
#include "zvfourcc.h"

namespace {

const uint32_t kFlgAttack = ZVMakeID("ARA2");
const uint32_t kFlgExplore = ZVMakeID("ARA1");
const uint32_t kFlgHero = ZVMakeID("AVh1");
const int32_t kFlgMessageKind = static_cast<int32_t>(ZVMakeID("MSGF"));

class FlagCommandTest : public CommandLevelTest {
 protected:
  void SetUp() override {
    CommandLevelTest::SetUp();
    AddTestUnitDesc(kFlgHero, "Hero", GEDESC_UNIT_ALT);
    for (uint32_t type : {kFlgAttack, kFlgExplore}) {
      AddTestUnitDesc(type, type == kFlgAttack ? "Flag_Attack" : "Flag_Explore", GEDESC_UNIT_ALT);
      auto* part = new VehicleDesc;  // names the flag's panel, so it can be selected
      part->dialogID = ZVMakeID("KQf1");
      gpUnitTypeList->Find(type)->SetGamePart(part);
    }
  }
  // The local player's flag command, run as its bundle would run it.
  void Post(uint32_t type, int32_t player, uint32_t target, int32_t reward, int32_t flags = 0) {
    Decode(new CreateRewardFlagMessage(type, 0, ZVPoint{200, 200}, player, flags, target, reward));
  }
  GenUnit* Hero(int32_t player) { return Alloc(GEUNIT_KIND_VEHICLE, kFlgHero, player, ZVPoint{320, 320}); }
};

TEST_F(FlagCommandTest, AnAttackFlagSitsOnItsTargetOncePerPlayer) {
  GenUnit* hero = Hero(1);
  ASSERT_NE(hero->GetAgentID(), 0);
  Post(kFlgAttack, 0, hero->GetID(), 100);
  Post(kFlgAttack, 0, hero->GetID(), 100);  // same frame, same target: dropped
  ASSERT_EQ(Units(GS_LIST_REWARDFLAGS).size(), 1u);
  GenUnit* flag = Units(GS_LIST_REWARDFLAGS)[0];
  EXPECT_EQ(flag->GetPlayer(), 0);
  EXPECT_EQ(flag->GetParentID(), hero->GetID());
  EXPECT_EQ(flag->GetAttribDef(ATTRIB_TargetID, -1), hero->GetAgentID());
  EXPECT_EQ(flag->GetAttribDef(ATTRIB_RewardCost, -1), 100);
  EXPECT_EQ(flag->GetAttribDef(ATTRIB_FlagSeekers, -1), 0);
  EXPECT_EQ(Gold(0), kStartGold - 100);  // the reward is taken when posted
  ASSERT_EQ(sounds->played.size(), 1u);
  EXPECT_EQ(sounds->played[0].sound, ZVMakeID("PR01"));
  EXPECT_EQ(sounds->played[0].phase, ZVMakeID("EBE0"));
  EXPECT_TRUE(sounds->played[0].local);

  // Another player's attack flag on the same target is its own.
  CreateRewardFlag(level.get(), static_cast<int32_t>(kFlgAttack), 0, ZVPoint{200, 200}, 1, 0, hero->GetID(), 50);
  EXPECT_EQ(Units(GS_LIST_REWARDFLAGS).size(), 2u);
  EXPECT_FALSE(sounds->played.back().local);
  EXPECT_EQ(AttackFlagPresent(level.get(), 0, hero->GetID()), 1);
  EXPECT_EQ(AttackFlagPresent(level.get(), 1, hero->GetID()), 1);
  EXPECT_EQ(AttackFlagPresent(level.get(), 2, hero->GetID()), 0);
  // Taken down, it no longer counts.
  Decode(new DestroyRewardFlagMessage(flag->GetID(), 0));
  EXPECT_EQ(AttackFlagPresent(level.get(), 0, hero->GetID()), 0);
}

TEST_F(FlagCommandTest, AFlagOnOpenGroundIsSelectedOnlyOnItsOwnersMachine) {
  Post(kFlgExplore, 0, 0, 30, CreateRewardFlagMessage::kFlagSelect);
  ASSERT_EQ(Units(GS_LIST_REWARDFLAGS).size(), 1u);
  GenUnit* mine = Units(GS_LIST_REWARDFLAGS)[0];
  EXPECT_FALSE(mine->Attributes().Find(ATTRIB_TargetID, nullptr));
  EXPECT_EQ(mine->GetParentID(), 0u);
  EXPECT_EQ(mine->GetAttribDef(ATTRIB_RewardCost, -1), 30);
  EXPECT_EQ(sounds->played.at(0).sound, ZVMakeID("PE01"));
  EXPECT_EQ(controller->mSelectedUnit, mine);

  // Player 1's flag asks for selection too; this machine is player 0's.
  CreateRewardFlag(level.get(), static_cast<int32_t>(kFlgExplore), 0, ZVPoint{400, 400}, 1,
                   CreateRewardFlagMessage::kFlagSelect, 0, 30);
  ASSERT_EQ(Units(GS_LIST_REWARDFLAGS).size(), 2u);
  EXPECT_EQ(controller->mSelectedUnit, mine);
  // Without the bit nothing is selected.
  controller->mSelectedUnit = nullptr;
  Post(kFlgExplore, 0, 0, 30);
  EXPECT_EQ(controller->mSelectedUnit, nullptr);
}

// Identifiers are handed out in order, so a message can name the flag it
// is about to make as the flag's own target: the flag is then posted on
// open ground, never made a child of itself.
TEST_F(FlagCommandTest, AFlagNamingItselfAsTargetStandsOnOpenGround) {
  Post(kFlgExplore, 0, 0, 10);
  ASSERT_EQ(Units(GS_LIST_REWARDFLAGS).size(), 1u);
  const uint32_t next = Units(GS_LIST_REWARDFLAGS)[0]->GetID() + 1;
  Post(kFlgAttack, 0, next, 10);
  ASSERT_EQ(Units(GS_LIST_REWARDFLAGS).size(), 2u);
  GenUnit* flag = level->FindUnitID(next);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->GetParentID(), 0u);
  EXPECT_FALSE(flag->Attributes().Find(ATTRIB_TargetID, nullptr));
}

// What the sender may not ask for changes nothing and is logged.
TEST_F(FlagCommandTest, RefusedPostsMakeNoFlagAndTakeNoGold) {
  GenUnit* hero = Hero(1);
  const struct {
    const char* what;
    int32_t player;
    int32_t reward;
    const char* logged;
  } cases[] = {
      {"for another player", 1, 100, "sent by player 0 refused"},
      {"a negative reward", 0, -5, "with reward -5 refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    Post(kFlgAttack, c.player, hero->GetID(), c.reward);
    EXPECT_TRUE(Units(GS_LIST_REWARDFLAGS).empty());
    EXPECT_EQ(Gold(0), kStartGold);
    EXPECT_EQ(Gold(1), kStartGold);
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
  }
}

TEST_F(FlagCommandTest, DestroyCommandsRemoveOnlyWhatTheSenderMay) {
  GenUnit* hero = Hero(0);
  CreateRewardFlag(level.get(), static_cast<int32_t>(kFlgExplore), 0, ZVPoint{200, 200}, 0, 0, 0, 0);
  CreateRewardFlag(level.get(), static_cast<int32_t>(kFlgExplore), 0, ZVPoint{400, 400}, 1, 0, 0, 0);
  ASSERT_EQ(Units(GS_LIST_REWARDFLAGS).size(), 2u);
  GenUnit* mine = Units(GS_LIST_REWARDFLAGS)[0];
  GenUnit* theirs = Units(GS_LIST_REWARDFLAGS)[1];
  ASSERT_EQ(theirs->GetPlayer(), 1);
  GenUnit* building = Alloc(GEUNIT_KIND_BUILDING, kBuilding, 0);
  GenUnit* message = Alloc(kFlgMessageKind, kMessage, -1);
  const uint32_t mineID = mine->GetID(), theirsID = theirs->GetID(), messageID = message->GetID();

  const struct {
    const char* what;
    Message* command;
    uint32_t unit;
    bool removed;
  } cases[] = {
      {"another player's reward flag", new DestroyRewardFlagMessage(theirsID, 0), theirsID, false},
      {"the sender's building as a reward flag", new DestroyRewardFlagMessage(building->GetID(), 0),
       building->GetID(), false},
      {"a message flag as a reward flag", new DestroyRewardFlagMessage(messageID, 0), messageID, false},
      {"a hero as a message flag", new DestroyEventFlagMessage(hero->GetID(), 0), hero->GetID(), false},
      {"a reward flag as a message flag", new DestroyEventFlagMessage(mineID, 0), mineID, false},
      {"the sender's reward flag", new DestroyRewardFlagMessage(mineID, 0), mineID, true},
      {"the same flag again", new DestroyRewardFlagMessage(mineID, 0), mineID, true},
      {"a message flag", new DestroyEventFlagMessage(messageID, 0), messageID, true},
      {"the message flag again", new DestroyEventFlagMessage(messageID, 0), messageID, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    Decode(c.command);
    EXPECT_EQ(level->FindUnitID(c.unit) == nullptr, c.removed);
    // A refusal says so; a flag already gone is simply nothing to do.
    EXPECT_EQ(log.Text().find("refused") != std::string::npos, !c.removed) << log.Text();
  }
}

// The frame loop: the flag appears on the command's frame, not before.
TEST_F(FlagCommandTest, SentCommandsRunOnTheirFrame) {
  GenUnit* hero = Hero(1);
  RunFrame([&] {
    SendCreateRewardFlag(level.get(), static_cast<int32_t>(kFlgAttack), 0, ZVPoint{200, 200}, 0, 0, hero->GetID(), 20);
    EXPECT_TRUE(Units(GS_LIST_REWARDFLAGS).empty());
  });
  RunFrame();
  ASSERT_EQ(Units(GS_LIST_REWARDFLAGS).size(), 1u);
  GenUnit* flag = Units(GS_LIST_REWARDFLAGS)[0];
  GenUnit* message = Alloc(kFlgMessageKind, kMessage, -1);
  const uint32_t messageID = message->GetID();
  RunFrame([&] {
    SendDestroyRewardFlag(level.get(), flag, 0);
    SendDestroyEventFlag(level.get(), message, 0);
  });
  RunFrame();
  EXPECT_TRUE(Units(GS_LIST_REWARDFLAGS).empty());
  EXPECT_EQ(level->FindUnitID(messageID), nullptr);
}

}  // namespace
