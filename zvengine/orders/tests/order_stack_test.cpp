// Order stacks: scheduling on the game tick, the completion protocol and
// the walks that clear or process several orders while procedures change
// the stack under them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "order_probe.h"
#include "unit_fixture.h"

namespace {

using namespace orderprobe;
using Log = std::vector<std::string>;

class OrderStackTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    GE_OrderProcessor::DeleteInstance();
    Reset();
    gGameSyncTick = 0;
    unit = NewUnit();
  }
  void TearDown() override {
    UnitLevelTest::TearDown();  // the units go first: their orders are cleared
    GE_OrderProcessor::DeleteInstance();
    gGameSyncTick = 0;
  }
  TestUnit* NewUnit() { return AttachNewUnit<TestUnit>(level.get()); }
  bool OnOrdr(GenUnit* u) { return orderprobe::OnOrdr(level.get(), u); }
  // The level's check of every frame: 50 ticks on, then the unit's stacks.
  void Frames(int32_t n, GenUnit* u = nullptr) {
    for (int32_t i = 0; i < n; ++i) {
      gGameSyncTick += 50;
      (u ? u : unit)->ProcessAllOrderStacks();
    }
  }
  // Only the step notes of the log.
  static Log Steps() {
    Log steps;
    for (const std::string& e : gLog)
      if (e[0] == 'P') steps.push_back(e);
    return steps;
  }

  TestUnit* unit = nullptr;
};

// Stack 0 runs its top order only, stack 1 every order.
TEST_F(OrderStackTest, StackZeroRunsItsTopAndStackOneRunsAll) {
  for (int32_t stack : {0, 1}) {
    SCOPED_TRACE(stack);
    gLog.clear();
    auto* first = new ProbeOrder(1);
    auto* second = new ProbeOrder(2);
    unit->AddOrder(stack, first);
    unit->AddOrder(stack, second);
    Frames(2);
    if (stack == 0) {
      EXPECT_EQ(Steps(), (Log{"P2:0@50", "P2:0@100"}));
      // Once the top has gone the first steps again.
      unit->GetOrderStack(0)->ClearOrder(second);
      gLog.clear();
      Frames(1);
      EXPECT_EQ(Steps(), (Log{"P1:0@150"}));
    } else {
      EXPECT_EQ(Steps(), (Log{"P2:0@50", "P1:0@50", "P2:0@100", "P1:0@100"}));
    }
    unit->ClearOrderStack(stack);
    gGameSyncTick = 0;
  }
}

// Due when tick - _when (unsigned) reaches _delta: checks every 50 ticks
// find an order of rate 120 given at 1000 at 1150; run at once, it steps
// inside AddOrder and then at 1150. The elapsed time wraps with the tick.
TEST_F(OrderStackTest, AnOrderIsDueWhenItsDeltaHasRunOut) {
  gGameSyncTick = 1000;
  unit->AddOrder(1, new ProbeOrder(1, 120));
  auto* now = new ProbeOrder(2, 120);
  now->AddInfoBits(kOrderRunAtOnce);
  EXPECT_EQ(unit->AddOrder(1, now), now);
  EXPECT_EQ(now->GetInfoBits() & kOrderRunAtOnce, 0u);
  EXPECT_EQ(Steps(), (Log{"P2:0@1000"}));
  gLog.clear();
  Frames(4);
  EXPECT_EQ(Steps(), (Log{"P2:0@1150", "P1:0@1150"}));

  OrderStack stack(unit);
  ProbeOrder wrapped(3);
  wrapped._header._when = 0xFFFFFFF0u;
  wrapped._header._delta = 100;
  gLog.clear();
  gGameSyncTick = 0x53;
  stack.CheckProcessOrder(&wrapped);
  EXPECT_TRUE(Steps().empty());
  gGameSyncTick = 0x54;
  stack.CheckProcessOrder(&wrapped);
  EXPECT_EQ(Steps(), (Log{"P3:0@84"}));
}

