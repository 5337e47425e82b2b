// Isometric 3D objects: buffers, processing once per frame, shading,
// drawing through the shaders, the bounding rectangle and hit tests, and the
// textures polygons hold.

#include "zviso3dobj.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "renderer/tests/zv3dtest.h"
#include "zvcolor.h"
#include "zvimagebuilder.h"
#include "zvmempool.h"
#include "zvoffport.h"

namespace {

constexpr int32_t kWidth = 64, kHeight = 48;

// A new description of the given vertices and one polygon over all of
// them (the object it is given to deletes it).
Zv3DObjDesc* Polygon(std::initializer_list<gmVector3> points, bool smooth = false, uint32_t colour = 0) {
  Zv3DObjDescBuilder b;
  for (const gmVector3& p : points) b.Vertex(p[0], p[1], p[2]);
  if (points.size() == 4)
    b.Quad(0, 1, 2, 3);
  else
    b.Triangle(0, 1, 2);
  b.Smooth(smooth).Colour(colour);
  return new Zv3DObjDesc(b.Desc());
}

// A 64 × 48 5-6-5 surface with a z-buffer, seen straight down the z axis
// at scale 1: view-plane x = x, y = y, depth 16535 - z.
class IsoTest : public Zv3DTest {
 protected:
  void SetUp() override {
    Zv3DTest::SetUp();
    view = Create3DView(1.0f, 0);
    const gmVector3 down(0, 0, 1);
    Set3DViewProjection(view, 1.0f, &down);
    view->clipRect = view->viewRect = ZVLRect{0, 0, kWidth, kHeight};
    surface = std::make_unique<ZVOffport>(kWidth, kHeight, 3);
    surface->Lock();
    view->surface = surface.get();
    view->zBuffer = AllocateZBuffer(kWidth, kHeight, 32);
    Clear();
  }
  void TearDown() override {
    DisposeZBuffer(view->zBuffer);
    DeallocMPPtr(view);
    surface.reset();
    Zv3DTest::TearDown();
  }
  void Clear() {
    std::memset(surface->GetBasePtr(), 0, static_cast<size_t>(surface->GetRowbytes()) * kHeight);
    ClearZBufferRect(view->zBuffer, nullptr);
  }
  // The pixels that are not background.
  std::vector<bool> Mask() const {
    std::vector<bool> m;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        uint16_t v;
        std::memcpy(&v, surface->GetSurfacePtr(x, y), 2);
        m.push_back(v != 0);
      }
    return m;
  }

  Obj3dView* view = nullptr;
  std::unique_ptr<ZVOffport> surface;
};

TEST_F(IsoTest, BuffersOnlyGrow) {
  ZvIso3DObj object(8, 6);
  EXPECT_EQ(object.GetVertexCapacity(), 8);
  EXPECT_EQ(object.GetPolygonCapacity(), 6);
  Zv3DObjDescBuilder b;
  for (int32_t i = 0; i < 10; ++i) b.Vertex(static_cast<float>(i), static_cast<float>(i % 2), 0);
  b.Triangle(0, 1, 2);
  ASSERT_TRUE(object.SetFrame(new Zv3DObjDesc(b.Desc()), nullptr, 1.0f));
  EXPECT_EQ(object.GetVertexCapacity(), 10);
  EXPECT_EQ(object.GetPolygonCapacity(), 6);
  EXPECT_TRUE(object.SetDataBuffers(2, 2));
  EXPECT_EQ(object.GetVertexCapacity(), 10);
  EXPECT_FALSE(object.SetFrame(nullptr, nullptr, 1.0f));
  EXPECT_NEAR(object.GetRadius(), std::sqrt(82.0f), 1e-5);
}

