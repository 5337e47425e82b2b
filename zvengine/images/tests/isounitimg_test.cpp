// The isometric unit image: measuring parts in view space (ground layer,
// following parts, skipped frame entries, hidden and released parts),
// offsets along chains of parents, 3D parts, user parts and the part array
// growing and shrinking under its parts.

#include <gtest/gtest.h>

#include <cmath>

#include "isounitimg.h"
#include "unitimg_fixture.h"
#include "unitimgparticlesystem.h"
#include "zviso3dobj.h"
#include "zvlib.h"

namespace unitimg {
namespace {

constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr uint32_t Child(uint32_t n) { return (n << 24) | kSet; }

class IsoUnitImgTest : public UnitImgTest {
 protected:
  // The view point of a map position, written out plainly.
  ZVPoint View(double x, double y, double z) const {
    const IsoProjection& p = camera->projection;
    return ZVPoint{static_cast<int32_t>(static_cast<float>(x) * p.sx),
                   static_cast<int32_t>(static_cast<float>(y) * p.sy - static_cast<float>(z) * p.sz)};
  }
  // Where a w x h sprite with hot spot (hx, hy) lands when drawn at (x, y).
  static ZVLRect Sprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t hx, int32_t hy) {
    return ZVLRect{x - hx, y - hy, x - hx + w, y - hy + h};
  }
  static IsoUnitIMG* Img(TestIsoUnit* unit) { return unit->GetIsoIMG(); }
  static IsoUnitIMGPartEntry& Part(TestIsoUnit* unit, int32_t i) { return Img(unit)->GetParts()[i]; }
  static void ExpectRect(const ZVLRect& got, const ZVLRect& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
  }
};

// A shadow (layer 1) lies on the ground under a hovering unit; the body
// (layer 0) is drawn at the unit's own height.
TEST_F(IsoUnitImgTest, LayerOnePartIsMeasuredAtGroundHeight) {
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1, 2, 3), ZVImageBuilder::Sprite(2, -4, 1, 1)});
  Tile(1, 10, 20, 5, 18);
  Tile(2, 12, 6, 6, 3);
  Open();
  Hill(5, 6, 1.5);
  TestIsoUnit* unit = Unit(1, MapPos(5.5, 6.25, 0));
  ASSERT_NE(unit, nullptr);
  unit->SetPos(MapPos(5.5, 6.25, 2.5));
  ASSERT_EQ(Img(unit)->GetPartCount(), 2);
  ASSERT_EQ(Part(unit, 1).GetDrawLayer(), 1);

  ZVLRect all;
  EXPECT_TRUE(Img(unit)->CalculateEnclosingRect(&all, true));
  const ZVPoint body = View(5.5, 6.25, 2.5), ground = View(5.5, 6.25, 1.5);
  ExpectRect(Part(unit, 0).GetEnclosingRect(), Sprite(body.x + 2, body.y + 3, 10, 20, 5, 18));
  ExpectRect(Part(unit, 1).GetEnclosingRect(), Sprite(ground.x - 4, ground.y + 1, 12, 6, 6, 3));
  int32_t vx = 0, vy = 0;
  unit->GetViewPos(&vx, &vy);
  EXPECT_EQ(vx, body.x);
  EXPECT_EQ(vy, body.y);
  // The recalculated union is what the stored rectangles give again.
  ZVLRect stored;
  EXPECT_TRUE(Img(unit)->CalculateEnclosingRect(&stored, false));
  ExpectRect(stored, all);
  ZVLRect both = Part(unit, 0).GetEnclosingRect();
  ZVRect_Add(&Part(unit, 1).GetEnclosingRect(), &both);
  ExpectRect(all, both);
}

