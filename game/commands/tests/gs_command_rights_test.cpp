// The sender's rights, one table over every command: on a level of two
// players, commands in player A's bundle that aim at player B's units or
// name player B change nothing and log one line; the same on A's own
// things go through.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "alterattributemessage.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gs_commandmessages.h"
#include "gs_commandlevel_fixture.h"
#include "gs_levelstate.h"
#include "gs_orderstack.h"
#include "log_capture.h"
#include "playerresourcemessage.h"
#include "unitmessages.h"

namespace {

constexpr int32_t kA = 0;
constexpr int32_t kB = 1;

class CommandRightsTest : public CommandLevelTest {
 protected:
  void SetUp() override {
    CommandLevelTest::SetUp();
    GS_OrderProcessor::InstallInstance();
  }
  void TearDown() override {
    CommandLevelTest::TearDown();
    GS_OrderProcessor::DeleteInstance();
  }
  // The message through the manager's dispatch, as a bundle runs it.
  void Run(Message* message) {
    UseCountedHandle<Message> handle(message);
    if (message->GetMessageTypeID() >= 1000)
      manager->DecodeGSMessage(handle);
    else
      manager->DecodeEngineMessage(handle);
  }

  // What a command sees of its target's owner: the unit of that player, or
  // the player itself.
  struct Target {
    GSUnit* unit;
    int32_t player;
  };
  struct Case {
    const char* name;
    std::function<GSUnit*(CommandRightsTest&, int32_t player)> make;  // the target of the player
    std::function<void(const Target&)> prepare;                      // may be empty
    std::function<Message*(const Target&)> command;
    bool ownChanges;  // A's own command changes the level's state
    bool ownChecked = true;  // A's own command is tried too (the command's own tests try the rest)
  };

  // B's target refused with one line, A's gone through.
  void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const Target theirs{c.make(*this, kB), kB};
    const Target own{c.make(*this, kA), kA};
    if (c.prepare) {
      c.prepare(theirs);
      c.prepare(own);
    }
    {
      const std::vector<std::string> before = LevelState(*level);
      LogCapture log;
      Run(c.command(theirs));
      EXPECT_EQ(LevelState(*level), before);
      size_t lines = 0;
      for (size_t at = log.Text().find("refused"); at != std::string::npos; at = log.Text().find("refused", at + 1))
        ++lines;
      EXPECT_EQ(lines, 1u) << log.Text();
    }
    if (c.ownChecked) {
      const std::vector<std::string> before = LevelState(*level);
      LogCapture log;
      Run(c.command(own));
      if (c.ownChanges) {
        EXPECT_NE(LevelState(*level), before);
      }
      EXPECT_EQ(log.Text().find("refused"), std::string::npos) << log.Text();
    }
  }

  static GSUnit* Vehicle(CommandRightsTest& t, int32_t player) {
    return t.Alloc(GS_LIST_VEHICLES, kVehicle, player, {64 + 128 * player, 96});
  }
  // Standing: a building without hit points or script agent counts as
  // dead.
  static GSUnit* Building(CommandRightsTest& t, int32_t player) {
    GSUnit* building = t.Alloc(GS_LIST_BUILDINGS, kBuilding, player, {64 + 128 * player, 320});
    building->Attributes().Insert(ATTRIB_HP, 50);
    building->Attributes().Insert(ATTRIB_AgentID, 900 + player);
    return building;
  }
  static GSUnit* Flag(CommandRightsTest& t, int32_t player) {
    return t.Alloc(GS_LIST_REWARDFLAGS, kFlag, player, {64 + 128 * player, 480});
  }

};

const uint32_t kProbeAttrib = ZVMakeID("TSRP");

TEST_F(CommandRightsTest, EngineCommandsActOnlyOnTheSendersUnitsAndPlayer) {
  const auto walk = [](const Target& t) { t.unit->FollowPath(0, ZVPoint{300, 300}, 0, 0); };
  const Case cases[] = {
      {"halt", Vehicle, walk, [](const Target& t) { return new HaltMessage(t.unit->GetID(), 0, 0); }, true},
      {"move", Vehicle, nullptr,
       [](const Target& t) { return new MoveMessage(t.unit->GetID(), 0, 0, ZVPoint{300, 300}, 0, 0, 0, 0, 0); },
       true},
      {"action", Vehicle, nullptr,
       [](const Target& t) { return new ActionMessage(t.unit->GetID(), 0, 0, ZVPoint{300, 300}, 5, 0, 0); }, false},
      {"enter building", Vehicle, nullptr,
       [](const Target& t) { return new EnterBuildingMessage(t.unit->GetID(), 0, 0, 0); }, false},
      {"exit building", Vehicle, nullptr,
       [](const Target& t) { return new ExitBuildingMessage(t.unit->GetID(), 0, 0); }, false},
      {"set attributes", Vehicle, nullptr,
       [](const Target& t) {
         ZVAttribList list;
         list.Insert(kProbeAttrib, 7);
         return new AlterAttributeMessage(t.unit->GetID(), list);
       },
       true},
      {"attribute delta", Vehicle, nullptr,
       [](const Target& t) { return new AlterAttributeDeltaMessage(t.unit->GetID(), kProbeAttrib, 3, 0, 0); }, true},
      {"reward raise", Flag, nullptr,
       [](const Target& t) { return new AlterAttributeDeltaMessage(t.unit->GetID(), ATTRIB_RewardCost, 10, 0, 0); },
       true},
      {"spend", Vehicle, nullptr,
       [](const Target& t) { return new PlayerResourceMessage(t.player, ATTRIB_TotalGold, 10, PLAYERRESOURCE_SPEND); },
       true},
      {"player dictionary", Vehicle, nullptr,
       [](const Target& t) { return new AlterPlayerDictionaryMessage(t.player, ZVString("key"), ZVString("v")); },
       true},
      {"rename", Vehicle, nullptr,
       [](const Target& t) {
         auto* m = new SetUnitNameMessage(t.unit->GetID());
         m->SetName(ZVString("Rex"));
         return m;
       },
       true},
  };
  for (const Case& c : cases) Check(c);
}

