// Missiles: the arc's launch values and velocities (against the plain
// 32-bit definition for near targets, and landing where aimed for far
// ones), refused arcs falling back to the straight missile, homing, the
// givers' refusals, the explosions and a fired missile end to end.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mover_fixture.h"
#include "order_missile.h"
#include "zvfixedlp.h"

namespace unitimg {
namespace missiles {
namespace {

struct Explosion {
  GenUnit* missile;
  GenUnit* actor;
  GenUnit* target;
  ZVPoint point;
};
std::vector<Explosion> gExplosions;
void RecordExplosion(GenUnit* missile, GenUnit* actor, GenUnit* target, ZVPoint point) {
  gExplosions.push_back({missile, actor, target, point});
}

double Cells(zvFixed v) { return v.v / 65536.0; }

class MissileTest : public MoverTest {
 protected:
  void SetUp() override {
    MoverTest::SetUp();
    gExplosions.clear();
    SetExplodeMissileCallback(RecordExplosion);
  }
  void TearDown() override {
    SetExplodeMissileCallback(nullptr);
    gParabolaAngle = 60;
    gParabolaGravity = 8;
    MoverTest::TearDown();
  }
  static GE_OrderProcessor* P() { return GE_OrderProcessor::Instance(); }
  template <class T>
  static T* TopAs(GenUnit* unit) {
    return dynamic_cast<T*>(Top(unit, 0));
  }
  // Ticks a frame at a time until the movement stack is empty; the frames.
  static int32_t FlyOut(GenUnit* missile, int32_t limit = 400) {
    int32_t frames = 0;
    while (missile->HasOrders(0) && frames < limit) Tick(missile, 50), ++frames;
    return frames;
  }
};

// The arc as the plain definition gives it, every value a 32-bit 16.16
// word, with the default angle and gravity.
struct PlainArc {
  int32_t vx, vy, vz;
  bool falling;
};
PlainArc PlainArcTo(const netVec3& d) {
  const int32_t tan = FixedDiv(sinTable[42], cosTable[42]);
  const int32_t cot = FixedDiv(0x10000, tan), g = 0x4000;
  const int32_t h = FixedSqrt(static_cast<uint32_t>(FixedMul(d.x.v, d.x.v) + FixedMul(d.y.v, d.y.v)), 16);
  const int32_t numerator = FixedMul(-g, FixedMul(h, h));
  const int32_t denominator = FixedMul(0x20000, FixedMul(FixedMul(cot, cot), d.z.v) - FixedMul(cot, h));
  const int32_t w = FixedSqrt(static_cast<uint32_t>(FixedDiv(numerator, denominator)), 16);
  const int32_t u = FixedMul(cot, w);
  const int32_t end = w + FixedMul(-g, FixedDiv(h, u));
  return {FixedDiv(FixedMul(d.x.v, u), h), FixedDiv(FixedMul(d.y.v, u), h), w, end < 0};
}

TEST_F(MissileTest, LaunchValuesOfTheDefaults) {
  ParabolaLaunch l;
  ASSERT_TRUE(GE_ParabolaLaunchValues(&l));
  EXPECT_EQ(l.i, 42);
  EXPECT_EQ(l.sine, 56212);
  EXPECT_EQ(l.cosine, 33692);
  EXPECT_EQ(l.tan, 109340);
  EXPECT_NEAR(l.tan / 65536.0, 1.6684, 1e-4);
  EXPECT_EQ(l.cot, 39280);
  EXPECT_EQ(l.g, 16384);
}

// Angles that launch flat or straight up (or beyond) and gravity that
// pulls nothing down give no arc: the vector form answers 0, the point form flies the
// straight missile without flags.
TEST_F(MissileTest, BadSettingsGiveTheStraightMissile) {
  const struct {
    int32_t angle, gravity;
  } cases[] = {{0, 8}, {90, 8}, {120, 8}, {-30, 8}, {60, 0}, {60, -8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle) + " degrees, gravity " + std::to_string(c.gravity));
    gParabolaAngle = c.angle;
    gParabolaGravity = c.gravity;
    ParabolaLaunch l;
    EXPECT_FALSE(GE_ParabolaLaunchValues(&l));
    TestIsoUnit* m = Mover(MapPos(2.5, 5.5, 0));
    EXPECT_EQ(P()->GiveOrder_PhysicsMissile(m, nullptr, MapPos(12.5, 5.5, 0), 0, 0x10), 0);
    EXPECT_FALSE(m->HasOrders(0));
    EXPECT_EQ(P()->GiveOrder_PhysicsMissile(m, nullptr, ZVPoint{12 * 32 + 16, 5 * 32 + 16}, 0, 0x10), 1);
    auto* straight = TopAs<OrderMoveMissile>(m);
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->GetType(), kOrderMoveMissile);
    EXPECT_EQ(straight->_info, 0u);
  }
}

// Near targets get the plain definition's bits exactly, above, below and
// on the level of the missile, in every direction.
TEST_F(MissileTest, NearArcsAreThePlainDefinition) {
  const netVec3 from = MapPos(10, 10, 1);
  const netVec3 to[] = {MapPos(20, 10, 1), MapPos(13, 14, 2.5), MapPos(4, 8, 0), MapPos(10.5, 9.75, 1.25),
                        MapPos(10, 1, -3)};
  for (const netVec3& d : to) {
    SCOPED_TRACE(std::to_string(Cells(d.x)) + ", " + std::to_string(Cells(d.y)));
    TestIsoUnit* m = Mover(from);
    ASSERT_EQ(P()->GiveOrder_PhysicsMissile(m, nullptr, d, 0, 0x100), 1);
    auto* arc = TopAs<OrderPhysicsMissile>(m);
    ASSERT_NE(arc, nullptr);
    const PlainArc want = PlainArcTo(d - from);
    EXPECT_EQ(arc->_vel.x.v, want.vx);
    EXPECT_EQ(arc->_vel.y.v, want.vy);
    EXPECT_EQ(arc->_vel.z.v, want.vz);
    EXPECT_EQ(arc->_acc, MapPos(0, 0, -0.25));
    EXPECT_EQ(arc->_info, want.falling ? 0x101u : 0x100u);
  }
}

// Same height, 10 cells: it comes down onto the target, stepping every
// frame, and explodes at the first frame at or below the target's height
// while not climbing, with the actor, no target and the point in world
// units.
TEST_F(MissileTest, BallisticFlightExplodesOnTheWayDown) {
  TestIsoUnit* actor = Mover(MapPos(1, 1, 0));
  TestIsoUnit* m = Mover(MapPos(4.5, 5.5, 0), {}, kMissileImage);
  ASSERT_EQ(P()->GiveOrder_PhysicsMissile(m, actor, MapPos(14.5, 5.5, 0), 0, 0), 1);
  auto* arc = TopAs<OrderPhysicsMissile>(m);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->GetType(), kOrderPhysicsMissile);
  EXPECT_EQ(arc->GetRate(), 0u);
  EXPECT_EQ(arc->_info, 1u);
  EXPECT_EQ(arc->GetActorID(), actor->GetID());
  EXPECT_EQ(arc->_targetID, 0u);
  EXPECT_EQ(arc->GetCallbackCProc(), kCProcPhysicsMissile);

