// The cheat code command: the effects of the codes, and that a cheat runs
// only while cheats are allowed and, on a player, only for its sender.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameover_probe.h"
#include "gplai.h"
#include "gs_buildswitch.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_interfaceservices.h"
#include "gs_twoplayer_fixture.h"
#include "gsnetworkdata.h"
#include "log_capture.h"
#include "zvfourcc.h"

namespace {

const uint32_t kCheatHero = ZVMakeID("AVh4");     // a hero with a script agent
const uint32_t kCheatTower = ZVMakeID("ABw4");    // a building with a script agent
const uint32_t kCheatPalace = ZVMakeID("ABJ1");

class CheatCodeTest : public TwoPlayerCommandTest {
 protected:
  std::string Scripts() const override {
    Functions().RegisterFunction(ZVString("CheatNote"), Note, NULLTYPE, nullptr, nullptr);
    return "script BuildingReachedMaxHP(u: agentref)\n  call $CheatNote(u, 0)\nend\n"
           "script advance_to_level(u: agentref, n: integer)\n  call $CheatNote(u, n)\nend\n";
  }
  void SetUp() override {
    sNotes.clear();
    TwoPlayerCommandTest::SetUp();
    AddTestUnitDesc(kCheatHero, "Hero", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kCheatTower, "Building");
    AddTestUnitDesc(kCheatPalace, "unit");
    GSNetworkData::Instance()->GetOptions().cheatsAllowed = 1;
    sgShowGameFPS = 0;
    sgUseDebugFrames = 0;
    sgAllBuildingsBuildable = false;
  }
  void TearDown() override {
    sgShowGameFPS = 0;
    sgUseDebugFrames = 0;
    sgAllBuildingsBuildable = false;
    GSNetworkData::Instance()->GetOptions().cheatsAllowed = 1;
    TwoPlayerCommandTest::TearDown();
  }
  void Cheat(int32_t code, int32_t argument) { Receive(CheatCodeMessage(code, argument)); }
  GSUnit* Unit(int32_t kind, uint32_t type, int32_t player, int32_t hp, int32_t maxHP) {
    GSUnit* unit = Alloc(kind, type, player);
    unit->Attributes().Insert(ATTRIB_MaxHP, maxHP);
    unit->Attributes().Insert(ATTRIB_HP, hp);
    return unit;
  }
  int32_t Sharing(int32_t player) {
    int32_t value = -1;
    players[player]->Attributes().Find(ATTRIB_ShareVisibility, &value);
    return value;
  }
  static std::string NoteFor(GenUnit* unit, int32_t value) {
    return std::to_string(unit->GetAttribDef(ATTRIB_AgentID, 0)) + " " + std::to_string(value);
  }

  static inline std::vector<std::string> sNotes;

 private:
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    const int32_t id = (*cells.std()[1])->asGplAgentRef().GetID();
    sNotes.push_back(std::to_string(id) + " " + std::to_string((*cells.std()[2])->asINT()));
  }
};

TEST_F(CheatCodeTest, GoldAndTheFrameRateDisplay) {
  Cheat(0, 0);
  Cheat(0, 0);
  EXPECT_EQ(Gold(0), kStartGold + 20000);
  EXPECT_EQ(Gold(1), kStartGold);
  // 0, then 1, 0, 1: the display ends switched on; the panel may switch it.
  for (int i = 0; i < 3; ++i) Cheat(12, 0);
  EXPECT_EQ(sgShowGameFPS, 1);
  EXPECT_EQ(sgUseDebugFrames, 1);
}

// Mobile units are healed at once, buildings hand over to their script;
// full-health units and the other player's units are left alone.
TEST_F(CheatCodeTest, RepairAndHealTouchesOnlyTheSendersDamagedUnits) {
  GSUnit* hurt = Unit(GEUNIT_KIND_VEHICLE, kCheatHero, 0, 10, 30);
  GSUnit* whole = Unit(GEUNIT_KIND_VEHICLE, kCheatHero, 0, 30, 30);
  GSUnit* theirs = Unit(GEUNIT_KIND_VEHICLE, kCheatHero, 1, 10, 30);
  GSUnit* damaged = Unit(GEUNIT_KIND_BUILDING, kCheatTower, 0, 5, 50);
  GSUnit* theirTower = Unit(GEUNIT_KIND_BUILDING, kCheatTower, 1, 5, 50);
  Changes().clear();
  Cheat(6, 0);
  EXPECT_EQ(hurt->GetAttribDef(ATTRIB_HP, 0), 30);
  EXPECT_EQ(theirs->GetAttribDef(ATTRIB_HP, 0), 10);
  EXPECT_EQ(damaged->GetAttribDef(ATTRIB_HP, 0), 5);
  EXPECT_EQ(sNotes, std::vector<std::string>{NoteFor(damaged, 0)});
  for (const GSObjectChange& change : Changes()) {
    EXPECT_NE(change.id, whole->GetID());
    EXPECT_NE(change.id, theirs->GetID());
    EXPECT_NE(change.id, theirTower->GetID());
  }
  // Asked for the other player, nothing at all.
  Cheat(6, 1);
  EXPECT_EQ(theirs->GetAttribDef(ATTRIB_HP, 0), 10);
  EXPECT_EQ(sNotes.size(), 1u);
}

