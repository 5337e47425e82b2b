// The isometric unit: its selection and enclosing rectangles, image hot
// spots, entry and exit points, copies, and where incoming missiles strike
// a building.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "glrandom.h"
#include "unitimg_fixture.h"

namespace unitimg {
namespace {

constexpr uint32_t kDefault = IsoGenUnit::kSetDefault;
constexpr uint32_t kStanding = IsoGenUnit::kSetStanding;
constexpr uint32_t kEntryExit = IsoGenUnit::kSetEntryExit;
constexpr uint32_t kMissile = IsoGenUnit::kSetMissile;
constexpr int32_t kPerCell = 2048;  // one world unit or view pixel in 16.16 cells

// A unit that also draws an underlay and an overlay when given them.
class RectsUnit : public TestIsoUnit {
 public:
  using TestIsoUnit::TestIsoUnit;
  bool GetUnderlayEnclosingRect(ZVLRect* rect) override { return Extra(underlay, rect); }
  bool GetOverlayEnclosingRect(ZVLRect* rect) override { return Extra(overlay, rect); }

  std::optional<ZVLRect> underlay, overlay;

 private:
  static bool Extra(const std::optional<ZVLRect>& r, ZVLRect* out) {
    *out = r.value_or(ZVLRect{});
    return r.has_value();
  }
};

class RectsLevel : public UnitImgLevel {
 public:
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new RectsUnit(this, kind); }
};

class IsoGenUnitTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    level = std::make_unique<RectsLevel>();
    GE_GplHost::SetServerLevel(level.get());
    drawList = new RecordingDrawList;
    level->SetDrawList(drawList);
  }

  RectsUnit* Make(uint32_t imageID, const netVec3& pos, int32_t kind = GEUNIT_KIND_VEHICLE) {
    return static_cast<RectsUnit*>(Unit(imageID, pos, 0, 0, kind));
  }
  // Set 64 with one 10 x 20 sprite (tile 1, hot spot (5, 18)), so every
  // unit has a part to measure.
  ZVImageBuilder& Body(uint32_t imageID) {
    ZVImageBuilder& b = Image(imageID);
    b.Set(kDefault).Subset().Frame({ZVImageBuilder::Sprite(1)});
    return b;
  }
  static void SetRect(ZVImageBuilder& b, int32_t kind, const ZVLRect& r) { *b.CurrentSubset()->GetRect(kind) = r; }
  // The missile set: hot spots 0 and 1 from rectangle 0, 2 from rectangle
  // 1, the base (hot spot 5) the bottom of rectangle 2.
  static void MissileSet(ZVImageBuilder& b) {
    b.Set(kMissile).Subset();
    SetRect(b, 0, {6, -30, -4, -12});
    SetRect(b, 1, {10, -40, 0, 0});
    SetRect(b, 2, {0, 0, 0, -2});
  }
  // n × 32 / sz in 16.16, rounded down, written out plainly.
  int32_t OverSz(int32_t n) const { return static_cast<int32_t>(std::floor(n * 32.0 * 65536.0 / camera->projection.fixedZ.v)); }

  static void ExpectRect(const ZVLRect& got, const ZVLRect& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
  }
  static void ExpectPos(const netVec3& got, const netVec3& want) {
    EXPECT_EQ(got.x.v, want.x.v);
    EXPECT_EQ(got.y.v, want.y.v);
    EXPECT_EQ(got.z.v, want.z.v);
  }
  static netVec3 Raw(int32_t x, int32_t y, int32_t z) {
    netVec3 p;
    p.x.v = x, p.y.v = y, p.z.v = z;
    return p;
  }

  void SetUpTiles() {
    Tile(1, 10, 20, 5, 18);
    Tile(2, 6, 8, 1, 2);
    Tile(3, 30, 4, 10, 0);
  }
};

