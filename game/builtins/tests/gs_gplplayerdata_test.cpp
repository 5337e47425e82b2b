// The built-ins on a player's treasury, palaces, advisor checks and the
// message feed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "advisorchecks.h"
#include "feed_recorder.h"
#include "game_misc_globals.h"
#include "gplai_imp.h"
#include "gs_builtincall_fixture.h"
#include "gs_player.h"
#include "gs_seamlog.h"
#include "zvstrtbl.h"

namespace {

// Checks what scripts read and change of a player: gold, palaces, the advisor checks and the
// messages in the feed. Tests prepare the player directly through the level, call the built-in
// with a unit of that player, then read the result from the call, the player or the seam log.
// Script texts are installed in the script AI, which outlives a single test, so TearDown() takes
// them out again.
class GplPlayerDataTest : public GSBuiltinCallTest {
 protected:
  // The table is detached before it is released, so the AI does not keep a pointer to a table this
  // fixture has given up. Tests that never call Texts() leave the pointer null and skip this.
  void TearDown() override {
    if (texts != nullptr) {
      GetGplAI_Imp()->SetAIStringTable(nullptr);
      texts->Release();
    }
    GSBuiltinCallTest::TearDown();
  }
  GE_Player& Player(int32_t p) { return *level->GetPlayer(p); }
  // Writes the balance straight into the attributes, past the ceiling the built-in keeps, so a
  // test can start from 2100000.
  void SetGold(int32_t p, int32_t gold) { Player(p).Attributes().Insert(ATTRIB_TotalGold, gold); }
  // The script texts, by index.
  void Texts(std::initializer_list<const char*> lines) {
    // The position in the list is the index scripts use. Call this at most once in a test, since
    // TearDown() releases only the table held last.
    texts = new ZVStringStrTbl();
    for (const char* line : lines) {
      const ZVString text(line);
      texts->Append(&text);
    }
    GetGplAI_Imp()->SetAIStringTable(texts);
  }
  // The feed's entries of the seam log.
  static std::vector<std::string> Feed() {
    std::vector<std::string> lines;
    for (const std::string& entry : GS_SeamCallLog())
      if (entry.rfind("FeedText", 0) == 0 || entry.rfind("FeedColorChange", 0) == 0) lines.push_back(entry);
    return lines;
  }
  ZVStrTbl* texts = nullptr;
};

TEST_F(GplPlayerDataTest, GoldAndPalaceFields) {
  AddTestUnitDesc(ZVMakeID("ABJ2"), "Nothing");
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero, 1);
  SetGold(1, 750);
  auto gold = Call("GetPlayerData", {Ref(hero), Str("GOLD")});
  EXPECT_FALSE(gold->raised) << gold->error;
  EXPECT_EQ(gold->Result()->asINT(), 750);
  // Letter case is ignored, as "GOLD" shows, but a trailing blank makes it another field.
  auto blank = Call("GetPlayerData", {Ref(hero), Str("gold ")});
  EXPECT_EQ(blank->error, "$GetPlayerData() could not get field \"gold \"");
  EXPECT_NE(blank->line, -1);
  // The palace can be read but not set.
  EXPECT_EQ(Call("AdjustPlayerData", {Ref(hero), Str("palace"), Int(1)})->error,
            "$AdjustPlayerData() could not set field \"palace\"");

  // Without a palace the script still gets an agent value: the empty one.
  auto none = Call("GetPlayerData", {Ref(hero), Str("Palace")});
  ASSERT_EQ(none->Result()->isA(), AGENTREF);
  EXPECT_EQ(AgentOf(*none), GplAgentRef::kNullAgentID);
  Agented(GEUNIT_KIND_BUILDING, kPalace, 0, {200, 200});  // another player's
  // This building has another type than kPalace and still counts as a palace. Made before the
  // player's second one, it is the one returned.
  GSUnit* first = Agented(GEUNIT_KIND_BUILDING, ZVMakeID("ABJ2"), 1, {300, 300});
  Agented(GEUNIT_KIND_BUILDING, kPalace, 1, {400, 400});
  auto palace = Call("GetPlayerData", {Ref(hero), Str("palace")});
  ASSERT_EQ(palace->Result()->isA(), AGENTREF);
  EXPECT_EQ(AgentOf(*palace), first->GetAgentID());
}

TEST_F(GplPlayerDataTest, AdjustingGoldKeepsTheCeiling) {
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero, 1);
  struct Case {
    int32_t balance, delta, after;
  };
  // A sum above 2000000 is cut to it: 1999000 + 5000 gives 2000000, and 2100000 - 10 is still
  // above and is cut too. A withdrawal larger than the balance changes nothing, so 300 - 500
  // leaves 300. The huge deltas check the 32-bit limits: 1000 + 2147483000 would not fit, yet must
  // end at the ceiling and not wrap to a negative sum.
  const Case cases[] = {
      {1999000, 5000, 2000000}, {2100000, 10, 2000000},       {2100000, -10, 2000000}, {300, -500, 300},
      {300, -200, 100},         {1000, 2147483000, 2000000},  {1000, INT32_MIN, 1000}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    SetGold(1, c.balance);
    auto call = Call("AdjustPlayerData", {Ref(hero), Str("Gold"), Int(c.delta)});
    EXPECT_FALSE(call->raised) << call->error;
    EXPECT_EQ(Player(1).Balance(ATTRIB_TotalGold), c.after) << c.balance << " + " << c.delta;
  }
}

