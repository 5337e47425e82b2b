// The motion tracker on the game tick: following splines, units and
// locations, looking at them, and its stored record.

#include "zv3dmotiontracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gamesynctick.h"
#include "unitaccess_fake.h"
#include "zv3dspline.h"
#include "zverror.h"

namespace {

using MT = ZV3D_MotionTracker;

static_assert(MT::kLookAt == 1 && MT::kFollow == 2);

void ExpectNear(const gmVector3& a, const gmVector3& b, float eps = 1e-5f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

// Two bent segments placed at (5, 6, 7), so the start is not the origin.
ZV3D_Spline* MakePath(float seconds) {
  auto* s = new ZV3D_Spline;
  s->SetNumSegments(2);
  for (int i = 0; i < 7; ++i)
    s->SetControlPoint(i, gmVector3(static_cast<float>(i), static_cast<float>((i * 3) % 4), static_cast<float>(i % 2)));
  s->SetBasePosition(gmVector3(5, 6, 7));
  s->SetDuration(seconds);
  return s;
}

std::string Bytes(const MT& t) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_EQ(t.Serialize(out), 0);
  return os.str();
}

struct ReadResult {
  int32_t result;
  int32_t position;
};
ReadResult ReadInto(MT& t, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream stream(&buffer);
  ibstream in(stream);
  const int32_t result = t.Unserialize(in);
  in.SetError(0);
  stream.clear();
  return {result, in.tellg()};
}

std::string Long(int32_t v) {
  std::ostringstream os;
  obstream out(os);
  out.WriteLONG(v);
  return os.str();
}

class MotionTrackerTest : public ::testing::Test {
 protected:
  // Near the wrap of the tick, so elapsed times must be taken unsigned.
  static constexpr uint32_t kT = 0xFFFFFF00u;

  void SetUp() override {
    mSavedTick = gGameSyncTick;
    gGameSyncTick = kT;
    access = new FakeUnitAccess;
    ZVUnitAccess::SetInstance(access);
    self = access->Add(0, 100, FakeUnitAccess::LevelAt(1), gmVector3());
    other = access->Add(1, 200, FakeUnitAccess::LevelAt(1), gmVector3(2.5f, -1.25f, 0.5f));
    // The same identifier on another level is not the target.
    access->Add(2, 200, FakeUnitAccess::LevelAt(2), gmVector3(9, 9, 9));
  }
  void TearDown() override {
    ZVUnitAccess::SetInstance(nullptr);
    gGameSyncTick = mSavedTick;
  }
  gmVector3 At(MT& t, uint32_t ms) {
    gGameSyncTick = kT + ms;
    return t.Update(self);
  }

  FakeUnitAccess* access = nullptr;
  GenUnit* self = nullptr;
  GenUnit* other = nullptr;
  uint32_t mSavedTick = 0;
};

}  // namespace

TEST_F(MotionTrackerTest, FollowsASplineOnTheGameTick) {
  std::unique_ptr<ZV3D_Spline> ref(MakePath(1.5f));
  MT t;
  t.SetTargetSplinePath(MT::kFollow, MakePath(1.5f));
  t.Start();
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(t.GetTarget(MT::kFollow)->duration, 1500u);

  ExpectNear(At(t, 0), gmVector3(5, 6, 7));
  ExpectNear(At(t, 750), ref->GetInterpolatedPoint(0.5f));
  ExpectNear(t.GetLookAtDirection(), ref->GetInterpolatedVelocity(0.5f));
  const gmVector3 last = At(t, 1499);
  ExpectNear(last, ref->GetInterpolatedPoint(1499.0f / 1500.0f), 1e-4f);
  EXPECT_TRUE(t.IsActive());

  // Time is up: inactive, and the object stays on the last point computed.
  EXPECT_EQ(At(t, 1500), last);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(t.GetFlags() & MT::kActive, 0u);
  EXPECT_EQ(At(t, 5000), last);
}

