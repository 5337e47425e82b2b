// Move orders: step lengths, where each step puts the unit and when the
// order ends, path steps (clamped, early, at once), chasing a target,
// long moves, the walking frames and the givers' refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "mover_fixture.h"

namespace unitimg {
namespace moves {
namespace {

double Cells(zvFixed v) { return v.v / 65536.0; }

// GetMoveStep over (step distance, the unit's move rate, the rate given,
// flags); GetTurnStep over (turn value, rate), wrapping on odd data.
// Rates of 0 or below count as once a frame.
TEST_F(MoverTest, StepLengths) {
  const struct {
    int32_t distance, unitRate, rate;
    int32_t flags;
    double step;
  } moves[] = {
      {32, 100, 100, 0, 1.0},         {32, 100, 100, 0x4000, 0.46875}, {8, 40, 40, 0, 0.3125},
      {8, 25, 25, 0, 0.5},            {16, 40, 40, 0x4000, 0.46875},   {32, 0, 0, 0, 1.0},
      {32, -5, -5, 0, 1.0},           {12, 100, 100, 0x4000, 0.375},
  };
  for (const auto& c : moves) {
    SCOPED_TRACE(std::to_string(c.distance) + " at rate " + std::to_string(c.rate));
    TestIsoUnit* u = Mover(MapPos(5, 5, 0), {.moveRate = c.unitRate, .stepDistance = c.distance});
    EXPECT_EQ(Cells(GetMoveStep(u, c.rate, c.flags)), c.step);
  }
  const struct {
    int32_t value, rate, step;
  } turns[] = {{2, 20, 4}, {2, 30, 2}, {2, 50, 2},  {2, 200, 2},
               {2, 0, 2},  {2, -1, 2}, {3, 10, 15}, {0x40000000, 10, 0x40000000}};
  for (const auto& c : turns) {
    TestIsoUnit* u = Mover(MapPos(5, 5, 0), {.turnValue = c.value});
    EXPECT_EQ(GetTurnStep(u, c.rate, 0), c.step) << c.value << " at rate " << c.rate;
  }
  zvFixed big = zvFixed::FromRaw(-0x20000);
  LimitMaxStep(big);
  EXPECT_EQ(big.v, -30720);
}

// One move from (5, 5) per row: the x of the unit after each step (the
// first one inside the call for a run-at-once move), the order gone after
// the last. y never changes.
TEST_F(MoverTest, MovesStepAndLand) {
  const struct {
    const char* name;
    MoverTraits traits;
    double toX;
    uint32_t flags;
    std::vector<double> xs;
  } cases[] = {
      {"three cells at 1.0", {}, 8, 0, {6, 7, 8}},
      {"at the destination", {}, 5, 0, {5}},
      {"path step passes by the rest", {.stepDistance = 12}, 5.125, 0x4000, {5.375}},
      {"plain move lands", {.stepDistance = 12}, 5.125, 0, {5.125}},
      {"rate 40 at once, step x 50/40", {.moveRate = 40, .stepDistance = 8}, 6, 0x4000, {5.3125, 5.625, 5.9375, 6.25}},
      {"rate 40, then clamped", {.moveRate = 40, .stepDistance = 16}, 6, 0x4000, {5.46875, 5.9375, 6.40625}},
      {"start at once", {}, 7, 0x8000, {6, 7}},
      {"rate 0 takes the plain step", {.moveRate = 0}, 7, 0, {6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestIsoUnit* u = Mover(MapPos(5, 5, 0), c.traits);
    const bool atOnce = (c.flags & 0x8000) || ((c.flags & 0x4000) && c.traits.moveRate <= 50);
    ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Move(u, MapPos(c.toX, 5, 0), 0, c.flags), 1);
    std::vector<double> xs;
    if (atOnce) xs.push_back(Cells(u->GetPos().x));
    for (int32_t i = 0; i < 10 && u->HasOrders(0); ++i) {
      Tick(u, 100);
      xs.push_back(Cells(u->GetPos().x));
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_FALSE(u->HasOrders(0));
    EXPECT_EQ(u->GetPos().y.v, FixedOf(5).v);
  }
}

// A path step is due a frame early: rate 120 gives a first _delta of 70;
// a plain move waits its rate.
TEST_F(MoverTest, PathStepComesAFrameEarly) {
  for (uint32_t flags : {0x4000u, 0u}) {
    TestIsoUnit* u = Mover(MapPos(5, 5, 0), {.moveRate = 120});
    ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Move(u, MapPos(8, 5, 0), 0, flags), 1);
    OrderEntry* move = Top(u, 0);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetDelta(), flags ? 70u : 120u);
    EXPECT_EQ(u->GetPos().x.v, FixedOf(5).v);
  }
}

// With 0x4000 a step's x and y are clamped, z is not: an order carrying a
// longer step (from a record) moves (3, 0, 4) / 5 x 2.0 as (0.46875, 0, 1.6).
TEST_F(MoverTest, PathStepClampsXAndYOnly) {
  TestIsoUnit* u = Mover(MapPos(5, 5, 0));
  auto* move = static_cast<OrderMove*>(u->CreateOrder(kOrderMove));
  move->SetRate(100);
  move->_info = OrderMove::kPathStep;
  move->_dst = MapPos(8, 5, 4);
  move->_move_step = FixedOf(2.0);
  u->AddOrder(0, move);
  Tick(u);
  EXPECT_EQ(u->GetPos().x.v, FixedOf(5).v + 30720);
  EXPECT_EQ(u->GetPos().y.v, FixedOf(5).v);
  EXPECT_NEAR(Cells(u->GetPos().z), 1.6, 1e-4);
}

// A chasing move follows its target while it lives and keeps the last
// position read once it is dead.
TEST_F(MoverTest, ChasingMoveKeepsTheLastDestination) {
  TestIsoUnit* u = Mover(MapPos(5, 5, 0));
  TestIsoUnit* target = Mover(MapPos(9, 5, 0));
  auto* move = static_cast<OrderMove*>(u->CreateOrder(kOrderMove));
  move->SetRate(100);
  move->_targetID = target->GetID();
  u->AddOrder(0, move);
  Tick(u);
  EXPECT_EQ(u->GetPos().x.v, FixedOf(6).v);
  target->SetPos(MapPos(6, 9, 0));
  Tick(u);
  EXPECT_EQ(u->GetPos().x.v, FixedOf(6).v);
  EXPECT_EQ(u->GetPos().y.v, FixedOf(6).v);
  target->MarkAsDead();
  target->SetPos(MapPos(15, 15, 0));
  for (int32_t i = 0; i < 10 && u->HasOrders(0); ++i) Tick(u);
  EXPECT_FALSE(u->HasOrders(0));
  EXPECT_EQ(u->GetPos(), MapPos(6, 9, 0));
}

// 200 cells along both axes: the squares pass 32 bits. Every step is 1.0
// long and the unit lands exactly, after ceil(200 sqrt 2) = 283 steps.
TEST_F(MoverTest, LongMovesStayExact) {
  TestIsoUnit* u = Mover(MapPos(0, 0, 0));
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Move(u, MapPos(200, 200, 0), 0, 0), 1);
  Tick(u);
  EXPECT_NEAR(Cells(u->GetPos().x), 0.70711, 1e-4);
  EXPECT_NEAR(Cells(u->GetPos().y), 0.70711, 1e-4);
  int32_t steps = 1;
  while (u->HasOrders(0) && steps < 400) Tick(u), ++steps;
  EXPECT_EQ(steps, 283);
  EXPECT_EQ(u->GetPos(), MapPos(200, 200, 0));
}

// Each step shows set 1 and advances the walking frame, wrapping after
// the fourth; with 0x80 (an animate order plays the walk) the frame stays.
TEST_F(MoverTest, StepsAdvanceTheWalkingFrames) {
  for (uint32_t flags : {0u, 0x80u}) {
    TestIsoUnit* u = Mover(MapPos(2, 5, 0));
    GE_OrderProcessor::Instance()->GiveOrder_Move(u, MapPos(8, 5, 0), 0, flags);
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 5; ++i) {
      Tick(u);
      EXPECT_EQ(Shown(u), 1u);
      frames.push_back(u->GetIMG()->GetFrame(0));
    }
    EXPECT_EQ(frames, flags ? std::vector<int32_t>(5, 0) : std::vector<int32_t>({1, 2, 3, 0, 1})) << flags;
  }
}

// The world-point giver stands the destination on the terrain.
TEST_F(MoverTest, WorldPointDestinationsStandOnTheTerrain) {
  Hill(6, 3, 2.0);
  TestIsoUnit* u = Mover(MapPos(5, 5, 0));
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Move(u, ZVPoint{6 * 32 + 16, 3 * 32 + 16}, 0, 0), 1);
  auto* move = static_cast<OrderMove*>(Top(u, 0));
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->_dst, MapPos(6.5, 3.5, 2.0));
}