  const double step = Cells(arc->_vel.x);
  std::vector<double> heights;
  zvFixed climb = arc->_vel.z;
  while (m->HasOrders(0) && heights.size() < 200) {
    ASSERT_TRUE(gExplosions.empty());
    climb = climb + zvFixed::FromRaw(-0x4000);  // the speed after this frame
    Tick(m, 50);
    heights.push_back(Cells(m->GetPos().z));
    EXPECT_EQ(Shown(m), 1u);
  }
  ASSERT_GE(heights.size(), 3u);
  EXPECT_LE(heights.back(), 0.0);
  EXPECT_LE(climb.v, 0);
  for (size_t i = 0; i + 1 < heights.size(); ++i) EXPECT_GT(heights[i], 0.0) << i;
  // Position before speed each frame: the height is met up to two frames'
  // travel beyond the target; the missile lands on the target.
  EXPECT_GT(step, 0.5);
  EXPECT_EQ(m->GetPos(), MapPos(14.5, 5.5, 0));
  ASSERT_EQ(gExplosions.size(), 1u);
  EXPECT_EQ(gExplosions[0].point, (ZVPoint{14 * 32 + 16, 5 * 32 + 16}));
  EXPECT_EQ(gExplosions[0].missile, m);
  EXPECT_EQ(gExplosions[0].actor, actor);
  EXPECT_EQ(gExplosions[0].target, nullptr);
  EXPECT_EQ(gExplosions[0].point, m->GetPos2D());
}