TEST_F(IsoTest, ProcessedOncePerDirty) {
  ZvIso3DObj object(4, 1);
  object.SetFrame(Polygon({{0, 0, 0}, {1, 0, 2}, {0, 1, 0}}), nullptr, 1.0f);
  object.ProcessForDrawing(nullptr, view);
  EXPECT_EQ(*object.GetProjectedVertex(1), gmVector3(1, 0, 16533));
  // Both normals from the first three points: rotated (1, 0, 2) × (0, 1, 0),
  // projected (1, 0, -2) × (0, 1, 0).
  const float k = 1.0f / std::sqrt(5.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(object.GetInstancePolygon(0)->worldNormal[i], gmVector3(-2 * k, 0, k)[i], 1e-6) << i;
    EXPECT_NEAR(object.GetInstancePolygon(0)->viewNormal[i], gmVector3(2 * k, 0, k)[i], 1e-6) << i;
  }
  object.SetLocation(gmVector3(5, 0, 0));
  object.ProcessForDrawing(nullptr, view);
  EXPECT_EQ(*object.GetProjectedVertex(1), gmVector3(1, 0, 16533));
  object.Dirty();
  object.ProcessForDrawing(nullptr, view);
  EXPECT_EQ(*object.GetProjectedVertex(1), gmVector3(6, 0, 16533));
}

// Processing works eight (with AVX) or four vertices and polygons at a time
// with the rest one by one; every form, in one pass or step by step, must
// give the bits of the plain definitions: matrix times position,
// WorldToViewplane3PseudoOrtho and GMNormalFrom3Pts. 21 vertices and 22
// polygons leave remainders for each form; polygon 5 names a missing
// vertex, which sends its group of eight down the four-wide path and its
// group of four one by one.
TEST_F(IsoTest, ProcessingHasTheBitsOfThePlainDefinitions) {
  constexpr int32_t kVertices = 21, kPolygons = 22;
  Zv3DObjDescBuilder b;
  for (int32_t i = 0; i < kVertices; ++i)
    b.Vertex(std::sin(1.7f * i) * 9.3f, std::cos(0.9f * i) * 7.1f - 2.0f, i == 3 ? -0.0f : 0.37f * i - 1.5f);
  std::vector<std::array<int32_t, 3>> corners;
  for (int32_t i = 0; i < kPolygons; ++i)
    corners.push_back({i % kVertices, (i + 1 + i % 3) % kVertices, i == 5 ? 99 : (i + 5 + i % 4) % kVertices});
  for (const auto& c : corners) b.Triangle(c[0], c[1], c[2]);
  const gmVector3 slanted(0.2f, -0.7f, 0.68f);
  Set3DViewProjection(view, 1.3f, &slanted);
  const gmVector3 light(0.48f, -0.6f, 0.64f);
  GLLight l = view->light;
  l.scaledVector = point3d{light[0], light[1], light[2]};

  struct LaneLimit {
    explicit LaneLimit(int32_t lanes) : previous(ZvIso3DObj::SetLaneLimit(lanes)) {}
    ~LaneLimit() { ZvIso3DObj::SetLaneLimit(previous); }
    int32_t previous;
  };
  for (int32_t lanes : {1, 4, 8})
    for (bool stepwise : {false, true}) {
      SCOPED_TRACE(testing::Message() << lanes << " lanes" << (stepwise ? ", step by step" : ""));
      const LaneLimit limit(lanes);
      if (ZvIso3DObj::GetLanes() != lanes) continue;  // not on this processor
      ZvIso3DObj object(0, 0);
      ASSERT_TRUE(object.SetFrame(new Zv3DObjDesc(b.Desc()), nullptr, 1.0f));
      object.SetXRot(13), object.SetYRot(200), object.SetZRot(77);
      object.SetLocation(gmVector3(3.3f, -4.1f, 0.7f));
      if (stepwise) {
        object.RotateToWorld();
        object.ProjectToView(view);
        object.CalculateNormals();
        object.CalculateShading(&light);
        object.CalculateViewNormals();
      } else {
        object.ProcessForDrawing(&l, view);
      }

      const gmMatrix3& m = object.GetRotationMatrix();
      std::vector<gmVector3> rotated, projected;
      for (int32_t i = 0; i < kVertices; ++i) {
        rotated.push_back(m * object.GetVertex(i)->position + gmVector3());
        const gmVector3 world = rotated.back() + object.GetLocation();
        projected.emplace_back();
        WorldToViewplane3PseudoOrtho(&projected.back(), &world, &view->projection, &view->viewVector);
        EXPECT_EQ(std::memcmp(object.GetRotatedVertex(i), &rotated[i], sizeof(gmVector3)), 0) << i;
        EXPECT_EQ(std::memcmp(object.GetProjectedVertex(i), &projected[i], sizeof(gmVector3)), 0) << i;
      }
      for (int32_t i = 0; i < kPolygons; ++i) {
        const auto& c = corners[i];
        gmVector3 world, viewNormal;
        if (c[2] < kVertices) {
          GMNormalFrom3Pts(&world, &rotated[c[0]], &rotated[c[1]], &rotated[c[2]]);
          GMNormalFrom3Pts(&viewNormal, &projected[c[0]], &projected[c[1]], &projected[c[2]]);
        }
        const Obj3dPoly& p = *object.GetInstancePolygon(i);
        EXPECT_EQ(std::memcmp(&p.worldNormal, &world, sizeof(gmVector3)), 0) << i;
        EXPECT_EQ(std::memcmp(&p.viewNormal, &viewNormal, sizeof(gmVector3)), 0) << i;
        const float d = dot(world, light);
        EXPECT_EQ(p.shade, d <= 0 ? 0 : d >= 1 ? 255 : static_cast<int>(d * 256)) << i;
      }
    }
}

