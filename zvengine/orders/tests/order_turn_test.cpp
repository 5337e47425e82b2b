// Turn orders and the turns that give what follows them: a move, the
// start-walking animation, an init-action.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "mover_fixture.h"

namespace unitimg {
namespace turns {
namespace {

const uint32_t kShoot = ZVMakeID("SHOT");  // fires kMissile
const uint32_t kPunch = ZVMakeID("PNCH");  // no missile
const uint32_t kMissile = ZVMakeID("MSL1");

// A unit whose incoming missile point lies `missileOffset` from it.
class TargetUnit : public TestIsoUnit {
 public:
  using TestIsoUnit::TestIsoUnit;
  bool GetIncomingMissileTarget(GameDescData* missile, netVec3* target) override {
    missileAsked = missile;
    *target = GetPos() + missileOffset;
    return true;
  }
  netVec3 missileOffset;
  GameDescData* missileAsked = nullptr;
};

class TargetLevel : public UnitImgLevel {
 public:
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new TargetUnit(this, kind); }
};

class TurnTest : public MoverTest {
 protected:
  void SetUp() override {
    MoverTest::SetUp();
    level = std::make_unique<TargetLevel>();
    GE_GplHost::SetServerLevel(level.get());
    drawList = new RecordingDrawList;
    level->SetDrawList(drawList);
    GE_ActionDescManager_Init();
    for (uint32_t id : {kShoot, kPunch}) {
      auto* action = static_cast<ActionDesc*>(gpActionTypeList->AllocData(1));
      gpActionTypeList->Add(id, action, true);
      action->GetStd()->mRate = 300;
      action->GetStd()->mIMAGID = 176;  // animated: the init-action stays a while
      action->GetStd()->mMissileID = id == kShoot ? kMissile : 0;
    }
    Desc(kMissile, kMoverImage);
  }
  TargetUnit* Turner(double x, double y, int32_t facing, const MoverTraits& traits = {}, uint32_t image = kMoverImage) {
    auto* u = static_cast<TargetUnit*>(Mover(MapPos(x, y, 0), traits, image));
    u->GetIMG()->SetFacingDir(0, facing);
    return u;
  }
  static OrderTurn* TurnOn(GenUnit* u, int32_t stack) { return dynamic_cast<OrderTurn*>(Top(u, stack)); }
};

// One turn per row, given for family 0 on stack 0: the facing after each
// step (the first inside the call), and the set shown after the first.
// Comparisons take 32 as it is: 30 to 2 passes 32, and 32 to 0 is a turn
// that completes at its first step.
TEST_F(TurnTest, TurnsStepTowardTheFinalDirection) {
  const struct {
    int32_t from, to, turnValue;
    std::vector<int32_t> facings;
    uint32_t firstSet;
  } cases[] = {
      {30, 2, 2, {32, 2}, 178},          {0, 16, 4, {4, 8, 12, 16}, 178}, {16, 0, 4, {12, 8, 4, 0}, 179},
      {32, 0, 2, {0}, 64},               {10, 8, 2, {8}, 64},             {4, 28, 2, {2, 0, 30, 28}, 179},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    TargetUnit* u = Turner(5, 5, c.from, {.turnValue = c.turnValue});
    ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Turn(u, c.to, MapPos(6, 6, 0), 0, 0, 0, 0, nullptr, 0, 0, 0),
              1);
    std::vector<int32_t> facings = {Facing(u)};
    EXPECT_EQ(Shown(u), c.firstSet);
    for (int32_t i = 0; i < 10 && u->HasOrders(0); ++i) {
      Tick(u);
      facings.push_back(Facing(u));
    }
    EXPECT_EQ(facings, c.facings);
    EXPECT_FALSE(u->HasOrders(0));
  }
}

// A part already facing the direction, a unit without a movement
// description, or a stack the unit does not have: no turn.
TEST_F(TurnTest, NoTurnWhenNoneIsNeeded) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  TargetUnit* u = Turner(5, 5, 12);
  EXPECT_EQ(p->GiveOrder_Turn(u, 12, MapPos(6, 6, 0), 0, 0, 0, 0, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(p->GiveOrder_Turn(u, 4, MapPos(6, 6, 0), 0, 3, 0, 0, nullptr, 0, 0, 0), 0);
  auto* still = static_cast<TargetUnit*>(Unit(kMoverImage, MapPos(3, 3, 0)));
  EXPECT_EQ(p->GiveOrder_Turn(still, 4, MapPos(6, 6, 0), 0, 0, 0, 0, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(p->GiveOrder_Turn(nullptr, 4, MapPos(6, 6, 0), 0, 0, 0, 0, nullptr, 0, 0, 0), 0);
  EXPECT_FALSE(u->HasOrders());
  EXPECT_FALSE(still->HasOrders());
}

// While turning: set 178 or 179; with movement flag 0x8 the standing set
// comes first, which stays when the image has no turning sets.
TEST_F(TurnTest, TurningShowsTheTurningSets) {
  const struct {
    uint32_t image, flags, shown;
  } cases[] = {{kMoverImage, 0, 178}, {kMoverImage, 0x8, 178}, {kPlainImage, 0x8, 8}, {kPlainImage, 0, 64}};
  for (const auto& c : cases) {
    TargetUnit* u = Turner(5, 5, 0, {.flags = c.flags}, c.image);
    GE_OrderProcessor::Instance()->GiveOrder_Turn(u, 8, MapPos(6, 6, 0), 0, 0, 0, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(Shown(u), c.shown) << c.image << " flags " << c.flags;
  }
}

// Clearing a turn clears the turning animations (subtype 3), no others.
TEST_F(TurnTest, ClearingATurnClearsTheTurningAnimations) {
  TargetUnit* u = Turner(5, 5, 0);
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  ASSERT_EQ(p->GiveOrder_Turn(u, 16, MapPos(6, 6, 0), 0, 0, 0, 0, nullptr, 0, 0, 0), 1);
  ASSERT_EQ(p->GiveOrder_Animate(u, 0, 1, 0, 0, false, false, 0, 0, 3, 0, 0), 1);
  ASSERT_EQ(p->GiveOrder_Animate(u, 0, 1, 0, 0, false, false, 0, 0, 0, 0, 0), 1);
  u->ClearOrderStack(0);
  OrderStack* s = u->GetNonEmptyOrderStack(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FindOrderSubType(3), nullptr);
  EXPECT_NE(s->FindOrderType(kOrderAnimate, 0), nullptr);
}

// A turn with move hands its flags to the move its procedure gives: a path
// step keeps 0x4000 and is due a frame early (rate 120: 70). Facing the
// direction already, the move comes at once, the same.
TEST_F(TurnTest, TurnWithMoveHandsItsFlagsToTheMove) {
  for (int32_t facing : {0, 8}) {
    SCOPED_TRACE(facing);
    Hill(8, 5, 1.0);
    TargetUnit* u = Turner(5, 5, facing, {.moveRate = 120, .turnValue = 4});
    GiveTurnWithMoveOrder(level.get(), u, 8, ZVPoint{8 * 32 + 16, 5 * 32 + 16}, 0x4000);
    if (facing != 8) {
      ASSERT_NE(TurnOn(u, 0), nullptr);
      EXPECT_EQ(TurnOn(u, 0)->_info, 0x4000u);
      Tick(u);
    }
    EXPECT_EQ(Facing(u), 8);
    ASSERT_EQ(u->GetOrderStack(0)->Count(), 1);
    auto* move = dynamic_cast<OrderMove*>(Top(u, 0));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->_info, 0x4000u);
    EXPECT_EQ(move->GetWhen(), gGameSyncTick);
    EXPECT_EQ(move->GetDelta(), 70u);
    EXPECT_EQ(move->_dst, MapPos(8.5, 5.5, 1.0));
    u->ClearAllOrderStacks();
  }
}

// Starting to walk: set 176 plays once on stack 0, then the move below it
// walks. Facing away, the turn comes first and its procedure starts it.
// Stopping plays set 177 the same way.
TEST_F(TurnTest, StandToWalkPlaysOnceBeforeTheWalk) {
  for (int32_t facing : {8, 4}) {
    SCOPED_TRACE(facing);
    TargetUnit* u = Turner(5, 5, facing);
    GE_OrderProcessor::Instance()->GiveOrder_Move(u, MapPos(9, 5, 0), 0, 0);
    EXPECT_EQ(GiveTurnWithStandToWalkOrder(level.get(), u, ZVPoint{9 * 32, 5 * 32}, 0), 1);
    if (facing != 8) {
      ASSERT_NE(TurnOn(u, 0), nullptr);
      Tick(u);
      EXPECT_EQ(Facing(u), 8);
    }
    EXPECT_EQ(Shown(u), 176u);
    ASSERT_NE(u->FindOrderType(0, kOrderAnimate), nullptr);
    std::vector<std::string> seen;
    for (int32_t i = 0; i < 6; ++i) {
      Tick(u);
      seen.push_back(std::to_string(Shown(u)) + "@" + std::to_string(u->GetPos().x.v >> 16));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"176@5", "176@5", "176@5", "1@6", "1@7", "1@8"}));
    u->ClearAllOrderStacks();
    GiveWalkToStandOrder(level.get(), u);
    EXPECT_EQ(Shown(u), 177u);
    EXPECT_NE(u->FindOrderType(0, kOrderAnimate), nullptr);
  }
}

// A turn with init action at the target of a missile action turns toward
// where the missile will hit; without a missile toward the target, and
// without a target toward the point. When the turn ends the init-action
// follows, and the script the turn held passes to it.
TEST_F(TurnTest, TurnWithInitActionTurnsTowardWhereItActs) {
  const struct {
    const char* name;
    uint32_t action;
    bool withTarget;
    int32_t facing;
    netVec3 dst;
  } cases[] = {
      {"missile point", kShoot, true, 8, MapPos(8, 5, 1)},
      {"target", kPunch, true, 16, MapPos(5, 8, 0)},
      {"point", kShoot, false, 24, MapPos(2.5, 5, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TargetUnit* u = Turner(5, 5, 0, {.turnValue = 4});
    auto* target = static_cast<TargetUnit*>(Mover(MapPos(5, 8, 0)));
    target->missileOffset = MapPos(3, -3, 1);
    const ZVPoint point{2 * 32 + 16, 5 * 32};
    ASSERT_EQ(GiveTurnWithInitActionOrder(level.get(), u, 0, c.action, c.withTarget ? target : nullptr, point, 0), 1);
    OrderTurn* turn = TurnOn(u, 2);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->_final_dir, c.facing);
    EXPECT_EQ(turn->_dst, c.dst);
    EXPECT_EQ(turn->GetSubType(), 1u);
    if (c.action == kShoot && c.withTarget) {
      EXPECT_EQ(target->missileAsked, gpUnitTypeList->Find(kMissile));
    }
    turn->SetGPLScriptID(77);  // as the action order hands it over
    for (int32_t i = 0; i < 10 && TurnOn(u, 2); ++i) Tick(u);
    EXPECT_EQ(Facing(u), c.facing);
    auto* init = dynamic_cast<OrderInitAction*>(u->FindOrderType(2, kOrderInitAction));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->GetGPLScriptID(), 77u);
    EXPECT_EQ(init->_actionID, c.action);
    EXPECT_EQ(init->_targetID, c.withTarget ? target->GetID() : 0u);
    if (!c.withTarget) {
      EXPECT_EQ(init->_loc, (ZVPoint{80, 160}));
    }
  }
}

// Movement flag 0x1 animates the parts while they turn; the animation
// ends with the turn. Facing already, the init-action comes at once.
TEST_F(TurnTest, TurnWithInitActionAnimatesOrActsAtOnce) {
  TargetUnit* u = Turner(5, 5, 0, {.turnValue = 4, .flags = 0x1});
  GiveTurnWithInitActionOrder(level.get(), u, 0, kPunch, nullptr, ZVPoint{9 * 32, 5 * 32}, 0);
  ASSERT_NE(TurnOn(u, 2), nullptr);
  ASSERT_NE(u->GetNonEmptyOrderStack(1), nullptr);
  EXPECT_NE(u->GetNonEmptyOrderStack(1)->FindOrderSubType(3), nullptr);
  Tick(u);
  EXPECT_EQ(TurnOn(u, 2), nullptr);
  EXPECT_EQ(u->FindOrderType(1, kOrderAnimate), nullptr);
  EXPECT_NE(u->FindOrderType(2, kOrderInitAction), nullptr);

  TargetUnit* facing = Turner(5, 9, 8);
  EXPECT_EQ(GiveTurnWithInitActionOrder(level.get(), facing, 0, kPunch, nullptr, ZVPoint{9 * 32, 9 * 32}, 0), 1);
  EXPECT_EQ(TurnOn(facing, 2), nullptr);
  EXPECT_NE(facing->FindOrderType(2, kOrderInitAction), nullptr);
}

// An action without a description gives nothing. A turn that ends without
// an init-action (its target gone, or none could be given) keeps the
// script, so that its clearing wakes it.
TEST_F(TurnTest, TurnWithInitActionRefusals) {
  TargetUnit* u = Turner(5, 5, 0);
  LogCapture log;
  EXPECT_EQ(GiveTurnWithInitActionOrder(level.get(), u, 0, ZVMakeID("NONE"), nullptr, ZVPoint{9 * 32, 5 * 32}, 0), 0);
  EXPECT_FALSE(u->HasOrders());
  EXPECT_NE(log.Text().find("no action description"), std::string::npos) << log.Text();

  // A gone target, and a part family the image lacks (no init-action).
  const struct {
    uint32_t targetID, partID;
  } ends[] = {{0x7654, 0}, {0, 5}};
  for (const auto& e : ends) {
    OrderTurn held;
    held.SetType(kOrderTurn);
    held._actionID = kPunch;
    held._targetID = e.targetID;
    held._partID = e.partID;
    held.SetGPLScriptID(77);
    EXPECT_EQ(TurnWithInitActionCallback(level.get(), u, nullptr, &held, kOrderReasonComplete), 0);
    EXPECT_EQ(held.GetGPLScriptID(), 77u) << e.targetID;
    EXPECT_EQ(u->FindOrderType(2, kOrderInitAction), nullptr);
  }
}

}  // namespace
}  // namespace turns
}  // namespace unitimg
