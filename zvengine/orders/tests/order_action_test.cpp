// Action orders: when an action starts, what it clears, its animation and
// its effect (once), repeating, targets that go away, an unknown action,
// and the script agent handed on when the action order is cleared.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "gamesynctick.h"
#include "order_probe.h"
#include "unitimg_fixture.h"

namespace unitimg {
namespace {

const uint32_t kAttack = ZVMakeID("ATCK");  // animated (set 0x10, three frames)
const uint32_t kZap = ZVMakeID("ZAP ");     // no animation set
const uint32_t kMissile = ZVMakeID("MSL1");
const uint32_t kEffector = ZVMakeID("EFCT");
const uint32_t kStartPhase = ZVMakeID("ASTR");
const uint32_t kEffectPhase = ZVMakeID("AEFF");
constexpr uint32_t kAttackSet = 0x10;
constexpr uint32_t kActionRate = 500;

// The unit with its sounds and finished actions noted.
class ActionUnit : public TestIsoUnit {
 public:
  using TestIsoUnit::TestIsoUnit;
  bool PlaySnd(uint32_t phase, uint32_t, float) override {
    phases.push_back(phase);
    return false;
  }
  void ActionComplete(OrderEntry* order) override {
    completed.push_back(order ? order->GetType() : 0);
    TestIsoUnit::ActionComplete(order);
  }
  int32_t Count(uint32_t phase) const { return static_cast<int32_t>(std::count(phases.begin(), phases.end(), phase)); }

  std::vector<uint32_t> phases;
  std::vector<uint32_t> completed;  // the type of each order ActionComplete was given
};

class ActionLevel : public UnitImgLevel {
 public:
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new ActionUnit(this, kind); }
};

// Missile flights are noted, not given.
struct Flight {
  GenUnit* missile;
  GenUnit* actor;
  GenUnit* target;
  ZVPoint point;
};
class MissileNotingProcessor : public GE_OrderProcessor {
 public:
  using GE_OrderProcessor::GiveOrder_MoveMissile;
  int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, GenUnit* target, uint32_t, uint32_t) override {
    flights.push_back({missile, actor, target, {}});
    return 0;
  }
  int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, ZVPoint point, uint32_t, uint32_t) override {
    flights.push_back({missile, actor, nullptr, point});
    return 0;
  }
  std::vector<Flight> flights;
};

class ActionOrderTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    level = std::make_unique<ActionLevel>();
    GE_GplHost::SetServerLevel(level.get());
    drawList = new RecordingDrawList;
    level->SetDrawList(drawList);
    processor = new MissileNotingProcessor;
    GE_OrderProcessor::SetInstance(processor);
    orderprobe::Reset();
    gGameSyncTick = 1000;

    Image(1).Set(IsoGenUnit::kSetDefault).Subset().Frame({ZVImageBuilder::Sprite(1)}).Frame(
        {ZVImageBuilder::Sprite(1)});
    Image(1).Set(kAttackSet).Subset().Frame({ZVImageBuilder::Sprite(1)}).Frame({ZVImageBuilder::Sprite(1)}).Frame(
        {ZVImageBuilder::Sprite(1)});
    Tile(1, 10, 20, 5, 18);
    Open();
    Desc(kMissile, 1);

    GE_ActionDescManager_Init();
    Action(kAttack, kAttackSet);
    Action(kZap, 0);
  }
  void TearDown() override {
    level.reset();
    GE_OrderProcessor::DeleteInstance();
    UnitImgTest::TearDown();
  }
  static ActionDesc_Std_Engine* Action(uint32_t id, uint32_t set) {
    auto* action = static_cast<ActionDesc*>(gpActionTypeList->AllocData(1));
    gpActionTypeList->Add(id, action, true);
    ActionDesc_Std_Engine* e = action->GetStd();
    e->mIMAGID = set;
    e->mRate = kActionRate;
    e->mMissileID = kMissile;
    e->mEffectorID = kEffector;
    e->mStartPhase = kStartPhase;
    e->mEffectPhase = kEffectPhase;
    e->mScriptCall.cProcID = orderprobe::kNoteProc;
    return e;
  }
  ActionUnit* Actor(double x = 5, double y = 5) { return static_cast<ActionUnit*>(Unit(1, MapPos(x, y, 0))); }
  // Ticks pass in steps of `step`, the unit's stacks processed after each.
  static void Run(GenUnit* unit, uint32_t ticks, uint32_t step = 100) {
    for (uint32_t t = 0; t < ticks; t += step) {
      gGameSyncTick += step;
      unit->ProcessAllOrderStacks();
    }
  }
  int32_t Effects(TestIsoUnit* u) const { return static_cast<int32_t>(u->added.size()); }
  // A plain order of the type and subtype on the stack; due only far away.
  static OrderEntry* Plain(GenUnit* unit, int32_t stack, uint32_t type, uint32_t subType = 0) {
    auto* o = new OrderEntry;
    o->SetType(type);
    o->SetSubType(subType);
    o->SetRate(1000000);
    unit->AddOrder(stack, o);
    return o;
  }

  MissileNotingProcessor* processor = nullptr;
};