// Far targets: the squares pass 16.16 from 182 cells on, and the arc still
// comes down falling where it was aimed (within two frames' travel, as
// near ones).
TEST_F(MissileTest, FarTargetsStillArriveFalling) {
  const netVec3 from = MapPos(1, 1, 0);
  const struct {
    double x, y, z;
  } cases[] = {{11, 1, 0}, {201, 1, 0}, {151, 151, 0}, {1, -189, 2}, {301, 1, -5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    TestIsoUnit* m = Mover(from);
    const netVec3 to = MapPos(c.x, c.y, c.z);
    ASSERT_EQ(P()->GiveOrder_PhysicsMissile(m, nullptr, to, 0, 0), 1);
    OrderPhysicsMissile flight = *TopAs<OrderPhysicsMissile>(m);
    EXPECT_EQ(flight._info, 1u);
    const double step = std::hypot(Cells(flight._vel.x), Cells(flight._vel.y));
    int32_t frames = 0;
    do {
      flight.UpdatePhysicalData();
    } while (!(flight._vel.z.v <= 0 && flight._pos.z <= to.z) && ++frames < 1000);
    EXPECT_NEAR(Cells(flight._pos.x), c.x, 2 * step);
    EXPECT_NEAR(Cells(flight._pos.y), c.y, 2 * step);
    m->ClearOrderStack(0);
  }
}

// Wherever it is aimed, near or far, above or below, the arc lands on its
// destination.
TEST_F(MissileTest, ArcsLandWhereAimed) {
  const netVec3 from = MapPos(1.5, 1.5, 0);
  const struct {
    double x, y, z;
  } cases[] = {{3.5, 1.5, 0}, {11.5, 1.5, 0}, {15.25, 9.75, 1.5}, {9.5, 20.5, -2}, {40.5, 33.5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    gExplosions.clear();
    TestIsoUnit* m = Mover(from, {}, kMissileImage);
    const netVec3 to = MapPos(c.x, c.y, c.z);
    ASSERT_EQ(P()->GiveOrder_PhysicsMissile(m, nullptr, to, 0, 0), 1);
    FlyOut(m);
    ASSERT_EQ(gExplosions.size(), 1u);
    EXPECT_EQ(m->GetPos(), to);
    EXPECT_EQ(gExplosions[0].point, m->GetPos2D());
  }
}

// No arc reaches a destination straight above or below, or one whose
// slope is at least 0.9 of the launch tangent (1.5015): the vector form
// answers 0, the point and target forms fly the straight missile without
// flags to the same point, the target not followed.
TEST_F(MissileTest, SteepDestinationsFallBackToTheStraightMissile) {
  Hill(6, 5, 2.0);
  const ZVPoint top{6 * 32 + 16, 5 * 32 + 16};  // (6.5, 5.5, 2.0)
  const struct {
    double x, z;
    bool arc;
  } cases[] = {{6.5, 0, false}, {6.5, 4, false}, {5.5, 0, false}, {5.5, 0.49, false}, {5.5, 0.6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    TestIsoUnit* m = Mover(MapPos(c.x, 5.5, c.z));
    EXPECT_EQ(P()->GiveOrder_PhysicsMissile(m, nullptr, MapPos(6.5, 5.5, 2.0), 0, 0x10), c.arc ? 1 : 0);
    m->ClearOrderStack(0);
    EXPECT_EQ(P()->GiveOrder_PhysicsMissile(m, nullptr, top, 0, 0x10), 1);
    if (c.arc) {
      ASSERT_NE(TopAs<OrderPhysicsMissile>(m), nullptr);
      EXPECT_EQ(TopAs<OrderPhysicsMissile>(m)->_dst, MapPos(6.5, 5.5, 2.0));
      continue;
    }
    auto* straight = TopAs<OrderMoveMissile>(m);
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->_info, 0u);
    EXPECT_EQ(straight->_missileCallback.cProcID, 0u);
    EXPECT_EQ(straight->_dst, MapPos(6.5, 5.5, 2.0));
  }

  // The target form aims at the target's aim point and leaves it there.
  TestIsoUnit* target = Mover(MapPos(9.5, 9.5, 0));
  TestIsoUnit* actor = Mover(MapPos(1, 1, 0));
  netVec3 aim;
  ASSERT_TRUE(target->GetIncomingMissileTarget(nullptr, &aim));
  netVec3 below = aim;
  below.z = below.z - FixedOf(3);
  for (const netVec3& from : {below, MapPos(2.5, 9.5, 0)}) {
    TestIsoUnit* m = Mover(from);
    ASSERT_EQ(P()->GiveOrder_PhysicsMissile(m, actor, target, 0, 0x10), 1);
    if (from == below) {
      auto* straight = TopAs<OrderMoveMissile>(m);
      ASSERT_NE(straight, nullptr);
      EXPECT_EQ(straight->_info, 0u);
      EXPECT_EQ(straight->_dst, aim);
      EXPECT_EQ(straight->_targetID, 0u);
      EXPECT_EQ(straight->_actorID, actor->GetID());
    } else {
      auto* arc = TopAs<OrderPhysicsMissile>(m);
      ASSERT_NE(arc, nullptr);
      EXPECT_EQ(arc->_dst, aim);
      EXPECT_EQ(arc->_targetID, 0u);
      EXPECT_EQ(arc->_info & 0x10, 0x10u);
    }
  }
}

// A homing missile re-aims at the target's position plus the offset at
// every step, so a target moving sideways bends the flight; a dead target
// leaves the last aim point, and one gone by then is no target of the
// explosion.
TEST_F(MissileTest, HomingMissilesFollowTheirTarget) {
  TestIsoUnit* actor = Mover(MapPos(1, 1, 0));
  for (bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "target gone" : "target alive");
    gExplosions.clear();
    TestIsoUnit* target = Mover(MapPos(12, 5, 0));
    TestIsoUnit* m = Mover(MapPos(4, 5, 0));
    ASSERT_EQ(P()->GiveOrder_MoveMissile(m, actor, target, 0, 0), 1);
    auto* order = TopAs<OrderMoveMissile>(m);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetType(), kOrderMoveMissile);
    EXPECT_EQ(order->GetRate(), 100u);
    EXPECT_EQ(order->GetCallbackCProc(), kCProcExplodeMissile);
    EXPECT_EQ(order->_targetID, target->GetID());
    EXPECT_EQ(order->_actorID, actor->GetID());
    const netVec3 offset = target->GetIncomingMissileOffset(m->GetDescPtr());
    EXPECT_EQ(order->_targetOffset, offset);
    EXPECT_EQ(order->_dst, target->GetPos() + offset);

    Tick(m);
    const double y1 = Cells(m->GetPos().y);
    target->SetPos(MapPos(12, 11, 0));
    Tick(m);
    EXPECT_EQ(order->_dst, target->GetPos() + offset);
    EXPECT_GT(Cells(m->GetPos().y) - y1, 0.5);
    target->MarkAsDead();
    const netVec3 last = order->_dst;
    target->SetPos(MapPos(2, 2, 0));
    Tick(m);
    EXPECT_EQ(order->_dst, last);
    if (gone) target->Dealloc();
    FlyOut(m);
    ASSERT_EQ(gExplosions.size(), 1u);
    EXPECT_EQ(gExplosions[0].actor, actor);
    EXPECT_EQ(gExplosions[0].target, gone ? nullptr : target);
    EXPECT_EQ(m->GetPos(), last);
  }
}

