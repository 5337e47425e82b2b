// Tracker orders: following and looking at targets on the level, a spline
// path from the libraries, the kinds of the parameter block, animations,
// and the stored record (its layout and the older one).

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bstream.h"
#include "ge_unitaccess.h"
#include "mover_fixture.h"
#include "z3sp_writer.h"
#include "zv3dspline.h"
#include "zv3dsplinemanager.h"
#include "zvcrc32.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace unitimg {
namespace tracker {
namespace {

constexpr uint32_t kFollow = OrderTracker::kFollow;
constexpr uint32_t kLookAt = OrderTracker::kLookAt;
constexpr uint32_t kAtLocation = OrderTracker::kTargetLocation;
constexpr uint32_t kAtUnit = OrderTracker::kTargetUnit;
constexpr uint32_t kAlongSpline = OrderTracker::kTargetSpline;
constexpr uint32_t kPathID = 3;  // a straight path of 3 cells along +x, 2 s

double Cells(zvFixed v) { return v.v / 65536.0; }

class TrackerTest : public MoverTest {
 protected:
  void SetUp() override {
    MoverTest::SetUp();
    ZVUnitAccess::SetInstance(new GE_UnitAccess);
    // Far from where units stand, so a path that is not moved shows.
    ZV3D_Spline path;
    path.SetNumSegments(1);
    for (int32_t i = 0; i < 4; ++i) path.SetControlPoint(i, gmVector3(10.0f + i, 10, 0));
    path.SetDuration(2.0f);
    ZVLibBuilder b;
    b.AddEntry(kZ3SPType, kPathID, "path", ZVTestSplineRecord(path, 9));
    ASSERT_EQ(b.WriteFile("splines.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("splines.vrk"), nullptr);
  }
  void TearDown() override {
    ZV3D_SplineManager::Release();
    ZVUnitAccess::SetInstance(nullptr);
    MoverTest::TearDown();
  }

  static int32_t Give(GenUnit* unit, uint32_t flags, const netVec3& location = {}, GenUnit* target = nullptr,
                      uint32_t splineID = 0, int32_t duration = 0) {
    OrderTracker::ParamBlock_t block;
    block.unit = unit;
    block.targetUnit = target;
    block.location = location;
    block.splineID = splineID;
    block.duration = duration;
    block.flags = flags;
    return OrderTracker::GiveOrder(block);
  }
  static OrderTracker* TrackerOn(GenUnit* unit, int32_t stack) {
    OrderStack* s = unit->GetNonEmptyOrderStack(stack);
    return s ? dynamic_cast<OrderTracker*>(s->FindOrderType(kOrderTracker)) : nullptr;
  }
  static void ExpectAt(GenUnit* unit, double x, double y, double z) {
    const netVec3 p = unit->GetPos();
    EXPECT_NEAR(Cells(p.x), x, 1e-3);
    EXPECT_NEAR(Cells(p.y), y, 1e-3);
    EXPECT_NEAR(Cells(p.z), z, 1e-3);
  }
};

// Kind 1 follows on stack 1, kind 2 looks at on stack 0, each as the
// tracker numbers that meaning; other kinds give nothing.
TEST_F(TrackerTest, KindsTheirStacksAndTrackerConstants) {
  const struct {
    uint32_t kind;
    int32_t result, stack;
    uint32_t trackerKind;
  } cases[] = {
      {kFollow, 1, 1, ZV3D_MotionTracker::kFollow},
      {kLookAt, 1, 0, ZV3D_MotionTracker::kLookAt},
      {0, 0, -1, 0},
      {3, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TestIsoUnit* u = Mover(MapPos(5, 5, 0));
    EXPECT_EQ(Give(u, c.kind | kAtLocation, MapPos(8, 5, 0)), c.result);
    if (c.stack < 0) {
      EXPECT_FALSE(u->HasOrders());
      continue;
    }
    OrderTracker* order = TrackerOn(u, c.stack);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(TrackerOn(u, 1 - c.stack), nullptr);
    EXPECT_EQ(order->GetType(), kOrderTracker);
    EXPECT_EQ(order->GetCallbackCProc(), 0x1010u);
    EXPECT_EQ(order->GetTracker().GetFlags() & 3, c.trackerKind);
    const auto* target = order->GetTracker().GetTarget(c.trackerKind);
    EXPECT_EQ(target->flags & 0x1F, c.trackerKind | kAtLocation);
    EXPECT_EQ(target->location, gmVector3(8, 5, 0));
  }
  EXPECT_EQ(Give(nullptr, kFollow | kAtLocation), 0);
}

// Following a point under a hill keeps the unit on the hill's surface;
// following a unit goes where it goes, and stays when it has gone.
TEST_F(TrackerTest, FollowingStaysOnTheTerrainAndFindsUnits) {
  Hill(7, 5, 2.0);
  TestIsoUnit* u = Mover(MapPos(5, 5, 0));
  ASSERT_EQ(Give(u, kFollow | kAtLocation, MapPos(7.5, 5.5, 0.5)), 1);
  Tick(u);
  ExpectAt(u, 7.5, 5.5, 2.0);
  Tick(u);
  EXPECT_NE(TrackerOn(u, 1), nullptr);  // a location is followed for good

  TestIsoUnit* follower = Mover(MapPos(2, 2, 0));
  TestIsoUnit* leader = Mover(MapPos(3, 9, 0));
  ASSERT_EQ(Give(follower, kFollow | kAtUnit, {}, leader), 1);
  Tick(follower);
  ExpectAt(follower, 3, 9, 0);
  leader->SetPos(MapPos(4, 9, 0));
  Tick(follower);
  ExpectAt(follower, 4, 9, 0);
  leader->MarkForRemoval();
  level->DeallocRemoveList();
  Tick(follower);
  ExpectAt(follower, 4, 9, 0);
  EXPECT_EQ(TrackerOn(follower, 1), nullptr);  // the target is gone: done
}

// Looking at a location turns body part 0 from where the unit stands and
// moves nothing; a target nearer than half a cell leaves the facing.
TEST_F(TrackerTest, LookingAtTurnsTheBody) {
  const struct {
    const char* name;
    double x, y;
    int32_t facing;
  } cases[] = {
      {"near", 5.3, 5.2, 3},  {"along +x", 8, 5, 8},  {"along -y", 5, 2, 32},
      {"along -x", 1, 5, 24}, {"along +x+y", 7, 7, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestIsoUnit* u = Mover(MapPos(5, 5, 0));
    u->GetIMG()->PartEntryIndexed(0)->SetFacingDir(3);
    ASSERT_EQ(Give(u, kLookAt | kAtLocation, MapPos(c.x, c.y, 0)), 1);
    Tick(u);
    EXPECT_EQ(Facing(u), c.facing);
    ExpectAt(u, 5, 5, 0);
  }
}

// The path is moved to start where the unit stands and takes the given
// 1.5 s; the unit faces along it and stays on its last point.
TEST_F(TrackerTest, SplinePathStartsAtTheUnit) {
  TestIsoUnit* u = Mover(MapPos(4, 4, 0));
  ASSERT_EQ(Give(u, kFollow | kAlongSpline, {}, nullptr, kPathID, 1500), 1);
  Tick(u, 0);
  ExpectAt(u, 4, 4, 0);
  Tick(u, 750);
  ExpectAt(u, 5.5, 4, 0);
  EXPECT_EQ(Facing(u), 8);
  Tick(u, 749);
  EXPECT_NE(TrackerOn(u, 1), nullptr);
  Tick(u, 1);
  EXPECT_EQ(TrackerOn(u, 1), nullptr);
  EXPECT_NEAR(Cells(u->GetPos().x), 7.0, 0.01);

  // Without a duration the path keeps its own 2 s.
  TestIsoUnit* v = Mover(MapPos(4, 4, 0));
  ASSERT_EQ(Give(v, kFollow | kAlongSpline, {}, nullptr, kPathID), 1);
  Tick(v, 1500);
  ExpectAt(v, 6.25, 4, 0);
}

// A spline no library holds gives the order without a target: the unit
// stays and the order ends at its first step.
TEST_F(TrackerTest, MissingSplineGivesNoTarget) {
  TestIsoUnit* u = Mover(MapPos(4, 4, 0));
  ASSERT_EQ(Give(u, kFollow | kAlongSpline, {}, nullptr, 99, 1500), 1);
  OrderTracker* order = TrackerOn(u, 1);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetTracker().GetTargetSplinePath(ZV3D_MotionTracker::kFollow), nullptr);
  Tick(u);
  ExpectAt(u, 4, 4, 0);
  EXPECT_EQ(TrackerOn(u, 1), nullptr);
}

// A unit that can move steps every frame (rate 1); one whose movement has
// flag 0x1 also animates (subtype 0). Clearing the order stops the
// subtype-2 animations (a path walk's) and leaves that one.
TEST_F(TrackerTest, MoversRateAndAnimations) {
  const struct {
    const char* name;
    bool movement;
    uint32_t flags;
    uint32_t rate;
    bool animates;
  } cases[] = {
      {"no movement", false, 0, 0, false},
      {"movement", true, 0, 1, false},
      {"movement 0x1", true, 0x1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestIsoUnit* u = c.movement ? Mover(MapPos(5, 5, 0), {.flags = c.flags}) : Unit(kMoverImage, MapPos(5, 5, 0));
    ASSERT_EQ(Give(u, kFollow | kAtLocation, MapPos(6, 5, 0)), 1);
    EXPECT_EQ(TrackerOn(u, 1)->GetRate(), c.rate);
    OrderStack* stack = u->GetOrderStack(1);
    EXPECT_EQ(stack->FindOrderType(kOrderAnimate, 0) != nullptr, c.animates);
  }

  TestIsoUnit* u = Mover(MapPos(5, 5, 0), {.flags = 0x1});
  ASSERT_EQ(Give(u, kFollow | kAtLocation, MapPos(6, 5, 0)), 1);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_Animate(u, 0, 1, 0, 0, true, false, 0, 0, 2, 0, 0), 1);
  OrderStack* stack = u->GetOrderStack(1);
  ASSERT_NE(stack->FindOrderType(kOrderAnimate, 2), nullptr);
  u->ClearOrderType(1, kOrderTracker);
  EXPECT_EQ(TrackerOn(u, 1), nullptr);
  EXPECT_EQ(stack->FindOrderType(kOrderAnimate, 2), nullptr);
  EXPECT_NE(stack->FindOrderType(kOrderAnimate, 0), nullptr);
}

// ---- the stored record

std::string StacksOf(GenUnit* unit) {
  std::ostringstream bytes;
  obstream out(bytes);
  EXPECT_EQ(unit->WriteOrderStacks(out), 0);
  return bytes.str();
}

int32_t ReadStacks(GenUnit* unit, const std::string& bytes) {
  std::istringstream s(bytes);
  ibstream in(s);
  return unit->ReadOrderStacks(in);
}

std::string Long(int32_t v) {
  std::ostringstream bytes;
  obstream out(bytes);
  out.WriteLONG(v);
  return bytes.str();
}

int32_t LongAt(const std::string& bytes, size_t at) {
  std::istringstream s(bytes.substr(at, 4));
  ibstream in(s);
  int32_t v = 0;
  in.ReadLONG(&v);
  return v;
}

// Version 3, the base record, then the tracker's: read back, the order
// keeps its type and schedule, is processed and is saved again.
TEST_F(TrackerTest, RecordKeepsTheHeader) {
  TestIsoUnit* u = Mover(MapPos(5, 5, 0));
  ASSERT_EQ(Give(u, kFollow | kAtLocation, MapPos(8, 6, 0)), 1);
  OrderTracker* given = TrackerOn(u, 1);
  std::ostringstream one;
  obstream out(one);
  ASSERT_EQ(given->Write(out), 0);
  const std::string record = one.str();
  // version 3, version 1 of the base, version 2 of the header, the type
  EXPECT_EQ(LongAt(record, 0), 3);
  EXPECT_EQ(LongAt(record, 4), 1);
  EXPECT_EQ(LongAt(record, 8), 2);
  EXPECT_EQ(static_cast<uint32_t>(LongAt(record, 12)), kOrderTracker);

  const std::string stacks = StacksOf(u);
  TestIsoUnit* copy = Mover(MapPos(5, 5, 0));
  ASSERT_EQ(ReadStacks(copy, stacks), 0);
  OrderTracker* read = TrackerOn(copy, 1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetType(), kOrderTracker);
  EXPECT_EQ(read->GetRate(), given->GetRate());
  EXPECT_EQ(read->GetWhen(), given->GetWhen());
  EXPECT_EQ(read->GetDelta(), given->GetDelta());
  EXPECT_EQ(read->GetCallbackCProc(), 0x1010u);
  Tick(copy);
  ExpectAt(copy, 8, 6, 0);
  EXPECT_EQ(StacksOf(copy).size(), stacks.size());

  // The checksum is the value 1 and nothing else.
  ZVCRC32 crc, one1;
  read->Checksum(&crc);
  OrderChecksumDWORD(&one1, 1);
  EXPECT_EQ(crc.GetCRC(), one1.GetCRC());
}

// The older layout, the tracker's record alone (first word 1 or 2), still
// reads, as a tracker order that runs (a stopped tracker completes at its
// first step and leaves the orders below it to run), and the orders after
// it too; other versions are refused.
TEST_F(TrackerTest, OlderRecordsRead) {
  TestIsoUnit* u = Mover(MapPos(5, 5, 0));
  ASSERT_EQ(Give(u, kFollow | kAtLocation, MapPos(8, 6, 0)), 1);
  std::ostringstream trackerBytes;
  obstream trackerOut(trackerBytes);
  ASSERT_EQ(TrackerOn(u, 1)->GetTracker().Serialize(trackerOut), 0);

  auto* wait = static_cast<OrderWait*>(u->CreateOrder(kOrderWait));
  wait->SetType(kOrderWait);
  wait->SetUserData(42);
  std::ostringstream waitBytes;
  obstream waitOut(waitBytes);
  ASSERT_EQ(wait->Write(waitOut), 0);
  delete wait;

  const std::string empty = Long(1) + Long(0);
  auto stack1 = [&](const std::string& trackerRecord) {
    return empty + Long(1) + Long(2) + Long(1) + Long(kOrderTracker) + trackerRecord + Long(1) +
           Long(kOrderWait) + waitBytes.str() + empty;
  };
  const struct {
    const char* name;
    std::string record;
    int32_t result;
    uint32_t flags;  // the tracker's, when read
  } cases[] = {
      {"version 2", trackerBytes.str(), 0, ZV3D_MotionTracker::kFollow | ZV3D_MotionTracker::kActive},
      {"version 1", Long(1), 0, 0},
      {"version 4", Long(4) + std::string(64, '\0'), kBStreamErrRead, 0},
      {"version 0", Long(0) + std::string(64, '\0'), kBStreamErrRead, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestIsoUnit* copy = Mover(MapPos(5, 5, 0));
    EXPECT_EQ(ReadStacks(copy, stack1(c.record)), c.result);
    if (c.result != 0) continue;
    OrderStack* stack = copy->GetOrderStack(1);
    ASSERT_EQ(stack->Count(), 2);
    auto* read = dynamic_cast<OrderTracker*>(stack->GetFirstOrder());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), kOrderTracker);
    EXPECT_EQ(read->GetCallbackCProc(), kCProcOrderTracker);
    EXPECT_EQ(read->GetTracker().GetFlags(), c.flags);
    ASSERT_NE(stack->FindOrderType(kOrderWait), nullptr);
    EXPECT_EQ(stack->FindOrderType(kOrderWait)->GetUserData(), 42);
    Tick(copy, 50);
    EXPECT_EQ(stack->FindOrderType(kOrderTracker) != nullptr, (c.flags & ZV3D_MotionTracker::kActive) != 0);
  }
}

}  // namespace
}  // namespace tracker
}  // namespace unitimg