TEST_F(MotionTrackerTest, DurationsOutsideTheRange) {
  const struct {
    const char* name;
    float seconds;
    uint32_t duration;
  } cases[] = {
      {"zero", 0.0f, 0},
      {"negative", -2.0f, 0},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
      {"infinite", std::numeric_limits<float>::infinity(), UINT32_MAX},
      {"1e12 ms", 1e9f, UINT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gGameSyncTick = kT;
    MT t;
    t.SetTargetSplinePath(MT::kFollow, MakePath(c.seconds));
    t.Start();
    EXPECT_EQ(t.GetTarget(MT::kFollow)->duration, c.duration);
    const gmVector3 p = At(t, 750);
    if (c.duration == 0) {
      // Ends at the first update, never having computed a point.
      EXPECT_EQ(p, gmVector3());
      EXPECT_FALSE(t.IsActive());
    } else {
      ExpectNear(p, gmVector3(5, 6, 7));  // a vanishing fraction of the way
      EXPECT_TRUE(t.IsActive());
    }
  }
}

TEST_F(MotionTrackerTest, FollowsAUnitUntilItIsGone) {
  MT t;
  t.SetTargetUnit(MT::kFollow, other);
  EXPECT_EQ(t.GetTarget(MT::kFollow)->unitID, 200u);
  t.Start();
  EXPECT_EQ(At(t, 50), gmVector3(2.5f, -1.25f, 0.5f));
  EXPECT_EQ(t.GetTarget(MT::kFollow)->unit, other);
  access->units[other].pos = netVec3(gmVector3(-3, 0.25f, 1));
  EXPECT_EQ(At(t, 100), gmVector3(-3, 0.25f, 1));

  access->units.erase(other);
  EXPECT_EQ(At(t, 150), gmVector3(-3, 0.25f, 1));
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(t.GetTarget(MT::kFollow)->unit, nullptr);
}

TEST_F(MotionTrackerTest, LooksAtUnitsAndLocations) {
  // Following a unit while looking at a location: losing the unit leaves
  // the tracker active while the other kind runs.
  MT both;
  both.SetTargetUnit(MT::kFollow, other);
  both.SetTargetLocation(MT::kLookAt, gmVector3(1, 2, 3));
  both.SetLookAtOrigin(gmVector3(1, 1, 1));
  both.Start();
  At(both, 50);
  EXPECT_EQ(both.GetLookAtDirection(), gmVector3(0, 1, 2));
  access->units.erase(other);
  At(both, 100);
  EXPECT_EQ(both.GetTarget(MT::kFollow)->flags & MT::kActive, 0u);
  EXPECT_TRUE(both.IsActive());

  // Looking at a unit: its position minus the origin, taken in 16.16.
  other = access->Add(1, 200, FakeUnitAccess::LevelAt(1), gmVector3(2.5f, -1.25f, 0.5f));
  MT look;
  look.SetTargetUnit(MT::kLookAt, other);
  look.SetLookAtOrigin(gmVector3(0.5f, 0.5f, 0.0f));
  look.Start();
  EXPECT_EQ(At(look, 50), gmVector3());  // no follow target: the position stays
  EXPECT_EQ(look.GetLookAtDirection(), gmVector3(2.0f, -1.75f, 0.5f));
  access->units.erase(other);
  At(look, 100);
  EXPECT_FALSE(look.IsActive());
  EXPECT_EQ(look.GetLookAtDirection(), gmVector3(2.0f, -1.75f, 0.5f));

  // A tracked unit without a level finds no target.
  other = access->Add(1, 200, FakeUnitAccess::LevelAt(1), gmVector3(1, 1, 1));
  MT lost;
  lost.SetTargetUnit(MT::kFollow, other);
  lost.Start();
  lost.Update(nullptr);
  EXPECT_FALSE(lost.IsActive());
}

TEST_F(MotionTrackerTest, KindsAndStarting) {
  MT t;
  t.SetTracking(5, MT::kTargetLocation | 0x20);
  EXPECT_EQ(t.GetFlags(), MT::kLookAt);
  EXPECT_EQ(t.GetTarget(1)->flags, MT::kLookAt | MT::kTargetLocation);
  t.SetTracking(1, MT::kTargetUnit);
  EXPECT_EQ(t.GetTarget(1)->flags, MT::kLookAt | MT::kTargetUnit);

  // Kinds 0 and 3 name no target: nothing changes, a handed spline is freed.
  MT none;
  none.SetTracking(3, MT::kTargetLocation);
  none.SetTargetSplinePath(3, MakePath(1));
  none.SetTargetLocation(0, gmVector3(1, 1, 1));
  EXPECT_EQ(none.GetFlags(), 0u);
  EXPECT_EQ(none.GetTarget(3), nullptr);
  EXPECT_EQ(none.GetTargetSplinePath(7), nullptr);
  none.Start();
  EXPECT_FALSE(none.IsActive());

  // Only following set: Start marks the look-at target active as well, but
  // its step does not run.
  MT follow;
  follow.SetTargetLocation(MT::kFollow, gmVector3(3, 4, 5));
  follow.GetTarget(MT::kLookAt)->flags = MT::kTargetLocation;
  follow.GetTarget(MT::kLookAt)->location = gmVector3(9, 9, 9);
  follow.Start();
  EXPECT_NE(follow.GetTarget(MT::kLookAt)->flags & MT::kActive, 0u);
  EXPECT_EQ(At(follow, 50), gmVector3(3, 4, 5));
  EXPECT_EQ(follow.GetLookAtDirection(), gmVector3());
  EXPECT_TRUE(follow.IsActive());
  follow.Stop();
  EXPECT_FALSE(follow.IsActive());
  EXPECT_EQ(follow.GetFlags() & MT::kActive, 0u);

  // A spline handed over replaces the old one; none keeps it.
  ZV3D_Spline* path = MakePath(2);
  follow.SetTargetSplinePath(MT::kFollow, path);
  follow.SetTargetSplinePath(MT::kFollow, nullptr);
  EXPECT_EQ(follow.GetTargetSplinePath(MT::kFollow + 4), path);
}

TEST_F(MotionTrackerTest, ARestoredTrackerContinuesAlongItsPath) {
  MT a;
  a.SetTargetSplinePath(MT::kFollow, MakePath(1.5f));
  a.SetTargetUnit(MT::kLookAt, other);
  a.Start();
  At(a, 750);
  const std::string saved = Bytes(a);

  // Read on another tick: the elapsed time goes with the record.
  gGameSyncTick = kT + 100000;
  MT b;
  ASSERT_EQ(ReadInto(b, saved).result, 0);
  EXPECT_EQ(b.GetFlags(), a.GetFlags());
  EXPECT_EQ(gGameSyncTick - b.GetStartTick(), 750u);
  EXPECT_EQ(Bytes(b), saved);
  for (uint32_t ms : {750u, 1000u, 1499u, 1500u}) {
    SCOPED_TRACE(ms);
    const gmVector3 pa = At(a, ms);
    gGameSyncTick = kT + 100000 + ms - 750;
    EXPECT_EQ(b.Update(self), pa);
    EXPECT_EQ(b.GetLookAtDirection(), a.GetLookAtDirection());
    EXPECT_EQ(b.IsActive(), a.IsActive());
  }

  // Saved after the path ended: the object stays where it ended.
  MT c;
  ASSERT_EQ(ReadInto(c, Bytes(a)).result, 0);
  EXPECT_EQ(c.Update(self), At(a, 1500));
}

TEST_F(MotionTrackerTest, OtherVersionsChangeNothing) {
  MT t;
  t.SetTargetLocation(MT::kFollow, gmVector3(1, 2, 3));
  t.Start();
  const std::string before = Bytes(t);

  const ReadResult one = ReadInto(t, Long(1) + Long(2) + Long(3));
  EXPECT_EQ(one.result, 0);
  EXPECT_EQ(one.position, 4);
  EXPECT_EQ(Bytes(t), before);

  static std::string logged;
  SetExternalErrLog([](const char* text) { logged += text; });
  const uint32_t savedLevel = GLErrLogLevel;
  GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL;
  for (int32_t version : {3, 0, -1}) {
    SCOPED_TRACE(version);
    logged.clear();
    EXPECT_EQ(ReadInto(t, Long(version) + std::string(64, '\0')).result, MT::kErrorBadRecord);
    EXPECT_EQ(Bytes(t), before);
    EXPECT_NE(logged.find("Trying to unserialize an unknown ZV3D_MotionTracker, version " + std::to_string(version)),
              std::string::npos);
  }
  GLErrLogLevel = savedLevel;
  SetExternalErrLog(nullptr);
}

// A version 2 record is taken whole or not at all.
TEST_F(MotionTrackerTest, BrokenRecordsChangeNothing) {
  MT full;
  full.SetTargetSplinePath(MT::kFollow, MakePath(1.5f));
  full.SetTargetLocation(MT::kLookAt, gmVector3(4, 4, 4));
  full.Start();
  const std::string good = Bytes(full);

  MT plain;  // follow a location: no spline, so the size word is at 72
  plain.SetTargetLocation(MT::kFollow, gmVector3(1, 2, 3));
  plain.Start();
  const std::string noSpline = Bytes(plain);
  const auto patched = [&](size_t at, int32_t value) {
    std::string b = noSpline;
    b.replace(at, 4, Long(value));
    return b;
  };
  std::ostringstream head;
  {
    obstream out(head);
    out.WriteLONG(ZV3D_Spline::kRecordTag);
    out.WriteLONG(9);
    out.WriteLONG(-28);
    gmMatrix4::bezierBasis().Serialize(out);
    out.WriteLONG(-5);  // control points
    out.WriteLONG(0);
  }
  const std::string badSpline = noSpline.substr(0, 72) + Long(84) + head.str();

  MT target;
  target.SetTargetUnit(MT::kLookAt, other);
  target.Start();
  At(target, 100);
  const std::string before = Bytes(target);

  for (size_t n = 0; n < good.size(); ++n) {
    ASSERT_NE(ReadInto(target, good.substr(0, n)).result, 0) << n;
    ASSERT_EQ(Bytes(target), before) << n;
  }
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"negative spline size", patched(72, -1)},
      {"spline size beyond the record", patched(72, 1000)},
      {"duration without a spline", patched(32, 1500)},
      {"spline with a refused count", badSpline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadInto(target, c.bytes).result, MT::kErrorBadRecord);
    EXPECT_EQ(Bytes(target), before);
  }
  EXPECT_EQ(ReadInto(target, good).result, 0);
  EXPECT_EQ(Bytes(target), good);
}
