// Player spells: spell units and effect scripts, the spell table's price
// paid only for a spell that took effect, the withdrawals, the illusion,
// and the decoder's refusal of what the sender may not do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "game_misc_globals.h"
#include "gamesynctick.h"
#include "gs_commandlevel_fixture.h"
#include "gs_interfaceservices.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_recruittype.h"
#include "log_capture.h"
#include "obj_container.h"
#include "rgsrnd.h"
#include "spellscontroller.h"
#include "zvfourcc.h"

namespace {

const uint32_t kSplHero = ZVMakeID("AVh1");
const uint32_t kSplTower = ZVMakeID("ABt1");
const uint32_t kSplPalace = ZVMakeID("ABJ1");
const uint32_t kSplBolt = ZVMakeID("WVC1");
const uint32_t kSplIllusionBase = ZVMakeID("CVC1");
constexpr int32_t kSplPrice = 150;
constexpr int32_t kSplBoltSight = 160;
constexpr int32_t kFarseeingPrice = 35;  // the script constant

// Note1 lightning, Note2 healing, Note3 super-charge, Note4 the bolt's
// target, Note5 invisibility.
const char* const kSplScripts =
    "script Lightning_Bolt_Hit(u: agentref)\n  call $Note1(u)\nend\n"
    "script Agrela_Heal_Effect(u: agentref)\n  call $Note2(u)\nend\n"
    "script SuperCharge_Begin(u: agentref)\n  call $Note3(u)\nend\n"
    "script Bolt_Cast(s: agentref, t: agentref)\n  call $Note4(t)\nend\n"
    "script Invisibility_Begin(u: agentref)\n  call $Note5(u)\nend\n"
    "const #SpellCost_Farseeing = 35\n";

class SpellCommandTest : public CommandLevelTest {
 protected:
  std::string Scripts() const override { return kSplScripts; }
  void SetUp() override {
    CommandLevelTest::SetUp();
    AddTestRecruitType(kSplHero, 0, "Ranger");
    AddTestUnitDesc(kSplTower, "Building", GEDESC_UNIT);
    AddTestUnitDesc(kSplPalace, "Building", GEDESC_UNIT);
    // The bolt's description runs its cast script and keeps its sight in
    // the cost multiplier's place.
    AddTestUnitDesc(kSplBolt, "unit", GEDESC_UNIT_ALT).mCleanup.SetGPLProc("Bolt_Cast");
    auto* part = new BuildingDesc;
    std::memcpy(&part->costFactor, &kSplBoltSight, sizeof kSplBoltSight);
    gpUnitTypeList->Find(kSplBolt)->SetGamePart(part);
    AddTestUnitDesc(kSplIllusionBase, "unit", GEDESC_UNIT_ALT);
    // Granted from level 0, so castable without buildings, and every point
    // within casting range: the rights over spells have their own tests.
    for (uint32_t spell :
         {ZVMakeID("Sp11"), ZVMakeID("Sp12"), ZVMakeID("Sp14"), ZVMakeID("Sp15"), ZVMakeID("Sp16"), ZVMakeID("Sp24")})
      SpellsController::SetSpellEntry(SPELL_ENTRY{spell, 0, 0, kSplPrice});
    SetSpellWithinBoundsStandIn([](ZVPoint, int32_t) { return true; });
    auto& strings = controller->mStrings;
    strings[34] = ZVString("Too poor");
    strings[42] = ZVString("Mirrored");
    strings[71] = ZVString("Illusion of %s");
    RGSRnd_ResetTestHook();
  }
  void TearDown() override {
    RGSRnd_ResetTestHook();
    SetSpellWithinBoundsStandIn(nullptr);
    SpellsController::ClearSpellTable();
    CommandLevelTest::TearDown();
  }

  void Cast(uint32_t spell, uint32_t target, int32_t cost = kSplPrice, int32_t player = 0, uint32_t placeholder = 0) {
    Decode(new PlayerSpellMessage(spell, placeholder, player, 100, 100, target, cost));
  }
  // A hero with the hit points given, of player 1 unless said otherwise.
  GenUnit* Hero(int32_t hp, int32_t maxHP, int32_t player = 1, ZVPoint at = {320, 320}) {
    GenUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kSplHero, player, at);
    hero->Attributes().Insert(ATTRIB_HP, hp);
    hero->Attributes().Insert(ATTRIB_MaxHP, maxHP);
    return hero;
  }
  void SetGold(int32_t player, int32_t gold) {
    const int32_t now = Gold(player);
    if (now > gold) players[player]->Spend(ATTRIB_TotalGold, now - gold);
    if (now < gold) players[player]->Earn(ATTRIB_TotalGold, gold - now);
  }
  std::vector<GenUnit*> OfType(uint32_t type) {
    std::vector<GenUnit*> found;
    for (GenUnit* unit : Units(GS_LIST_VEHICLES))
      if (unit->GetDescID() == type) found.push_back(unit);
    return found;
  }
  int32_t SpellSpending() { return players[0]->GetStats().spentOnSpells; }
};