// The selection rectangle is the first non-empty of: set 8's rectangle 0,
// set 208's rectangle 1, set 64's rectangle 2; else what frame 0 of set 8
// (or of set 64) covers; an image without any gives nothing.
TEST_F(IsoGenUnitTest, SelectionRectangleTakesTheFirstOfItsSources) {
  const ZVLRect r0{-7, -30, 7, 2}, r1{-9, -25, 11, 3}, r2{-4, -8, 6, 1};
  struct Case {
    const char* what;
    bool standing, standingRect, entryRect, defaultRect;
    ZVLRect want;
    bool found;
  };
  const Case cases[] = {
      {"set 8 rectangle 0", true, true, true, true, r0, true},
      {"set 208 rectangle 1", true, false, true, true, r1, true},
      {"set 64 rectangle 2", false, false, false, true, r2, true},
      {"set 8 frame 0", true, false, false, false, {-1, -2, 5, 6}, true},
      {"set 64 frame 0", false, false, false, false, {-5, -18, 5, 2}, true},
  };
  uint32_t id = 10;
  for (const Case& c : cases) {
    ZVImageBuilder& b = Body(id++);
    if (c.defaultRect) SetRect(b, 2, r2);
    if (c.standing) {
      b.Set(kStanding).Subset().Frame({ZVImageBuilder::Sprite(2)});
      if (c.standingRect) SetRect(b, 0, r0);
    }
    if (c.entryRect) SetRect(b.Set(kEntryExit).Subset(), 1, r1);
  }
  // No set 8 or 64 at all: the unit shows its first set.
  Image(20).Set(30).Subset().Frame({ZVImageBuilder::Sprite(3)});
  SetUpTiles();
  Open();

  id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectsUnit* unit = Make(id++, MapPos(3, 4, 0));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->RecalcSelectionRect(), c.found);
    ExpectRect(unit->GetSelectionRect(), c.want);
  }

  // Nothing in the image: the selection is measured from the parts, around
  // the view position.
  RectsUnit* bare = Make(20, MapPos(3, 4, 0));
  ASSERT_NE(bare, nullptr);
  EXPECT_FALSE(bare->RecalcSelectionRect());
  EXPECT_TRUE(ZVRect_IsEmpty(bare->GetSelectionRect()));
  bare->RecalcRects(true);
  int32_t vx = 0, vy = 0;
  bare->GetViewPos(&vx, &vy);
  const ZVLRect& all = bare->GetEnclosingRect();
  ExpectRect(bare->GetSelectionRect(), {all.left - vx, all.top - vy, all.right - vx, all.bottom - vy});
  ExpectRect(bare->GetSelectionRect(), {-10, 0, 20, 4});
}

// The enclosing rectangle is the parts' union grown by underlay and
// overlay; refreshing the display rectangle measures the unit where it now
// stands and redraws it.
TEST_F(IsoGenUnitTest, EnclosingRectangleAddsUnderlayAndOverlay) {
  Body(1);
  SetUpTiles();
  Open();
  RectsUnit* unit = Make(1, MapPos(4, 4, 0));
  ASSERT_NE(unit, nullptr);
  unit->RecalcRects(true);
  const ZVLRect parts = unit->GetEnclosingRect();
  ASSERT_FALSE(ZVRect_IsEmpty(parts));

  struct Case {
    std::optional<ZVLRect> underlay, overlay;
    ZVLRect want;
  };
  const ZVLRect under{parts.left - 20, parts.top + 4, parts.left + 2, parts.bottom + 6};
  const ZVLRect over{parts.left + 1, parts.top - 30, parts.right + 3, parts.top - 10};
  const Case cases[] = {
      {std::nullopt, std::nullopt, parts},
      {under, std::nullopt, {under.left, parts.top, parts.right, under.bottom}},
      {std::nullopt, over, {parts.left, over.top, over.right, parts.bottom}},
      {under, over, {under.left, over.top, over.right, under.bottom}},
  };
  for (const Case& c : cases) {
    unit->underlay = c.underlay;
    unit->overlay = c.overlay;
    unit->RecalcRects(true);
    ExpectRect(unit->GetEnclosingRect(), c.want);
  }

  unit->underlay = unit->overlay = std::nullopt;
  int32_t vx = 0, vy = 0, nx = 0, ny = 0;
  unit->GetViewPos(&vx, &vy);
  const int32_t before = unit->invalidations;
  unit->ForcePos(MapPos(6, 4, 0));
  unit->RefreshDisplayRect();
  EXPECT_EQ(unit->invalidations, before + 1);
  unit->GetViewPos(&nx, &ny);
  EXPECT_EQ(nx, vx + 64);
  EXPECT_EQ(ny, vy);
  ExpectRect(unit->GetEnclosingRect(), {parts.left + 64, parts.top, parts.right + 64, parts.bottom});
}

