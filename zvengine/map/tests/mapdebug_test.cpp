// The map debug overlay: a cell's tile with its occupied path cells green.

#include "mapdebugdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ge_level.h"
#include "map_support.h"
#include "pathgrid.h"
#include "terrain_fixture.h"
#include "unit_fixture.h"
#include "zvoffport.h"
#include "zvraster.h"

namespace terrain {
namespace {

const uint32_t kPost = ZVMakeID("POST");

class MapDebugTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // 64 x 64 world units: 2 x 2 cells over 4 x 4 path cells.
    level = std::make_unique<GE_Level>(64, 64, kTerrainImage, nullptr);
    map = level->GetMap();
    ASSERT_TRUE(map->TextureTable().Load(nullptr));
    map->SetAllTexturesToSetID(5017);
    // A post stands on exactly the path cell of its grid point.
    DescBuilder::Unit(kPost, "Post").SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    post = std::make_unique<TestUnit>(level.get(), GEUNIT_KIND_BUILDING);
    post->AttachDesc(kPost);
    post->Object().mFlags = GEUNIT_REMOVED;  // removed: it may leave whenever
  }
  void TearDown() override {
    post.reset();
    level.reset();
    GE_DescManagers_Release();
    TerrainTest::TearDown();
  }

  uint16_t Pixel(int32_t x, int32_t y) {
    uint16_t p = 0;
    std::memcpy(&p, map->GetDebugData()->GetSurface()->GetSurfacePtr(x, y), 2);
    return p;
  }

  std::unique_ptr<GE_Level> level;
  Map* map = nullptr;
  std::unique_ptr<TestUnit> post;
};

TEST_F(MapDebugTest, TileWithOccupiedQuarters) {
  map->Debug_Enable(level.get());
  MapDebugData* debug = map->GetDebugData();
  ASSERT_NE(debug, nullptr);
  ASSERT_NE(debug->GetSurface(), nullptr);
  EXPECT_EQ(debug->GetSurface()->GetWidth(), 32);
  EXPECT_NE(debug->GetFont(), nullptr);
  const uint16_t green = static_cast<uint16_t>(RGBToPixel(debug->GetSurface(), MapDebugData::kOccupiedColour));
  const uint16_t tile = TileColour(TileID(PureSet(1), 0, 1, 0));
  map->Cell(1, 0)->texture.variation = 1;

  // Empty path cells (a unit on a neighbouring cell's path cell does not
  // count): only the tile.
  level->GetPathGrid()->PutUnitOnGrid({1, 1}, post.get());
  EXPECT_FALSE(debug->FillTexture({1, 0}));
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(Pixel(x, y), tile) << x << "," << y;
  level->GetPathGrid()->RemoveUnitFromGrid({1, 1}, post.get());

  // A unit in one path cell of cell (1, 0): that quarter alone turns green
  // (the bottom-right one is the case the overlay exists for).
  const struct {
    ZVPoint pathCell;
    int32_t qx, qy;
  } quarters[] = {{{3, 1}, 16, 16}, {{3, 0}, 16, 0}, {{2, 1}, 0, 16}, {{2, 0}, 0, 0}};
  for (const auto& q : quarters) {
    SCOPED_TRACE(testing::Message() << "path cell " << q.pathCell.x << "," << q.pathCell.y);
    level->GetPathGrid()->PutUnitOnGrid(q.pathCell, post.get());
    EXPECT_TRUE(debug->FillTexture({1, 0}));
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const bool inside = x >= q.qx && x < q.qx + 16 && y >= q.qy && y < q.qy + 16;
        ASSERT_EQ(Pixel(x, y), inside ? green : tile) << x << "," << y;
      }
    level->GetPathGrid()->RemoveUnitFromGrid(q.pathCell, post.get());
  }

  // Outside the map: nothing painted, false, though a path cell there
  // would be in the grid's range.
  DRectOffport(0, 0, 32, 32, 0, debug->GetSurface());
  for (LongPoint c : {LongPoint{2, 0}, LongPoint{-1, 0}, LongPoint{0, 2}, LongPoint{0, -1}})
    EXPECT_FALSE(debug->FillTexture(c)) << c.x << "," << c.y;
  EXPECT_EQ(Pixel(20, 20), 0);
}

TEST_F(MapDebugTest, EnableKeepsDisableForgets) {
  map->Debug_Disable();  // none: nothing happens
  EXPECT_EQ(map->GetDebugData(), nullptr);
  map->Debug_Enable(level.get());
  MapDebugData* first = map->GetDebugData();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetLevel(), level.get());
  map->Debug_Enable(nullptr);
  EXPECT_EQ(map->GetDebugData(), first);
  map->Debug_Disable();
  EXPECT_EQ(map->GetDebugData(), nullptr);
  map->Debug_Disable();
  // The map's destructor deletes what is left (the sanitizer build checks).
  map->Debug_Enable(level.get());
}

}  // namespace
}  // namespace terrain