// A following part shows the main part's direction scaled to its own
// subset count (flag 0x2), else its own display direction; each subset's
// sprite sits 10 pixels further right, so the left edge tells the subset.
// A main direction beyond its subset count wraps first.
TEST_F(IsoUnitImgTest, FollowingPartDrawsTheMainDirectionScaled) {
  struct Case {
    int32_t subsets;
    bool followMain;
    int32_t mainDir;
    int32_t subset;  // expected
  };
  const Case cases[] = {{16, true, 3, 6}, {4, true, 3, 1}, {8, true, 3, 3},
                        {5, true, 3, 1},  {16, true, 11, 6}, {16, false, 3, 5}};
  uint32_t id = 10;
  for (const Case& c : cases) {
    ZVImageBuilder& b = Image(id++);
    b.Set(kSet);
    for (int32_t s = 0; s < 8; ++s) b.Subset().Frame({ZVImageBuilder::Sprite(1)});
    b.Set(Child(1));
    for (int32_t s = 0; s < c.subsets; ++s) b.Subset().Frame({ZVImageBuilder::Sprite(2, static_cast<int16_t>(10 * s))});
  }
  Tile(1, 4, 4);
  Tile(2, 4, 4);
  Open();
  id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subsets << " subsets, follow " << c.followMain << ", main " << c.mainDir);
    TestIsoUnit* unit = Unit(id++, MapPos(3, 3, 0));
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(Img(unit)->GetPartCount(), 2);
    Part(unit, 0).mDisplayDir = static_cast<int16_t>(c.mainDir);
    Part(unit, 1).mDisplayDir = 5;
    if (!c.followMain) Part(unit, 1).mFlags &= ~UnitIMGPartEntry::kFlagFollowMain;
    ZVLRect r;
    ASSERT_TRUE(Img(unit)->CalculatePartEnclosingRect(1, &r, 100, 200));
    EXPECT_EQ(r.left, 100 + 10 * c.subset);
    ExpectRect(Part(unit, 1).GetEnclosingRect(), r);
  }
}

// An empty entry (bit 30) and an entry of the other layer add nothing to a
// part; a part with nothing left to draw answers false and its origin.
TEST_F(IsoUnitImgTest, EmptyAndOtherLayerEntriesAddNothing) {
  ZVImageFrame hidden = ZVImageBuilder::Sprite(3, -50, -50);
  hidden.frameID |= kZVImageFrameEmpty;
  Image(1).Set(kSet).Subset().Frame(
      {ZVImageBuilder::Sprite(1), hidden, ZVImageBuilder::Sprite(2, 0, 0, 1), ZVImageBuilder::Sprite(1, 6, 0)});
  Image(1).Frame({hidden, ZVImageBuilder::Sprite(2, 0, 0, 1)});
  Tile(1, 4, 4);
  Tile(2, 8, 2);
  Tile(3, 100, 100);
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(2, 2, 0));
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(Img(unit)->GetPartCount(), 2);
  ZVLRect r;
  ASSERT_TRUE(Img(unit)->CalculatePartEnclosingRect(0, &r, 0, 0));
  ExpectRect(r, ZVLRect{0, 0, 10, 4});
  const ZVPoint ground = View(2, 2, 0);
  ASSERT_TRUE(Img(unit)->CalculatePartEnclosingRect(1, &r, 0, 0));
  ExpectRect(r, Sprite(ground.x, ground.y, 8, 2, 0, 0));
  // Frame 1 has nothing on layer 0.
  Part(unit, 0).mFrame = 1;
  EXPECT_FALSE(Img(unit)->CalculatePartEnclosingRect(0, &r, 7, 9));
  ExpectRect(r, ZVLRect{7, 9, 7, 9});
}