TEST_F(IsoTest, AttachedObjectsHangAtTheParentsVertex) {
  ZvIso3DObj parent(10, 1), child(3, 1);
  Zv3DObjDescBuilder line;
  for (int32_t i = 0; i < 10; ++i) line.Vertex(static_cast<float>(i), 0, 0);
  parent.SetFrame(new Zv3DObjDesc(line.Desc()), nullptr, 1.0f);
  parent.SetZRot(64);
  child.SetFrame(Polygon({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}), nullptr, 1.0f);
  child.SetParent(&parent);
  child.SetAttachVertexID(2);
  parent.ProcessForDrawing(nullptr, view);
  child.ProcessForDrawing(nullptr, view);
  // The parent's vertex 2 turned to (0, 2, 0); the child turns with the
  // parent and hangs there.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((*child.GetRotatedVertex(0))[i], gmVector3(0, 3, 0)[i], 1e-6) << i;
}

TEST_F(IsoTest, FlatShadingLevels) {
  ZvIso3DObj object(3, 1);
  object.SetFrame(Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), nullptr, 1.0f);
  const struct {
    float d;
    uint8_t shade;
  } cases[] = {{1.0f, 255}, {1.5f, 255}, {0.5f, 128}, {0.0f, 0}, {-0.3f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  const gmVector3 light(1, 0, 0);
  for (const auto& c : cases) {
    object.GetInstancePolygon(0)->worldNormal = gmVector3(c.d, 0, 0);
    object.CalculateShading(&light);
    EXPECT_EQ(object.GetInstancePolygon(0)->shade, c.shade) << c.d;
  }
  // A degenerate polygon has no normal: level 0, and drawing it is safe.
  ZvIso3DObj line(3, 1);
  line.SetFrame(Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), nullptr, 1.0f);
  line.ProcessForDrawing(nullptr, view);
  EXPECT_EQ(line.GetInstancePolygon(0)->shade, 0);
  line.Draw(nullptr, view);
  // A polygon made in code that names a missing vertex: no normal, no
  // shade, nothing drawn (and nothing read outside the vertices).
  Zv3DObjDescBuilder b;
  b.Vertex(0, 0, 0), b.Vertex(9, 0, 0), b.Vertex(0, 9, 0);
  b.Triangle(0, 1, 9).Colour(0xFFFFFF);
  ZvIso3DObj broken(3, 1);
  broken.SetFrame(new Zv3DObjDesc(b.Desc()), nullptr, 1.0f);
  broken.ProcessForDrawing(nullptr, view);
  EXPECT_EQ(broken.GetInstancePolygon(0)->worldNormal, gmVector3(0, 0, 0));
  EXPECT_EQ(broken.GetInstancePolygon(0)->shade, 0);
  broken.Draw(nullptr, view);
  EXPECT_EQ(Mask(), std::vector<bool>(kWidth * kHeight, false));
}

