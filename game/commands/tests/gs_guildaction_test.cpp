// The guild action command: the switches, the camp move, the priced
// powers (paid on the frame, only when they happen), dismissal, and the
// sender's right to act on the unit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gamesynctick.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_interfaceservices.h"
#include "gs_twoplayer_fixture.h"
#include "log_capture.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kGuildCampCost = 150;
constexpr int32_t kGuildRageCost = 200;
constexpr int32_t kGuildAssemblyCost = 250;
const uint32_t kGuildCamp = ZVMakeID("ABr3");   // a building with a script agent
const uint32_t kGuildHero = ZVMakeID("AVh3");   // a hero with a script agent
const uint32_t kGuildPalace = ZVMakeID("ABJ1");

const char* const kGuildNoteNames[] = {"",          "KickoutRangers", "MoveCamp",  "Unit_Dismissed",
                                       "DoRageOfKrolm", "DoAssembly",    "DoExtortion"};

class GuildActionTest : public TwoPlayerCommandTest {
 protected:
  std::string Scripts() const override {
    static const GplNativeFunction kProcs[] = {nullptr, Note<1>, Note<2>, Note<3>, Note<4>, Note<5>, Note<6>};
    std::string source = "const #MoveCampCost = " + std::to_string(kGuildCampCost) +
                         "\nconst #RageOfKrolmCost = " + std::to_string(kGuildRageCost) +
                         "\nconst #AssemblyCost = " + std::to_string(kGuildAssemblyCost) + "\n";
    for (int i = 1; i <= 6; ++i) {
      const std::string note = "GuildNote" + std::to_string(i);
      Functions().RegisterFunction(ZVString(note.c_str()), kProcs[i], NULLTYPE, nullptr, nullptr);
      source += std::string("script ") + kGuildNoteNames[i] + "(u: agentref)\n  call $" + note + "(u)\nend\n";
    }
    return source;
  }
  void SetUp() override {
    sNotes.clear();
    TwoPlayerCommandTest::SetUp();
    // The game start reads the prices.
    SetRageOfKrolmCost();
    SetAssemblyCost();
    SetMoveCampCost();
    AddTestUnitDesc(kGuildCamp, "Building");
    AddTestUnitDesc(kGuildHero, "Hero", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kGuildPalace, "unit");
    auto& strings = GameController::Instance()->mStrings;
    strings[36] = ZVString("No gold for the rage");
    strings[37] = ZVString("No gold for the assembly");
    strings[38] = ZVString("No gold for the move");
  }
  GSUnit* Camp(int32_t player = 0) { return Alloc(GEUNIT_KIND_BUILDING, kGuildCamp, player, ZVPoint{96, 96}); }
  void Guild(int32_t code, GenUnit* unit, ZVPoint at = {0, 0}) { Receive(GuildActionMessage(code, unit->GetID(), at)); }
  static std::string NoteFor(int which, GenUnit* unit) {
    return std::string(kGuildNoteNames[which]) + " " + std::to_string(unit->GetAttribDef(ATTRIB_AgentID, 0));
  }
  static std::string TooPoor(const char* text) { return std::string("FeedText ") + text + "\r"; }

  static inline std::vector<std::string> sNotes;

 private:
  template <int kWhich>
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    const int32_t id = cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1;
    sNotes.push_back(std::string(kGuildNoteNames[kWhich]) + " " + std::to_string(id));
  }
};

// Each switch turns its attribute (0 to 1, anything else to 0) and clears
// its partner; the gamble close only clears itself.
TEST_F(GuildActionTest, SwitchesTurnOneAttributeAndClearItsPartner) {
  struct Case {
    int32_t code;
    uint32_t attribute;
    uint32_t partner;
    int32_t before, partnerBefore;
    int32_t after;
  };
  const Case cases[] = {
      {6, ATTRIB_IsTaxed, ATTRIB_QuickTax, 0, 1, 1},
      {6, ATTRIB_IsTaxed, ATTRIB_QuickTax, 1, 0, 0},
      {7, ATTRIB_QuickTax, ATTRIB_IsTaxed, 5, 1, 0},
      {7, ATTRIB_QuickTax, ATTRIB_IsTaxed, 0, 1, 1},
      {8, ATTRIB_IsRepaired, ATTRIB_QuickRepair, 0, 1, 1},
      {9, ATTRIB_QuickRepair, ATTRIB_IsRepaired, -3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " from " + std::to_string(c.before));
    GSUnit* building = Camp();
    building->Attributes().Insert(c.attribute, c.before);
    building->Attributes().Insert(c.partner, c.partnerBefore);
    Changes().clear();
    Guild(c.code, building);
    EXPECT_EQ(building->GetAttribDef(c.attribute, -1), c.after);
    EXPECT_EQ(building->GetAttribDef(c.partner, -1), 0);
    // Through the unit's own change, so the panels hear of it.
    const GSObjectChange notice{building->GetID(), STATE_CHANGE_UNIT, c.attribute, static_cast<uint32_t>(c.after)};
    EXPECT_NE(std::find(Changes().begin(), Changes().end(), notice), Changes().end());
  }
  // Action 6 sent twice: (0, 1) gives (1, 0), then (0, 0).
  GSUnit* building = Camp();
  building->Attributes().Insert(ATTRIB_QuickTax, 1);
  building->Attributes().Insert(ATTRIB_IsTaxed, 0);
  Guild(6, building);
  Guild(6, building);
  EXPECT_EQ(building->GetAttribDef(ATTRIB_IsTaxed, -1), 0);
  EXPECT_EQ(building->GetAttribDef(ATTRIB_QuickTax, -1), 0);
  // Closing the gamble touches no other attribute.
  building->Attributes().Insert(ATTRIB_GambleClose, 4);
  building->Attributes().Insert(ATTRIB_IsTaxed, 1);
  Guild(12, building);
  EXPECT_EQ(building->GetAttribDef(ATTRIB_GambleClose, -1), 0);
  EXPECT_EQ(building->GetAttribDef(ATTRIB_IsTaxed, -1), 1);
}