// Hot-spot pairs come from rectangle 2 of the first part whose set carries
// the part identifier, in that part's display direction; heights become
// world units (× 32 / sy, sy = 16 here).
TEST_F(IsoGenUnitTest, HotSpotPairsComeFromThePartsSets) {
  ZVImageBuilder& b = Image(1);
  b.Set(kDefault);
  SetRect(b.Subset().Frame({ZVImageBuilder::Sprite(1)}), 2, {-8, -24, 8, 4});
  SetRect(b.Subset().Frame({ZVImageBuilder::Sprite(1)}), 2, {-9, -26, 9, 6});
  b.Set(0x01000000 | kDefault);
  b.CurrentSet()->SetUserValue(7);
  SetRect(b.Subset().Frame({ZVImageBuilder::Sprite(2)}), 2, {1, -10, 3, -2});
  SetRect(b.Subset().Frame({ZVImageBuilder::Sprite(2)}), 2, {2, -12, 4, -6});
  SetUpTiles();
  Open();
  ASSERT_EQ(camera->projection.sy, 16.0f);
  RectsUnit* unit = Make(1, MapPos(5, 6, 0));
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(unit->GetIMG()->GetPartCount(), 2);
  unit->GetIMG()->PartEntryIndexed(0)->mDisplayDir = 0;
  unit->GetIMG()->PartEntryIndexed(1)->mDisplayDir = 1;
  const ZVPoint p = unit->GetPos2D();

  struct Case {
    int32_t partID;
    uint32_t set;
    bool found;
    IMGHotSpots want;  // relative to p
  };
  const Case cases[] = {
      {7, 0, true, {2, -24, 4, -12}},                    // part 1's own set, direction 1
      {0, 0, true, {-8, -48, 8, 8}},                     // part 0's own set, direction 0
      {7, 0x01000000 | kDefault, true, {1, -20, 3, -4}},  // the set given, part 0's direction
      {0, 0x01000000 | kDefault, false, {}},             // that set carries 7, not 0
      {9, 0, false, {}},                                 // nobody carries 9
      {0, 77, false, {}},                                // no such set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part " << c.partID << " set " << c.set);
    IMGHotSpots h;
    EXPECT_EQ(unit->IMG_GetHotSpots(c.partID, &h, c.set), c.found);
    EXPECT_EQ(h.x1, p.x + c.want.x1);
    EXPECT_EQ(h.y1, p.y + c.want.y1);
    EXPECT_EQ(h.x2, p.x + c.want.x2);
    EXPECT_EQ(h.y2, p.y + c.want.y2);
  }
}