// Without recalculation the stored rectangles of the drawn parts count:
// hidden parts never, and a released part neither (its cleared rectangle
// would stretch the union to the view's origin).
TEST_F(IsoUnitImgTest, StoredRectanglesSkipHiddenAndReleasedParts) {
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1), ZVImageBuilder::Sprite(1, 0, 0, 1)});
  Tile(1, 4, 4);
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(10, 10, 0));
  ASSERT_NE(unit, nullptr);
  ZVLRect all;
  ASSERT_TRUE(Img(unit)->CalculateEnclosingRect(&all, true));
  const ZVPoint v = View(10, 10, 0);

  Part(unit, 1).Clear();
  ZVLRect r;
  EXPECT_TRUE(Img(unit)->CalculateEnclosingRect(&r, false));
  ExpectRect(r, ZVLRect{v.x, v.y, v.x + 4, v.y + 4});

  Part(unit, 0).mFlags |= UnitIMGPartEntry::kFlagHidden;
  EXPECT_FALSE(Img(unit)->CalculateEnclosingRect(&r, false));
  ExpectRect(r, ZVLRect{v.x, v.y, v.x, v.y});
  // A hidden part is not measured: its rectangle stays.
  EXPECT_FALSE(Img(unit)->CalculatePartEnclosingRect(0, &r, 0, 0));
  ExpectRect(Part(unit, 0).GetEnclosingRect(), ZVLRect{v.x, v.y, v.x + 4, v.y + 4});
}

// Update re-measures the unit and hands it to the level's draw list.
TEST_F(IsoUnitImgTest, UpdateMeasuresAndTellsTheDrawList) {
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)});
  Tile(1, 4, 4);
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(10, 10, 0));
  ASSERT_NE(unit, nullptr);
  unit->SetPos(MapPos(11, 9, 0));
  drawList->calls.clear();
  Img(unit)->Update();
  const ZVPoint v = View(11, 9, 0);
  ExpectRect(Part(unit, 0).GetEnclosingRect(), ZVLRect{v.x, v.y, v.x + 4, v.y + 4});
  ASSERT_FALSE(drawList->calls.empty());
  EXPECT_EQ(drawList->calls.back(), (DrawListCall{"Update", unit}));
}

// Link offsets (the followed subset's hot spot, in view pixels) add up
// along a chain of parents, turned into map units; parents that name each
// other (as a damaged saved game may) end the walk instead of looping.
TEST_F(IsoUnitImgTest, OffsetsAddUpAlongChainsOfParents) {
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)});
  Image(1).Set(Child(1)).Subset(16, 8).Frame({ZVImageBuilder::Sprite(1)});
  Image(1).Set(Child(2)).Subset(-8, 4).Frame({ZVImageBuilder::Sprite(1)});
  Tile(1, 4, 4);
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(4, 4, 0));
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(Img(unit)->GetPartCount(), 3);
  const IsoProjection& p = camera->projection;
  auto near = [](zvFixed got, double want) { EXPECT_NEAR(static_cast<float>(got), want, 1e-3); };

  EXPECT_EQ(Part(unit, 0).GetPosOffset(), netVec3());
  near(Part(unit, 1).GetPosOffset().x, 16 / 32.0);
  near(Part(unit, 1).GetPosOffset().y, 8 / static_cast<float>(p.fixedY));
  Part(unit, 2).mpParentPart = &Part(unit, 1);
  const netVec3 chain = Part(unit, 2).GetPosOffset();
  near(chain.x, (16 - 8) / 32.0);
  near(chain.y, (8 + 4) / static_cast<float>(p.fixedY));
  EXPECT_EQ(chain.z.v, 0);

  Part(unit, 1).mpParentPart = &Part(unit, 2);
  Part(unit, 2).GetPosOffset();  // returns
  Part(unit, 0).mpParentPart = &Part(unit, 0);
  Part(unit, 0).GetPosOffset();
}