TEST_F(IsoTest, GouraudShadesFollowTheDirectionFromTheOrigin) {
  RecordingShader* recorder = Record();
  ZvIso3DObj object(4, 1);
  // Vertex 0 sits at the object's origin; the light comes along x.
  object.SetFrame(Polygon({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {-5, 20, 0}}, true), nullptr, 1.0f);
  object.SetLocation(gmVector3(5, 5, 0));
  GLLight light;
  const point3d along{3, 0, 0};
  GLLight_Init(&light, &along, 1.0f, 0.4f);
  object.ProcessForDrawing(&light, view);
  object.Draw(&light, view);
  ASSERT_FALSE(recorder->halves.empty());
  for (const RecordingShader::Half& h : recorder->halves) {
    EXPECT_EQ(h.flags, kShaderGouraud | kShaderZBuffered);
    for (const ShaderVertex& v : h.p) {
      EXPECT_GE(v.shade, 0.4f);
      EXPECT_LE(v.shade, 2.0f);
    }
  }
  // At the origin: the ambient alone; along the light: at most 2; facing
  // away: the ambient.
  EXPECT_FLOAT_EQ(recorder->ShadeAt(5, 5), 0.4f);
  EXPECT_FLOAT_EQ(recorder->ShadeAt(25, 5), 2.0f);
  EXPECT_FLOAT_EQ(recorder->ShadeAt(25, 25), 2.0f);
  EXPECT_FLOAT_EQ(recorder->ShadeAt(0, 25), 0.4f);
}

TEST_F(IsoTest, FlatPolygonsInTheirColour) {
  RecordingShader* recorder = Record();
  ZvIso3DObj object(3, 1);
  object.SetFrame(Polygon({{0, 0, 0}, {30, 0, 0}, {0, 30, 0}}, false, 20), nullptr, 1.0f);
  GLLight light;
  const point3d up{0, 0, 1};
  GLLight_Init(&light, &up, 1.0f, 0.25f);
  object.ProcessForDrawing(&light, view);
  object.Draw(&light, view);
  ASSERT_FALSE(recorder->halves.empty());
  const uint32_t pixel = RGBToPixel(3, 0x06B300);
  EXPECT_EQ(object.GetInstancePolygon(0)->colour, pixel);
  for (const RecordingShader::Half& h : recorder->halves) {
    EXPECT_EQ(h.flags, kShaderZBuffered);
    EXPECT_EQ(h.colour, pixel);
    EXPECT_FLOAT_EQ(h.p[0].shade, 1.25f);  // level 255 / 255 + ambient
  }
  // Invisible polygons are not drawn.
  recorder->halves.clear();
  object.GetInstancePolygon(0)->visible = 0;
  object.Draw(&light, view);
  EXPECT_TRUE(recorder->halves.empty());
}

TEST_F(IsoTest, QuadrilateralsAreFannedFromTheirFirstVertex) {
  // Concave at vertex 2: only the fan from vertex 0 covers it.
  ZvIso3DObj object(4, 1);
  object.SetFrame(Polygon({{10, 10, 0}, {40, 10, 0}, {20, 20, 0}, {10, 40, 0}}, false, 0xFFFFFF), nullptr, 1.0f);
  object.ProcessForDrawing(nullptr, view);
  object.Draw(nullptr, view);
  const std::vector<bool> drawn = Mask();

  auto triangles = [&](std::initializer_list<std::array<int, 3>> list) {
    Clear();
    ShaderVertex v[4];
    const float xy[4][2] = {{10, 10}, {40, 10}, {20, 20}, {10, 40}};
    for (int i = 0; i < 4; ++i) v[i] = ShaderVertex{xy[i][0], xy[i][1], 16535, 0, 0, 0, 1};
    const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(view->zBuffer);
    for (const auto& k : list) {
      ShaderTriangle t;
      t.flags = kShaderZBuffered;
      t.colour = 0xFFFF;
      t.vertex[0] = &v[k[0]], t.vertex[1] = &v[k[1]], t.vertex[2] = &v[k[2]];
      gpSoftwareShader->DrawTriangle(&t, &view->clipRect, view->surface, &z);
    }
    return Mask();
  };
  EXPECT_EQ(drawn, triangles({{0, 1, 2}, {0, 2, 3}}));
  EXPECT_NE(drawn, triangles({{1, 2, 3}, {1, 3, 0}}));
}

