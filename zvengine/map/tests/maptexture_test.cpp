// The terrain texture table (numbering of sets, parts, variations and
// layers; tiles), texturing cells by variation and by vertex height, the
// whole-map texture operations and switching terrain.

#include "maptexturetable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gamedesc.h"
#include "terraindesc.h"
#include "ge_level.h"
#include "glrandom.h"
#include "map_support.h"
#include "terrain_fixture.h"
#include "zvoffport.h"

namespace terrain {
namespace {

using MapTextureTest = TerrainTest;

MapCellTexture Texture(int32_t variation, int32_t set, int32_t part, int32_t subIndex) {
  return {static_cast<uint8_t>(variation), static_cast<uint8_t>(set), static_cast<uint8_t>(part),
          static_cast<uint8_t>(subIndex)};
}

TEST_F(MapTextureTest, SetsTypesAndMixes) {
  MapTextureTable& table = MakeMap(2, 2, 1)->TextureTable();
  EXPECT_EQ(MapTextureTable::GetAType(0x12), 1);
  EXPECT_EQ(MapTextureTable::GetBType(0x12), 2);
  EXPECT_TRUE(table.IsTextureSetIDAvailable(5018));
  EXPECT_FALSE(table.IsTextureSetIDAvailable(5020));
  EXPECT_EQ(table.GetTextureTypeCount(), 4);
  for (int32_t t : {1, 2, 3, 4}) EXPECT_TRUE(table.IsTextureTypeAvailable(t)) << t;
  for (int32_t t : {-1, 0, 5, 16}) EXPECT_FALSE(table.IsTextureTypeAvailable(t)) << t;

  struct Case {
    int32_t a, b;
    bool mix;
  };
  // The smaller type is A whichever comes first; types 1 and 4 only meet
  // through 3. Set 5100 is no mix: 0x64 names A 6 and B 4, not 4 and 6.
  const Case cases[] = {{2, 1, true}, {1, 2, true}, {3, 1, true}, {4, 3, true}, {1, 4, false},
                        {4, 1, false}, {2, 2, true}, {4, 6, false}, {-1, 2, false}, {1, 16, false}};
  for (const Case& c : cases) EXPECT_EQ(table.HaveMix(c.a, c.b), c.mix) << c.a << " " << c.b;
}

TEST_F(MapTextureTest, VariationsOfAPart) {
  MapTextureTable& table = MakeMap(2, 2, 1)->TextureTable();
  const int32_t two = PureSet(2);
  EXPECT_EQ(table.GetVariationCount(two, 0), 5);
  EXPECT_EQ(table.GetVariationCount(MixSet(1, 2), 17), kMixFrames);
  EXPECT_EQ(table.GetVariationCount(MixSet(1, 2), 18), 0);
  EXPECT_EQ(table.GetVariationCount(two, 1), 0);
  EXPECT_EQ(table.GetVariationCount(0x99, 0), 0);

  // Variation types: the first layer's x offset; 0 for a missing frame.
  const int32_t types[] = {0, 0, 1, kWideVariation, kObjectVariation, 0};
  for (int32_t v = 0; v < 6; ++v) EXPECT_EQ(table.GetVariationType(two, 0, v), types[v]) << v;
  EXPECT_EQ(table.GetVariationTypeCount(two, 0, 0), 2);
  EXPECT_EQ(table.GetVariationTypeCount(two, 0, 1), 1);
  EXPECT_EQ(table.GetVariationTypeCount(two, 0, 2), 0);
  EXPECT_EQ(table.GetVariationTypeIndexed(two, 0, 0, 1), 1);
  EXPECT_EQ(table.GetVariationTypeIndexed(two, 0, 1, 0), 2);
  EXPECT_EQ(table.GetVariationTypeIndexed(two, 0, kWideVariation, 0), kWideVariation);
  EXPECT_EQ(table.GetVariationTypeIndexed(two, 0, 1, 1), 0);  // no second one
  EXPECT_EQ(table.GetVariationTypeAvailableBitMask(two, 0), 0x1Bu);
  EXPECT_EQ(table.GetVariationTypeAvailableBitMask(MixSet(2, 3), 5), 0x3u);
  EXPECT_EQ(table.GetVariationTypeAvailableBitMask(two, 9), 0u);

  struct Dim {
    int32_t set, part, variation, w, h;
  };
  // The two-cell texture counts layers 0 and 1; its empty third layer,
  // further right still, does not widen it. A one-layer frame whose x
  // offset (its type) is not 0 is still one cell.
  const Dim dims[] = {{two, 0, kWideVariation, 2, 1}, {two, 0, 0, 1, 1}, {two, 0, 2, 1, 1},
                      {two, 0, 5, 0, 0},              {two, 3, 0, 0, 0}, {0x99, 0, 0, 0, 0}};
  for (const Dim& d : dims) {
    int32_t w = -1, h = -1;
    table.GetVariationDim(d.set, d.part, d.variation, &w, &h);
    EXPECT_EQ(w, d.w) << d.set << " " << d.part << " " << d.variation;
    EXPECT_EQ(h, d.h) << d.set << " " << d.part << " " << d.variation;
  }
}

TEST_F(MapTextureTest, TilesOfCells) {
  MapTextureTable& table = MakeMap(2, 2, 1)->TextureTable();
  const int32_t two = PureSet(2);
  struct Case {
    MapCellTexture cell;
    int32_t id;  // -1 missing
    bool tile;
  };
  const Case cases[] = {
      {Texture(1, 0x12, 5, 0), static_cast<int32_t>(TileID(0x12, 5, 1, 0)), true},
      {Texture(kWideVariation, two, 0, 1), static_cast<int32_t>(TileID(two, 0, kWideVariation, 1)), true},
      {Texture(kObjectVariation, two, 0, 0), static_cast<int32_t>(ZVMakeImageFrameID(kObjectID, kZVImageFrame3D)),
       false},
      {Texture(0, two, 0, 2), static_cast<int32_t>(kZVImageFrameEmpty), false},  // the empty layer
      {Texture(9, two, 0, 0), -1, false},
      {Texture(0, two, 0, 3), -1, false},
      {Texture(0, 0x99, 0, 0), -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.cell.variation} << " " << int{c.cell.textureSet} << " "
                                    << int{c.cell.part} << " " << int{c.cell.subIndex});
    ZVImageFrameID id = 0;
    EXPECT_EQ(table.GetTextureID(&id, &c.cell), c.id);
    EXPECT_EQ(id, static_cast<ZVImageFrameID>(c.id));
    ZVOffport* tile = table.GetTexture(&c.cell);
    ASSERT_EQ(tile != nullptr, c.tile);
    if (tile == nullptr) continue;
    EXPECT_EQ(tile->GetWidth(), 32);
    uint16_t pixel = 0;
    std::memcpy(&pixel, tile->GetSurfacePtr(5, 7), 2);
    EXPECT_EQ(pixel, TileColour(static_cast<uint32_t>(c.id)));
    MapTextureTable::DisposeTexture(tile);
  }