// Flag 0x10 runs procedure 0x1009 after every step; the engine's does
// nothing, and the flight ends as without it.
TEST_F(MissileTest, CheckProcedureAfterEveryStep) {
  for (int32_t reason = 0; reason < 4; ++reason)
    EXPECT_EQ(CheckMissileCallback(level.get(), nullptr, nullptr, nullptr, reason), 0);
  EXPECT_EQ(P()->FindCProc(kCProcCheckMissile), CheckMissileCallback);

  TestIsoUnit* m = Mover(MapPos(4, 5, 0));
  ASSERT_EQ(P()->GiveOrder_MoveMissile(m, nullptr, MapPos(8, 5, 0), 0, 0x10), 1);
  EXPECT_EQ(TopAs<OrderMoveMissile>(m)->_missileCallback.cProcID, kCProcCheckMissile);
  EXPECT_EQ(FlyOut(m), 8);  // four steps at rate 100
  EXPECT_EQ(gExplosions.size(), 1u);

  static int32_t calls = 0;
  calls = 0;
  const OrderCProcEntry counting[] = {
      {kCProcCheckMissile, [](GE_Level*, GenUnit*, OrderStack*, OrderEntry*, int32_t) { return ++calls, 0; }},
      {0, nullptr}};
  P()->AddCProc(counting);
  ASSERT_EQ(P()->GiveOrder_MoveMissile(m, nullptr, MapPos(4, 5, 0), 0, 0x10), 1);
  EXPECT_EQ(FlyOut(m), 8);
  EXPECT_EQ(calls, 4);
}