TEST_F(GuildActionTest, CampMovesPaysAndTellsOnlyWhenAPlaceIsFoundAndPaid) {
  // Moved: paid, both scripts in order around the move, the panels told,
  // the sound played at the new place for the local owner.
  GSUnit* camp = Camp();
  Guild(0, camp, ZVPoint{400, 400});
  const ZVPoint at = camp->GetPos2D();
  EXPECT_LE(std::abs(at.x - 400) + std::abs(at.y - 400), 64) << at.x << "," << at.y;
  EXPECT_EQ(Gold(0), kStartGold - kGuildCampCost);
  EXPECT_EQ(sNotes, (std::vector<std::string>{NoteFor(1, camp), NoteFor(2, camp)}));
  EXPECT_NE(std::find(Changes().begin(), Changes().end(),
                      GSObjectChange{camp->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_COMPLETED_CAMP_MOVE, 0}),
            Changes().end());
  ASSERT_EQ(sounds->played.size(), 1u);
  EXPECT_EQ(sounds->played[0].sound, ZVMakeID("PB01"));
  EXPECT_EQ(sounds->played[0].phase, ZVMakeID("EBE0"));
  EXPECT_TRUE(sounds->played[0].positioned);
  EXPECT_TRUE(sounds->played[0].local);

  // No free position (off the map), or too little gold: the camp stays,
  // no script runs, nothing is paid; only the poor owner is told.
  struct Case {
    const char* what;
    ZVPoint to;
    int32_t gold;
    bool told;
  };
  const Case cases[] = {
      {"no place", ZVPoint{-4000, -4000}, kStartGold, false},
      {"too poor", ZVPoint{400, 96}, kGuildCampCost - 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GSUnit* other = Camp();
    SetGold(0, c.gold);
    const ZVPoint before = other->GetPos2D();
    sNotes.clear();
    GS_ClearSeamCallLog();
    Guild(0, other, c.to);
    EXPECT_EQ(other->GetPos2D().x, before.x);
    EXPECT_EQ(other->GetPos2D().y, before.y);
    EXPECT_TRUE(sNotes.empty());
    EXPECT_EQ(Gold(0), c.gold);
    EXPECT_EQ(Logged(TooPoor("No gold for the move")), c.told);
  }
}

// The rage and the assembly are paid when they happen and refused, told,
// when the owner cannot pay; extortion costs nothing here. The rage marks
// its start on the owner's palace; without a palace nothing happens.
TEST_F(GuildActionTest, PowersArePaidOnlyWhenTheyHappen) {
  struct Case {
    const char* what;
    int32_t code;
    int32_t gold;
    int32_t palaceRages;  // -1: no palace
    int script;           // the note of the script that runs, 0 for none
    int32_t paid;
    const char* told;  // "" when nobody is told
  };
  const Case cases[] = {
      {"rage", 1, kStartGold, 0, 4, kGuildRageCost, ""},
      {"rage too poor", 1, kGuildRageCost - 1, 0, 0, 0, "No gold for the rage"},
      {"rage running", 1, kStartGold, 1, 0, 0, ""},
      {"rage without palace", 1, kStartGold, -1, 0, 0, ""},
      {"assembly", 3, kStartGold, -1, 5, kGuildAssemblyCost, ""},
      {"assembly too poor", 3, kGuildAssemblyCost - 1, -1, 0, 0, "No gold for the assembly"},
      {"extortion", 2, 0, -1, 6, 0, ""},
  };
  gGameSyncTick = 4321;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GSUnit* temple = Camp();
    GSUnit* palace = nullptr;
    if (c.palaceRages >= 0) {
      palace = Alloc(GEUNIT_KIND_BUILDING, kGuildPalace, 0, ZVPoint{500, 500});
      palace->Attributes().Insert(ATTRIB_RageOfKrolmCount, c.palaceRages);
    }
    SetGold(0, c.gold);
    sNotes.clear();
    GS_ClearSeamCallLog();
    Guild(c.code, temple);
    EXPECT_EQ(sNotes, c.script != 0 ? std::vector<std::string>{NoteFor(c.script, temple)} : std::vector<std::string>{});
    EXPECT_EQ(Gold(0), c.gold - c.paid);
    EXPECT_EQ(Logged(TooPoor(c.told)), *c.told != '\0');
    if (palace != nullptr) {
      EXPECT_EQ(palace->GetAttribDef(ATTRIB_RageBeginTime, 0), c.script == 4 ? 4321 : 0);
      palace->Dealloc();
    }
  }
  gGameSyncTick = 0;
  // The free functions alone: no palace, or no script agent, runs nothing.
  sNotes.clear();
  DoRageOfKrolm(Camp());
  GSUnit* plain = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  DoExtortion(plain);
  CallAssembly(plain);
  EXPECT_TRUE(sNotes.empty());
}