  ZVImageFrameID low = 0, high = 0;
  table.GetTextureLowHighID(&low, &high);
  EXPECT_EQ(low, TileID(PureSet(1), 0, 0, 0));
  EXPECT_EQ(high, TileID(100, 0, kOrderedFrames - 1, 0));

  // Without an image: nothing at all.
  MapTextureTable none;
  const MapCellTexture cell = Texture(0, 0x12, 1, 0);
  EXPECT_EQ(none.GetTextureID(nullptr, &cell), -1);
  EXPECT_EQ(none.GetTexture(&cell), nullptr);
  EXPECT_EQ(none.GetTextureTypeCount(), 0);
  EXPECT_EQ(none.GetVariationCount(PureSet(1), 0), 0);
}

TEST_F(MapTextureTest, LoadAndRelease) {
  ZVExID other = TerrainID(kOtherImage);
  std::strcpy(other.name, "other");
  MapTextureTable table(&other);
  EXPECT_EQ(table.GetImage(), nullptr);
  EXPECT_STREQ(table.GetID().name, "other");
  ASSERT_TRUE(table.Load(nullptr));
  EXPECT_EQ(table.GetTextureTypeCount(), 1);
  const ZVExID terrain = TerrainID();
  ASSERT_TRUE(table.Load(&terrain));
  EXPECT_EQ(table.GetTextureTypeCount(), 4);
  EXPECT_EQ(table.GetID().name[0], '\0');
  const ZVExID missing = TerrainID(999);
  EXPECT_FALSE(table.Load(&missing));
  EXPECT_EQ(table.GetImage(), nullptr);
  EXPECT_EQ(table.GetID().id, 999u);
  table.SetID(nullptr);
  EXPECT_EQ(table.GetID().id, 0u);
}

TEST(MapTexturePart, MasksAndStoredForm) {
  struct Lookup {
    uint32_t mask;
    int32_t side, part;
  };
  // The first part with the coverage wins: 10 and 5 are parts 1 and 2,
  // never 8 and 7.
  const Lookup lookups[] = {{15, 0, 0}, {10, 0, 1}, {5, 0, 2},  {9, 0, 3},  {3, 0, 4},   {12, 0, 5},
                            {6, 0, 6},  {8, 0, 9},  {4, 0, 10}, {2, 0, 11}, {1, 0, 12},  {7, 0, 13},
                            {11, 0, 14}, {13, 0, 15}, {14, 0, 16}, {0, 0, 17}, {15, 1, 17}, {0, 1, 0},
                            {5, 1, 1},  {12, 1, 4}, {7, 1, 9},  {16, 0, -1}, {16, 1, -1}};
  for (const Lookup& l : lookups) EXPECT_EQ(MapTextureTable::PartForMask(l.mask, l.side), l.part) << l.mask;
  EXPECT_EQ(MapTextureTable::PartMask(7), 5u);
  EXPECT_EQ(MapTextureTable::PartMask(8), 10u);

  struct Form {
    int32_t set, part, storedSet, storedPart;
  };
  const Form forms[] = {{0x12, 0, 0x11, 0}, {0x12, 17, 0x22, 0}, {0x12, 5, 0x12, 5}, {0x34, 17, 0x44, 0}};
  for (const Form& f : forms) {
    int32_t set = f.set, part = f.part;
    MapTextureTable::Normalize(&set, &part);
    EXPECT_EQ(set, f.storedSet) << f.set << " " << f.part;
    EXPECT_EQ(part, f.storedPart) << f.set << " " << f.part;
  }
}

// Corner bits of the cases below.
enum : uint32_t { TL = 8, TR = 4, BR = 2, BL = 1 };

TEST_F(MapTextureTest, TextureByHeight) {
  TestMap* map = MakeMap(4, 4, 1);
  struct Case {
    int32_t x, y;
    uint32_t high;
    int32_t part;  // as chosen, before the stored form
  };
  // Even cells read the top-right, top-left and bottom-right corners, odd
  // ones the top-left, top-right and bottom-left; the fourth corner never
  // counts.
  const Case cases[] = {
      {1, 1, 0, 0},           {1, 1, TR, 1},           {1, 1, TL, 6},           {1, 1, TL | TR, 4},
      {1, 1, BR, 5},          {1, 1, BR | TR, 3},      {1, 1, BR | TL, 7},      {1, 1, TL | TR | BR, 17},
      {1, 1, BL, 0},          {1, 1, BL | TR, 1},      {2, 1, 0, 0},            {2, 1, TL, 2},
      {2, 1, TR, 3},          {2, 1, TL | TR, 4},      {2, 1, BL, 5},           {2, 1, BL | TL, 6},
      {2, 1, BL | TR, 8},     {2, 1, TL | TR | BL, 17}, {2, 1, BR, 0},          {0, 3, TR | BR, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " corners " << c.high);
    // Exactly 1.0 is not high.
    for (int32_t y = 0; y < map->VertexRowCount(); ++y)
      for (int32_t x = 0; x < map->VertexColumnCount(); ++x) map->Vertex(x, y)->height = Fixed(1.0);
    auto corner = [&](uint32_t bit, int32_t vx, int32_t vy) {
      if (c.high & bit) map->Vertex(vx, vy)->height = zvFixed::FromRaw(0x10001);
    };
    corner(TL, c.x, c.y), corner(TR, c.x + 1, c.y), corner(BL, c.x, c.y + 1), corner(BR, c.x + 1, c.y + 1);
    map->Cell(c.x, c.y)->texture = Texture(9, 0x44, 9, 7);
    map->SetCellTextureByHeight(c.x, c.y, 0x12, 1);
    const MapCellTexture& t = map->Cell(c.x, c.y)->texture;
    const int32_t set = c.part == 0 ? 0x11 : c.part == 17 ? 0x22 : 0x12;
    EXPECT_EQ(t.textureSet, set);
    EXPECT_EQ(t.part, c.part == 17 ? 0 : c.part);
    EXPECT_EQ(t.variation, c.part % 17 == 0 ? 0 : 1);
    EXPECT_EQ(t.subIndex, 7);
  }

  testing::internal::CaptureStderr();
  EXPECT_EQ(Map::HeightTransitionIndex(1, 2, 0, 0, 2), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: HeightTransition bug.\n");

  // The whole map takes set number - 5000 for every cell.
  for (int32_t y = 0; y < map->VertexRowCount(); ++y)
    for (int32_t x = 0; x < map->VertexColumnCount(); ++x) map->Vertex(x, y)->height = Fixed(0.0);
  map->Vertex(1, 0)->height = Fixed(2.0);
  map->SetAllTexturesByHeight(5018, 1);
  EXPECT_EQ(map->Cell(0, 0)->texture.part, 1);  // even: top-right
  EXPECT_EQ(map->Cell(1, 0)->texture.part, 2);  // odd: top-left
  EXPECT_EQ(map->Cell(0, 0)->texture.textureSet, 0x12);
  EXPECT_EQ(map->Cell(3, 3)->texture.textureSet, 0x11);
}

TEST_F(MapTextureTest, WholeMap) {
  TestMap* map = MakeMap(9, 9, 1);
  map->SetAllTexturesToSetID(5034);
  map->SetAllTexturesToPart(3);
  for (int32_t i = 0; i < map->TotalCells(); ++i) {
    EXPECT_EQ(map->Cell(i % 9, i / 9)->texture.textureSet, 34);
    EXPECT_EQ(map->Cell(i % 9, i / 9)->texture.part, 3);
  }
  int32_t a = 0, b = 0;
  map->Cell(4, 5)->texture.textureSet = 0x13;
  ASSERT_TRUE(map->GetCellTextureTypesInUse({4, 5}, &a, &b));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_FALSE(map->GetCellTextureTypesInUse(9, 0, &a, &b));
  EXPECT_FALSE(map->GetCellTextureTypesInUse(0, -1, &a, &b));

  // No frames: nothing changes.
  map->Cell(2, 2)->texture.subIndex = 1;
  EXPECT_EQ(map->SetAllTexturesToOrderedSolid(kEmptySet), 0);
  EXPECT_EQ(map->SetAllTexturesToOrderedSolid(5200), 0);
  EXPECT_EQ(map->Cell(2, 2)->texture.subIndex, 1);
  EXPECT_EQ(map->Cell(0, 0)->texture.part, 3);

  // 16 frames: rows 0 1 2 3 0 1 ..., 4 5 6 7 4 ..., 8 ..., 12 ..., then
  // again from 0.
  EXPECT_EQ(map->SetAllTexturesToOrderedSolid(kOrderedSet), kOrderedFrames);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      const MapCellTexture& t = map->Cell(x, y)->texture;
      EXPECT_EQ(t.variation, (y % 4) * 4 + x % 4) << x << "," << y;
      EXPECT_EQ(t.textureSet, 100);
      EXPECT_EQ(t.part, 0);
      EXPECT_EQ(t.subIndex, 0);
    }
}

// A seed whose first RandomN(6) is (or is not) 5.
uint32_t SeedWhereFirstSixIs(bool five) {
  for (uint32_t seed = 1;; ++seed) {
    GLRandom probe;
    probe.Seed(seed);
    if ((probe.RandomN(6) == 5) == five) return seed;
  }
}

TEST_F(MapTextureTest, VariationsDrawnInOrder) {
  TestMap* map = MakeMap(5, 3, 1);
  // -2 on a pure type 1 cell: type 1 (frame 2, the only one) when the
  // first draw of six gives 5, else one of the two type 0 frames; one more
  // draw picks among the frames of that type.
  for (bool five : {true, false}) {
    SCOPED_TRACE(five);
    GLRnd().Seed(SeedWhereFirstSixIs(five));
    GLRandom probe = GLRnd();
    probe.RandomN(6);
    const int32_t n = probe.RandomN(five ? 1 : 2);
    map->SetCellTextureToVariation(2, 1, -2);
    EXPECT_EQ(map->Cell(2, 1)->texture.variation, five ? 2 : n);
    EXPECT_EQ(GLRnd().mState, probe.mState);
  }

  // -1 and -3 draw once for type 0; a frame index is stored as given.
  for (int32_t v : {-1, -3}) {
    GLRandom probe = GLRnd();
    const int32_t n = probe.RandomN(2);
    map->SetCellTextureToVariation(2, 1, v);
    EXPECT_EQ(map->Cell(2, 1)->texture.variation, n);
    EXPECT_EQ(GLRnd().mState, probe.mState);
  }
  map->SetCellTextureToVariation({3, 2}, 4);
  EXPECT_EQ(map->Cell(3, 2)->texture.variation, 4);

  // Outside the map nothing changes and nothing is drawn.
  const uint32_t state = GLRnd().mState;
  for (LongPoint c : {LongPoint{-1, 0}, LongPoint{5, 0}, LongPoint{0, 3}, LongPoint{0, -1}}) {
    map->SetCellTextureToVariation(c, -2);
    map->SetCellTextureByHeight(c, 0x12, 1);
  }
  EXPECT_EQ(GLRnd().mState, state);

  // The whole map: rows outer, one draw per cell.
  GLRnd().Seed(77);
  GLRandom probe = GLRnd();
  map->SetAllTexturesToVariation(-1);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(map->Cell(x, y)->texture.variation, probe.RandomN(2)) << x << "," << y;
}

TEST_F(MapTextureTest, ChangeTerrain) {
  GE_TerrainDescManager_Init();
  auto* desc = new GameDescData(ZVMakeID("TDRY"), 0, "dry");
  auto* engine = new TerrainDesc_Engine;
  engine->mTextureImage.id = kOtherImage;
  desc->SetEnginePart(engine);
  gpTerrainTypeList->Add(desc);
  // Without a terrain engine part a record names no image.
  auto* bare = new GameDescData(ZVMakeID("TBAR"), 0, "bare");
  gpTerrainTypeList->Add(bare);

  auto level = std::make_unique<GE_Level>(64, 64, kTerrainImage, nullptr);
  MapTextureTable& table = level->GetMap()->TextureTable();
  ASSERT_TRUE(table.Load(nullptr));
  ZVImage* before = table.GetImage();
  for (uint32_t unknown : {ZVMakeID("TWET"), ZVMakeID("TBAR")}) {
    EXPECT_FALSE(level->ChangeTerrain(unknown));
    EXPECT_EQ(level->GetTerrainID(), kTerrainImage);
    EXPECT_EQ(table.GetImage(), before);
    EXPECT_EQ(table.GetID().id, kTerrainImage);
  }

  EXPECT_TRUE(level->ChangeTerrain(ZVMakeID("TDRY")));
  EXPECT_EQ(level->GetTerrainID(), ZVMakeID("TDRY"));
  EXPECT_EQ(table.GetID().id, kOtherImage);
  ASSERT_NE(table.GetImage(), nullptr);
  EXPECT_TRUE(table.IsTextureTypeAvailable(1));
  EXPECT_FALSE(table.IsTextureTypeAvailable(2));
  level.reset();
  GE_DescManagers_Release();
}

}  // namespace
}  // namespace terrain