// A suspended order and one of type 0 never run; the unit keeps its
// orders and stays on "ORDR" through the level's ticks.
TEST_F(OrderStackTest, SuspendedAndTypelessOrdersNeverRun) {
  auto* suspended = new ProbeOrder(1);
  suspended->Suspend(true);
  auto* typeless = new ProbeOrder(2);
  typeless->SetType(0);
  unit->AddOrder(1, suspended);
  unit->AddOrder(1, typeless);
  ASSERT_TRUE(OnOrdr(unit));
  for (int32_t i = 0; i < 3; ++i) {
    gGameSyncTick += 50;
    level->Process();
  }
  EXPECT_TRUE(Steps().empty());
  EXPECT_TRUE(OnOrdr(unit));
  EXPECT_TRUE(unit->IsOnQuickList(HasOrdersList::kMark));
  suspended->Suspend(false);
  Frames(1);
  EXPECT_EQ(Steps(), (Log{"P1:0@200"}));
}

// NormalComplete: procedure with 2, then 1, then Process(1), deletion;
// ClearOrder: procedure with 1 only. A type-0 order cleared gets no
// Process. An unregistered number counts as a procedure answering 0.
TEST_F(OrderStackTest, CompletionProtocol) {
  OrderStack* stack = unit->CreateOrderStack(1);
  const struct {
    const char* name;
    uint32_t type;
    uint32_t cproc;
    bool complete;  // NormalComplete, else ClearOrder
    Log log;
  } cases[] = {
      {"complete", 100, kNoteProc, true, {"C1:2", "C1:1", "P1:1@0", "~1"}},
      {"clear", 100, kNoteProc, false, {"C1:1", "P1:1@0", "~1"}},
      {"typeless", 0, kNoteProc, false, {"C1:1", "~1"}},
      {"unknown procedure", 100, 0x3999, true, {"P1:1@0", "~1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* order = new ProbeOrder(1, 0, c.cproc);
    unit->AddOrder(1, order);
    order->SetType(c.type);
    gLog.clear();
    if (c.complete) stack->NormalComplete(order);
    else stack->ClearOrder(order);
    EXPECT_EQ(gLog, c.log);
    EXPECT_TRUE(stack->IsEmpty());
  }
}

// A procedure answering non-zero to 2 keeps the order as it was: it is
// due again when its old delta has run out.
TEST_F(OrderStackTest, AProcedureKeepingAnOrderLeavesItsSchedule) {
  gAnswer[2] = 1;
  auto* order = new ProbeOrder(1, 100, kNoteProc);
  order->onStep = [](ProbeOrder* o, OrderStack* s) { s->NormalComplete(o); };
  unit->AddOrder(1, order);  // due at 100
  Frames(2);
  EXPECT_EQ(gLog, (Log{"P1:0@100", "C1:2"}));
  EXPECT_EQ(unit->FindOrderType(1, 100), order);
  gLog.clear();
  Frames(1);  // _when 0, _delta 100: due again at once
  EXPECT_EQ(gLog, (Log{"P1:0@150", "C1:2"}));
}

// A run-at-once order finishing in its first step is gone when AddOrder
// returns: it answers null, and the procedure has seen 2 and 1.
TEST_F(OrderStackTest, AnOrderFinishedInsideAddOrderIsNotReturned) {
  auto* order = new ProbeOrder(1, 0, kNoteProc);
  order->AddInfoBits(kOrderRunAtOnce);
  order->onStep = [](ProbeOrder* o, OrderStack* s) { s->NormalComplete(o); };
  EXPECT_EQ(unit->AddOrder(1, order), nullptr);
  EXPECT_EQ(gLog, (Log{"P1:0@0", "C1:2", "C1:1", "P1:1@0", "~1"}));
  EXPECT_FALSE(unit->HasOrders());
}

// The clearing walks survive a procedure that clears other orders, try
// each order once (one kept on reason 1 stays), and type 5 takes 13 too.
TEST_F(OrderStackTest, ClearingWalks) {
  OrderStack* stack = unit->CreateOrderStack(1);
  // Order 1 (top) clears order 2 when it is cleared.
  static OrderEntry* sVictim = nullptr;
  static const OrderCProcEntry clearer[] = {
      {0x3001,
       [](GE_Level*, GenUnit*, OrderStack* s, OrderEntry*, int32_t reason) {
         if (reason == 1 && sVictim) s->ClearOrder(std::exchange(sVictim, nullptr));
         return 0;
       }},
      {0, nullptr}};
  GE_OrderProcessor::Instance()->AddCProc(clearer);
  auto* p3 = new ProbeOrder(3);
  auto* p2 = new ProbeOrder(2);
  auto* p1 = new ProbeOrder(1, 0, 0x3001);
  for (OrderEntry* o : {static_cast<OrderEntry*>(p3), static_cast<OrderEntry*>(p2), static_cast<OrderEntry*>(p1)}) {
    o->SetType(7);
    unit->AddOrder(1, o);
  }
  sVictim = p2;
  gLog.clear();
  stack->ClearOrderType(7);
  EXPECT_EQ(gLog, (Log{"P2:1@0", "~2", "P1:1@0", "~1", "P3:1@0", "~3"}));
  EXPECT_TRUE(stack->IsEmpty());

  // ClearAllOrders returns although a procedure keeps one order.
  gAnswer[1] = 1;
  unit->AddOrder(1, new ProbeOrder(4));
  auto* kept = new ProbeOrder(5, 0, kNoteProc);
  unit->AddOrder(1, kept);
  gLog.clear();
  stack->ClearAllOrders();
  EXPECT_EQ(gLog, (Log{"C5:1", "P4:1@0", "~4"}));
  EXPECT_EQ(stack->GetFirstOrder(), kept);
  gAnswer[1] = 0;
  stack->ClearAllOrders();

  // Type 5 also clears 13; 13 only 13.
  const struct {
    uint32_t cleared;
    std::vector<uint32_t> left;
  } cases[] = {{5, {12}}, {13, {12, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cleared);
    for (uint32_t type : {5u, 12u, 13u}) {
      auto* o = new ProbeOrder(static_cast<int32_t>(type));
      o->SetType(type);
      unit->AddOrder(1, o);
    }
    stack->ClearOrderType(c.cleared);
    std::vector<uint32_t> left;
    while (OrderEntry* o = stack->GetFirstOrder()) {
      left.push_back(o->GetType());
      stack->RemoveOrder(o);
    }
    EXPECT_EQ(left, c.left);
  }
}

// In a pass over stack 1, an order cleared by an earlier step of the pass
// is not processed.
TEST_F(OrderStackTest, APassSkipsOrdersClearedDuringIt) {
  auto* second = new ProbeOrder(2);
  unit->AddOrder(1, second);
  auto* first = new ProbeOrder(1);
  first->onStep = [second](ProbeOrder* o, OrderStack* s) {
    s->ClearOrder(second);
    o->SetupTimer();
  };
  unit->AddOrder(1, first);
  gLog.clear();
  Frames(1);
  EXPECT_EQ(gLog, (Log{"P1:0@50", "P2:1@50", "~2"}));
}

TEST_F(OrderStackTest, StopUnitDropsMovePathOrdersOfStackZero) {
  for (uint32_t type : {kOrderMovePath, kOrderTurn, kOrderMovePath}) {
    auto* o = new ProbeOrder(static_cast<int32_t>(type));
    o->SetType(type);
    unit->AddOrder(0, o);
  }
  auto* other = new ProbeOrder(9);
  other->SetType(kOrderMovePath);
  unit->AddOrder(1, other);
  StopUnit(unit);
  EXPECT_EQ(unit->GetOrderStack(0)->Count(), 1);
  EXPECT_EQ(unit->FindOrderType(0, kOrderTurn) != nullptr, true);
  EXPECT_EQ(unit->FindOrderType(1, kOrderMovePath), other);
}

}  // namespace
