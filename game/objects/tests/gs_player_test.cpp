// The game's player: spending and earning tell the game controller, a
// dead hero reaches the player's morgue, reveal sharing within a team, the
// building and spell queries and the player's record.

#include "gs_player.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gs_descparts.h"
#include "gslevel_fixture.h"
#include "gsnetworkdata.h"
#include "map_support.h"
#include "spellscontroller.h"

// Checks a player's treasury, morgue, team visibility, building and spell queries, and saved
// record. The first tests use a bare player and read the notices that the process-wide game
// controller collects, so they reset it before and after. The later ones run on a fixture that
// fills every player slot of a level and places buildings whose type and stage attributes drive
// the queries. The record tests write a player to bytes, patch single bytes, and read them into a
// newly created player in the same slot.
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

// The entry count is asserted before the first body is indexed, so an empty morgue ends the test
// instead of reading past the list.
TEST(GSPlayerTest, DeadHeroesGoToTheMorgue) {
  GS_Player player;
  player.AddToDead(ZVString("Brom"), ZVMakeID("AVh1"), 4);
  ASSERT_EQ(player.GetMorgue().GetBodys().entries(), 1u);
  EXPECT_EQ(player.GetMorgue().GetBodys()[0].type, ZVMakeID("AVh1"));
}

// Balances are kept per resource while the earned total is shared: 40 gold and 7 wood give 47
// earned, yet spending 41 gold fails because the wood does not help pay. Spending exactly 40
// succeeds and leaves 0.
TEST(GSPlayerTest, TreasuryTakesExactlyTheBalanceAndCountsEveryEarning) {
  GameController* controller = GameController::Instance();
  controller->ResetStandIn();
  GS_Player player;
  player.SetIndex(2);
  const uint32_t wood = ZVMakeID("WOOD");
  player.Earn(ATTRIB_TotalGold, 40);
  player.Earn(wood, 7);  // any resource counts as gold earned
  EXPECT_EQ(player.GetStats().goldEarned, 47);
  EXPECT_EQ(controller->mChanges.size(), 2u);

  // Drops the two notices from earning, so the list checked below holds just what the spending
  // attempts add.
  controller->mChanges.clear();
  EXPECT_FALSE(player.Spend(ATTRIB_TotalGold, 41));
  EXPECT_FALSE(player.Spend(ZVMakeID("IRON"), 1));
  EXPECT_TRUE(controller->mChanges.empty());
  EXPECT_TRUE(player.Spend(ATTRIB_TotalGold, 40));
  EXPECT_EQ(player.Balance(ATTRIB_TotalGold), 0);
  EXPECT_EQ(controller->mChanges, (std::vector<GSObjectChange>{{2, STATE_CHANGE_PLAYER, ATTRIB_TotalGold, 0}}));
  EXPECT_EQ(player.GetStats().goldEarned, 47);  // spending is counted by the callers
  controller->ResetStandIn();
}

TEST(GSPlayerDeathTest, NonPositiveAmountsStopTheProgram) {
  GS_Player player;
  // The death check runs its statement in a child process and matches the text against that
  // process's error output, so the player here stays as it was for the next check.
  EXPECT_DEATH(player.Earn(ATTRIB_TotalGold, 0), "debug_chk");
  EXPECT_DEATH(player.Spend(ATTRIB_TotalGold, -1), "debug_chk");
}