TEST_F(IsoTest, BoundingRectangle) {
  const struct {
    gmVector3 a, b, c;
    ZVLRect rect;
  } cases[] = {
      {{10.7f, 5.0f, 0}, {20.2f, 9.9f, 0}, {15, 7, 0}, {10, 5, 21, 10}},
      {{-3.5f, -2.2f, 0}, {4, 1, 0}, {0, 3.5f, 0}, {-3, -2, 5, 4}},  // truncated toward zero
  };
  for (const auto& c : cases) {
    ZvIso3DObj object(3, 1);
    object.SetFrame(Polygon({c.a, c.b, c.c}), nullptr, 1.0f);
    object.ProcessForDrawing(nullptr, view);
    ZVLRect r;
    object.GetBoundingRect(&r);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
}

TEST_F(IsoTest, PointInObjectPrefersTheGreaterDepth) {
  // Polygon "near" lies at z 10 (depth 16525), "far" at z 0 (16535).
  const struct {
    bool nearFirst;
    int32_t hit;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    Zv3DObjDescBuilder b;
    const float zs[2] = {c.nearFirst ? 10.0f : 0.0f, c.nearFirst ? 0.0f : 10.0f};
    for (float z : zs) {
      const int32_t a = b.Vertex(0, 0, z), e = b.Vertex(20, 0, z), f = b.Vertex(0, 20, z);
      b.Triangle(a, e, f);
    }
    ZvIso3DObj object(6, 2);
    object.SetFrame(new Zv3DObjDesc(b.Desc()), nullptr, 1.0f);
    object.ProcessForDrawing(nullptr, view);
    const gmVector2 inside(5, 5), outside(30, 30);
    EXPECT_EQ(object.PtInObj(view, &inside), c.hit);
    EXPECT_EQ(object.PtInObj(view, &outside), -1);
    EXPECT_TRUE(object.PtInPoly(object.GetInstancePolygon(0), &inside));
  }
}

// A polygon's texture stays with its "TILE" entry while the polygon holds
// it, so the cache cannot collect it under a drawing object.
TEST_F(IsoTest, TexturesHeldWhileCached) {
  ZVImageBuilder image;
  image.Set(0x10).Subset().Frame({ZVImageBuilder::Sprite(50)});
  Zv3DObjDescBuilder quad("crate");
  for (const gmVector3& p : {gmVector3(0, 0, 0), gmVector3(30, 0, 0), gmVector3(30, 30, 0), gmVector3(0, 30, 0)})
    quad.Vertex(p[0], p[1], p[2]);
  quad.Texture(300).Quad(0, 1, 2, 3).TextureSet(0x10, 0).UV(1, 1, 0).UV(2, 1, 1).UV(3, 0, 1);
  ZVLibBuilder b;
  b.AddEntry(kIMAGType, 300, "skin", image.ToBytes());
  b.AddEntry(kTILEType, 50, "texel", SolidTile(0x07E0));
  b.AddEntry(kZV3D, 1, "crate", quad.ToBytes());
  ZVLibHeader* lib = Open(b);
  RecordingShader* recorder = Record();
  auto* object = new ZvIso3DObj(4, 1);
  ASSERT_TRUE(object->LoadFrame(lib, 1, 1.0f));
  object->ProcessForDrawing(nullptr, view);
  object->Draw(nullptr, view);
  ASSERT_FALSE(recorder->halves.empty());
  EXPECT_EQ(recorder->halves[0].flags, kShaderTextured | kShaderZBuffered);
  ZVLibDataEntry* texel = Entry(lib, kTILEType, 50);
  ASSERT_NE(object->GetPolygon(0)->textureSurface, nullptr);
  EXPECT_EQ(object->GetPolygon(0)->textureSurface, texel->GetData());
  EXPECT_EQ(texel->GetRefCount(), 1);
  ZVLibManager::Instance()->DisposeUnused(kTILEType, ZVLibTranslator::DISPOSE_NONE);
  EXPECT_NE(texel->GetData(), nullptr);
  object->Draw(nullptr, view);  // drawn again from the cache
  EXPECT_EQ(texel->GetRefCount(), 1);
  object->Release();
  EXPECT_EQ(texel->GetRefCount(), 0);
  ZVLibManager::Instance()->DisposeUnused(kTILEType, ZVLibTranslator::DISPOSE_NONE);
  EXPECT_EQ(texel->GetData(), nullptr);
}

}  // namespace