TEST_F(SpellCommandTest, ABuildingGetsASpellUnitAnyOtherTargetTheEffectScript) {
  GenUnit* tower = Alloc(GEUNIT_KIND_BUILDING, kSplTower, 1, ZVPoint{320, 320});
  GenUnit* hero = Hero(30, 30, 1, ZVPoint{160, 160});
  ASSERT_NE(tower->GetAgentID(), 0);
  ASSERT_NE(hero->GetAgentID(), 0);

  Cast(ZVMakeID("Sp12"), tower->GetID());
  ASSERT_EQ(OfType(kSplBolt).size(), 1u);
  GenUnit* bolt = OfType(kSplBolt)[0];
  EXPECT_EQ(bolt->GetPlayer(), 0);
  EXPECT_EQ(bolt->GetAttribDef(ATTRIB_SightRange, -1), kSplBoltSight);
  EXPECT_EQ(Noted(4, tower), 1);  // the bolt's script was given the target
  EXPECT_EQ(Noted(1, tower), 0);
  EXPECT_EQ(Gold(0), kStartGold - kSplPrice);

  Cast(ZVMakeID("Sp12"), hero->GetID());
  EXPECT_EQ(Noted(1, hero), 1);
  EXPECT_EQ(OfType(kSplBolt).size(), 1u);
  EXPECT_EQ(Gold(0), kStartGold - 2 * kSplPrice);
  EXPECT_EQ(SpellSpending(), 2 * kSplPrice);
  EXPECT_EQ(Gold(1), kStartGold);
}

// The table's price, whatever the message says; exactly the price casts.
TEST_F(SpellCommandTest, TheTablePriceIsPaidWhenTheSpellTakesEffect) {
  const struct {
    int32_t gold;
    int32_t messageCost;
    bool cast;
  } cases[] = {
      {kSplPrice, kSplPrice, true}, {kSplPrice - 1, kSplPrice, false}, {kSplPrice, 0, true},
      {kSplPrice, -5, true},     {kSplPrice - 1, 0, false},      {1000, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gold) + " gold, message cost " + std::to_string(c.messageCost));
    GS_ClearSeamCallLog();
    SetGold(0, c.gold);
    GenUnit* hero = Hero(10, 30);
    const uint32_t placeholder = CreatePlaceholderSpell(level.get(), ZVPoint{100, 100});
    ASSERT_NE(placeholder, 0u);
    const int32_t spentBefore = SpellSpending();
    Cast(ZVMakeID("Sp16"), hero->GetID(), c.messageCost, 0, placeholder);
    EXPECT_EQ(level->FindUnitID(placeholder), nullptr);  // gone either way
    EXPECT_EQ(Noted(2, hero), c.cast ? 1 : 0);
    EXPECT_EQ(Gold(0), c.cast ? c.gold - kSplPrice : c.gold);
    EXPECT_EQ(SpellSpending() - spentBefore, c.cast ? kSplPrice : 0);
    EXPECT_EQ(Logged("FeedText Too poor\r"), !c.cast);
  }
}