// On itself the action needs no turn: the init-action plays the attack on
// stack 2 at once; the effect comes once, at the marker of the last frame
// (a second marker adds nothing), the unit hears of the end, and the
// action order completes at its next step.
TEST_F(ActionOrderTest, ActionOnItselfPlaysOnceAndMakesItsEffectOnce) {
  ActionUnit* u = Actor();
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  ASSERT_EQ(p->GiveOrder_Action(u, 0, kAttack, u, {}, 0, 0), 1);
  auto* action = static_cast<OrderAction*>(u->FindOrderType(1, kOrderAction));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetRate(), kActionRate);
  EXPECT_EQ(action->_targetID, u->GetID());
  EXPECT_NE(action->_info & OrderAction::kIssued, 0u);

  auto* init = static_cast<OrderInitAction*>(u->FindOrderType(2, kOrderInitAction));
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init->GetWhat(), 0x150u);
  EXPECT_EQ(init->GetRate(), 100u);
  EXPECT_EQ(init->GetCallbackCProc(), kCProcCompleteAction);
  EXPECT_EQ(init->_markerCallback.cProcID, kCProcCreateActionEffect);
  EXPECT_EQ(u->GetIMG()->GetDisplaySet(0), kAttackSet);
  EXPECT_EQ(u->Count(kStartPhase), 1);
  EXPECT_EQ(Effects(u), 0);

  for (int32_t i = 0; i < 5 && Effects(u) == 0; ++i) Run(u, 100);
  ASSERT_EQ(Effects(u), 1);
  EXPECT_EQ(u->added[0], (EffectorCall{kEffector, 0, 0, 0, YND_DEFAULT, {}}));
  ASSERT_EQ(processor->flights.size(), 1u);
  EXPECT_EQ(processor->flights[0].actor, u);
  EXPECT_EQ(processor->flights[0].target, u);
  EXPECT_EQ(u->Count(kEffectPhase), 1);
  EXPECT_EQ(orderprobe::gLog, std::vector<std::string>{"C0:2"});
  ASSERT_EQ(u->FindOrderType(2, kOrderInitAction), init);
  u->GetOrderStack(2)->DoOrderCallback(init, &init->_markerCallback, kOrderReasonMarker);
  EXPECT_EQ(Effects(u), 1);
  EXPECT_EQ(processor->flights.size(), 1u);

  Run(u, 200);
  EXPECT_TRUE(u->IsOrderStackEmpty(2));
  EXPECT_EQ(u->completed, std::vector<uint32_t>{kOrderInitAction});
  EXPECT_NE(u->FindOrderType(1, kOrderAction), nullptr);
  Run(u, kActionRate);
  EXPECT_EQ(u->FindOrderType(1, kOrderAction), nullptr);
  EXPECT_EQ(Effects(u), 1);
}

// Without an animation set there is nothing to play: the effect and the
// end come inside the call that gave the init-action.
TEST_F(ActionOrderTest, ActionWithoutAnimationEndsInsideTheGivingCall) {
  ActionUnit* u = Actor();
  ActionUnit* target = Actor(8, 5);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_InitAction(u, 0, kZap, target, {}, 0, 0), 1);
  EXPECT_TRUE(u->IsOrderStackEmpty(2));
  EXPECT_EQ(Effects(u), 1);
  ASSERT_EQ(processor->flights.size(), 1u);
  EXPECT_EQ(processor->flights[0].target, target);
  EXPECT_EQ(u->completed, std::vector<uint32_t>{kOrderInitAction});
}