namespace {

class GSPlayerLevelTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    for (int32_t i = 0; i < GE_Level::kMaxPlayers; ++i) players[i] = static_cast<GS_Player*>(level->CreatePlayer(i));
    // The spell table is static and outlives a test, so it is emptied on both sides: entries left
    // by another test would change what a player can cast.
    SpellsController::ClearSpellTable();
  }
  void TearDown() override {
    // The player count lives in a process-wide singleton; without this, the 4 set by the reveal
    // mask test would carry over into later tests.
    GSNetworkData::Instance()->SetPlayerCount(1);
    SpellsController::ClearSpellTable();
    GSLevelTest::TearDown();
  }
  TeamAssignments& Teams() { return *level->GetTeamAssignments(); }
  static void Share(GS_Player* player) { player->Attributes().Insert(ATTRIB_ShareVisibility, 1); }
  // A building of the type for the player with its stages as given.
  GSUnit* Building(uint32_t type, int32_t player, int32_t firstStage, int32_t currentStage) {
    // The insert reports true just the first time a type is seen, so a second building of the same
    // type shares the description already registered.
    if (described.insert(type).second) AddTestUnitDesc(type, "unit");  // a new one frees the old
    GSUnit* unit = Alloc(0, type, player);
    unit->SetAgentID(Agent("Building").GetID());  // a building without a script is a ruin
    unit->Attributes().Insert(ATTRIB_FirstStageBuilt, firstStage);
    unit->Attributes().Insert(ATTRIB_CurrentStageBuilt, currentStage);
    return unit;
  }

  GS_Player* players[GE_Level::kMaxPlayers] = {};
  // Types this test has described so far. The framework builds a new fixture for each test, so the
  // set starts empty every time.
  std::set<uint32_t> described;
};

}  // namespace

TEST_F(GSPlayerLevelTest, RevealMaskTakesSharingTeamMatesAmongTheGamesPlayers) {
  GSNetworkData::Instance()->SetPlayerCount(4);
  // Players 0, 2, 4 and 7 on team 0; 1 and 3 apart.
  Teams().SetPlayerTeamNumber(1, 2);
  Teams().SetPlayerTeamNumber(3, 3);
  Teams().SetPlayerTeamNumber(7, 0);
  Share(players[2]);
  Share(players[4]);  // beyond the game's four players
  Share(players[3]);  // on another team
  Share(players[0]);
  players[0]->Attributes().Insert(ATTRIB_ShareVisibility, 0);  // held but off
  // Bit n stands for player n. Player 0 gets its own bit even with sharing off, plus bit 2 for
  // player 2, which gives binary 101.
  EXPECT_EQ(players[0]->GetRevealMask(level.get()), 0b101u);
  EXPECT_EQ(players[2]->GetRevealMask(nullptr), 0b100u);  // the server level
  // Player 7 has an index beyond the count of four and gets just its own bit, 0x80, although
  // player 2 shares on the same team.
  EXPECT_EQ(players[7]->GetRevealMask(level.get()), 0x80u);
}

TEST_F(GSPlayerLevelTest, RevealSharedCopiesWhatTeamMatesAmongTheFirstFourRevealed) {
  Teams().SetPlayerTeamNumber(1, 2);  // 0, 2, 4 stay on team 0
  Map& map = *level->GetMap();
  const LongPoint byTwo{3, 3}, byFour{5, 5}, byOne{7, 7}, byZero{9, 9};
  // Each vertex is revealed to a single player, so every check below tests one rule: team mate,
  // index beyond the first four, other team, and direction of the copy.
  map.SetVisibilityFlags(byTwo.x, byTwo.y, 1u << 2);
  map.SetVisibilityFlags(byFour.x, byFour.y, 1u << 4);
  map.SetVisibilityFlags(byOne.x, byOne.y, 1u << 1);
  map.SetVisibilityFlags(byZero.x, byZero.y, 1u << 0);

  players[0]->RevealShared();  // not sharing: nothing
  EXPECT_FALSE(map.IsVertexRevealed(&byTwo, 0));

  Share(players[0]);
  // Only the caller's own sharing attribute matters here: player 2 never turned sharing on, yet
  // its vertex is copied. The copy adds a bit, so player 2 keeps the vertex too.
  players[0]->RevealShared();
  EXPECT_TRUE(map.IsVertexRevealed(&byTwo, 0));
  EXPECT_FALSE(map.IsVertexRevealed(&byFour, 0));
  EXPECT_FALSE(map.IsVertexRevealed(&byOne, 0));
  EXPECT_FALSE(map.IsVertexRevealed(&byZero, 2));  // only into the sharer
  EXPECT_TRUE(map.IsVertexRevealed(&byTwo, 2));
}

