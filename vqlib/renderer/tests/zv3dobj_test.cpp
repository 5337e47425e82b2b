// 3D object instances: attached angles and the rotation matrix, frames and
// the references they hold, the render type, texture images and animated
// polygon textures.

#include "zv3dobj.h"

#include <gtest/gtest.h>

#include "renderer/tests/zv3dtest.h"
#include "zv3dview.h"
#include "zvclock.h"
#include "zvimagebuilder.h"
#include "zvoffport.h"

namespace {

// The tolerance is absolute, since the rotated unit vectors compared here carry small rounding
// errors. A failure prints the index of the component that differs.
void ExpectNear(const gmVector3& a, const gmVector3& b) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

// A new description of n vertices along x (the object it is given to
// deletes it).
Zv3DObjDesc* Line(int32_t n) {
  // Vertex i lies at (i, 0, 0), so an index can be told from its position. There are no polygons,
  // which is enough for the attachment and angle tests.
  Zv3DObjDescBuilder b;
  for (int32_t i = 0; i < n; ++i) b.Vertex(static_cast<float>(i), 0, 0);
  return new Zv3DObjDesc(b.Desc());
}

// A surface that counts how often it is asked to show its next frame.
class CountingSurface : public ZVOffport {
 public:
  // The count is kept outside the surface, so the test can still read it after the polygon's cache
  // has released the surface.
  CountingSurface() : ZVOffport(4, 4, 3) {}
  int32_t RotateActiveSurfaceIndex(bool) override {
    ++*steps;
    return 0;
  }
  // Belongs to the test and must be set before the first step, because the override dereferences
  // it without a check.
  int32_t* steps = nullptr;
};

// Angles count 256 to a full turn. The own angle 10, the attach angle 5 and the parent's 250 make
// 265, which wraps to 9. When the flag for that axis shuts the parent out, 10 + 5 leaves 15.
TEST(Zv3DObj, AttachedAnglesAddUp) {
  const struct {
    int axis;
    uint32_t flag;
    int32_t total;
  } cases[] = {
      {0, 0, 9}, {0, Zv3DObj::kFlagNoParentX, 15}, {1, 0, 9},
      {1, Zv3DObj::kFlagNoParentY, 15}, {2, 0, 9}, {2, Zv3DObj::kFlagNoParentZ, 15},
      {0, Zv3DObj::kFlagNoParentY, 9},  // another axis's flag changes nothing
  };
  for (const auto& c : cases) {
    Zv3DObj parent, child;
    // The parent needs a description with more than three vertices, because the child's attachment
    // vertex 3 is looked up in it.
    parent.SetFrame(Line(10), nullptr, 1.0f);
    child.SetParent(&parent);
    child.SetAttachVertexID(3);
    child.SetFlags(c.flag);
    // Tables of member pointers let the axis number of the case pick the setter, so one loop body
    // serves X, Y and Z.
    void (Zv3DObj::*own[])(int32_t) = {&Zv3DObj::SetXRot, &Zv3DObj::SetYRot, &Zv3DObj::SetZRot};
    void (Zv3DObj::*attach[])(int32_t) = {&Zv3DObj::SetAttachXRot, &Zv3DObj::SetAttachYRot, &Zv3DObj::SetAttachZRot};
    (child.*own[c.axis])(10);
    (child.*attach[c.axis])(5);
    (parent.*own[c.axis])(250);
    const int32_t totals[] = {child.GetTotalXRot(), child.GetTotalYRot(), child.GetTotalZRot()};
    EXPECT_EQ(totals[c.axis], c.total) << c.axis << " " << c.flag;
    EXPECT_EQ(child.GetAttachmentVertex(), parent.GetVertex(3));
  }
  // Without a parent the angle is not wrapped either: 300 comes back as 300, not as 44.
  Zv3DObj alone;
  alone.SetXRot(300);
  EXPECT_EQ(alone.GetTotalXRot(), 300);  // no parent: the angle itself
  EXPECT_EQ(alone.GetAttachmentVertex(), nullptr);
}

// An angle of 64 is a quarter turn. The order of turn and tilt shows with the up vector x: the
// turn takes x to y, and the tilt from z to x leaves y where it is. Tilting first would take x to
// -z, which the turn about z could not bring to y.
TEST(Zv3DObj, RotationMatrixFromAnglesOrUpVector) {
  // This test has no fixture, so it fills the sine and cosine tables itself before the first
  // matrix is made.
  BuildTrigTables();
  const gmVector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const struct {
    const char* name;
    int32_t rx, rz;
    gmVector3 up;
    bool attached;
    gmVector3 in, out;
  } cases[] = {
      {"turn about z, upright", 0, 64, z, false, x, y},
      {"turned first, then tilted", 0, 64, x, false, x, y},
      {"tilted onto the up vector", 0, 64, x, false, z, x},
      {"no up vector: upright", 0, 64, gmVector3(), false, x, y},
      {"an X angle ignores the up vector", 64, 0, x, false, y, z},
      {"attached: the angles alone", 0, 64, x, true, z, z},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Zv3DObj parent, object;
    parent.SetFrame(Line(10), nullptr, 1.0f);
    // Attachment takes both a parent and a vertex. The up vector x then no longer tilts the
    // object, so z stays z in the last case.
    if (c.attached) {
      object.SetParent(&parent);
      object.SetAttachVertexID(3);
    }
    object.SetXRot(c.rx);
    object.SetZRot(c.rz);
    object.GetUpVector() = c.up;
    object.SetRotationMatrixFromAngles();
    ExpectNear(object.GetRotationMatrix() * c.in, c.out);
  }
}

// LoadFrame returns true when the frame changes. The new description gains a reference and the old
// one loses its own, and a description is unloaded when its last reference goes.
TEST_F(Zv3DTest, FramesHoldTheirDescriptionsWhileShown) {
  Zv3DObjDescBuilder shaded = UnitQuad();
  shaded.Desc().SetShaderType(3);
  ZVLibBuilder b;
  b.AddEntry(kZV3D, 1, "a", UnitQuad().ToBytes());
  b.AddEntry(kZV3D, 2, "b", UnitQuad().ToBytes());
  b.AddEntry(kZV3D, 3, "shaded", shaded.ToBytes());
  ZVLibHeader* lib = Open(b);
  ZVLibDataEntry* a = Entry(lib, kZV3D, 1);
  ZVLibDataEntry* c = Entry(lib, kZV3D, 2);

  // Both objects live on the heap because Release ends them; neither may be used afterwards.
  auto* object = new Zv3DObj;
  auto* other = new Zv3DObj;
  EXPECT_TRUE(object->LoadFrame(lib, 1, 1.0f));
  // Asking for the current frame again must not add a reference, or a single release could not
  // bring the count back to zero.
  EXPECT_FALSE(object->LoadFrame(lib, 1, 1.0f));  // the frame already shown
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_FALSE(object->LoadFrame(lib, 77, 1.0f));  // none: the frame stays
  EXPECT_EQ(object->GetFrameID(), 1u);
  EXPECT_EQ(object->GetRenderType(), 0);  // a library description is no shader type
  EXPECT_TRUE(other->LoadFrame(lib, 1, 1.0f));
  EXPECT_EQ(a->GetRefCount(), 2);

  // The switch gives up this object's reference to the first description, so its count falls from
  // 2 to 1.
  EXPECT_TRUE(object->LoadFrame(lib, 2, 1.0f));
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_NE(a->GetData(), nullptr);  // the other object still shows it
  other->Release();
  EXPECT_EQ(a->GetData(), nullptr);
  EXPECT_EQ(object->Get3DDesc(), c->GetData());
  EXPECT_EQ(object->GetVertexCount(), 4);
  EXPECT_EQ(object->GetPolygonCount(), 1);

  // The stored shader type 3 becomes the render type. Leaving frame 2 also drops its last
  // reference, which unloads it.
  EXPECT_TRUE(object->LoadFrame(lib, 3, 1.0f));
  EXPECT_EQ(c->GetData(), nullptr);
  EXPECT_EQ(object->GetRenderType(), 3);
  object->Release();
  EXPECT_EQ(Entry(lib, kZV3D, 3)->GetData(), nullptr);
}

// Both descriptions name image 300. Four frame changes must leave one reference on it, not four,
// so that a single Release unloads the image.
TEST_F(Zv3DTest, TextureImagesAreHeldOnce) {
  ZVImageBuilder image;
  image.Set(0x10).Subset().Frame({ZVImageBuilder::Sprite(50)});
  Zv3DObjDescBuilder quad = UnitQuad();
  quad.Texture(300).TextureSet(0x10, 0);
  ZVLibBuilder b;
  b.AddEntry(kIMAGType, 300, "skin", image.ToBytes());
  b.AddEntry(kTILEType, 50, "texel", SolidTile(0x1234));
  b.AddEntry(kZV3D, 1, "a", quad.ToBytes());
  b.AddEntry(kZV3D, 2, "b", quad.ToBytes());
  ZVLibHeader* lib = Open(b);
  auto* object = new Zv3DObj;
  // The frames alternate so that each call is a real change and returns true.
  for (uint32_t frame : {1u, 2u, 1u, 2u}) ASSERT_TRUE(object->LoadFrame(lib, frame, 1.0f));
  ASSERT_NE(object->GetTextureIMAG(), nullptr);
  ZVLibDataEntry* skin = Entry(lib, kIMAGType, 300);
  EXPECT_EQ(skin->GetRefCount(), 1);
  object->Release();
  EXPECT_EQ(skin->GetData(), nullptr);
}

TEST_F(Zv3DTest, AttachmentVertices) {
  Zv3DObjDescBuilder b;
  for (int32_t i = 0; i < 3; ++i) b.Vertex(static_cast<float>(i), 0, 0);
  b.AttachPoint(0, 3);
  b.Desc().GetVertex(1)->attachTag = 5;  // bit 31 clear: not an attachment point
  // The low byte of 0x105 is 5, so a search for 5 finds vertex 2. Vertex 1 holds a plain 5 but is
  // passed over.
  b.AttachPoint(2, 0x105);
  Zv3DObj object;
  object.SetFrame(new Zv3DObjDesc(b.Desc()), nullptr, 1.0f);
  const struct {
    int32_t id, index;
  } cases[] = {{3, 0}, {5, 2}, {7, -1}};
  for (const auto& c : cases) EXPECT_EQ(object.GetAttachmentVertexIndex(c.id), c.index) << c.id;
}

TEST_F(Zv3DTest, AnimatedPolygonTextures) {
  ZVImageBuilder image;
  image.Set(0x10).Subset().Frame({ZVImageBuilder::Sprite(1)});
  image.Subset().Frame({ZVImageBuilder::Sprite(1)}).Frame({ZVImageBuilder::Sprite(2)});
  image.CurrentSubset()->SetAnimation(2, 1, 200, 0, 0);
  image.Set(0x20).Subset().Frame({ZVImageBuilder::Sprite(1)}).Frame({ZVImageBuilder::Sprite(2)});
  image.CurrentSet()->SetAnimation(2, 1, 300, 0, 0);  // the set's record serves its subsets
  Zv3DObjDescBuilder b;
  for (int32_t i = 0; i < 3; ++i) b.Vertex(static_cast<float>(i), static_cast<float>(i * i), 0);
  b.Triangle(0, 1, 2).TextureSet(0x10, 0);
  // Copied while there is one polygon, whose subset has a single frame. The two polygons with
  // animated textures are added to b afterwards.
  Zv3DObjDescBuilder still = b;
  b.Triangle(0, 1, 2).TextureSet(0x10, 1);
  b.Triangle(0, 1, 2).TextureSet(0x20, 0);

  // Subsets of one frame each: nothing animates.
  auto* object = new Zv3DObj;
  object->SetFrame(new Zv3DObjDesc(still.Desc()), new ZVImage(image.Image()), 1.0f);
  EXPECT_EQ(gpZv3DManager->Find(object), nullptr);
  object->Release();

  object = new Zv3DObj;
  object->SetFrame(new Zv3DObjDesc(b.Desc()), new ZVImage(image.Image()), 1.0f);
  const Zv3DAnimPolyTextureList* list = gpZv3DManager->Find(object);
  ASSERT_NE(list, nullptr);
  // Polygon 0 is left out because its subset has one frame. Polygon 1 takes its delay from its
  // subset, polygon 2 from its set.
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].polygon, 1);
  EXPECT_EQ((*list)[0].delay, 200u);
  EXPECT_EQ((*list)[1].polygon, 2);
  EXPECT_EQ((*list)[1].delay, 300u);

  int32_t steps = 0;
  auto* surface = new CountingSurface;  // the polygon's cache releases it
  surface->steps = &steps;
  object->GetPolygon(1)->HoldTexture(surface);
  ZVMilliTick_SetTestTime(1000);
  const struct {
    // The clock starts at 1000 and the first call steps at once. The next step is due 200 ms after
    // the last: none at 1199, one at 1200, none at 1250, one at 1400. At 2400 five delays have
    // passed, yet a single step is made, so missed steps are not caught up.
    uint32_t advance;
    int32_t steps;
  } ticks[] = {{0, 1}, {0, 1}, {100, 1}, {99, 1}, {1, 2}, {50, 2}, {150, 3}, {1000, 4}};
  for (const auto& t : ticks) {
    ZVMilliTick_AdvanceTestTime(t.advance);
    gpZv3DManager->AnimateTextures();
    EXPECT_EQ(steps, t.steps) << ZVMilliTick();
    EXPECT_EQ(gZV3DObjTimerNow, ZVMilliTick());
  }
  // Rebuilding the list keeps the time of the last step.
  const uint32_t last = (*gpZv3DManager->Find(object))[0].lastTime;
  // The time was copied before this call, since the rebuild may replace the list it came from.
  object->UpdateAnimatedTextureList();
  EXPECT_EQ((*gpZv3DManager->Find(object))[0].lastTime, last);
  object->Release();
  EXPECT_EQ(gpZv3DManager->GetObjectCount(), 0u);
  // The test clock is shared by the whole process, so real time is restored for the tests that
  // follow.
  ZVMilliTick_UseRealTime();
}

}  // namespace