// The game's commands aimed at player B's units, or naming player B, from
// player A's bundle, and the same on A's own things. Where A's own needs
// more than this level has (building and recruit types, a research item,
// a spell table row) the command's own tests show it going through.
TEST_F(CommandRightsTest, GameCommandsActOnlyOnTheSendersUnitsAndPlayer) {
  const ZVPoint site{320, 480};
  const Case cases[] = {
      {"create building", Vehicle, nullptr,
       [site](const Target& t) {
         return new CreateBuildingMessage(kBuilding, 80, site, t.player, 1, 8, ZVAttribList(), 0);
       },
       false, false},
      {"destroy building", Building, nullptr,
       [](const Target& t) { return new DestroyBuildingMessage(t.unit->GetID(), 0); }, true},
      {"upgrade building", Building, nullptr,
       [](const Target& t) { return new UpgradeBuildingMessage(t.unit->GetID(), 0); }, false, false},
      {"recruit", Vehicle, nullptr,
       [site](const Target& t) {
         return new CreateVehicleMessage(kVehicle, 0, site, t.player, 3, 0, ZVAttribList(), 0);
       },
       false, false},
      {"dismiss", Vehicle, nullptr,
       [](const Target& t) { return new DestroyVehicleMessage(t.unit->GetID(), 0); }, false, false},
      {"reward flag", Vehicle, nullptr,
       [site](const Target& t) {
         return new CreateRewardFlagMessage(kFlag, 0, site, t.player, 0, t.unit->GetID(), 10);
       },
       true},
      {"remove reward flag", Flag, nullptr,
       [](const Target& t) { return new DestroyRewardFlagMessage(t.unit->GetID(), 0); }, true},
      {"spell", Vehicle, nullptr,
       [](const Target& t) {
         return new PlayerSpellMessage(ZVMakeID("Sp12"), 0, t.player, 200, 200, t.unit->GetID(), 0);
       },
       false, false},
      {"guild action", Building, nullptr,
       [site](const Target& t) { return new GuildActionMessage(6, t.unit->GetID(), site); }, true},
  };
  for (const Case& c : cases) Check(c);
}

// The flag removals take only flags: not the sender's own building, nor
// its own hero.
TEST_F(CommandRightsTest, FlagRemovalsTakeOnlyFlags) {
  GSUnit* building = Building(*this, kA);
  GSUnit* hero = Vehicle(*this, kA);
  Message* const commands[] = {new DestroyRewardFlagMessage(building->GetID(), 0),
                               new DestroyEventFlagMessage(hero->GetID(), 0)};
  for (Message* m : commands) {
    const std::vector<std::string> before = LevelState(*level);
    LogCapture log;
    Run(m);
    EXPECT_EQ(LevelState(*level), before);
    EXPECT_NE(log.Text().find("refused"), std::string::npos);
  }
}

// No game command earns from a bundle: an earn, or a change of any kind
// but a spend, is refused for any player.
TEST_F(CommandRightsTest, AnEarnFromABundleIsRefused) {
  const std::vector<std::string> before = LevelState(*level);
  LogCapture log;
  for (int32_t player : {kA, kB}) {
    Run(new PlayerResourceMessage(player, ATTRIB_TotalGold, 500, PLAYERRESOURCE_EARN));
    Run(new PlayerResourceMessage(player, ATTRIB_TotalGold, 500, 2));
  }
  EXPECT_EQ(LevelState(*level), before);
  EXPECT_NE(log.Text().find("refused"), std::string::npos);
}

TEST_F(CommandRightsTest, ABlankNameChangesNothing) {
  GSUnit* own = Vehicle(*this, kA);
  const std::vector<std::string> before = LevelState(*level);
  for (const char* name : {"", "   ", " \t"}) {
    auto* m = new SetUnitNameMessage(own->GetID());
    m->SetName(ZVString(name));
    Run(m);
    EXPECT_EQ(LevelState(*level), before) << '"' << name << '"';
  }
}

}  // namespace