// The last character of a type is its level, and a family tag has a blank there. A built first
// stage with an unfinished current stage counts one level less, so ABY2 under way gives 2 - 1 = 1.
TEST_F(GSPlayerLevelTest, HighestBuildingLevelCountsFinishedStagesOnly) {
  const uint32_t family = ZVMakeID("ABY ");
  GSUnit* upgrading = Building(ZVMakeID("ABY2"), 1, 1, 0);  // level 2 under way: 1
  Building(ZVMakeID("ABY3"), 1, 0, 1);                      // first stage unbuilt
  Building(ZVMakeID("ABY1"), 1, 1, 1);                      // ties: the first wins
  Building(ZVMakeID("ABY3"), 2, 1, 1);                      // someone else's
  GSUnit* other = Building(ZVMakeID("ABZ2"), 1, 1, 1);

  GenUnit* best = nullptr;
  EXPECT_EQ(players[1]->GetHighestBuildingLevel(family, &best), 1);
  EXPECT_EQ(best, upgrading);
  EXPECT_EQ(players[1]->GetHighestBuildingLevel(ZVMakeID("ALL "), &best), 2);
  EXPECT_EQ(best, other);
  // The pointer still holds the building from the previous query, so the null below shows that a
  // search without a match overwrites it.
  EXPECT_EQ(players[1]->GetHighestBuildingLevel(ZVMakeID("ABQ "), &best), 0);
  EXPECT_EQ(best, nullptr);
}

// The entry for SpF1 asks for level 2 of the family. The temple counts as 1 while its upgrade is
// under way, so casting is refused; finishing the stage makes it 2 and the same call succeeds.
TEST_F(GSPlayerLevelTest, SpellsFollowTheGrantingFamilysLevel) {
  SpellsController::SetSpellEntry({ZVMakeID("SpF1"), ZVMakeID("ABY "), 2});
  SpellsController::SetSpellEntry({ZVMakeID("XpF1"), ZVMakeID("ABY "), 0});
  SpellsController::SetSpellEntry({ZVMakeID("pSF1"), ZVMakeID("ABY "), 0});
  GSUnit* temple = Building(ZVMakeID("ABY2"), 1, 1, 0);
  GenUnit* granting = temple;
  EXPECT_FALSE(players[1]->CanCast(ZVMakeID("SpF1"), &granting));
  temple->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  EXPECT_TRUE(players[1]->CanCast(ZVMakeID("SpF1"), &granting));
  EXPECT_EQ(granting, temple);
  // These two entries ask for level 0, which the temple exceeds, so the refusal comes from how
  // their tags begin and not from the building.
  EXPECT_FALSE(players[1]->CanCast(ZVMakeID("XpF1")));
  EXPECT_FALSE(players[1]->CanCast(ZVMakeID("pSF1")));
  EXPECT_FALSE(players[1]->CanCast(ZVMakeID("SpQQ")));  // not in the table
}