// After every step the missile procedure hears reason 0; one that ends
// the order leaves nothing behind.
TEST_F(MoverTest, MissileProcedureAfterEveryStep) {
  static int32_t calls = 0;
  calls = 0;
  const OrderCProcEntry table[] = {{0x3100,
                                    [](GE_Level*, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) -> int32_t {
                                      EXPECT_EQ(reason, 0);
                                      if (++calls == 2) unit->ClearOrderStack(0);
                                      return 0;
                                    }},
                                   {0, nullptr}};
  GE_OrderProcessor::Instance()->AddCProc(table);
  TestIsoUnit* u = Mover(MapPos(5, 5, 0));
  auto* move = static_cast<OrderMove*>(u->CreateOrder(kOrderMove));
  move->SetRate(100);
  move->_dst = MapPos(9, 5, 0);
  move->_missileCallback.cProcID = 0x3100;
  u->AddOrder(0, move);
  Tick(u);
  Tick(u);
  Tick(u);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(u->GetPos().x.v, FixedOf(7).v);
  EXPECT_FALSE(u->HasOrders(0));
}

// No unit, no movement description, or a unit that is not a vehicle (a
// script can name any): no order; the last is logged.
TEST_F(MoverTest, MoveGiverRefusals) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  TestIsoUnit* still = Unit(kMoverImage, MapPos(5, 5, 0));
  TestIsoUnit* building = Mover(MapPos(8, 8, 0), {}, kMoverImage, GEUNIT_KIND_BUILDING);
  ASSERT_NE(building, nullptr);
  LogCapture log;
  EXPECT_EQ(p->GiveOrder_Move(nullptr, MapPos(1, 1, 0), 0, 0), 0);
  EXPECT_EQ(p->GiveOrder_Move(nullptr, ZVPoint{32, 32}, 0, 0), 0);
  EXPECT_EQ(p->GiveOrder_Move(still, MapPos(1, 1, 0), 0, 0), 0);
  // Flying without a movement description (from a file): the height rule
  // is not reached.
  still->Object().mMovementType = 4;
  EXPECT_EQ(p->GiveOrder_Move(still, ZVPoint{32, 32}, 0, 0), 0);
  GiveTurnWithMoveOrder(level.get(), still, 8, ZVPoint{32, 32}, 0);
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(p->GiveOrder_Move(building, MapPos(1, 1, 0), 0, 0), 0);
  EXPECT_EQ(p->GiveOrder_Move(building, ZVPoint{32, 32}, 0, 0), 0);
  EXPECT_FALSE(still->HasOrders());
  EXPECT_FALSE(building->HasOrders());
  EXPECT_NE(log.Text().find("not a vehicle"), std::string::npos) << log.Text();
}

TEST_F(MoverTest, ProcessorMakesMoveAndTurnOrders) {
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  std::unique_ptr<OrderEntry> turn(p->CreateOrder(kOrderTurn));
  std::unique_ptr<OrderEntry> move(p->CreateOrder(kOrderMove));
  EXPECT_NE(dynamic_cast<OrderTurn*>(turn.get()), nullptr);
  EXPECT_NE(dynamic_cast<OrderMove*>(move.get()), nullptr);
  EXPECT_EQ(move->GetType(), 0u);
}

}  // namespace
}  // namespace moves
}  // namespace unitimg