TEST_F(SpellCommandTest, WithdrawnSpellsAreNotPaid) {
  gGameSyncTick = 777;
  const struct {
    const char* what;
    uint32_t spell;
    std::function<uint32_t()> target;
    const char* feed;
  } cases[] = {
      {"healing at full health", ZVMakeID("Sp16"), [&] { return Hero(30, 30)->GetID(); }, nullptr},
      {"healing above full health", ZVMakeID("Sp16"), [&] { return Hero(31, 30)->GetID(); }, nullptr},
      {"invisibility on the invisible",
       ZVMakeID("Sp11"),
       [&] {
         GenUnit* hero = Hero(30, 30);
         hero->Attributes().Insert(ATTRIB_HasEffectInvisibility, 1);
         return hero->GetID();
       },
       nullptr},
      {"a targeted spell without target", ZVMakeID("Sp16"), [] { return 0u; }, nullptr},
      {"a target gone before the frame",
       ZVMakeID("Sp16"),
       [&] {
         GenUnit* hero = Hero(10, 30);
         const uint32_t id = hero->GetID();
         hero->Dealloc();
         return id;
       },
       nullptr},
      {"a magic mirror",
       ZVMakeID("Sp12"),
       [&] {
         GenUnit* hero = Hero(30, 30);
         hero->Attributes().Insert(ATTRIB_HasEffectMagicMirror, 1);
         return hero->GetID();
       },
       "FeedText Mirrored\r"},
      {"super-charge without a palace", ZVMakeID("Sp15"), [] { return 0u; }, nullptr},
      // The storm's spell unit has no description in this data.
      {"a spell unit that cannot be made", ZVMakeID("Sp14"), [] { return 0u; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GS_ClearSeamCallLog();
    sNotes.clear();
    Cast(c.spell, c.target());
    EXPECT_EQ(Gold(0), kStartGold);
    EXPECT_EQ(SpellSpending(), 0);
    EXPECT_TRUE(sNotes.empty());
    EXPECT_EQ(Logged(c.feed != nullptr ? c.feed : "FeedText Mirrored\r"), c.feed != nullptr);
    EXPECT_FALSE(Logged("FeedText Too poor\r"));
  }

  // With a palace the super-charge begins, once.
  GenUnit* palace = Alloc(GEUNIT_KIND_BUILDING, kSplPalace, 0, ZVPoint{480, 480});
  Cast(ZVMakeID("Sp15"), 0);
  EXPECT_EQ(Noted(3, palace), 1);
  EXPECT_EQ(palace->GetAttribDef(ATTRIB_SuperChargeBeginTime, 0), 777);
  EXPECT_EQ(Gold(0), kStartGold - kSplPrice);
  palace->Attributes().Insert(ATTRIB_SuperChargeActive, 1);
  Cast(ZVMakeID("Sp15"), 0);
  EXPECT_EQ(Noted(3, palace), 1);
  EXPECT_EQ(Gold(0), kStartGold - kSplPrice);
}

TEST_F(SpellCommandTest, AnIllusionCopiesTheTargetForItsOwnerNearIt) {
  GenUnit* hero = Hero(20, 40, 1, ZVPoint{320, 320});
  // The change of type draws the facing first, as every shared unit's set-up
  // does; then x and y: offset (8, 40).
  RGSRnd_ScriptAnswers({0, 40, 72});
  Cast(ZVMakeID("Sp24"), hero->GetID());
  EXPECT_EQ(RGSRnd_DrawCount(), 3);
  GenUnit* illusion = nullptr;
  for (GenUnit* unit : Units(GS_LIST_VEHICLES))
    if (unit->GetAttribDef(ATTRIB_HasEffectIllusionaryHero, 0) == 1) illusion = unit;
  ASSERT_NE(illusion, nullptr);
  EXPECT_EQ(illusion->GetDescID(), kSplHero);
  EXPECT_EQ(illusion->GetPlayer(), 1);  // the target's owner, not the caster
  EXPECT_EQ(illusion->GetAttribDef(ATTRIB_MaxHP, 0), 40);
  EXPECT_EQ(illusion->GetAttribDef(ATTRIB_HP, 0), 40);
  EXPECT_STREQ(static_cast<GSUnit*>(illusion)->GetOverrideName().data(), "Illusion of Ranger");
  const ZVPoint at = illusion->GetPos2D();
  EXPECT_LE(std::abs(at.x - 328) + std::abs(at.y - 360), 32) << at.x << "," << at.y;
  UnitContainer* links = hero->UnitContainers().FindListPtr(100);
  ASSERT_NE(links, nullptr);
  EXPECT_TRUE(links->Exists(illusion));
  EXPECT_EQ(Gold(0), kStartGold - kSplPrice);
  EXPECT_EQ(Gold(1), kStartGold);

  // A name format that does not take the long name is shown as it is.
  controller->mStrings[71] = ZVString("Illusion %d");
  Cast(ZVMakeID("Sp24"), hero->GetID());
  bool plain = false;
  for (GenUnit* unit : Units(GS_LIST_VEHICLES))
    plain |= static_cast<GSUnit*>(unit)->GetOverrideName() == ZVString("Illusion %d");
  EXPECT_TRUE(plain);
}

TEST_F(SpellCommandTest, AnIllusionThatCannotBeMadeOrPlacedIsWithdrawnUnpaid) {
  // At the map's corner, an offset of (-32, -32) points off the map.
  GenUnit* cornered = Hero(20, 40, 1, ZVPoint{8, 8});
  const struct {
    const char* what;
    bool describeBase;
  } cases[] = {
      {"no unit of the illusion's base type", false},
      {"no free place", true},
  };
  gpUnitTypeList->Remove(kSplIllusionBase);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.describeBase) AddTestUnitDesc(kSplIllusionBase, "unit", GEDESC_UNIT_ALT);
    const size_t before = Units(GS_LIST_VEHICLES).size();
    RGSRnd_ScriptAnswers({0, 0, 0});
    Cast(ZVMakeID("Sp24"), cornered->GetID());
    EXPECT_EQ(Units(GS_LIST_VEHICLES).size(), before);
    EXPECT_EQ(Gold(0), kStartGold);
    EXPECT_EQ(SpellSpending(), 0);
    RGSRnd_ResetTestHook();
  }
}