TEST_F(GSPlayerLevelTest, RecordKeepsTheSavedStateAndTheTeam) {
  GS_Player& saved = *players[3];
  saved.AddToDead(ZVString("Brom"), ZVMakeID("AVh1"), 4);
  saved.GetStats().goldEarned = 1234;
  saved.GetStats().heroesDied = 2;
  saved.ElvesCheck().SetDisabled();
  saved.DwarvesCheck().SetTimeout(777);
  Teams().SetPlayerTeamNumber(3, 5);
  std::ostringstream bytes;
  obstream out(bytes);
  ASSERT_EQ(saved.Serialize(level.get(), out), 0);
  const std::string record = bytes.str();

  // Read into a fresh player 3 on team 0.
  auto readBack = [&](const std::string& data, int32_t* error) {
    // Puts the team back to 0 before each read, so a 5 afterwards can only come from the record
    // and a 0 shows that the read left the team alone.
    Teams().SetPlayerTeamNumber(3, 0);
    GS_Player* fresh = static_cast<GS_Player*>(level->CreatePlayer(3));
    std::istringstream stream(data);
    ibstream in(stream);
    *error = fresh->Unserialize(level.get(), in);
    return fresh;
  };
  int32_t error = -1;
  GS_Player* read = readBack(record, &error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(read->GetMorgue().GetBodys().entries(), 1u);
  EXPECT_EQ(read->GetMorgue().GetBodys()[0].type, ZVMakeID("AVh1"));
  EXPECT_EQ(read->GetStats().goldEarned, 1234);
  EXPECT_EQ(read->GetStats().heroesDied, 2);
  EXPECT_TRUE(read->ElvesCheck().isDisabled());
  EXPECT_EQ(read->DwarvesCheck().GetTimeout(), 777);
  EXPECT_EQ(Teams().GetPlayerTeamNumber(3), 5);

  // Versions 1 and 2 have no team number: the team stays.
  const std::string withoutTeam = record.substr(0, record.size() - 4);
  for (char version : {'\1', '\2'}) {
    std::string old = withoutTeam;
    old[0] = version;
    read = readBack(old, &error);
    EXPECT_EQ(error, 0) << int{version};
    EXPECT_EQ(Teams().GetPlayerTeamNumber(3), 0) << int{version};
    EXPECT_EQ(read->GetStats().goldEarned, 1234) << int{version};
  }

  // A stored team outside the eight is refused; the player stays put.
  std::string badTeam = record;
  // Numbers are stored low byte first, so this byte turns the stored team 5 into 9; valid teams
  // are 0 to 7.
  badTeam[badTeam.size() - 4] = 9;
  readBack(badTeam, &error);
  EXPECT_NE(error, 0);
  EXPECT_EQ(Teams().GetPlayerTeamNumber(3), 0);

  // An unknown version reads nothing further.
  std::string future = record;
  future[0] = 4;
  read = readBack(future, &error);
  EXPECT_NE(error, 0);
  EXPECT_EQ(read->GetMorgue().GetBodys().entries(), 0u);
}

// Written without a level, the record stores the team a new level gives
// the player, which its own reader takes.
TEST_F(GSPlayerLevelTest, ARecordWrittenWithoutALevelReadsBack) {
  const struct {
    int32_t player;
    int32_t team;
  } cases[] = {{3, 0}, {7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.player);
    std::ostringstream bytes;
    obstream out(bytes);
    ASSERT_EQ(players[c.player]->Serialize(nullptr, out), 0);
    // Moves the player to team 4, which neither case expects, so the final check passes only if
    // the team was read from the record.
    Teams().SetPlayerTeamNumber(c.player, 4);
    std::istringstream stream(bytes.str());
    ibstream in(stream);
    EXPECT_EQ(static_cast<GS_Player*>(level->CreatePlayer(c.player))->Unserialize(level.get(), in), 0);
    EXPECT_EQ(Teams().GetPlayerTeamNumber(c.player), c.team);
  }
}

TEST_F(GSPlayerLevelTest, FreeGuildAsksOnlyThePlayersFinishedGuildsWithRoom) {
  const uint32_t guild = ZVMakeID("ABg1");
  // Each of these would have room, but none is the player's finished guild.
  GSUnit* others[] = {
      Building(guild, 1, 0, 0),             // unfinished
      Building(ZVMakeID("ABY1"), 1, 1, 1),  // not a guild
      Building(guild, 2, 1, 1),             // someone else's
  };
  for (GSUnit* unit : others) unit->Attributes().Insert(ATTRIB_MaxGuildMembers, 4);
  auto* part = new BuildingDesc;
  part->flags = BuildingDesc::kGuild;
  // The description must already be registered by the buildings above, since the lookup result is
  // used directly. The guild flag belongs to the type, so it covers every building of it.
  gpUnitTypeList->Find(guild)->SetGamePart(part);
  gpUnitTypeList->Find(ZVMakeID("ABY1"))->SetGamePart(new BuildingDesc);
  EXPECT_EQ(players[1]->GetFreeGuild(), nullptr);

  // A built first stage is enough for a guild to count, even with the current stage at 0. With a
  // limit of 0 members this one has no room; the next, with a limit of 1 and nobody in it, is
  // returned.
  GSUnit* full = Building(guild, 1, 1, 0);
  full->Attributes().Insert(ATTRIB_MaxGuildMembers, 0);
  EXPECT_EQ(players[1]->GetFreeGuild(), nullptr);
  GSUnit* open = Building(guild, 1, 1, 0);
  open->Attributes().Insert(ATTRIB_MaxGuildMembers, 1);
  EXPECT_EQ(players[1]->GetFreeGuild(), open);
}