// The camp move, the powers and the market day act on buildings only: a
// hero of the sender's, script agent and all, is left alone and unpaid.
TEST_F(GuildActionTest, BuildingActionsIgnoreOtherUnits) {
  GSUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kGuildHero);
  Alloc(GEUNIT_KIND_BUILDING, kGuildPalace, 0, ZVPoint{500, 500});
  const ZVPoint before = hero->GetPos2D();
  for (int32_t code : {0, 1, 2, 3, 10}) Guild(code, hero, ZVPoint{400, 400});
  EXPECT_TRUE(sNotes.empty());
  EXPECT_EQ(Gold(0), kStartGold);
  EXPECT_EQ(hero->GetPos2D().x, before.x);
  EXPECT_EQ(hero->GetPos2D().y, before.y);
}

TEST_F(GuildActionTest, DismissMarksTheUnitAndHandsItToItsScript) {
  GSUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kGuildHero);
  ASSERT_NE(hero->GetAttribDef(ATTRIB_AgentID, 0), 0);
  Guild(5, hero);
  EXPECT_EQ(hero->GetAttribDef(ATTRIB_HasBeenDismissed, 0), 1);
  EXPECT_EQ(sNotes, std::vector<std::string>{NoteFor(3, hero)});
  // A unit without a script agent is left alone.
  GSUnit* plain = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  Guild(5, plain);
  EXPECT_EQ(plain->GetAttribDef(ATTRIB_HasBeenDismissed, 0), 0);
}

// Only the sender's own units: another player's unit is refused with one
// log line and changes nothing, paid or not; gone units and unknown codes
// do nothing.
TEST_F(GuildActionTest, OnlyTheSendersUnitsAreActedOn) {
  GSUnit* theirs = Camp(1);
  theirs->Attributes().Insert(ATTRIB_IsTaxed, 0);
  GSUnit* theirHero = Alloc(GEUNIT_KIND_VEHICLE, kGuildHero, 1);
  {
    LogCapture log;
    Guild(6, theirs);
    Guild(0, theirs, ZVPoint{400, 400});
    Guild(3, theirs);
    Guild(5, theirHero);
    EXPECT_NE(log.Text().find("Guild action 6 on unit " + std::to_string(theirs->GetID()) +
                              " of player 1 refused: sent by player 0"),
              std::string::npos)
        << log.Text();
  }
  EXPECT_EQ(theirs->GetAttribDef(ATTRIB_IsTaxed, -1), 0);
  EXPECT_EQ(theirs->GetPos2D().x, 96);
  EXPECT_EQ(theirHero->GetAttribDef(ATTRIB_HasBeenDismissed, 0), 0);
  EXPECT_TRUE(sNotes.empty());
  EXPECT_EQ(Gold(0), kStartGold);
  EXPECT_EQ(Gold(1), kStartGold);

  GSUnit* mine = Camp();
  mine->Attributes().Insert(ATTRIB_IsTaxed, 0);
  for (int32_t code : {-1, 13, 0x7FFFFFFF}) Guild(code, mine);
  Receive(GuildActionMessage(6, 0xDEAD, ZVPoint{0, 0}));
  EXPECT_EQ(mine->GetAttribDef(ATTRIB_IsTaxed, -1), 0);
  Guild(6, mine);
  EXPECT_EQ(mine->GetAttribDef(ATTRIB_IsTaxed, -1), 1);
}

}  // namespace
