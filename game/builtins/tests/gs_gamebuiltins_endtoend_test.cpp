// End to end on a game level: a compiled script, started as a thread of a
// lord's agent and run by the level's script pass (DoGpls), spawns a keep
// and a guard for the other player, moves its player to a team of its
// own, searches the other teams' guards and declares victory where the
// nearest one stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameover_probe.h"
#include "gs_searchlevel_fixture.h"
#include "gs_descparts.h"
#include "gs_gplsetup.h"

namespace {

constexpr uint32_t kLord = ZVMakeID("TVl1");
constexpr uint32_t kKeep = ZVMakeID("TBk1");
constexpr int32_t kKeepHP = 300;
constexpr int32_t kGuardHP = 40;

class GameEndToEndTest : public SearchLevelTest {
 protected:
  std::string MoreScripts() const override {
    return "prototype Ruler\n"
           "  attr type string\n"
           "  attr Think function\n"
           "end\n"
           "dataset Lord : Ruler\n"
           "  type = \"Lord\"\n"
           "  Think = \"Campaign\"\n"
           "end\n"
           "dataset Keep : Searchable\n"
           "  type = \"building\"\n"
           "end\n"
           "script Start(me: agentref)\n"
           "  t = opApostrophe_s me, \"Think\"\n"
           "  call $RunThread(t, 10, me)\n"
           "end\n"
           "script Campaign(me: agentref)\n"
           "  local found: list\n"
           "  call $SpawnUnit(me, \"Keep\")\n"
           "  call $SpawnUnit(me, \"Guard\", 1, \"MaxHP\")\n"
           "  call $SetPlayerTeamNumber(me, 3)\n"
           "  n = call $ListObjects(me, \"guard\", -1, found, 0, 4)\n"
           "  nearest = call $ListMember(found, 1)\n"
           "  at = call $LocationOf(nearest)\n"
           "  call $DeclareVictory(me, at)\n"
           "end\n";
  }
  void SetUp() override {
    SearchLevelTest::SetUp();
    AddTestUnitDesc(kLord, "Lord", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kKeep, "Keep", GEDESC_UNIT);
    auto* keep = new BuildingDesc;
    keep->hitPoints = kKeepHP;
    gpUnitTypeList->Find(kKeep)->SetGamePart(keep);
    auto* guard = new VehicleDesc;
    guard->hitPoints = kGuardHP;
    gpUnitTypeList->Find(kGuard)->SetGamePart(guard);
  }
  void TearDown() override {
    GE_SetDoGplsProc(nullptr);
    SearchLevelTest::TearDown();
  }
  std::vector<GenUnit*> OfType(uint32_t type) {
    std::vector<GenUnit*> out;
    for (GenUnit* u : Units(GS_LIST_ALLUNITS))
      if (u->GetDescID() == type) out.push_back(u);
    return out;
  }
};

TEST_F(GameEndToEndTest, AScriptSpawnsSetsATeamSearchesAndDeclaresVictory) {
  SetupGpl();  // the game's script pass for the level's ticks
  GameOverProbe probe(level.get(), 0);
  GplAI::classState &= ~GplAI::AI_LOADING;  // as the load that follows it would
  GSUnit* lord = Make(kLord, 0, {160, 160});
  GSUnit* farGuard = Make(kGuard, 1, {560, 560});

  auto start = Args();
  start->QueueArgument_u(lord);
  Script("Start").Run(*start);
  for (int32_t i = 0; i < 9; ++i) {
    gGameSyncTick += 1;
    level->Process();
  }
  EXPECT_TRUE(OfType(kKeep).empty()) << "the thread ran early";
  gGameSyncTick += 1;
  level->Process();
  ASSERT_EQ(Log().find("GplError"), std::string::npos) << Log();

  // A keep for the lord's player, a fresh site.
  const std::vector<GenUnit*> keeps = OfType(kKeep);
  ASSERT_EQ(keeps.size(), 1u);
  EXPECT_EQ(keeps[0]->GetPlayer(), 0);
  EXPECT_EQ(keeps[0]->GetAttribDef(ATTRIB_HP, 0), 1);
  // A guard for player 1 at full hit points, with no parent.
  std::vector<GenUnit*> guards = OfType(kGuard);
  ASSERT_EQ(guards.size(), 2u);
  GenUnit* spawned = guards[0] == farGuard ? guards[1] : guards[0];
  EXPECT_EQ(spawned->GetPlayer(), 1);
  EXPECT_EQ(spawned->GetAttribDef(ATTRIB_HP, 0), kGuardHP);
  EXPECT_EQ(spawned->GetParentID(), 0u);
  EXPECT_GT(spawned->GetAgentID(), 0);
  EXPECT_EQ(level->GetTeamAssignments()->GetPlayerTeamNumber(0), 3);
  // The search found the spawned guard first: victory for player 0 there.
  const ZVPoint at = spawned->GetPos2D();
  const std::string gameOver = "GameOver 0 1 " + std::to_string(at.x) + " " + std::to_string(at.y);
  EXPECT_EQ(probe.Take(), gameOver);
  EXPECT_NE(at.x, farGuard->GetPos2D().x);
}

}  // namespace
