// The game's order processor: one singleton with the engine's, the kinds it
// makes, the missile sight rule and the mirror rule of explosions.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_misc_globals.h"
#include "gs_clonesignal.h"
#include "gs_delayedorders.h"
#include "gs_orderstack.h"
#include "gslevel_fixture.h"
#include "order_missile.h"
#include "unitdesc_builder.h"
#include "zvfourcc.h"

namespace {

// The engine and the game each have an Instance call, and both must hand out one object of the
// game's class. The casts check the class, the comparisons check that it is the same object.
TEST(GSOrderProcessorTest, InstallReplacesTheEngineProcessorForBothInstances) {
  GE_OrderProcessor::SetInstance(new GE_OrderProcessor);
  GS_OrderProcessor::InstallInstance();
  GE_OrderProcessor* engine = GE_OrderProcessor::Instance();
  EXPECT_NE(dynamic_cast<GS_OrderProcessor*>(engine), nullptr);
  EXPECT_EQ(GS_OrderProcessor::Instance(), engine);

  // A plain engine processor installed later is replaced at the game's
  // next Instance call, and the engine sees the replacement.
  GE_OrderProcessor::SetInstance(new GE_OrderProcessor);
  // The game's call has to come first: the swap happens inside it, so the engine is asked for its
  // instance only afterwards.
  GS_OrderProcessor* game = GS_OrderProcessor::Instance();
  EXPECT_EQ(GE_OrderProcessor::Instance(), game);

  GS_OrderProcessor::DeleteInstance();
  // An instance set through the game's class must also be the one the engine finds, even straight
  // after a delete.
  GS_OrderProcessor::SetInstance(new GS_OrderProcessor);
  EXPECT_NE(dynamic_cast<GS_OrderProcessor*>(GE_OrderProcessor::Instance()), nullptr);
}

// Gives each class check the same signature, so that it fits the isClass column of the table
// below. A null order yields false, and a class derived from T passes too.
template <class T>
bool Is(OrderEntry* order) {
  return dynamic_cast<T*>(order) != nullptr;
}

TEST(GSOrderProcessorTest, CreateOrderMakesTheGameKindsAndLeavesTheRestToTheEngine) {
  GS_OrderProcessor::InstallInstance();
  const struct {
    uint32_t type;
    std::function<bool(OrderEntry*)> isClass;
  } cases[] = {
      {kOrderMove, Is<GS_OrderMove>},
      {kOrderMoveMissile, Is<GS_OrderMoveMissile>},
      {kOrderFollowPath, Is<OrderFollowPath>},
      {kOrderFollowClone, Is<OrderFollowClone>},
      {kOrderCombatSignal, Is<GSOrderCombatSignal>},
      {kOrderDelayedRecruit, Is<GS_DelayedRecruitOrder>},
      {kOrderRubbleRemoval, Is<GS_RubbleRemovalOrder>},
      {kOrderMarketDay, Is<GS_MarketDayOrder>},
      {kOrderResearch, Is<GS_ResearchOrder>},
      {kOrderWizTowerEnchant, Is<GS_WizTowerEnchantOrder>},
      {kOrderGamble, Is<GS_GambleOrder>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // CreateOrder hands over a bare pointer; the unique_ptr frees the order at the end of each
    // case.
    std::unique_ptr<OrderEntry> order(GS_OrderProcessor::Instance()->CreateOrder(c.type));
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(c.isClass(order.get()));
    // The game's kinds carry their number from the start.
    if (c.type != kOrderFollowPath) {
      EXPECT_EQ(order->GetType(), c.type);
    }
  }

  // The capture must start before the call, since the refusal of an unknown type is reported on
  // standard output as well as by the null result.
  testing::internal::CaptureStdout();
  EXPECT_EQ(GS_OrderProcessor::Instance()->CreateOrder(0x4008), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Unable to create order of type '"), std::string::npos);
}

TEST(GSOrderProcessorTest, FindsEveryGameProcedureBesideTheEngines) {
  GS_OrderProcessor::InstallInstance();
  GS_OrderProcessor* p = GS_OrderProcessor::Instance();
  std::vector<OrderCProc> found;
  // The game's procedure numbers must run without a gap from kCProcGSBeginDie to kCProcEndGamble:
  // a number with no procedure stops the test here. It also makes the index in found equal to the
  // number less kCProcGSBeginDie, which the lookups after the loop rely on.
  for (uint32_t n = kCProcGSBeginDie; n <= kCProcEndGamble; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(p->FindCProc(n), nullptr);
    found.push_back(p->FindCProc(n));
  }
  EXPECT_EQ(found[kCProcEndResearch - kCProcGSBeginDie], GS_EndResearch);
  EXPECT_EQ(found[kCProcEndWizTowerEnchant - kCProcGSBeginDie], GS_EndWizTowerEnchant);
  EXPECT_EQ(p->FindCProc(kCProcFinishDie), FinishDie);
  EXPECT_EQ(p->FindCProc(kCProcEndGamble + 1), nullptr);
}

// A refusal is a return of 0, where an order that was given returns 1, as Fire below expects. The
// other arguments are plausible ones, so the null unit is what is being refused.
TEST(GSOrderProcessorTest, EveryGameGiveOperationRefusesANullUnit) {
  GS_OrderProcessor::InstallInstance();
  GS_OrderProcessor* p = GS_OrderProcessor::Instance();
  EXPECT_EQ(p->GiveOrder_FollowClone(nullptr, nullptr, 1, 0), 0);
  EXPECT_EQ(p->GiveOrder_CombatSignal(nullptr, 0, 20, 200, kCProcEndCombatSignal, 1, 0), 0);
  EXPECT_EQ(p->GiveOrder_Delayed(nullptr, 10, kCProcEndMarketDay, kOrderMarketDay, 1), 0);
  EXPECT_EQ(p->GiveOrder_DelayedRecruit(nullptr), 0);
  EXPECT_EQ(p->GiveOrder_Gamble(nullptr), 0);
  EXPECT_EQ(p->GiveOrder_MarketDay(nullptr), 0);
  EXPECT_EQ(p->GiveOrder_Research(nullptr, ZVMakeID("RS01")), 0);
  EXPECT_EQ(p->GiveOrder_RubbleRemoval(nullptr), 0);
  EXPECT_EQ(p->GiveOrder_WizTowerEnchant(nullptr, 1), 0);
}

// Source and target are scripted units (they have agents, so an explosion
// script runs with them); the explosion scripts note each call.
class GSMissileTest : public GSLevelTest {
 protected:
  static constexpr uint32_t kMissile = ZVMakeID("XMi1");
  // A missile type outside the sight rule: in the table below it keeps its target at distance 9
  // although its source has no sight range.
  static constexpr uint32_t kKeeper = ZVMakeID("NPh4");

  // MisNote is registered before the source is returned, because the scripts call it by name.
  // PointBoom takes a coordinate as its second parameter to suit the kPassPoint case; the others
  // take two agents.
  std::string LevelSource() const override {
    Functions().RegisterFunction(ZVString("MisNote"), Note, NULLTYPE, nullptr, nullptr);
    return std::string(kLevelSource) +
           "script Boom(a: agentref, b: agentref)\n"
           "  call $MisNote(a)\n"
           "end\n"
           "script PointBoom(a: agentref, p: coord)\n"
           "  call $MisNote(a)\n"
           "end\n"
           "script MAKE_ATTACK(a: agentref, b: agentref)\n"
           "  call $MisNote(a)\n"
           "end\n";
  }
  void SetUp() override {
    sNotes = 0;
    GSLevelTest::SetUp();
    GS_OrderProcessor::InstallInstance();
    // Kept by address because the mirror test rewrites this type's mCleanup for each case.
    missileDesc = &AddTestUnitDesc(kMissile, "unit");
    AddTestUnitDesc(kKeeper, "unit");
    // Stands in for the explosion when a flight ends, so the sight test sees just the target
    // passed on. The mirror test calls the game's explosion procedure directly and does not go
    // through this callback.
    SetExplodeMissileCallback(Record);
  }
  void TearDown() override {
    SetExplodeMissileCallback(nullptr);
    GSLevelTest::TearDown();
  }

  // A vehicle at the path cell (x, y), 16 world units to a cell.
  GSUnit* At(uint32_t type, int32_t x, int32_t y) {
    // Adding 8 puts the unit in the middle of its cell: cell 2 is at 2 * 16 + 8 = 40.
    return Alloc(GEUNIT_KIND_VEHICLE, type, 0, ZVPoint{x * 16 + 8, y * 16 + 8});
  }
  // The missile's flight order toward target, fired by source.
  GS_OrderMoveMissile* Fire(GenUnit* missile, GenUnit* source, GenUnit* target) {
    EXPECT_EQ(GS_OrderProcessor::Instance()->GiveOrder_MoveMissile(missile, source, target, 0, 0), 1);
    return dynamic_cast<GS_OrderMoveMissile*>(missile->GetOrderStack(0)->GetFirstOrder());
  }

  // Notes the target an explosion was given (null: none).
  static void Record(GenUnit*, GenUnit*, GenUnit* target, ZVPoint) { sExplodedAt = target; }
  static inline GenUnit* sExplodedAt = nullptr;
  static void Note(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { ++sNotes; }
  static inline int32_t sNotes = 0;
  UnitDesc_Engine* missileDesc = nullptr;
};

// Range is compared with distance at the edge: a sight of 40 doubled is 80, which matches 5 cells
// of 16 units, so 5 keeps the target and 6 (96 units) drops it. A missing attribute acts as a
// range of 0, so only distance 0 passes. A dying source does not cause a drop.
TEST_F(GSMissileTest, MissileIsDroppedWhenTheSourceCannotSeeTheTarget) {
  const struct {
    int32_t sight;  // -1: no ATTRIB_SightRange
    int32_t distance;
    uint32_t type;
    bool sourceDying;
    bool removed;
  } cases[] = {
      {40, 5, kMissile, false, false}, {40, 6, kMissile, false, true}, {-1, 1, kMissile, false, true},
      {-1, 0, kMissile, false, false}, {-1, 9, kKeeper, false, false}, {-1, 9, kMissile, true, false},
      // Twice this range does not fit 32 bits: it still sees everything.
      {0x40000000, 9, kMissile, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("sight " + std::to_string(c.sight) + ", distance " + std::to_string(c.distance));
    GSUnit* source = At(kScripted, 2, 2);
    GSUnit* target = At(kScripted, 2 + c.distance, 2);
    ASSERT_EQ(source->Get2DDistanceToUnit(target), c.distance);
    // Removed first so that the -1 rows really have no sight range, whatever the unit was created
    // with.
    source->Attributes().Remove(ATTRIB_SightRange);
    if (c.sight >= 0) source->Attributes().Insert(ATTRIB_SightRange, c.sight);
    if (c.sourceDying) source->MarkAsDead();
    ASSERT_EQ(source->GetHealthState(), c.sourceDying ? 3 : 0);
    GSUnit* missile = At(c.type, 2, 3);
    GS_OrderMoveMissile* flight = Fire(missile, source, target);
    ASSERT_NE(flight, nullptr);
    // Without a movement description the flight ends in this step: the
    // explosion shows whether the order still knew its target.
    sExplodedAt = missile;
    flight->Process(missile, missile->GetOrderStack(0), 0);
    EXPECT_EQ(missile->IsRemoved(), c.removed);
    // sExplodedAt was primed with the missile, which neither outcome expects, so an explosion that
    // never happened fails here instead of passing for a null target.
    EXPECT_EQ(sExplodedAt, c.removed ? nullptr : target);
    // Frees the removed units, so it must follow the last use of missile.
    level->DeallocRemoveList();
  }
}

// A spell is thrown back if the target has the mirror and is not the caster, and the script is an
// ordinary one with no flags. Otherwise the missile explodes and is removed, except that with a
// null or empty script name nothing happens to it.
TEST_F(GSMissileTest, MirrorThrowsSpellsBackAtTheCaster) {
  const struct {
    const char* script;  // null: none
    uint32_t flags;
    bool mirror;
    bool atOwnSource;
    bool reflected;
    bool removed;  // the test units have no set 96: an explosion removes
    bool scripted;
  } cases[] = {
      {"Boom", 0, true, false, true, false, false},
      {"Boom", ScriptCallEntry::kLeaveOutActor, true, false, false, true, false},
      {"Boom", 0, true, true, false, true, false},
      {"Boom", 0, false, false, false, true, true},
      {"PointBoom", ScriptCallEntry::kPassPoint, true, false, false, true, true},
      {"MAKE_ATTACK", 0, true, false, false, true, true},
      {nullptr, 0, true, false, false, false, false},
      {"", 0, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script ? c.script : "no script") + " flags " + std::to_string(c.flags) +
                 (c.mirror ? " mirror" : "") + (c.atOwnSource ? " own source" : ""));
    sNotes = 0;
    // The description is shared by all cases, so script and flags are both set each time; a
    // leftover flag would change the next row.
    missileDesc->mCleanup.SetGPLProc(c.script);
    missileDesc->mCleanup.flags = c.flags;
    GSUnit* source = At(kScripted, 2, 2);
    // In the own-source row one unit plays both parts, so the mirror attribute lands on the caster
    // itself.
    GSUnit* target = c.atOwnSource ? source : At(kScripted, 8, 2);
    if (c.mirror) target->Attributes().Insert(ATTRIB_HasEffectMagicMirror, 1);
    GSUnit* missile = At(kMissile, 6, 2);
    GS_ExplodeMissileCallbackProc(missile, source, target, missile->GetPos2D());
    auto* back = missile->GetOrderStack(0) ? dynamic_cast<GS_OrderMoveMissile*>(
                                                 missile->GetOrderStack(0)->GetFirstOrder())
                                           : nullptr;
    EXPECT_EQ(back != nullptr, c.reflected);
    if (back != nullptr) {
      // The returned missile has the caster as both actor and target. That is the own-source case
      // of the table, so it cannot be reflected a second time, even by a caster with a mirror.
      EXPECT_EQ(back->_actorID, source->GetID());
      EXPECT_EQ(back->_targetID, source->GetID());
    }
    EXPECT_EQ(missile->IsRemoved(), c.removed);
    // The scripts call MisNote once per run, so a count of 1 also rules out a script started
    // twice.
    EXPECT_EQ(sNotes, c.scripted ? 1 : 0);
    level->DeallocRemoveList();
  }
}

}  // namespace
