// 3D object descriptions: reading and its checks, writing, the translator,
// the editing operations, and the counts image sets read.

#include "zv3dobjdesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <istream>
#include <limits>
#include <string>
#include <vector>

#include "renderer/tests/zv3dtest.h"
#include "zv3dview.h"
#include "zvimagebuilder.h"
#include "zviso3dobj.h"
#include "zvmempool.h"

namespace {

// The buffer and both streams end with this function, so the constructor has to finish reading
// before it returns. A failed read still yields an object; callers ask GetReadError for the
// reason.
std::unique_ptr<Zv3DObjDesc> Read(const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  return std::make_unique<Zv3DObjDesc>(in);
}

// A failed write is reported without stopping, and whatever was written so far is returned for the
// comparison.
std::string Written(const Zv3DObjDesc& d) {
  std::ostringstream text;
  obstream out(text);
  EXPECT_TRUE(d.Serialize(out));
  return text.str();
}

// Takes the part that the glow and the point lights have in common, so one helper serves both.
void ExpectSameLight(const Zv3DLight& a, const Zv3DLight& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.intensity, b.intensity);
  EXPECT_EQ(a.colour, b.colour);
}

// A polygon's normal needs the vertex positions, so it cannot be computed while reading POLY if
// VRTX comes later. The second entry swaps these blocks and must give the same normals as the
// first.
TEST_F(Zv3DTest, ReadingComputesNormalsInEitherBlockOrder) {
  const std::string written = UnitQuad().ToBytes();
  const std::vector<Zv3DBlock> blocks = SplitBlocks(written);
  ASSERT_EQ(blocks.size(), 3u);
  ZVLibBuilder b;
  b.AddEntry(kZV3D, 1, "written", written);
  b.AddEntry(kZV3D, 2, "polyfirst", JoinBlocks({blocks[0], blocks[2], blocks[1]}));
  b.AddEntry(kZV3D, 3, "flat", UnitQuad(false).ToBytes());
  ZVLibHeader* lib = Open(b);
  for (uint32_t id : {1u, 2u, 3u}) {
    SCOPED_TRACE(id);
    const Zv3DObjDesc* d = Zv3DObjDesc::GetFromLibrary(lib, id, false);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsZVLib());
    ASSERT_EQ(d->GetVertexCount(), 4);
    ASSERT_EQ(d->GetPolygonCount(), 1);
    // Third, second and first vertex: (v1 - v2) × (v0 - v2).
    EXPECT_EQ(d->GetPolygon(0)->normal, gmVector3(0, 0, -1));
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(d->GetVertex(i)->normal, gmVector3(0, 0, -1)) << i;
      // A flat quad still gets vertex normals; what it lacks is the smooth flag.
      EXPECT_EQ(d->GetVertex(i)->flags, id == 3 ? 0u : Zv3DVertex::kFlagSmooth) << i;
    }
  }
  // The instance's own normal comes from the first three rotated vertices:
  // (r1 - r0) × (r2 - r0).
  Obj3dView* view = Create3DView(1.0f, 0);
  auto* object = new ZvIso3DObj(4, 1);
  ASSERT_TRUE(object->LoadFrame(lib, 1, 1.0f));
  object->ProcessForDrawing(nullptr, view);
  // This product has the opposite sign to the one used for descriptions. For the same corners the
  // stored normal is (0, 0, -1) and the instance's is (0, 0, 1), so code that uses both must not
  // mix them.
  EXPECT_EQ(object->GetInstancePolygon(0)->worldNormal, gmVector3(0, 0, 1));
  object->Release();
  DeallocMPPtr(view);
}