TEST_F(CheatCodeTest, UnitCodesActOnExistingUnitsOnly) {
  GSUnit* hero = Unit(GEUNIT_KIND_VEHICLE, kCheatHero, 0, 30, 30);
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 3);
  GSUnit* plain = Unit(GEUNIT_KIND_VEHICLE, kScripted, 0, 30, 30);
  Cheat(9, static_cast<int32_t>(hero->GetID()));
  Cheat(9, static_cast<int32_t>(plain->GetID()));  // not a hero
  Cheat(9, 0x7FFF);                                // gone
  EXPECT_EQ(sNotes, std::vector<std::string>{NoteFor(hero, 8)});
  // A level at the top of the range asks for the top, not a wrapped one.
  hero->Attributes().Insert(ATTRIB_ExperienceLevel, 0x7FFFFFFE);
  Cheat(9, static_cast<int32_t>(hero->GetID()));
  EXPECT_EQ(sNotes.back(), NoteFor(hero, 0x7FFFFFFF));

  GSUnit* enemy = Unit(GEUNIT_KIND_VEHICLE, kCheatHero, 1, 30, 30);
  Cheat(8, static_cast<int32_t>(enemy->GetID()));
  EXPECT_EQ(enemy->GetAttribDef(ATTRIB_HP, -1), 0);
  Cheat(8, 0x7FFF);  // gone: nothing
}

TEST_F(CheatCodeTest, PalaceRangeGameOverAndSwitches) {
  Cheat(5, 0);  // no palace yet: nothing
  GSUnit* palace = Alloc(GEUNIT_KIND_BUILDING, kCheatPalace, 0);
  Cheat(5, 0);
  EXPECT_EQ(palace->GetAttribDef(ATTRIB_CheatWizGuildRange, 0), 1);

  {
    GameOverProbe probe(level.get(), 0);
    Cheat(3, 0);
    EXPECT_EQ(probe.Take(), "GameOver 0 1 0 0");
    Cheat(4, 0);
    EXPECT_EQ(probe.Take(), "GameOver 0 0 0 0");
  }

  Changes().clear();
  Cheat(11, 0);
  EXPECT_TRUE(sgAllBuildingsBuildable);
  EXPECT_EQ(Changes(), (std::vector<GSObjectChange>{{0, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, 0}}));

  Cheat(18, 0);
  EXPECT_EQ(Sharing(0), 1);
  Cheat(19, 0);
  EXPECT_EQ(Sharing(0), 0);

  GplAI::classState &= ~GplAI::AI_ACTIVE;
  Cheat(1, 0);
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_ACTIVE));
}

// While cheats are off nothing runs; a cheat on a player runs only for
// the sender, never for another player or a number that names none. Each
// refusal is one log line.
TEST_F(CheatCodeTest, RefusedCheatsChangeNothing) {
  struct Case {
    const char* what;
    bool allowed;
    int32_t code;
    int32_t argument;
    const char* logged;
  };
  const Case cases[] = {
      {"cheats off", false, 0, 0, "Cheat 0 refused: cheats are off"},
      {"frame rate off", false, 12, 0, "Cheat 12 refused: cheats are off"},
      {"other player", true, 0, 1, "Cheat 0 for player 1 refused: sent by player 0"},
      {"player 8", true, 0, 8, "Cheat 0 for player 8 refused: sent by player 0"},
      {"player -1", true, 2, -1, "Cheat 2 for player -1 refused: sent by player 0"},
      {"reveal for 40", true, 2, 40, "Cheat 2 for player 40 refused: sent by player 0"},
      {"their game over", true, 4, 1, "Cheat 4 for player 1 refused: sent by player 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GSNetworkData::Instance()->GetOptions().cheatsAllowed = c.allowed ? 1 : 0;
    GS_ClearSeamCallLog();
    LogCapture log;
    Cheat(c.code, c.argument);
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    EXPECT_EQ(Gold(0), kStartGold);
    EXPECT_EQ(Gold(1), kStartGold);
    EXPECT_EQ(sgShowGameFPS, 0);
    EXPECT_TRUE(GS_SeamCallLog().empty());
  }
  // The executor alone, as a script might reach it, still needs a player.
  for (int32_t number : {8, -1, 33, 0x7FFFFFFF}) {
    DoCheatCode(0, number);
    DoCheatCode(2, number);
    DoCheatCode(18, number);
  }
  EXPECT_EQ(Gold(0), kStartGold);
}

}  // namespace
