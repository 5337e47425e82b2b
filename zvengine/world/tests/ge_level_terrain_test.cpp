// The terrain part painted under a unit placed on the map.

#include <algorithm>
#include <cstring>
#include <vector>

#include "flagbitmap.h"
#include "glrandom.h"
#include "terrain_fixture.h"
#include "terraindesc.h"
#include "unit_fixture.h"

namespace {

using namespace terrain;

constexpr uint32_t kTerrain = ZVMakeID("TDRY");
constexpr uint32_t kRock = ZVMakeID("ROCK");  // a terrain part in slot kSlot
constexpr int32_t kSlot = 3;                 // texture type 3 mixes with type 1
constexpr uint32_t kPainter = ZVMakeID("PAVE");
constexpr uint32_t kPolygon = ZVMakeID("POLY");
constexpr uint32_t kPlain = ZVMakeID("PLAI");

class TerrainUnderUnitTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    world.Open();
    GE_TerrainDescManager_Init();
    auto* desc = new GameDescData(kTerrain, 0, "dry");
    auto* engine = new TerrainDesc_Engine;
    engine->mTextureImage.id = kTerrainImage;
    engine->mParts[kSlot].mID = kRock;
    desc->SetEnginePart(engine);
    gpTerrainTypeList->Add(desc);
    ASSERT_TRUE(world.level->ChangeTerrain(kTerrain));
    map = world.level->GetMap();
    map->SetAllTexturesToSetID(MapTextureTable::kFirstSet + static_cast<uint32_t>(PureSet(1)));
    map->ClearVisibilityChanged();

    const uint32_t paint = CommonUnitDesc_Engine::kModifyTerrainTextureOnPlacement;
    DescBuilder::Unit(kPainter, "Paver", GEDESC_UNIT, paint).SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});
    DescBuilder::Unit(kPlain, "Plain", GEDESC_UNIT, 0).SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});
    // A triangle: its bitmap is not its rectangle.
    UnitDesc_Engine& poly = DescBuilder::Unit(kPolygon, "Poly", GEDESC_UNIT, paint);
    poly.SetFootprint({-48, 0, 48, 96}, {-3, 0, 3, 6});
    for (ZVImagePoint p : {ZVImagePoint{-48, 0}, ZVImagePoint{48, 0}, ZVImagePoint{-48, 96}}) poly.mFootprintPoly.Append(p);
    poly.FootprintPolyValid(true);
  }
  void TearDown() override {
    units.clear();
    world.Close();
    TerrainTest::TearDown();
  }

  // A unit of the description standing on a path cell, off the grid.
  TestUnit* Place(uint32_t descID, ZVPoint cell) {
    units.push_back(std::make_unique<TestUnit>(world.level.get(), GEUNIT_KIND_BUILDING));
    TestUnit* u = units.back().get();
    u->AttachDesc(descID);
    u->ForceGridPos(cell);
    u->_ForceRemovedFlag();  // never attached: it may go whenever
    return u;
  }
  std::vector<MapCellTexture> Textures() const {
    std::vector<MapCellTexture> t;
    for (int32_t y = 0; y < map->CellYCount(); ++y)
      for (int32_t x = 0; x < map->CellXCount(); ++x) t.push_back(map->Cell(x, y)->texture);
    return t;
  }
  // The cells now of the pure set of the slot's type, row by row.
  std::vector<LongPoint> Painted() const {
    std::vector<LongPoint> cells;
    for (int32_t y = 0; y < map->CellYCount(); ++y)
      for (int32_t x = 0; x < map->CellXCount(); ++x)
        if (map->Cell(x, y)->texture.textureSet == PureSet(kSlot)) cells.push_back({x, y});
    return cells;
  }
  // Every cell of the bounding box of the cells that changed, row by row,
  // as the changed-vertex list holds them.
  static std::vector<uint32_t> BoxOfChanges(const std::vector<MapCellTexture>& before,
                                            const std::vector<MapCellTexture>& after, int32_t width) {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (size_t i = 0; i < before.size(); ++i) {
      if (std::memcmp(&before[i], &after[i], sizeof(MapCellTexture)) == 0) continue;
      const int32_t x = static_cast<int32_t>(i) % width, y = static_cast<int32_t>(i) / width;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    std::vector<uint32_t> list;
    for (int32_t y = top; y <= bottom; ++y)
      for (int32_t x = left; x <= right; ++x) list.push_back(static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y));
    return list;
  }

  UnitWorld world;
  Map* map = nullptr;
  std::vector<std::unique_ptr<TestUnit>> units;
};