// The description goes from the builder through a library, is written, read back and written
// again. Equal bytes alone would miss a field that both writes drop, so the fields are compared
// one by one as well.
TEST_F(Zv3DTest, WritingKeepsEverythingButTheLibraryFlag) {
  Zv3DObjDescBuilder b("rich");
  b.Texture(300);
  for (int32_t i = 0; i < 5; ++i) b.Vertex(static_cast<float>(i), static_cast<float>(i * i) - 2.5f, 1.0f - i);
  b.AttachPoint(4, 9);
  b.Triangle(0, 1, 2).TextureSet(0x10, 2).UV(0, 0.25f, 0).UV(1, 1, 0.5f).UV(2, 0, 1);
  b.Quad(1, 2, 3, 4).Smooth().Colour(20);
  // 0x35 puts shader type 3 in bits 4 to 7 and sets bits 0 and 2 below it. Loading from the
  // library adds bit 8, which must be gone after the round trip.
  b.Desc().SetFlags(0x35);
  ZVExID texture;
  texture.id = 300;
  std::strcpy(texture.name, "bricks");
  b.Desc().SetTextureID(texture);
  Zv3DGlow glow;
  glow.kind = 2, glow.intensity = 0.5f, glow.colour = 0x80102030;
  b.Glow(glow);
  // The two lights differ in intensity, colour, range, identifier and vertex, so a swapped or
  // repeated record would show.
  for (uint32_t k = 0; k < 2; ++k) {
    Zv3DObjVertexPointLight light;
    light.kind = 3, light.intensity = 2.0f + k, light.colour = 0x80405060 + k;
    light.range[0] = {1, 2}, light.range[1] = {3, static_cast<int32_t>(4 + k)};
    light.lightID = 77 + k, light.vertexIndex = static_cast<int32_t>(4 - k);
    b.PointLight(light);
  }
  ZVLibBuilder lib;
  lib.AddEntry(kZV3D, 1, "rich", b.ToBytes());
  const Zv3DObjDesc* loaded = Zv3DObjDesc::GetFromLibrary(Open(lib), 1, false);
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->IsZVLib());

  const std::string first = Written(*loaded);
  std::unique_ptr<Zv3DObjDesc> back = Read(first);
  ASSERT_EQ(back->GetReadError(), nullptr);
  // Compared before the fields, since it covers whatever the format stores, including values the
  // checks below do not name.
  EXPECT_EQ(Written(*back), first);
  EXPECT_STREQ(back->GetNamePtr(), "rich");
  EXPECT_EQ(back->GetFlags(), 0x35u);  // bit 8 is never stored
  EXPECT_EQ(back->GetShaderType(), 3);
  ZVExID id;
  back->GetTextureID(&id);
  EXPECT_EQ(id.id, 300u);
  EXPECT_STREQ(id.name, "bricks");
  ASSERT_EQ(back->GetVertexCount(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    const Zv3DVertex &a = *loaded->GetVertex(i), &c = *back->GetVertex(i);
    EXPECT_EQ(a.position, c.position);
    EXPECT_EQ(a.attachTag, c.attachTag);
    EXPECT_EQ(a.normal, c.normal);
    EXPECT_EQ(a.flags, c.flags);
  }
  // An attachment point is stored as bit 31 plus its identifier, here 9.
  EXPECT_EQ(back->GetVertex(4)->attachTag, static_cast<int32_t>(0x80000009u));
  ASSERT_EQ(back->GetPolygonCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    const ZvPolygonDesc &a = *loaded->GetPolygon(i), &c = *back->GetPolygon(i);
    EXPECT_EQ(a.type, c.type);
    EXPECT_EQ(a.vertexCount, c.vertexCount);
    EXPECT_EQ(a.textureSetID, c.textureSetID);
    EXPECT_EQ(a.textureSubset, c.textureSubset);
    EXPECT_EQ(a.colour, c.colour);
    // The whole array is compared, so for the triangle the unused fourth entry must survive as
    // well.
    EXPECT_EQ(0, std::memcmp(a.u, c.u, sizeof a.u));
    EXPECT_EQ(0, std::memcmp(a.v, c.v, sizeof a.v));
    EXPECT_EQ(0, std::memcmp(a.vertexIndex, c.vertexIndex, sizeof a.vertexIndex));
    EXPECT_EQ(a.normal, c.normal);
  }
  EXPECT_EQ(back->GetPolygon(0)->textureSubset, 2);
  ASSERT_NE(back->GetGlow(), nullptr);
  ExpectSameLight(*back->GetGlow(), glow);
  const Zv3DObjVertexPointLightList* lights = back->GetPointLightList();
  ASSERT_NE(lights, nullptr);
  ASSERT_EQ(lights->GetCount(), 2);
  for (int32_t k = 0; k < 2; ++k) {
    const Zv3DObjVertexPointLight& l = *lights->GetLight(k);
    ExpectSameLight(l, *loaded->GetPointLightList()->GetLight(k));
    EXPECT_EQ(l.lightID, 77u + k);
    // The upper bound differs between the lights: 4 for the first and 5 for the second.
    EXPECT_EQ(l.range[1].high, 4 + k);
    // Placed at their vertices after loading.
    EXPECT_EQ(l.position, back->GetVertex(l.vertexIndex)->position);
  }

  // A description without glow and lights: three blocks, 232 bytes.
  const std::string quad = UnitQuad().ToBytes();
  // Three block headers of 8 bytes make 24, and HD3D adds 60. VRTX holds 8 + 4 × 16 = 72 and POLY
  // 8 + 68 = 76, which gives 232.
  EXPECT_EQ(quad.size(), 232u);
  const std::vector<Zv3DBlock> blocks = SplitBlocks(quad);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].tag, "HD3D");
  ASSERT_EQ(blocks[0].data.size(), 60u);
  // The version 0x00010001 with its low byte first. The length 4 is passed because the literal
  // contains zero bytes, at which the string would otherwise end.
  EXPECT_EQ(blocks[0].data.substr(0, 4), std::string("\x01\x00\x01\x00", 4));
  EXPECT_EQ(blocks[1].tag, "VRTX");
  EXPECT_EQ(blocks[2].tag, "POLY");
  // An empty point light list is written as an empty block, and reads back.
  Zv3DObjDescBuilder empty = UnitQuad();
  empty.Desc().SetPointLightList(Zv3DObjVertexPointLightList());
  const std::vector<Zv3DBlock> four = SplitBlocks(empty.ToBytes());
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[3].tag, "VPTL");
  EXPECT_EQ(four[3].data, "");
  std::unique_ptr<Zv3DObjDesc> read = Read(empty.ToBytes());
  // An empty list and no list are different states: the empty block brings back a list with a
  // count of 0, not a null pointer.
  ASSERT_NE(read->GetPointLightList(), nullptr);
  EXPECT_EQ(read->GetPointLightList()->GetCount(), 0);
}