TEST_F(SpellCommandTest, TheDecoderCastsOnlyTheSendersTableSpellsAndRemovesOnlyPlaceholders) {
  GenUnit* hero = Hero(10, 30);
  {
    LogCapture log;
    Cast(ZVMakeID("Sp16"), hero->GetID(), kSplPrice, 1);  // naming player 1; player 0 acts
    EXPECT_NE(log.Text().find("Spell for player 1 sent by player 0 refused"), std::string::npos) << log.Text();
  }
  EXPECT_EQ(Noted(2, hero), 0);
  EXPECT_EQ(Gold(1), kStartGold);
  // No row, or the row's button item in place of its spell.
  for (uint32_t spell : {ZVMakeID("Sp32"), 4411u}) {
    LogCapture log;
    const uint32_t placeholder = CreatePlaceholderSpell(level.get(), ZVPoint{100, 100});
    Cast(spell, hero->GetID(), kSplPrice, 0, placeholder);
    EXPECT_NE(log.Text().find("not in the spell table"), std::string::npos) << spell << log.Text();
    EXPECT_EQ(level->FindUnitID(placeholder), nullptr);
  }
  EXPECT_EQ(Gold(0), kStartGold);

  // A placeholder identifier that names a real unit leaves it alone.
  GenUnit* building = Alloc(GEUNIT_KIND_BUILDING, kSplTower, 0, ZVPoint{480, 480});
  const uint32_t buildingID = building->GetID();
  Cast(ZVMakeID("Sp16"), hero->GetID(), kSplPrice, 0, buildingID);
  EXPECT_NE(level->FindUnitID(buildingID), nullptr);
  EXPECT_EQ(Noted(2, hero), 1);
}

// The price comes from the table built from the script constants, paid
// by the sender; a message naming another caster spends nothing.
TEST_F(SpellCommandTest, TheSendersCastPaysTheTablePriceWhateverTheMessageNames) {
  // Granted without buildings; the price stays the table's.
  const SPELL_ENTRY* row = SpellsController::GetSpellEntry(ZVMakeID("Sp10"));
  ASSERT_NE(row, nullptr);
  SpellsController::SetSpellEntry(SPELL_ENTRY{row->spellID, row->family, 0, row->cost});
  AddTestUnitDesc(ZVMakeID("WVA1"), "unit", GEDESC_UNIT_ALT);  // farseeing's spell unit
  Cast(ZVMakeID("Sp10"), 0, 0);
  EXPECT_EQ(Gold(0), kStartGold - kFarseeingPrice);
  EXPECT_EQ(SpellSpending(), kFarseeingPrice);
  {
    LogCapture log;
    Cast(ZVMakeID("Sp10"), 0, 0, 1);
    EXPECT_NE(log.Text().find("refused"), std::string::npos) << log.Text();
  }
  EXPECT_EQ(Gold(0), kStartGold - kFarseeingPrice);
  EXPECT_EQ(Gold(1), kStartGold);
}

TEST_F(SpellCommandTest, TheSenderMarksTheSpotAtOnceAndTheSpellRunsOnItsFrame) {
  GenUnit* hero = Hero(10, 30);
  RunFrame([&] {
    SendPlayerSpell(static_cast<int32_t>(ZVMakeID("Sp16")), 0, 100, 100, hero->GetID(), 1);
    EXPECT_EQ(OfType(kSpell).size(), 1u);
    EXPECT_EQ(Noted(2, hero), 0);
  });
  RunFrame();
  EXPECT_TRUE(OfType(kSpell).empty());
  EXPECT_EQ(Noted(2, hero), 1);
  EXPECT_EQ(Gold(0), kStartGold - kSplPrice);
}

}  // namespace