TEST_F(TerrainUnderUnitTest, APolygonPaintsItsBitmapsCells) {
  // Painting draws random frames: an edge cell may draw the bytes it had,
  // and then the box of changed bytes is smaller than the rectangle the map
  // reports. A fixed seed keeps every cell of this box changed.
  GLRnd().Seed(1);
  TestUnit* u = Place(kPolygon, {8, 8});
  const FlagBitmap* bits = u->GetFootprintPolyBitmap(0);
  ASSERT_NE(bits, nullptr);
  // The cells under the set bits, each half-cell bit at (8 + origin + j).
  std::vector<bool> under(static_cast<size_t>(map->TotalCells()), false);
  int32_t set = 0, all = bits->width * bits->height;
  for (int32_t i = 0; i < bits->height; ++i)
    for (int32_t j = 0; j < bits->width; ++j)
      if (bits->bits[i * bits->rowBytes + j / 8] >> (j % 8) & 1) {
        ++set;
        under[static_cast<size_t>((8 + bits->originY + i) / 2 * map->CellXCount() + (8 + bits->originX + j) / 2)] =
            true;
      }
  ASSERT_GT(set, 0);
  ASSERT_LT(set, all);  // a triangle: not the whole rectangle
  std::vector<LongPoint> expected;
  for (int32_t y = 0; y < map->CellYCount(); ++y)
    for (int32_t x = 0; x < map->CellXCount(); ++x)
      if (under[static_cast<size_t>(y * map->CellXCount() + x)]) expected.push_back({x, y});

  const std::vector<MapCellTexture> before = Textures();
  world.level->SetMapTextureUnderUnit(u, kRock);
  EXPECT_EQ(Painted(), expected);
  EXPECT_EQ(map->VisibilityChanged(), BoxOfChanges(before, Textures(), map->CellXCount()));
}

TEST_F(TerrainUnderUnitTest, WithoutAPolygonTheBaseRectangleClampedToTheGrid) {
  const struct {
    const char* name;
    ZVPoint at;
    std::vector<LongPoint> cells;
  } cases[] = {
      // Half-cells 4 and 5 of each axis: cell 2 only.
      {"inside", {4, 4}, {{2, 2}}},
      {"odd start", {5, 4}, {{2, 2}, {3, 2}}},
      {"over the top left", {-1, -1}, {{0, 0}}},
      {"over the bottom right", {39, 39}, {{19, 19}}},
      {"off the grid", {50, 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GLRnd().Seed(1);  // random frames: see the test above
    map->SetAllTexturesToSetID(MapTextureTable::kFirstSet + static_cast<uint32_t>(PureSet(1)));
    map->ClearVisibilityChanged();
    const std::vector<MapCellTexture> before = Textures();
    world.level->SetMapTextureUnderUnit(Place(kPainter, c.at), kRock);
    EXPECT_EQ(Painted(), c.cells);
    const std::vector<MapCellTexture> after = Textures();
    EXPECT_EQ(map->VisibilityChanged(),
              c.cells.empty() ? std::vector<uint32_t>{} : BoxOfChanges(before, after, map->CellXCount()));
  }
}

TEST_F(TerrainUnderUnitTest, NothingChangesUnlessFlagDescriptionAndPartAgree) {
  struct Case {
    const char* name;
    uint32_t desc;
    uint32_t part;
    uint32_t terrain;
  };
  for (const Case& c : {Case{"no placement flag", kPlain, kRock, kTerrain},
                        Case{"a part the description lacks", kPainter, ZVMakeID("SAND"), kTerrain},
                        Case{"no terrain description", kPainter, kRock, 0}}) {
    SCOPED_TRACE(c.name);
    auto level = std::make_unique<TestLevel>();
    if (c.terrain != 0) {
      ASSERT_TRUE(level->ChangeTerrain(c.terrain));
    }
    Map* m = level->GetMap();
    m->ClearVisibilityChanged();
    TestUnit u(level.get(), GEUNIT_KIND_BUILDING);
    u.AttachDesc(c.desc);
    u.ForceGridPos({4, 4});
    u._ForceRemovedFlag();
    level->SetMapTextureUnderUnit(&u, c.part);
    for (int32_t y = 0; y < m->CellYCount(); ++y)
      for (int32_t x = 0; x < m->CellXCount(); ++x) ASSERT_EQ(m->Cell(x, y)->texture.textureSet, 0) << x << "," << y;
    EXPECT_TRUE(m->VisibilityChanged().empty());
  }
}

}  // namespace