// A resource that fails a check loads nothing and the log says why; a
// block of another tag is passed over.
TEST_F(Zv3DTest, BadResourcesAreNotLoaded) {
  // The light adds a fourth block, VPTL, so its check can be tested too. Each case below damages
  // one thing in this otherwise good resource, so the reason logged can be tied to that change.
  Zv3DObjDescBuilder base = UnitQuad();
  Zv3DObjVertexPointLight light;
  light.vertexIndex = 1;
  base.PointLight(light);
  const std::string good = base.ToBytes();
  using Blocks = std::vector<Zv3DBlock>;
  const struct {
    const char* reason;
    // The blocks come by value, so a case can change its own copy. The last two cases need the
    // joined bytes instead, because they cut the data short or add to its end.
    std::string (*make)(Blocks b, const std::string& whole);
  } cases[] = {
      {"the first block is not HD3D", [](Blocks b, const std::string&) { b[0].tag = "HDXX"; return JoinBlocks(b); }},
      {"the first block is not HD3D",
       [](Blocks b, const std::string&) { return JoinBlocks({b[1], b[0], b[2], b[3]}); }},
      {"the version is not 0x00010001",
       [](Blocks b, const std::string&) { PutWord(b[0].data, 0, 0x00010000); return JoinBlocks(b); }},
      {"VRTX record size is not 16",
       [](Blocks b, const std::string&) { PutWord(b[1].data, 0, 12); return JoinBlocks(b); }},
      {"a block's length does not match its count",
       [](Blocks b, const std::string&) { PutWord(b[1].data, 4, 5); return JoinBlocks(b); }},
      {"a polygon has not 3 or 4 vertices",
       [](Blocks b, const std::string&) { PutWord(b[2].data, 12, 5); return JoinBlocks(b); }},
      {"a polygon's vertex index lies outside the vertex array",
       [](Blocks b, const std::string&) { PutWord(b[2].data, 8 + 52 + 8, 9); return JoinBlocks(b); }},
      {"a value is not finite",
       [](Blocks b, const std::string&) {
         // Past the 8 bytes of record size and count and one vertex of 16 bytes, this is the y of
         // the second vertex.
         PutFloat(b[1].data, 8 + 16 + 4, std::numeric_limits<float>::quiet_NaN());
         return JoinBlocks(b);
       }},
      {"a value is not finite",
       [](Blocks b, const std::string&) {
         // Offset 20 in the polygon record is the first u coordinate, so texture coordinates are
         // checked as well as positions.
         PutFloat(b[2].data, 8 + 20, std::numeric_limits<float>::infinity());
         return JoinBlocks(b);
       }},
      {"a point light names a vertex that does not exist",
       [](Blocks b, const std::string&) { PutWord(b[3].data, 4 + 32, 7); return JoinBlocks(b); }},
      {"a block runs past the end of the data",
       [](Blocks, const std::string& whole) { return whole.substr(0, whole.size() - 6); }},
      {"a block header is cut short", [](Blocks, const std::string& whole) { return whole + "VRT"; }},
  };
  ZVLibBuilder b;
  // Identifiers follow the order of the table, starting at 1. The loop below counts the same way,
  // so both must walk the table in the same order; 100 lies clear of them.
  uint32_t id = 1;
  for (const auto& c : cases) b.AddEntry(kZV3D, id++, "bad", c.make(SplitBlocks(good), good));
  // An unknown block between the others is skipped by its length.
  Blocks extra = SplitBlocks(good);
  // Index 2 puts the unknown block between VRTX and POLY, so the polygons are found only if its
  // length is honoured.
  extra.insert(extra.begin() + 2, Zv3DBlock{"XTRA", std::string(8, '\x7F')});
  b.AddEntry(kZV3D, 100, "extra", JoinBlocks(extra));
  ZVLibHeader* lib = Open(b);

  id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Set up before the load, because the message is logged while the entry is being read.
    LogCapture log;
    ZVLibDataEntry* entry = nullptr;
    // The entry is handed back even when its data cannot be loaded, which lets the test see that
    // it holds nothing.
    EXPECT_EQ(ZVLibManager::Instance()->GetDataHandle(lib, kZV3D, id, ZVLIB_BY_ID, 0, &entry), nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetData(), nullptr);
    EXPECT_NE(LogCapture::Text().find("ZV3D " + std::to_string(id) + " not loaded: " + c.reason),
              std::string::npos)
        << LogCapture::Text();
    // Read directly, the description stays as it was.
    std::unique_ptr<Zv3DObjDesc> d = Read(good);
    ZVLibDataEntry* e = Entry(lib, kZV3D, id);
    std::string bytes(static_cast<size_t>(e->GetDataSize()), '\0');
    // Fetches the stored bytes by offset and size, so the damaged resource can be read without the
    // translator.
    ASSERT_EQ(lib->LoadDataToPtr(e->GetDataOffset(), e->GetDataSize(), bytes.data()), 0);
    ZVMemReadBuf buffer(bytes.data(), bytes.size());
    std::istream is(&buffer);
    ibstream in(is);
    EXPECT_FALSE(d->Unserialize(in));
    EXPECT_STREQ(d->GetReadError(), c.reason);
    EXPECT_EQ(d->GetVertexCount(), 4);
    ++id;
  }
  const Zv3DObjDesc* d = Zv3DObjDesc::GetFromLibrary(lib, 100, false);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetVertexCount(), 4);
  EXPECT_EQ(d->GetPolygonCount(), 1);
  EXPECT_EQ(d->GetPointLightList()->GetCount(), 1);
}