// A body action clears the follow orders and waits for the movement stack
// to empty; a part action (flag 4) keeps following and stops the path.
TEST_F(ActionOrderTest, BodyActionWaitsForMovementPartActionStopsIt) {
  struct Case {
    uint32_t flags;
    bool followKept, pathKept, startsAtOnce;
  } cases[] = {{0, false, true, false}, {4, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ActionUnit* u = Actor();
    ActionUnit* target = Actor(9, 9);
    Plain(u, 1, kOrderFollowPath);
    Plain(u, 0, kOrderMovePath);
    ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Action(u, 0, kZap, target, {}, 0, c.flags), 1);
    EXPECT_EQ(u->FindOrderType(1, kOrderFollowPath) != nullptr, c.followKept);
    EXPECT_EQ(u->FindOrderType(0, kOrderMovePath) != nullptr, c.pathKept);
    EXPECT_EQ(Effects(u), c.startsAtOnce ? 1 : 0);
    Run(u, 300);
    EXPECT_EQ(Effects(u), c.startsAtOnce ? 1 : 0);
    u->ClearOrderStack(0);
    Run(u, 100);
    EXPECT_EQ(Effects(u), 1);
  }
}

// Flag 1: the action starts again every rate and never completes.
TEST_F(ActionOrderTest, RepeatingActionStartsEveryRate) {
  ActionUnit* u = Actor();
  ActionUnit* target = Actor(9, 9);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Action(u, 0, kZap, target, {}, 0, 1), 1);
  EXPECT_EQ(Effects(u), 1);
  Run(u, 4 * kActionRate);
  EXPECT_EQ(Effects(u), 5);
  auto* action = static_cast<OrderAction*>(u->FindOrderType(1, kOrderAction));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->_info & OrderAction::kIssued, 0u);
}

// A target gone before the start ends the action order normally (its
// procedure hears reason 2); one gone before the marker leaves no effect.
TEST_F(ActionOrderTest, TargetGoneEndsTheActionOrItsEffect) {
  ActionUnit* u = Actor();
  ActionUnit* target = Actor(9, 9);
  Plain(u, 0, kOrderMovePath);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Action(u, 0, kAttack, target, {}, 0, 0), 1);
  OrderEntry* action = u->FindOrderType(1, kOrderAction);
  ASSERT_NE(action, nullptr);
  action->SetCallbackCProc(orderprobe::kNoteProc);
  action->SetUserData(5);
  target->Dealloc();
  u->ClearOrderStack(0);
  Run(u, 100);
  EXPECT_EQ(u->FindOrderType(1, kOrderAction), nullptr);
  EXPECT_EQ(orderprobe::gLog, (std::vector<std::string>{"C5:2", "C5:1"}));
  EXPECT_TRUE(u->IsOrderStackEmpty(2));

  ActionUnit* other = Actor(9, 9);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_InitAction(u, 0, kAttack, other, {}, 0, 0), 1);
  other->Dealloc();
  Run(u, 500);
  EXPECT_TRUE(u->IsOrderStackEmpty(2));
  EXPECT_EQ(Effects(u), 0);
  EXPECT_TRUE(processor->flights.empty());
  EXPECT_EQ(u->completed, std::vector<uint32_t>{kOrderInitAction});
}

// An action message can name any identifier: no order, answer 0.
TEST_F(ActionOrderTest, UnknownActionGivesNoOrder) {
  ActionUnit* u = Actor();
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  EXPECT_EQ(p->GiveOrder_Action(u, 0, ZVMakeID("NONE"), u, {}, 0, 0), 0);
  EXPECT_EQ(p->GiveOrder_InitAction(u, 0, ZVMakeID("NONE"), u, {}, 0, 0), 0);
  EXPECT_FALSE(u->HasOrders());
}

// Cleared, the action order hands its script agent to the init-action it
// started, or to a turn that will start one (subtype 1), on stack 2.
TEST_F(ActionOrderTest, ClearedActionHandsItsAgentOn) {
  ActionUnit* u = Actor();
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Action(u, 0, kAttack, u, {}, 0, 0), 1);
  u->FindOrderType(1, kOrderAction)->SetGPLScriptID(77);
  u->ClearOrderType(1, kOrderAction);
  OrderEntry* init = u->FindOrderType(2, kOrderInitAction);
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init->GetGPLScriptID(), 77u);
  init->SetGPLScriptID(0);

  ActionUnit* turning = Actor(9, 9);
  Plain(turning, 0, kOrderMovePath);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Action(turning, 0, kAttack, u, {}, 0, 0), 1);
  OrderEntry* starts = Plain(turning, 2, kOrderTurn, 1);
  OrderEntry* plainTurn = Plain(turning, 2, kOrderTurn, 0);
  turning->FindOrderType(1, kOrderAction)->SetGPLScriptID(78);
  turning->ClearOrderType(1, kOrderAction);
  EXPECT_EQ(starts->GetGPLScriptID(), 78u);
  EXPECT_EQ(plainTurn->GetGPLScriptID(), 0u);
  starts->SetGPLScriptID(0);
}

}  // namespace
}  // namespace unitimg
