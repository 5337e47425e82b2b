// The sender's rights, one table over every command: on a level of two
// players, commands in player A's bundle that aim at player B's units or
// name player B change nothing and log one line; the same on A's own
// things go through.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "allocmessage.h"
#include "alterattributemessage.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_gplhost.h"
#include "gs_commandlevel_fixture.h"
#include "gs_commandmessages.h"
#include "gs_levelstate.h"
#include "gs_orderstack.h"
#include "gsnetworkdata.h"
#include "log_capture.h"
#include "messagebundle.h"
#include "playerresourcemessage.h"
#include "spellscontroller.h"
#include "unitmessages.h"
#include "zvcrc32.h"

namespace {

constexpr int32_t kA = 0;
constexpr int32_t kB = 1;
constexpr uint32_t kExploreFlag = ZVMakeID("ARA1");

class CommandRightsTest : public CommandLevelTest {
 protected:
  void SetUp() override {
    CommandLevelTest::SetUp();
    GS_OrderProcessor::InstallInstance();
    AddTestUnitDesc(kExploreFlag, "Flag_Explore", GEDESC_UNIT_ALT);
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
         return new CreateRewardFlagMessage(kExploreFlag, 0, site, t.player, 0, t.unit->GetID(), 10);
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

// ---- hand-made commands on two machines

// A manager that runs whole bundles, as they arrive from a player.
class MachineManager : public GSManagerProbe {
 public:
  using MessageManager::ExecuteBundle;
};

// Two machines of one networked game: each its own level, built alike, and
// its own manager; one player map (player 0 is network ID 11, player 1 is
// 12); machine m's local player is m. Both run every player's bundle, so a
// command either acts alike on both or, refused, on neither.
class TwoMachineRightsTest : public CommandRightsTest {
 protected:
  static constexpr uint32_t kID0 = 11;
  static constexpr uint32_t kID1 = 12;
  static constexpr uint32_t kStranger = 99;
  static constexpr uint32_t kTower = ZVMakeID("ABM1");

  void SetUp() override {
    CommandRightsTest::SetUp();
    AddTestUnitDesc(ZVMakeID("ARA2"), "Flag_Attack", GEDESC_UNIT_ALT);
    // Anyone may cast "Sp12" (a wizards' spell: range counts); "Sp16"
    // takes a level-2 temple nobody has.
    SpellsController::SetSpellEntry(SPELL_ENTRY{ZVMakeID("Sp12"), 0, 0, 10});
    SpellsController::SetSpellEntry(SPELL_ENTRY{ZVMakeID("Sp16"), 0x544241u, 2, 10});
    GSNetworkData::Instance()->InitPlayerMap();
    GSNetworkData::Instance()->AddToPlayerMap(kID0);
    GSNetworkData::Instance()->AddToPlayerMap(kID1);
    savedFactory = Level_SetFactory(GS_Level_Create);
    levels[0] = level.get();
    other.reset(static_cast<GS_Level*>(Level_Create(640, 640, 0, nullptr)));
    levels[1] = other.get();
    for (int32_t m : {0, 1}) {
      Populate(*levels[m]);
      machines[m].SetLevel(levels[m]);
      machines[m].SetNetworkedHost({kID0, kID1}, {});
    }
  }
  void TearDown() override {
    for (MachineManager& m : machines) m.SetLevel(nullptr);
    On(0);
    gpRuntimeData->SetServerLevel(nullptr);
    other.reset();
    Level_SetFactory(savedFactory);
    SpellsController::ClearSpellTable();
    GSNetworkData::ResetInstance();
    CommandRightsTest::TearDown();
  }

  // The same things on each level, in the same order: the same identifiers.
  void Populate(GE_Level& l) {
    for (int32_t p : {0, 1}) {
      if (l.GetPlayer(p) == nullptr) l.CreatePlayer(p)->Earn(ATTRIB_TotalGold, kStartGold);
      auto* hero = static_cast<GSUnit*>(l.AllocUnit(GS_LIST_VEHICLES, kVehicle, 0, 64, ZVPoint{96 + 256 * p, 96}, p, 0));
      hero->Attributes().Insert(ATTRIB_HP, 5);
      hero->Attributes().Insert(ATTRIB_MaxHP, 50);
      auto* tower = static_cast<GSUnit*>(l.AllocUnit(GS_LIST_BUILDINGS, kBuilding, 0, 64, ZVPoint{96 + 256 * p, 400}, p, 0));
      tower->Attributes().Insert(ATTRIB_HP, 50);
    }
    l.AllocUnit(GS_LIST_TERRAINFEATURES, kFeature, 0, 64, ZVPoint{500, 500}, -1, 0);  // no player's
  }
  // Machine m's view of the game: its level current, its local player.
  void On(int32_t m) {
    controller->SetLocalPlayer(m);
    gpRuntimeData->SetClientLevel(levels[m]);
    gpRuntimeData->SetServerLevel(levels[m]);
    GE_GplHost::SetServerLevel(levels[m]);
  }
  uint32_t Sum(int32_t m) {
    ZVCRC32 crc;
    machines[m].CalculateSum(crc);
    return crc.GetCRC();
  }

  std::unique_ptr<GS_Level> other;
  GE_Level* levels[2] = {};
  MachineManager machines[2];
  GE_LevelFactory savedFactory = nullptr;
};

// Each command, in the bundle of the sender given, is one the sender's own
// interface cannot make; both machines refuse it with one log line and
// stay alike.
TEST_F(TwoMachineRightsTest, HandMadeCommandsAreRefusedAlikeOnEveryMachine) {
  // Units 1 and 3 are the heroes of players 0 and 1, 2 and 4 their
  // buildings, 5 the feature of no player.
  const uint32_t hero0 = 1, hero1 = 3, building1 = 4, feature = 5;
  const ZVPoint site{300, 300};
  const struct {
    const char* what;
    uint32_t sender;
    std::function<Message*()> command;
  } cases[] = {
      {"a spell the buildings do not grant", kID0,
       [] { return new PlayerSpellMessage(ZVMakeID("Sp16"), 0, 0, 96, 96, hero0, 10); }},
      {"a wizards' spell out of casting range", kID0,
       [] { return new PlayerSpellMessage(ZVMakeID("Sp12"), 0, 0, 352, 96, hero1, 10); }},
      {"a flag of a hero's type", kID0,
       [site] { return new CreateRewardFlagMessage(kVehicle, 0, site, 0, 0, 0, 10); }},
      {"a unit out of nothing", kID0,
       [site] { return new AllocUnitMessage(GS_LIST_VEHICLES, kVehicle, 0, 64, site, 0, 0); }},
      {"another player's unit taken down", kID0, [] { return new DeallocUnitMessage(building1, 0); }},
      {"a stranger moving player 0's hero", kStranger,
       [] { return new MoveMessage(hero0, 0, 0, ZVPoint{300, 300}, 0, 0, 0, 0, 0); }},
      {"a stranger spending player 0's gold", kStranger,
       [] { return new PlayerResourceMessage(0, ATTRIB_TotalGold, 10, PLAYERRESOURCE_SPEND); }},
      {"a stranger taking down a unit of no player", kStranger, [] { return new DeallocUnitMessage(feature, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t sum = Sum(0);
    ASSERT_EQ(Sum(1), sum);
    for (int32_t m : {0, 1}) {
      SCOPED_TRACE(m);
      On(m);
      const std::vector<std::string> before = LevelState(*levels[m]);
      MessageBundle bundle(c.sender, 1, 0);
      bundle.PushMessage(UseCountedHandle<Message>(c.command()));
      LogCapture log;
      machines[m].ExecuteBundle(bundle);
      EXPECT_EQ(LevelState(*levels[m]), before);
      size_t lines = 0;
      for (size_t at = log.Text().find("refused"); at != std::string::npos; at = log.Text().find("refused", at + 1))
        ++lines;
      EXPECT_EQ(lines, 1u) << log.Text();
      EXPECT_EQ(Sum(m), sum);
    }
  }
}

// The same bundles from the players themselves, where their interface
// could make them, act alike on both machines.
TEST_F(TwoMachineRightsTest, TheSendersOwnCommandsActAlikeOnEveryMachine) {
  const struct {
    const char* what;
    uint32_t sender;
    std::function<Message*()> command;
  } cases[] = {
      {"an exploration flag", kID0,
       [] { return new CreateRewardFlagMessage(ZVMakeID("ARA1"), 0, ZVPoint{300, 300}, 0, 0, 0, 10); }},
      {"player 1 takes down its own hero", kID1, [] { return new DeallocUnitMessage(3, 0); }},
      {"player 1 spends its gold", kID1,
       [] { return new PlayerResourceMessage(1, ATTRIB_TotalGold, 10, PLAYERRESOURCE_SPEND); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t sum = Sum(0);
    for (int32_t m : {0, 1}) {
      On(m);
      MessageBundle bundle(c.sender, 1, 0);
      bundle.PushMessage(UseCountedHandle<Message>(c.command()));
      LogCapture log;
      machines[m].ExecuteBundle(bundle);
      levels[m]->Process();
      EXPECT_EQ(log.Text().find("refused"), std::string::npos) << log.Text();
    }
    EXPECT_NE(Sum(0), sum);
    EXPECT_EQ(Sum(1), Sum(0));
    EXPECT_EQ(LevelState(*levels[1]), LevelState(*levels[0]));
  }
}

}  // namespace