TEST_F(Zv3DTest, TranslatorDisposesAtOnceAndGuardsItsEntries) {
  ZVLibBuilder b;
  b.AddEntry(kZV3D, 1, "quad", UnitQuad().ToBytes());
  ZVLibHeader* lib = Open(b);
  // Passing true takes a reference, which the Release below gives back.
  Zv3DObjDesc* d = Zv3DObjDesc::GetFromLibrary(lib, 1, true);
  ASSERT_NE(d, nullptr);
  ZVLibDataEntry* entry = Entry(lib, kZV3D, 1);
  EXPECT_EQ(entry->GetRefCount(), 1);
  // Release gives a referenced description back without disposing it.
  d->Release();
  EXPECT_EQ(entry->GetData(), d);
  // The pointer is still valid here because Release left the data loaded. This call frees it at
  // once, and d must not be used after it.
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(d, true), 1);
  EXPECT_EQ(entry->GetData(), nullptr);
  // Deleting a library description directly is a fatal stop.
  EXPECT_DEATH(
      {
        auto* owned = new Zv3DObjDesc;
        owned->IsZVLib(true);
        delete owned;
      },
      "");
}

TEST(Zv3DObjDesc, EditingOperations) {
  Zv3DObjDescBuilder b;
  for (int32_t i = 1; i <= 3; ++i) b.Vertex(static_cast<float>(i), 0, 0);
  b.AttachPoint(1, 5);
  Zv3DObjDesc& d = b.Desc();
  // Two zeroed vertices go in before index 1. The old vertex 1 moves to index 3 and takes its
  // attachment tag along, while vertex 0 stays.
  d.InsertVertex(1, 2);
  ASSERT_EQ(d.GetVertexCount(), 5);
  const float x[] = {1, 0, 0, 2, 3};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(d.GetVertex(i)->position, gmVector3(x[i], 0, 0)) << i;
  EXPECT_EQ(d.GetVertex(2)->attachTag, 0);
  EXPECT_EQ(d.GetVertex(3)->attachTag, static_cast<int32_t>(0x80000005u));
  // A count of zero or less inserts nothing.
  d.InsertVertex(1, 0);
  d.InsertVertex(1, -3);
  EXPECT_EQ(d.GetVertexCount(), 5);

  // Texture sets and subsets of a range of polygons.
  const struct {
    // A last index of -1 means up to the end, and one beyond the end, such as 9 with three
    // polygons, is cut to the last. A set of 0xFFFFFFFF or a subset of -1 leaves that value as it
    // is. The result is 0 when the first index names no polygon.
    int32_t first, last;
    uint32_t set;
    int32_t subset;
    int32_t result;
    uint32_t sets[3];
    int32_t subsets[3];
  } cases[] = {
      {0, -1, 7, 2, 1, {7, 7, 7}, {2, 2, 2}},
      {0, -1, 7, -1, 1, {7, 7, 7}, {9, 9, 9}},  // only the set
      {1, 9, 0xFFFFFFFF, 4, 1, {1, 1, 1}, {9, 4, 4}},  // only the subset, to the last
      {3, -1, 7, 2, 0, {1, 1, 1}, {9, 9, 9}},   // first beyond the polygons
  };
  for (const auto& c : cases) {
    Zv3DObjDescBuilder p;
    for (int32_t i = 0; i < 3; ++i) p.Vertex(static_cast<float>(i), static_cast<float>(i * i), 0);
    // Each polygon starts with set 1 and subset 9, so an untouched value can be told from a
    // written one.
    for (int32_t i = 0; i < 3; ++i) p.Triangle(0, 1, 2).TextureSet(1, 9);
    EXPECT_EQ(p.Desc().SetPolygonTexture(c.first, c.last, c.set, c.subset), c.result);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(p.Desc().GetPolygon(i)->textureSetID, c.sets[i]) << c.first << " " << i;
      EXPECT_EQ(p.Desc().GetPolygon(i)->textureSubset, c.subsets[i]) << c.first << " " << i;
    }
  }
  // With no polygons even index 0 lies beyond the end.
  EXPECT_EQ(Zv3DObjDesc().SetPolygonTexture(0, -1, 7, 2), 0);

  // Finding a light in an empty list leaves the position alone.
  Zv3DObjVertexPointLightList empty;
  // An arbitrary value that a failed search would not produce by itself, so a write through the
  // pointer would show.
  int position = 42;
  EXPECT_EQ(empty.FindLightByID(0, &position), nullptr);
  EXPECT_EQ(empty.FindLightByIndex(0, &position), nullptr);
  EXPECT_EQ(position, 42);

  // Clean removes polygons that span no triangle (and ones naming missing
  // vertices); the others stay in order.
  Zv3DObjDescBuilder c;
  // Vertices 0, 1 and 3 lie on the x axis and span no area; vertex 2 lies off it.
  c.Vertex(0, 0, 0), c.Vertex(1, 0, 0), c.Vertex(0, 1, 0), c.Vertex(2, 0, 0);
  c.Triangle(0, 1, 2).Colour(1);
  c.Triangle(0, 1, 3).Colour(2);  // collinear
  // The reverse winding of the first triangle. It still spans an area, so it stays.
  c.Triangle(0, 2, 1).Colour(3);
  c.Triangle(0, 1, 9).Colour(4);  // vertex 9 does not exist
  // The search includes the index it starts from and returns the first bad polygon: 1 when started
  // at 0, and 3 when started at 2.
  EXPECT_EQ(c.Desc().FindIllegalPolygon(0), 1);
  EXPECT_EQ(c.Desc().FindIllegalPolygon(2), 3);
  // The result says that something was removed, not how much: it is 1 although two polygons go.
  EXPECT_EQ(c.Desc().Clean(), 1);
  ASSERT_EQ(c.Desc().GetPolygonCount(), 2);
  // The colours identify the polygons after the indices have moved up: 1 and 3 are left, in that
  // order.
  EXPECT_EQ(c.Desc().GetPolygon(0)->colour, 1u);
  EXPECT_EQ(c.Desc().GetPolygon(1)->colour, 3u);
  EXPECT_EQ(c.Desc().FindIllegalPolygon(0), -1);
}