TEST_F(GplPlayerDataTest, ListPalacesListsEveryPlayersPalaceWithAnAgent) {
  EXPECT_EQ(Call("ListPalaces")->Result()->asLIST().entries(), 0u);
  AddTestUnitDesc(ZVMakeID("ABJ3"), "unit");
  GSUnit* a = Agented(GEUNIT_KIND_BUILDING, kPalace, 0, {200, 200});
  Agented(GEUNIT_KIND_BUILDING, kGuild, 0, {300, 200});
  GSUnit* b = Agented(GEUNIT_KIND_BUILDING, kPalace, 1, {400, 400});
  Alloc(GEUNIT_KIND_BUILDING, ZVMakeID("ABJ3"), 1, {500, 400});  // no agent
  auto call = Call("ListPalaces");
  GplValueList& list = call->Result()->asLIST();
  ASSERT_EQ(list.entries(), 2u);
  EXPECT_EQ(list[0]->asGplAgentRef().GetID(), a->GetAgentID());
  EXPECT_EQ(list[1]->asGplAgentRef().GetID(), b->GetAgentID());
}

TEST_F(GplPlayerDataTest, LocalPlayersChecks) {
  // The calls below name no player and work on the local one, so it has to be set first.
  GameController::Instance()->SetLocalPlayer(1);
  auto* local = static_cast<GS_Player*>(level->GetPlayer(1));
  Call("SetTreasuryValues", {Int(90), Int(250)});
  EXPECT_EQ(local->LowTreasuryCheck().GetTimeout(), 90);
  EXPECT_EQ(local->LowTreasuryCheck().GetAmount(), 250);
  Call("ElvesVoice_SetOperative", {Int(0)});
  Call("DwarvesVoice_SetOperative", {Int(0)});
  EXPECT_TRUE(local->ElvesCheck().isDisabled());
  EXPECT_TRUE(local->DwarvesCheck().isDisabled());
  // Any value but 0 switches a check on. The dwarves' check stays off, which shows that the two
  // are independent.
  Call("ElvesVoice_SetOperative", {Int(7)});
  EXPECT_TRUE(local->ElvesCheck().isEnabled());
  EXPECT_TRUE(local->DwarvesCheck().isDisabled());
}

TEST_F(GplPlayerDataTest, LocalChatMessageNamesTheUnitAndKeepsRefusedFormatsAsText) {
  // Text 0 takes the unit's name. Text 1 asks for a number and a write-back that the call does not
  // supply, so it must not be run as a format.
  Texts({"%s has arrived", "%d%n gold"});
  AddTestUnitDesc(kHero, "Nothing");
  gpUnitTypeList->Find(kHero)->mpLongName = std::make_unique<ZVString>("Knight");
  GSUnit* hero = Agented(GEUNIT_KIND_VEHICLE, kHero, 1);
  // With a name of its own the unit appears as "Brand (Knight)"; the other hero has only the
  // type's name and appears as "Knight".
  hero->SetOverideName(ZVString("Brand"));
  GSUnit* plain = Agented(GEUNIT_KIND_VEHICLE, kHero, 1);
  // Each message is heard by the player it is for.
  FeedRecorder feed(1);
  GS_ClearSeamCallLog();
  EXPECT_FALSE(Call("LocalChatMessage", {Int(1), Int(0), Ref(hero)})->raised);
  Call("LocalChatMessage", {Int(-1), Int(0), Ref(plain)});  // own name is the type's: once
  FeedRecorder::Hear(2);
  Call("LocalChatMessage", {Int(2), Int(0), Int(5)});  // no agent: no name
  FeedRecorder::Hear(1);
  Call("LocalChatMessage", {Int(1), Int(1)});  // refused: shown as it stands
  const std::string colour = "FeedColorChange 1 0x8000FF00 0xFF";
  // Each message logs a colour change and then its text, ended by a carriage return, so four
  // messages make eight entries. The third keeps the blank that stood after the missing name.
  EXPECT_EQ(Feed(), (std::vector<std::string>{colour, "FeedText Brand (Knight) has arrived\r", colour,
                                              "FeedText Knight has arrived\r", colour, "FeedText  has arrived\r",
                                              colour, "FeedText %d%n gold\r"}));
  // Only indexes 0 and 1 exist, so 2 raises an error. Just the start of its text is compared.
  auto missing = Call("LocalChatMessage", {Int(1), Int(2)});
  EXPECT_EQ(missing->line, -1);
  EXPECT_EQ(missing->error.rfind("LocalChatMessage()", 0), 0u);
}

TEST_F(GplPlayerDataTest, ReferencesWithoutUnitRaiseLineMinusOne) {
  // Both built-ins get the same three arguments; the reference is refused first, so the amount
  // that only one of them uses does not matter.
  for (const char* name : {"GetPlayerData", "AdjustPlayerData"}) {
    auto call = Call(name, {UnitlessRef(), Str("gold"), Int(1)});
    EXPECT_EQ(call->line, -1) << name;
    EXPECT_EQ(call->error, std::string(name) + "() was given an agent without a unit");
  }
}

}  // namespace