// A 3D part turns by 8 steps a display direction (its own plus the main
// part's when it follows it), and Refresh hangs its object on the parent
// part's object at the vertex the set's 3D link names.
TEST_F(IsoUnitImgTest, ThreeDPartsTurnAndAttachToTheirParent) {
  Zv3DObjDescBuilder body("body");
  const int32_t a = body.Vertex(0, 0, 0), b = body.Vertex(1, 0, 0), c = body.Vertex(1, 1, 1);
  const int32_t d = body.Vertex(0, 1, 0.5f);
  body.Quad(a, b, c, d).Colour(20);
  body.AttachPoint(c, 7);
  Zv3DObjDescBuilder turret("turret");
  turret.Triangle(turret.Vertex(0, 0, 0), turret.Vertex(0.5f, 0, 0), turret.Vertex(0, 0.5f, 0.5f)).Colour(20);
  Object3D(500, body);
  Object3D(501, turret);
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Object3D(500)});
  Image(1).Set(Child(1)).Subset().Frame({ZVImageBuilder::Object3D(501)});
  Image(1).CurrentSet()->SetUserValue(3);
  Image(1).CurrentSet()->Set3DLink(7, 10, 20, 30);
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(6, 6, 0));
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(Img(unit)->GetPartCount(), 2);
  IsoUnitIMGPartEntry &main = Part(unit, 0), &top = Part(unit, 1);
  ASSERT_TRUE(main.Is3D());
  ASSERT_TRUE(top.Is3D());

  EXPECT_TRUE(top.Refresh());
  ZvIso3DObj* object = top.Get3DObj();
  EXPECT_EQ(object->GetParent(), main.Get3DObj());
  EXPECT_EQ(object->GetAttachVertexID(), c);
  EXPECT_EQ(object->GetAttachXRot(), 10);
  EXPECT_EQ(object->GetAttachYRot(), 20);
  EXPECT_EQ(object->GetAttachZRot(), 30);
  EXPECT_EQ(object->GetTextureIMAG(), top.GetIMAG());

  main.mDisplayDir = 2;
  top.mDisplayDir = 1;
  top.mFlags |= UnitIMGPartEntry::kFlagFollowMain;
  ZVLRect r;
  EXPECT_TRUE(Img(unit)->CalculatePartEnclosingRect(1, &r, 0, 0));
  EXPECT_EQ(object->GetZRot(), 24);
  top.mFlags &= ~UnitIMGPartEntry::kFlagFollowMain;
  Img(unit)->CalculatePartEnclosingRect(1, &r, 0, 0);
  EXPECT_EQ(object->GetZRot(), 8);
  ZVLRect box;
  object->GetBoundingRect(&box);
  ExpectRect(r, box);

  // Releasing a listed part takes it out of the level's draw list; without
  // its 3D object it has nothing to refresh.
  main.SetYSort(reinterpret_cast<IsoObjYEntry*>(&main));
  drawList->calls.clear();
  main.DeallocData();
  EXPECT_EQ(drawList->calls, (std::vector<DrawListCall>{{"Remove", nullptr, -1, &main}}));
  EXPECT_FALSE(main.IsValid());
  EXPECT_FALSE(main.Is3D());
  EXPECT_FALSE(main.Refresh());
}

// A user part shows the first parameter of the unit's extended animate
// order for the part, centred on its entry; without one, or with a plain
// animate order (no parameter), nothing is measured.
TEST_F(IsoUnitImgTest, UserPartsNeedAnExtendedAnimateOrder) {
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::UserPart(0, 5, -3)});
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(8, 8, 0));
  ASSERT_NE(unit, nullptr);
  ZVLRect r;
  EXPECT_FALSE(Img(unit)->CalculatePartEnclosingRect(0, &r, 40, 60));
  ExpectRect(r, ZVLRect{40, 60, 40, 60});
  // An animation order of the part on stack 1 (only the stack holds it:
  // nothing steps it here).
  auto animate = [&](uint32_t type, int32_t part, int32_t value) {
    unit->ClearOrderStack(1);
    auto* order = static_cast<OrderAnimate*>(unit->CreateOrder(type));
    order->SetPartIndex(part);
    if (type == kOrderAnimateExtended) static_cast<OrderAnimateExtended*>(order)->SetParam1(value);
    unit->AddOrder(1, order);
  };
  animate(kOrderAnimate, 0, 0);
  EXPECT_FALSE(Img(unit)->CalculatePartEnclosingRect(0, &r, 40, 60));

  auto width = [&](int32_t value) {
    animate(kOrderAnimateExtended, 0, value);
    EXPECT_TRUE(Img(unit)->CalculatePartEnclosingRect(0, &r, 40, 60));
    // Centred on (45, 57): the left half is the smaller one.
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(r.left, 45 - w / 2);
    EXPECT_EQ(r.top, 57 - h / 2);
    EXPECT_GT(h, 0);
    return w;
  };
  EXPECT_GT(width(12345), width(7));
  EXPECT_GT(width(7), 0);
  // Another part's order does not count.
  animate(kOrderAnimateExtended, 1, 7);
  EXPECT_FALSE(Img(unit)->CalculatePartEnclosingRect(0, &r, 40, 60));
}