// Type 3 shifted up by four bits is 0x30. The library flag is bit 8, outside these four bits, so
// setting it leaves the type at 3.
TEST(Zv3DObjDesc, ShaderTypeLivesInBitsFourToSeven) {
  Zv3DObjDesc d;
  d.SetShaderType(3);
  EXPECT_EQ(d.GetShaderType(), 3);
  EXPECT_EQ(d.GetFlags(), 0x30u);
  d.IsZVLib(true);
  EXPECT_EQ(d.GetShaderType(), 3);  // the library flag is no shader type
  // The flag must be cleared before d goes out of scope, because destroying a description that
  // still carries it is a fatal stop.
  d.IsZVLib(false);
}

// Image sets read the vertex and polygon counts of their 3D frames from the
// real descriptions once the 3D start-up ran.
TEST_F(Zv3DTest, ImageSetsCountTheirDescriptions) {
  Zv3DObjDescBuilder big("big");
  for (int32_t i = 0; i < 10; ++i) big.Vertex(static_cast<float>(i), static_cast<float>(i % 3), 0);
  for (int32_t i = 0; i < 3; ++i) big.Triangle(i, i + 1, i + 5);
  ZVImageBuilder image;
  // The first subset shows the quad with 4 vertices and 1 polygon, the second the big description
  // with 10 and 3. The set keeps the largest of each, 10 and 3, not the sums 14 and 4.
  image.Set(1).Subset().Frame({ZVImageBuilder::Object3D(5)});
  image.Subset().Frame({ZVImageBuilder::Object3D(6), ZVImageBuilder::Sprite(2)});
  image.Set(2).Frame({ZVImageBuilder::Object3D(99)});  // no such description
  ZVLibBuilder b;
  b.AddEntry(kZV3D, 5, "quad", UnitQuad().ToBytes());
  b.AddEntry(kZV3D, 6, "big", big.ToBytes());
  b.AddEntry(kIMAGType, 100, "unit", image.ToBytes());
  ZVLibHeader* lib = Open(b);
  ZVImage* unit = ZVImage::Load(lib, 100);
  ASSERT_NE(unit, nullptr);
  const ZVImageSetInfo* info = unit->GetSetExtraInfo(1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->flags, ZVImageSetInfo::kHas3D);
  EXPECT_EQ(info->maxVertices, 10);
  EXPECT_EQ(info->maxPolygons, 3);
  const ZVImageSetInfo* none = unit->GetSetExtraInfo(2);
  ASSERT_NE(none, nullptr);
  // A frame whose description cannot be found does not count as 3D: the set still has a record,
  // but no flag and no vertices.
  EXPECT_EQ(none->flags, 0u);
  EXPECT_EQ(none->maxVertices, 0);
  // The counts were read without holding the descriptions.
  EXPECT_EQ(Entry(lib, kZV3D, 6)->GetRefCount(), 0);
  unit->Release(true);
}

}  // namespace