// The target form wants a missile, an actor and a target; the point form
// stands the destination on the ground, height 0 off the map.
TEST_F(MissileTest, GiversRefuseAndGround) {
  TestIsoUnit* m = Mover(MapPos(4, 5, 0));
  TestIsoUnit* other = Mover(MapPos(8, 5, 0));
  EXPECT_EQ(P()->GiveOrder_MoveMissile(m, other, nullptr, 0, 0), 0);
  EXPECT_EQ(P()->GiveOrder_MoveMissile(m, nullptr, other, 0, 0), 0);
  EXPECT_EQ(P()->GiveOrder_MoveMissile(nullptr, other, other, 0, 0), 0);
  EXPECT_EQ(P()->GiveOrder_MoveMissile(nullptr, other, MapPos(1, 1, 0), 0, 0), 0);
  EXPECT_EQ(P()->GiveOrder_PhysicsMissile(nullptr, other, other, 0, 0), 0);
  EXPECT_EQ(P()->GiveOrder_PhysicsMissile(m, other, static_cast<GenUnit*>(nullptr), 0, 0), 0);
  EXPECT_FALSE(m->HasOrders());

  Hill(6, 3, 2.0);
  const struct {
    ZVPoint point;
    netVec3 ground;
  } cases[] = {{{6 * 32 + 16, 3 * 32 + 16}, MapPos(6.5, 3.5, 2.0)}, {{-64, 100}, MapPos(-2, 3.125, 0)},
               {{2000, 96}, MapPos(62.5, 3, 0)}};
  for (const auto& c : cases) {
    ASSERT_EQ(P()->GiveOrder_MoveMissile(m, other, c.point, 0, 0x20000), 1);
    auto* order = TopAs<OrderMoveMissile>(m);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->_dst, c.ground);
    EXPECT_EQ(order->_info, 0x20000u);
    EXPECT_EQ(order->_targetID, 0u);
    EXPECT_EQ(order->_targetOffset, netVec3());
    m->ClearOrderStack(0);
  }
}