// A particle part is drawn translucent by its opacity (kind 8, levels 0
// to 9, the palette kept); with translucency switched off, or for any other
// part, there is no effect.
TEST_F(IsoUnitImgTest, ParticlePartsAreDrawnByTheirOpacity) {
  struct Case {
    float opacity;
    int32_t canDrawTransparent;
    bool answer;
    uint32_t kind, level;
  };
  const Case cases[] = {{1.0f, 1, false, 0x12, 5}, {0.5f, 1, true, 8, 4},  {0.0f, 1, true, 8, 9},
                        {-3.0f, 1, true, 8, 9},    {0.5f, 0, true, 0xFF, 0}, {NAN, 1, true, 8, 0}};
  const int32_t saved = gUIMGParticle_CanDrawTransparent;
  IsoUnitIMGPartEntry part;
  GEDrawEffect effect;
  EXPECT_FALSE(part.GetDrawEffect(&effect));
  UnitIMGParticle particle(nullptr);
  part._SetParticleAttachment(&particle);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opacity << " " << c.canDrawTransparent);
    gUIMGParticle_CanDrawTransparent = c.canDrawTransparent;
    particle.colour[3] = c.opacity;
    effect.value = 0x07000512u;  // palette 7, level 5, kind 0x12
    EXPECT_EQ(part.GetDrawEffect(&effect), c.answer);
    EXPECT_EQ(effect.GetKind(), c.kind);
    EXPECT_EQ(effect.GetLevel(), c.level);
    EXPECT_EQ(effect.GetPalette(), 7u);
  }
  gUIMGParticle_CanDrawTransparent = saved;
}

// Growing the part array moves the parts over: images keep their one
// reference each, parents point into the new array; shrinking drops a
// parent that no longer exists.
TEST_F(IsoUnitImgTest, PartArrayKeepsItsPartsWhenItGrowsOrShrinks) {
  Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1), ZVImageBuilder::Sprite(1, 0, 0, 1)});
  Tile(1, 4, 4);
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(3, 3, 0));
  ASSERT_NE(unit, nullptr);
  IsoUnitIMG* img = Img(unit);
  ASSERT_EQ(img->GetPartCount(), 2);
  ZVLibDataEntry* entry = img->GetBaseIMAG()->GetLibEntry();
  const int32_t refs = entry->GetRefCount();

  // Pointing a part at the image it holds changes no count.
  Part(unit, 1).SetIMAG(img->GetBaseIMAG(), kSet);
  EXPECT_EQ(entry->GetRefCount(), refs);

  ASSERT_TRUE(img->AllocPartList(5));
  EXPECT_EQ(entry->GetRefCount(), refs);
  EXPECT_EQ(Part(unit, 0).GetIMAG(), img->GetBaseIMAG());
  EXPECT_EQ(Part(unit, 1).GetDrawLayer(), 1);
  EXPECT_EQ(Part(unit, 1).GetParentPart(), &Part(unit, 0));
  EXPECT_EQ(Part(unit, 4).GetParentIMG(), img);

  Part(unit, 0).mpParentPart = &Part(unit, 1);
  ASSERT_TRUE(img->ResizePartList(1));
  ASSERT_TRUE(img->AllocPartList(1));
  EXPECT_EQ(Part(unit, 0).GetParentPart(), nullptr);
  EXPECT_EQ(Part(unit, 0).GetIMAG(), img->GetBaseIMAG());
  EXPECT_LT(entry->GetRefCount(), refs);
}

}  // namespace
}  // namespace unitimg