// Hot spots 1 to 3 of the missile set, measured from its base (hot spot
// 5), in world units (2D) and in map units (3D); "OG00" is the unit's own
// position whatever the image has.
TEST_F(IsoGenUnitTest, MissileHotSpots) {
  MissileSet(Body(1));
  Body(2);
  Body(3).Set(kMissile);  // the set, but no hot spots in it
  SetUpTiles();
  Open();
  ASSERT_EQ(camera->projection.sy, 16.0f);
  RectsUnit* unit = Make(1, MapPos(5, 6, 0.5));
  RectsUnit* plain = Make(2, MapPos(7, 8, 0.25));
  RectsUnit* empty = Make(3, MapPos(9, 2, 0));
  ASSERT_TRUE(unit && plain && empty);
  const ZVPoint p = unit->GetPos2D();
  const netVec3 q = unit->GetPos();
  constexpr int32_t kBase = -2;

  struct Case {
    int32_t which;
    int32_t hx, hy;
  };
  const Case cases[] = {{1, 6, -30}, {2, -4, -12}, {3, 10, -40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    ZVPoint point{1000, 1000};
    ASSERT_TRUE(unit->IMG_GetHotSpot(c.which, &point));
    EXPECT_EQ(point.x, p.x + c.hx);
    EXPECT_EQ(point.y, p.y + (kBase - c.hy) * 2);
    netVec3 pos;
    ASSERT_TRUE(unit->IMG_GetHotSpot(c.which, &pos));
    ExpectPos(pos, Raw(q.x.v + c.hx * kPerCell, q.y.v + kBase * 2 * kPerCell, q.z.v + OverSz(kBase - c.hy) * kPerCell));
  }
  EXPECT_EQ(OverSz(28), 32);  // hot spot 1 stands one cell above the unit

  ZVPoint point{1, 2};
  netVec3 pos = MapPos(1, 2, 3);
  for (int32_t which : {0, 4, -1}) {
    EXPECT_FALSE(unit->IMG_GetHotSpot(which, &point)) << which;
    EXPECT_FALSE(unit->IMG_GetHotSpot(which, &pos)) << which;
  }
  EXPECT_FALSE(plain->IMG_GetHotSpot(1, &point));
  EXPECT_FALSE(plain->IMG_GetHotSpot(1, &pos));
  EXPECT_EQ(point.x, 1);
  EXPECT_EQ(point.y, 2);
  ExpectPos(pos, MapPos(1, 2, 3));

  const int32_t origin = static_cast<int32_t>(ZVMakeID("OG00"));
  EXPECT_TRUE(plain->IMG_GetHotSpot(origin, &point));
  EXPECT_EQ(point.x, plain->GetPos2D().x);
  EXPECT_EQ(point.y, plain->GetPos2D().y);
  EXPECT_TRUE(plain->IMG_GetHotSpot(origin, &pos));
  ExpectPos(pos, plain->GetPos());

  // A missing hot spot: the 2D form measures the caller's point instead,
  // the 3D form answers false and leaves the position.
  point = {3, -10};
  ASSERT_TRUE(empty->IMG_GetHotSpot(2, &point));
  EXPECT_EQ(point.x, empty->GetPos2D().x + 3);
  EXPECT_EQ(point.y, empty->GetPos2D().y + 20);
  pos = MapPos(1, 2, 3);
  EXPECT_FALSE(empty->IMG_GetHotSpot(2, &pos));
  ExpectPos(pos, MapPos(1, 2, 3));
}

// A corner of a rectangle of a set, in the main part's direction, lifts
// the unit's position: x by the corner's x, z down by its y over sz.
TEST_F(IsoGenUnitTest, ZscaleHotSpotLowersByTheRectangleDepth) {
  ZVImageBuilder& b = Body(1);
  b.Set(kStanding);
  SetRect(b.Subset(), 1, {4, 20, 16, 40});
  SetRect(b.Subset(), 1, {-8, 10, 24, 60});
  SetUpTiles();
  Open();
  RectsUnit* unit = Make(1, MapPos(5, 6, 1));
  ASSERT_NE(unit, nullptr);
  unit->GetIMG()->PartEntryIndexed(0)->mDisplayDir = 1;
  const netVec3 q = unit->GetPos();

  struct Case {
    int32_t set, kind, corner;
    int32_t px, py;  // the corner; (0, 0) leaves the position
  };
  const Case cases[] = {
      {kStanding, 1, 1, -8, 10}, {kStanding, 1, 2, 24, 60}, {kStanding, 1, 0, 24, 60},
      {kStanding, 0, 1, 0, 0},  // present but all zero
      {kStanding, 3, 1, 0, 0},  {kStanding, -1, 1, 0, 0},  {kEntryExit, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set << " kind " << c.kind << " corner " << c.corner);
    const netVec3 got = unit->IMG_Zscale_Hotspot(c.set, c.kind, c.corner);
    ExpectPos(got, Raw(q.x.v + c.px * kPerCell, q.y.v, q.z.v - OverSz(c.py) * kPerCell));
  }
  EXPECT_EQ(OverSz(60), 68);  // through the 16.16 sz (27.84); the float one (27.71) gives 69
}

// The entry point is the second point of set 208's pair; an attached unit
// leaves where its parent does, a detached one where it stands itself.
TEST_F(IsoGenUnitTest, EntryAndExitPoints) {
  SetRect(Body(1).Set(kEntryExit).Subset(), 2, {-4, -6, 12, 10});
  SetRect(Body(2).Set(kEntryExit).Subset(), 2, {0, 0, 2, 3});
  Body(3);
  SetUpTiles();
  Open();
  RectsUnit* parent = Make(1, MapPos(5, 6, 0));
  RectsUnit* child = Make(2, MapPos(9, 3, 0));
  RectsUnit* plain = Make(3, MapPos(2, 12, 0));
  ASSERT_TRUE(parent && child && plain);

  ZVPoint point;
  EXPECT_TRUE(parent->GetUnitEntryPoint(&point));
  const ZVPoint pp = parent->GetPos2D();
  EXPECT_EQ(point.x, pp.x + 12);
  EXPECT_EQ(point.y, pp.y + 20);
  EXPECT_TRUE(plain->GetUnitExitPoint(&point));
  EXPECT_EQ(point.x, plain->GetPos2D().x);
  EXPECT_EQ(point.y, plain->GetPos2D().y);

  const ZVPoint own = child->GetPos2D();
  EXPECT_TRUE(child->GetUnitExitPoint(&point));
  EXPECT_EQ(point.x, own.x + 2);
  EXPECT_EQ(point.y, own.y + 6);

  child->SetParentID(parent->GetID());
  EXPECT_TRUE(child->GetUnitExitPoint(&point));
  EXPECT_EQ(point.x, pp.x + 12);
  EXPECT_EQ(point.y, pp.y + 20);
  // Its entry point is still its own image's, at its parent's position.
  EXPECT_TRUE(child->GetUnitEntryPoint(&point));
  EXPECT_EQ(point.x, pp.x + 2);
  EXPECT_EQ(point.y, pp.y + 6);

  child->Object().mFlags |= GEUNIT_DETACHED;
  EXPECT_TRUE(child->GetUnitExitPoint(&point));
  EXPECT_EQ(point.x, own.x + 2);
  EXPECT_EQ(point.y, own.y + 6);
}

TEST_F(IsoGenUnitTest, CopyIsAnIsometricUnitWithoutLevel) {
  Body(1);
  SetUpTiles();
  Open();
  RectsUnit* unit = Make(1, MapPos(5, 6, 0), GEUNIT_KIND_BUILDING);
  ASSERT_NE(unit, nullptr);
  std::unique_ptr<GenUnit> copy(unit->Copy());
  auto* iso = dynamic_cast<IsoGenUnit*>(copy.get());
  ASSERT_NE(iso, nullptr);
  EXPECT_EQ(dynamic_cast<RectsUnit*>(copy.get()), nullptr);
  EXPECT_EQ(iso->GetLevel(), nullptr);
  EXPECT_EQ(iso->GetType(), GEUNIT_KIND_BUILDING);
  EXPECT_EQ(iso->GetDescID(), unit->GetDescID());
  ExpectPos(iso->GetPos(), unit->GetPos());
  ASSERT_NE(iso->GetIsoIMG(), nullptr);
  EXPECT_NE(iso->GetIsoIMG(), unit->GetIsoIMG());
  EXPECT_EQ(iso->GetIsoIMG()->GetParentUnit(), iso);
  copy->_ForceRemovedFlag();
  if (copy->GetAgentID() != 0) copy->DeleteAI();
}

// ---- incoming missiles

class MissileTest : public IsoGenUnitTest {
 protected:
  void SetUp() override {
    IsoGenUnitTest::SetUp();
    missile.SetEnginePart(new UnitDesc_Engine);
    fixedMissile.SetEnginePart(new UnitDesc_Engine);
    static_cast<UnitDesc_Engine*>(fixedMissile.GetEnginePart())->mEngineFlags =
        CommonUnitDesc_Engine::kNoRandomTargetingOnDestination;
  }
  // Both the script runtime's generator and the reference start afresh.
  void Reseed() {
    GetGplAI_Imp()->SeedRandomNumber(7);
    reference.Seed(7);
  }
  GameDescData missile{ZVMakeID("MSL1"), GEDESC_PROJECTILE, "missile"};
  GameDescData fixedMissile{ZVMakeID("MSL2"), GEDESC_PROJECTILE, "missile"};
  GLRandom reference{};
};

// A building 64 x 32 world units large is struck up to 16 units either side
// of its hot spot and never below it: x from the first draw (0 to 31, less
// 16), the height from the second (0 to 15, less 8, raised to 0).
TEST_F(MissileTest, BuildingsAreStruckAroundTheirHotSpot) {
  MissileSet(Body(1));
  SetUpTiles();
  Open();
  RectsUnit* unit = Make(1, MapPos(8, 8, 0.5), GEUNIT_KIND_BUILDING);
  ASSERT_NE(unit, nullptr);
  unit->GetEngineDescPtr()->SetFootprint({-32, -16, 32, 16}, {});
  netVec3 hot;
  ASSERT_TRUE(unit->IMG_GetHotSpot(2, &hot));
  const netVec3 base = hot - unit->GetPos();

  Reseed();
  int32_t low = 100, high = -100;
  for (int32_t i = 0; i < 200; ++i) {
    const int32_t rx = reference.RandomN(32) - 16;
    const int32_t ry = reference.RandomN(16) - 8;
    const netVec3 got = unit->GetIncomingMissileOffset(&missile);
    ASSERT_EQ(got.x.v, base.x.v + rx * kPerCell) << i;
    ASSERT_EQ(got.y.v, base.y.v) << i;
    ASSERT_EQ(got.z.v, base.z.v + std::max(0, OverSz(ry)) * kPerCell) << i;
    ASSERT_GE(got.z.v, base.z.v);
    low = std::min(low, (got.x.v - base.x.v) / kPerCell);
    high = std::max(high, (got.x.v - base.x.v) / kPerCell);
  }
  EXPECT_EQ(low, -16);
  EXPECT_EQ(high, 15);

  Reseed();
  const int32_t rx = reference.RandomN(32) - 16;
  const int32_t ry = reference.RandomN(16) - 8;
  netVec3 target;
  EXPECT_TRUE(unit->GetIncomingMissileTarget(&missile, &target));
  ExpectPos(target, Raw(hot.x.v + rx * kPerCell, hot.y.v, hot.z.v + std::max(0, OverSz(ry)) * kPerCell));
}

// Anything but a building, and any missile that must not wander, strikes
// hot spot 2 itself, or the standing set's rectangle 1 when the image has
// no such hot spot; no random number is drawn.
TEST_F(MissileTest, OthersAreStruckAtTheirHotSpot) {
  MissileSet(Body(1));
  SetRect(Body(2).Set(kStanding).Subset(), 1, {-8, 10, 24, 60});
  SetUpTiles();
  Open();
  struct Case {
    const char* what;
    uint32_t image;
    int32_t kind;
    bool fixed;
  };
  const Case cases[] = {
      {"vehicle", 1, GEUNIT_KIND_VEHICLE, false},
      {"building, fixed missile", 1, GEUNIT_KIND_BUILDING, true},
      {"vehicle without missile set", 2, GEUNIT_KIND_VEHICLE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectsUnit* unit = Make(c.image, MapPos(8, 8, 0.5), c.kind);
    ASSERT_NE(unit, nullptr);
    unit->GetEngineDescPtr()->SetFootprint({-32, -16, 32, 16}, {});
    netVec3 want;
    if (!unit->IMG_GetHotSpot(2, &want)) {
      EXPECT_EQ(c.image, 2u);
      want = unit->IMG_Zscale_Hotspot(kStanding, 1, 2);
      ExpectPos(want, Raw(unit->GetPos().x.v + 24 * kPerCell, unit->GetPos().y.v,
                          unit->GetPos().z.v - OverSz(60) * kPerCell));
    }
    Reseed();
    ExpectPos(unit->GetIncomingMissileOffset(c.fixed ? &fixedMissile : &missile), want - unit->GetPos());
    netVec3 target;
    EXPECT_TRUE(unit->GetIncomingMissileTarget(c.fixed ? &fixedMissile : &missile, &target));
    ExpectPos(target, want);
    EXPECT_EQ(GetGplAI_Imp()->RandomNumber(1000), reference.RandomN(1000));
  }
}

}  // namespace
}  // namespace unitimg