// The default explosion plays set 96 once and the missile goes when it
// ends; without set 96 it goes at once. Installing none installs it.
TEST_F(MissileTest, DefaultExplosion) {
  EXPECT_EQ(SetExplodeMissileCallback(nullptr), RecordExplosion);
  EXPECT_EQ(SetExplodeMissileCallback(RecordExplosion), DefaultExplodeMissileCallback);
  SetExplodeMissileCallback(nullptr);
  for (uint32_t image : {kMissileImage, kMoverImage}) {
    SCOPED_TRACE(image);
    TestIsoUnit* m = Mover(MapPos(4, 5, 0), {}, image);
    ASSERT_EQ(P()->GiveOrder_MoveMissile(m, nullptr, MapPos(6, 5, 0), 0, 0), 1);
    FlyOut(m);
    if (image == kMoverImage) {
      EXPECT_TRUE(m->IsRemoved());
      continue;
    }
    EXPECT_FALSE(m->IsRemoved());
    EXPECT_EQ(Shown(m), 96u);
    OrderEntry* animation = Top(m, 1);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetCallbackCProc(), kCProcFinishDie);
    for (int32_t i = 0; i < 20 && !m->IsRemoved(); ++i) Tick(m);
    EXPECT_TRUE(m->IsRemoved());
  }
}

// A fired missile flies to its target in steps and explodes there.
TEST_F(MissileTest, FiredMissileExplodesAtItsTarget) {
  TestIsoUnit* firer = Mover(MapPos(3.5, 5.5, 0));
  TestIsoUnit* target = Mover(MapPos(12.5, 5.5, 0));
  const uint32_t missileDesc = Mover(MapPos(1, 1, 0), {.stepDistance = 64}, kMissileImage)->GetDescID();
  GenUnit* m = firer->FireMissile(missileDesc, target, ZVPoint{});
  ASSERT_NE(m, nullptr);
  ASSERT_NE(TopAs<OrderMoveMissile>(m), nullptr);
  const netVec3 aim = target->GetPos() + target->GetIncomingMissileOffset(m->GetDescPtr());
  const int32_t frames = FlyOut(m);
  EXPECT_GE(frames, 3);
  ASSERT_EQ(gExplosions.size(), 1u);
  EXPECT_EQ(gExplosions[0].missile, m);
  EXPECT_EQ(gExplosions[0].actor, firer);
  EXPECT_EQ(gExplosions[0].target, target);
  EXPECT_EQ(m->GetPos(), aim);
  EXPECT_EQ(gExplosions[0].point, m->GetPos2D());
}

TEST_F(MissileTest, ProcessorMakesMissileOrders) {
  std::unique_ptr<OrderEntry> move(P()->CreateOrder(kOrderMoveMissile));
  std::unique_ptr<OrderEntry> arc(P()->CreateOrder(kOrderPhysicsMissile));
  EXPECT_NE(dynamic_cast<OrderMoveMissile*>(move.get()), nullptr);
  EXPECT_NE(dynamic_cast<OrderPhysicsMissile*>(arc.get()), nullptr);
  EXPECT_EQ(P()->FindCProc(kCProcExplodeMissile), ExplodeMissileCallback);
  EXPECT_EQ(P()->FindCProc(kCProcPhysicsMissile), PhysicsMissileCallback);
}

}  // namespace
}  // namespace missiles
}  // namespace unitimg
