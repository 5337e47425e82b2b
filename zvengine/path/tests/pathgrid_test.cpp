// The path grid: cell lists, footprints on the grid, the collide rule, the
// blocking tests, buffer zones and the search grid, the queries, the scales
// and the diagnostics; last, the level's own units moving over its grid.

#include "pathgrid.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "flagbitmap.h"
#include "log_capture.h"
#include "rect_box.h"
#include "unit_fixture.h"

namespace {

using rectbox::B;
using Cells = std::vector<std::pair<int32_t, int32_t>>;  // (x, y), row by row
using Units = std::vector<GenUnit*>;

constexpr uint32_t kGroundClass = CommonUnitDesc_Engine::kBlockGroundUnits;
constexpr uint32_t kFlyingClass = CommonUnitDesc_Engine::kBlockFlyingUnits;

constexpr uint32_t kGround = ZVMakeID("GRND");  // 1 cell, blocks ground units
constexpr uint32_t kFlyer = ZVMakeID("FLYR");   // 1 cell, blocks flying units
constexpr uint32_t kBoth = ZVMakeID("BOTH");    // 1 cell, both classes
constexpr uint32_t kBox = ZVMakeID("BOX_");     // 2 by 3 cells from the unit's cell
constexpr uint32_t kWide = ZVMakeID("WIDE");    // 2 by 1 cells

// A test unit whose building test may answer differently for "any kind of
// building" (IsBuilding(true)), and whose polygon footprints the test
// gives per expansion.
class GridUnit : public TestUnit {
 public:
  GridUnit(GE_Level* level, int32_t kind) : TestUnit(level, kind), anyBuilding(kind == GEUNIT_KIND_BUILDING) {}

  bool IsBuilding(bool any) override { return any ? anyBuilding : TestUnit::IsBuilding(false); }
  const FlagBitmap* GetFootprintPolyBitmap(int32_t expansion) override {
    asked.push_back(expansion);
    const auto it = polys.find(expansion);
    return it == polys.end() ? nullptr : it->second;
  }

  bool anyBuilding;
  std::map<int32_t, const FlagBitmap*> polys;
  std::vector<int32_t> asked;  // the expansion of every bitmap asked for
};

// A bitmap with the given cells set.
std::unique_ptr<FlagBitmap> Bitmap(int32_t width, int32_t height, int32_t originX, int32_t originY, const Cells& set) {
  auto b = std::make_unique<FlagBitmap>(width, height);
  b->Clear();
  b->originX = originX;
  b->originY = originY;
  for (const auto& [x, y] : set) b->bits[y * b->rowBytes + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
  return b;
}

Units ListAt(const PathGrid& grid, int32_t x, int32_t y) {
  Units out;
  GenUnit** list = grid.GetGridList(x, y);
  for (int32_t i = 0; list && i < PathGrid::kUnitsPerCell && list[i]; ++i) out.push_back(list[i]);
  return out;
}

// Every cell that lists the unit, row by row.
Cells CellsOf(const PathGrid& grid, GenUnit* unit) {
  Cells out;
  for (int32_t y = 0; y < grid.GetHeight(); ++y)
    for (int32_t x = 0; x < grid.GetWidth(); ++x)
      if (grid.DebugPoint(x, y, unit)) out.emplace_back(x, y);
  return out;
}

// The cells of a w by h rectangle at (x, y) that lie in the grid, row by row.
Cells RectCells(const PathGrid& grid, int64_t x, int64_t y, int64_t w, int64_t h) {
  Cells out;
  for (int64_t cy = y; cy < y + h; ++cy)
    for (int64_t cx = x; cx < x + w; ++cx)
      if (cx >= 0 && cy >= 0 && cx < grid.GetWidth() && cy < grid.GetHeight())
        out.emplace_back(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
  return out;
}

// Every search cell holding the buffer mark, row by row.
Cells BufferCells(const PathGrid& grid) {
  Cells out;
  for (int32_t y = 0; y < grid.GetHeight(); ++y)
    for (int32_t x = 0; x < grid.GetWidth(); ++x)
      if (grid.GetGridNode(x, y) == PathGrid::BufferMark()) out.emplace_back(x, y);
  return out;
}

Units Members(GEUnitList& list) {
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> snapshot(list.GetUnitListVector());
  return Units(snapshot->std().begin(), snapshot->std().end());
}

netVec3 V(double x, double y, double z) { return netVec3(gmVector3(float(x), float(y), float(z))); }

// Any other unit blocks.
bool AnyOther(GenUnit* mover, GenUnit* other, uint32_t) { return other != mover; }

class PathGridTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    DescBuilder::Unit(kGround, "Ground", GEDESC_UNIT, kGroundClass).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    DescBuilder::Unit(kFlyer, "Flyer", GEDESC_UNIT, kFlyingClass).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    DescBuilder::Unit(kBoth, "Both", GEDESC_UNIT, kGroundClass | kFlyingClass)
        .SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    DescBuilder::Unit(kBox, "Box", GEDESC_UNIT, kGroundClass).SetFootprint({0, 0, 32, 48}, {0, 0, 2, 3});
    DescBuilder::Unit(kWide, "Wide", GEDESC_UNIT, kGroundClass).SetFootprint({0, 0, 32, 16}, {0, 0, 2, 1});
  }
  void TearDown() override {
    units.clear();
    UnitLevelTest::TearDown();
  }

  // A unit of the test's own, not in the level's lists, standing nowhere
  // until a test puts it on a grid; identifiers 1, 2, ...
  GridUnit* Make(uint32_t desc, int32_t kind = GEUNIT_KIND_VEHICLE, uint32_t flags = 0) {
    auto u = std::make_unique<GridUnit>(level.get(), kind);
    u->AttachDesc(desc);
    u->Object().mFlags = flags | GEUNIT_REMOVED;  // removed: it may go whenever
    u->Object().mUniqueID = static_cast<uint32_t>(units.size() + 1);
    units.push_back(std::move(u));
    return units.back().get();
  }
  // Puts the unit on the grid at the cell, at the given map position.
  static void Stand(PathGrid& grid, GridUnit* u, ZVPoint cell, netVec3 pos) {
    u->Object().mGridX = cell.x;
    u->Object().mGridY = cell.y;
    u->Object().mPos = pos;
    grid.PutUnitOnGrid(cell, u);
  }

  std::vector<std::unique_ptr<GridUnit>> units;
};

using PathGridDeathTest = PathGridTest;

// ---- cell lists

TEST_F(PathGridTest, CellListsKeepOrderHoldEightAndGoBackToThePool) {
  PathGrid grid(4, 4);
  const PathGridArrayPool& pool = grid.GetPool();
  GridUnit* u[9];
  for (GridUnit*& unit : u) unit = Make(kGround);

  for (GridUnit* unit : {u[0], u[1], u[2], u[1]}) grid.AddUnitListGrid(1, 2, unit);
  EXPECT_EQ(ListAt(grid, 1, 2), (Units{u[0], u[1], u[2]}));
  EXPECT_EQ(grid.GetGridUnit(1, 2), u[0]);
  grid.RemoveUnitListGrid(1, 2, u[1]);
  EXPECT_EQ(ListAt(grid, 1, 2), (Units{u[0], u[2]}));
  grid.RemoveUnitListGrid(1, 2, u[0]);
  grid.RemoveUnitListGrid(1, 2, u[5]);  // not there: the list stays
  EXPECT_EQ(ListAt(grid, 1, 2), (Units{u[2]}));
  EXPECT_EQ(grid.GetGridUnit(1, 2), u[2]);

  // Eight at most; a ninth is not recorded, and a removal makes room.
  for (GridUnit* unit : u) grid.AddUnitListGrid(3, 3, unit);
  EXPECT_EQ(ListAt(grid, 3, 3), (Units{u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7]}));
  EXPECT_FALSE(grid.DebugPoint(3, 3, u[8]));
  grid.RemoveUnitListGrid(3, 3, u[3]);
  grid.AddUnitListGrid(3, 3, u[8]);
  EXPECT_EQ(ListAt(grid, 3, 3), (Units{u[0], u[1], u[2], u[4], u[5], u[6], u[7], u[8]}));

  // Emptied cells give their lists back.
  const size_t free = pool.GetFreeCount();
  for (GridUnit* unit : u) {
    grid.RemoveUnitListGrid(1, 2, unit);
    grid.RemoveUnitListGrid(3, 3, unit);
  }
  EXPECT_EQ(grid.GetGridList(1, 2), nullptr);
  EXPECT_EQ(grid.GetGridList(3, 3), nullptr);
  EXPECT_EQ(pool.GetFreeCount(), free + 2);

  // An empty list left in a cell goes back too, though the unit was never
  // there.
  GenUnit** empty = grid.GetOrCreateGridList(0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(grid.GetGridList(0, 0), empty);
  EXPECT_EQ(grid.GetGridUnit(0, 0), nullptr);
  grid.RemoveUnitListGrid(0, 0, u[0]);
  EXPECT_EQ(grid.GetGridList(0, 0), nullptr);
  EXPECT_EQ(pool.GetFreeCount(), free + 2);
  EXPECT_EQ(pool.GetBlockCount(), 1u);
}

TEST_F(PathGridTest, OutsideTheGridReadsGiveNoneAndWritesAreIgnored) {
  PathGrid grid(4, 3);
  GridUnit* box = Make(kBox);
  PathNodeArrayPool nodes;
  PathNode* node = nodes.AllocEntry();
  const ZVPoint outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT32_MIN, INT32_MAX}};
  // Where the 2 by 3 box would lie wholly outside.
  const ZVPoint far[] = {{-2, 0}, {4, 0}, {0, -3}, {0, 3}, {INT32_MAX, INT32_MAX}};
  for (const ZVPoint& p : far) {
    grid.PutUnitOnGrid(p, box);
    EXPECT_EQ(grid.GetCollision(box, p), nullptr);
  }
  for (const ZVPoint& p : outside) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_FALSE(grid.PointInGrid(p));
    EXPECT_EQ(grid.GetGridList(p), nullptr);
    EXPECT_EQ(grid.GetGridUnit(p.x, p.y), nullptr);
    EXPECT_EQ(grid.GetOrCreateGridList(p.x, p.y), nullptr);
    grid.SetGridNode(p.x, p.y, node);
    EXPECT_EQ(grid.GetGridNode(p.x, p.y), nullptr);
    EXPECT_TRUE(grid.UnitBlocked(nullptr, p, 0, 0));
  }
  EXPECT_EQ(grid.GetPool().GetBlockCount(), 0u);  // no list was ever taken
  EXPECT_EQ(B(grid.GetSearchArea()), (rectbox::Box{0, 0, 4, 3}));
  EXPECT_TRUE(grid.debug_search_grid());
  EXPECT_TRUE(grid.PointInGrid(3, 2));
}

// ---- footprints on the grid

TEST_F(PathGridTest, ARectangleFootprintFillsItsCellsRowByRowClippedToTheGrid) {
  PathGrid grid(40, 40);
  const PathGridArrayPool& pool = grid.GetPool();
  GridUnit* box = Make(kBox);

  // The cells take lists off the pool as they are filled, so a fresh pool's
  // addresses fall in filling order.
  grid.PutUnitOnGrid({10, 10}, box);
  const Cells filled = CellsOf(grid, box);
  ASSERT_EQ(filled, RectCells(grid, 10, 10, 2, 3));
  for (size_t i = 1; i < filled.size(); ++i)
    EXPECT_GT(grid.GetGridList(filled[i - 1].first, filled[i - 1].second),
              grid.GetGridList(filled[i].first, filled[i].second));
  grid.RemoveUnitFromGrid({10, 10}, box);

  const ZVPoint places[] = {{-1, -1}, {39, 38}, {-1, 37}, {38, -2}, {-5, 10}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 0}};
  for (const ZVPoint& p : places) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    grid.PutUnitOnGrid(p, box);
    EXPECT_EQ(CellsOf(grid, box), RectCells(grid, p.x, p.y, 2, 3));
    grid.RemoveUnitFromGrid(p, box);
    EXPECT_TRUE(CellsOf(grid, box).empty());
    EXPECT_EQ(pool.GetFreeCount(), static_cast<size_t>(pool.GetStack().GetCapacity()));
  }
}

TEST_F(PathGridTest, APolygonFootprintFillsOnlyItsBitmapsSetCells) {
  PathGrid grid(20, 10);
  GridUnit* u = Make(kBox);  // its rectangle plays no part
  // Ten columns, so the second row byte counts; moved one column left.
  const auto poly = Bitmap(10, 2, -1, 0, {{0, 0}, {9, 0}, {4, 1}});
  u->polys[0] = poly.get();
  const struct {
    ZVPoint at;
    Cells cells;
  } cases[] = {
      {{5, 5}, {{4, 5}, {13, 5}, {8, 6}}},
      {{1, 9}, {{0, 9}, {9, 9}}},           // the second row lies below the grid
      {{11, 0}, {{10, 0}, {19, 0}, {14, 1}}},
      {{12, 0}, {{11, 0}, {15, 1}}},        // the last column of the bitmap lies outside
      {{0, -1}, {{3, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    grid.PutUnitOnGrid(c.at, u);
    EXPECT_EQ(CellsOf(grid, u), c.cells);
    grid.RemoveUnitFromGrid(c.at, u);
    EXPECT_TRUE(CellsOf(grid, u).empty());
  }
  // Putting and taking off ask for the footprint as placed, expansion 0.
  EXPECT_EQ(u->asked, std::vector<int32_t>(2 * std::size(cases), 0));
}

TEST_F(PathGridTest, UnitsThatTakeNoRoomStayOffYetAreTakenOff) {
  const struct {
    const char* name;
    uint32_t flags;
    uint32_t parent;
    bool put;
  } cases[] = {
      {"plain", 0, 0, true},
      {"off the grid", GEUNIT_OFF_GRID, 0, false},
      {"attached", 0, 77, false},
      {"attached and detached", GEUNIT_DETACHED, 77, true},
      {"off the grid and detached", GEUNIT_OFF_GRID | GEUNIT_DETACHED, 77, false},
  };
  PathGrid grid(8, 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GridUnit* u = Make(kBox, GEUNIT_KIND_VEHICLE, c.flags);
    u->Object().mParentID = c.parent;
    grid.PutUnitOnGrid({2, 2}, u);
    EXPECT_EQ(CellsOf(grid, u), c.put ? RectCells(grid, 2, 2, 2, 3) : Cells{});
    // However it came there, taking off clears it.
    for (const auto& [x, y] : RectCells(grid, 2, 2, 2, 3)) grid.AddUnitListGrid(x, y, u);
    grid.RemoveUnitFromGrid({2, 2}, u);
    EXPECT_TRUE(CellsOf(grid, u).empty());
  }
}

// ---- the collide rule

TEST_F(PathGridTest, TheDefaultCollideRule) {
  GridUnit* mover = Make(kGround);
  GridUnit* both = Make(kBoth);
  GridUnit* flyer = Make(kFlyer);
  GridUnit* vehicle = Make(kGround);
  GridUnit* building = Make(kGround, GEUNIT_KIND_BUILDING);
  GridUnit* feature = Make(kGround, GEUNIT_KIND_TERRAIN_FEATURE);
  GridUnit* dead = Make(kGround, GEUNIT_KIND_VEHICLE, GEUNIT_DEAD);
  GridUnit* deadBuilding = Make(kGround, GEUNIT_KIND_BUILDING, GEUNIT_DEAD);
  GridUnit* countsAsBuilding = Make(kGround);  // a vehicle any kind of building
  countsAsBuilding->anyBuilding = true;
  GridUnit* notCounted = Make(kGround, GEUNIT_KIND_BUILDING);
  notCounted->anyBuilding = false;
  const struct {
    const char* name;
    GenUnit* mover;
    GenUnit* other;
    uint32_t flags;
    bool collides;
  } cases[] = {
      {"itself", mover, mover, COLLIDE_ALL, false},
      {"itself, every flag", mover, mover, ~0u, false},
      {"ground and flying only, every flag", mover, flyer, ~0u, false},
      {"flying and ground only", flyer, vehicle, COLLIDE_ALL, false},
      {"one class shared", both, flyer, COLLIDE_ALL, true},
      {"one class shared, the other way", flyer, both, COLLIDE_ALL, true},
      {"terrain feature ignored", mover, feature, COLLIDE_ALL | COLLIDE_IGNORE_TERRAIN_FEATURES, false},
      {"terrain feature", mover, feature, COLLIDE_ALL, true},
      {"ignoring features, a building", mover, building, COLLIDE_ALL | COLLIDE_IGNORE_TERRAIN_FEATURES, true},
      {"dead, all", mover, dead, COLLIDE_ALL, true},
      {"dead, living", mover, dead, COLLIDE_LIVING, false},
      {"dead, non-vehicles", mover, deadBuilding, COLLIDE_NON_VEHICLES, false},
      {"dead, buildings", mover, deadBuilding, COLLIDE_BUILDINGS, false},
      {"living", mover, vehicle, COLLIDE_LIVING, true},
      {"non-vehicles, a building", mover, building, COLLIDE_NON_VEHICLES, true},
      {"non-vehicles, a terrain feature", mover, feature, COLLIDE_NON_VEHICLES, true},
      {"non-vehicles, a vehicle", mover, vehicle, COLLIDE_NON_VEHICLES, false},
      {"non-vehicles decides before buildings", mover, countsAsBuilding, COLLIDE_NON_VEHICLES | COLLIDE_BUILDINGS,
       false},
      {"buildings, a building", mover, building, COLLIDE_BUILDINGS, true},
      {"buildings, any kind of building", mover, countsAsBuilding, COLLIDE_BUILDINGS, true},
      {"buildings, not any kind of building", mover, notCounted, COLLIDE_BUILDINGS, false},
      {"buildings, a vehicle", mover, vehicle, COLLIDE_BUILDINGS, false},
      {"no collide flag", mover, building, 0xFFu | PATH_AVOID_VEHICLES | PATH_AVOID_BUILDINGS, false},
      {"no flags", mover, vehicle, 0, false},
      // Without a unit (a blocking test for a bare point) there is no
      // collision class to share.
      {"no mover", nullptr, vehicle, COLLIDE_ALL, false},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultUnitCollideProc(c.mover, c.other, c.flags), c.collides) << c.name;
}

// ---- blocking tests

TEST_F(PathGridTest, ACellBlocksOnTheFirstCollidingUnitOrWhenFull) {
  PathGrid grid(4, 4);
  GridUnit* mover = Make(kGround);
  for (int i = 0; i < 7; ++i) grid.AddUnitListGrid(1, 1, Make(kFlyer));
  EXPECT_FALSE(grid.PointBlocked(DefaultUnitCollideProc, mover, 1, 1, COLLIDE_ALL));
  grid.AddUnitListGrid(1, 1, Make(kFlyer));
  EXPECT_TRUE(grid.PointBlocked(DefaultUnitCollideProc, mover, 1, 1, COLLIDE_ALL));
  EXPECT_TRUE(grid.PointBlocked(DefaultUnitCollideProc, mover, 1, 1, 0));
  EXPECT_FALSE(grid.PointBlocked(DefaultUnitCollideProc, mover, 2, 1, COLLIDE_ALL));

  // The procedure sees the mover, each unit in list order and the flags,
  // and the first collision ends the walk.
  GridUnit* flyer = Make(kFlyer);
  GridUnit* vehicle = Make(kGround);
  for (GridUnit* u : {flyer, vehicle, Make(kGround)}) grid.AddUnitListGrid(2, 2, u);
  static std::vector<std::pair<GenUnit*, uint32_t>> seen;
  static GenUnit* sMover;
  seen.clear();
  sMover = mover;
  const UnitCollideProc recording = [](GenUnit* m, GenUnit* o, uint32_t f) {
    EXPECT_EQ(m, sMover);
    seen.emplace_back(o, f);
    return DefaultUnitCollideProc(m, o, f);
  };
  EXPECT_TRUE(grid.PointBlocked(recording, mover, 2, 2, COLLIDE_LIVING));
  EXPECT_EQ(seen, (std::vector<std::pair<GenUnit*, uint32_t>>{{flyer, COLLIDE_LIVING}, {vehicle, COLLIDE_LIVING}}));
  EXPECT_FALSE(grid.PointBlocked(recording, mover, 2, 2, 0));
}

TEST_F(PathGridTest, TheRectangleTestRefusesTheLastColumnAndRowThePolygonTestDoesNot) {
  PathGrid grid(10, 10);
  GridUnit* rect = Make(kGround);
  GridUnit* poly = Make(kGround);
  const auto one = Bitmap(1, 1, 0, 0, {{0, 0}});
  const auto ring = Bitmap(3, 3, -1, -1, {{0, 0}, {2, 0}, {0, 2}, {2, 2}});  // the grown footprint's corners
  poly->polys[0] = one.get();
  poly->polys[1] = ring.get();
  const struct {
    GridUnit* unit;
    ZVPoint at;
    int32_t expansion;
    bool blocked;
  } cases[] = {
      {rect, {0, 0}, 0, false},  {rect, {8, 8}, 0, false}, {rect, {9, 5}, 0, true},  {rect, {5, 9}, 0, true},
      {rect, {1, 1}, 1, false},  {rect, {0, 4}, 1, true},  {rect, {7, 7}, 1, false}, {rect, {8, 7}, 1, true},
      {poly, {9, 9}, 0, false},  {poly, {0, 0}, 0, false}, {poly, {10, 9}, 0, true}, {poly, {9, -1}, 0, true},
      {poly, {8, 8}, 1, false},  {poly, {9, 8}, 1, true},  {poly, {0, 5}, 1, true},  {poly, {1, 1}, 1, false},
      {poly, {8, 8}, 2, true},   // no bitmap for 2: the rectangle grown by 2
      {poly, {6, 6}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.unit == rect ? "rect " : "poly ") << c.at.x << "," << c.at.y << " +"
                                    << c.expansion);
    poly->asked.clear();
    EXPECT_EQ(grid.UnitBlocked(c.unit, c.at, COLLIDE_ALL, c.expansion), c.blocked);
    if (c.unit == poly && grid.PointInGrid(c.at)) {
      EXPECT_EQ(poly->asked, std::vector<int32_t>{c.expansion});
    }
  }

  // Only the polygon's set cells are tested: a unit in the ring's middle
  // does not block it, one on a corner does.
  grid.AddUnitListGrid(5, 5, Make(kGround));
  EXPECT_FALSE(grid.UnitBlocked(poly, {5, 5}, COLLIDE_ALL, 1));
  EXPECT_TRUE(grid.UnitBlocked(rect, {5, 5}, COLLIDE_ALL, 1));
  grid.AddUnitListGrid(6, 6, Make(kGround));
  EXPECT_TRUE(grid.UnitBlocked(poly, {5, 5}, COLLIDE_ALL, 1));
  EXPECT_FALSE(grid.UnitBlocked(poly, {5, 5}, 0, 1));  // the flags reach the rule
}

TEST_F(PathGridTest, WithoutAUnitTheBarePointGrownByTheExpansionIsTested) {
  PathGrid grid(10, 10);
  grid.AddUnitListGrid(5, 5, Make(kGround));
  // Expansion 0 tests no cell: inside is free, outside blocked.
  for (int32_t y = -1; y <= 10; ++y)
    for (int32_t x = -1; x <= 10; ++x)
      EXPECT_EQ(grid.UnitBlocked(nullptr, {x, y}, COLLIDE_ALL, 0), !grid.PointInGrid(x, y)) << x << "," << y;
  // Expansion 1 tests (x - 1, y - 1) to (x + 1, y + 1), right and bottom
  // exclusive: the cells up and left of the point and the point's own.
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const bool edge = x < 1 || y < 1 || x + 1 >= 10 || y + 1 >= 10;
      const bool covers = (x == 5 || x == 6) && (y == 5 || y == 6);
      EXPECT_EQ(grid.UnitBlocked(nullptr, {x, y}, COLLIDE_ALL, 1, AnyOther), edge || covers) << x << "," << y;
    }
  // The default rule finds nothing to share with no unit; a full cell
  // still blocks.
  EXPECT_FALSE(grid.UnitBlocked(nullptr, {5, 5}, COLLIDE_ALL, 1));
  for (int i = 0; i < 7; ++i) grid.AddUnitListGrid(5, 5, Make(kGround));
  EXPECT_TRUE(grid.UnitBlocked(nullptr, {5, 5}, COLLIDE_ALL, 1));
}

TEST_F(PathGridTest, OnlyTheBufferMarkBlocksAndOnlyWhenAvoiding) {
  PathGrid grid(6, 6);
  GridUnit* mover = Make(kGround);
  grid.AddUnitListGrid(1, 1, Make(kGround));
  grid.AddUnitListGrid(2, 2, Make(kFlyer));
  grid.AddUnitListGrid(3, 3, Make(kGround, GEUNIT_KIND_BUILDING));
  for (int i = 0; i < 8; ++i) grid.AddUnitListGrid(4, 4, Make(kFlyer));
  grid.clear_search_grid();
  PathNodeArrayPool nodes;
  grid.SetGridNode(0, 0, nodes.AllocEntry());
  grid.SetGridNode(1, 1, PathGrid::VisitedMark());
  grid.SetGridNode(2, 2, nodes.AllocEntry());
  // Without a buffer mark the avoid flags change nothing.
  for (uint32_t base : {0u, COLLIDE_LIVING, COLLIDE_ALL, COLLIDE_BUILDINGS})
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        const bool plain = grid.PointBlocked(DefaultUnitCollideProc, mover, x, y, base);
        EXPECT_EQ(grid.PointBlocked(DefaultUnitCollideProc, mover, x, y, base | PATH_AVOID_VEHICLES), plain);
        EXPECT_EQ(grid.PointBlocked(DefaultUnitCollideProc, mover, x, y, base | PATH_AVOID_BUILDINGS), plain);
      }
  EXPECT_TRUE(grid.PointBlocked(DefaultUnitCollideProc, mover, 1, 1, COLLIDE_LIVING | PATH_AVOID_VEHICLES));

  grid.SetGridNode(5, 5, PathGrid::BufferMark());
  EXPECT_FALSE(grid.PointBlocked(DefaultUnitCollideProc, mover, 5, 5, COLLIDE_ALL));
  EXPECT_TRUE(grid.PointBlocked(DefaultUnitCollideProc, mover, 5, 5, PATH_AVOID_VEHICLES));
  EXPECT_TRUE(grid.PointBlocked(DefaultUnitCollideProc, mover, 5, 5, PATH_AVOID_BUILDINGS));
  // The marks are neither empty nor each other.
  EXPECT_NE(PathGrid::BufferMark(), nullptr);
  EXPECT_NE(PathGrid::VisitedMark(), nullptr);
  EXPECT_NE(PathGrid::BufferMark(), PathGrid::VisitedMark());
}

// ---- buffer zones and the search grid

TEST_F(PathGridTest, ExpandUnitsZonesTheAvoidedUnitsNearTheStart) {
  constexpr uint32_t kVehicles = PATH_AVOID_VEHICLES | COLLIDE_LIVING;
  constexpr uint32_t kBuildings = PATH_AVOID_BUILDINGS | COLLIDE_LIVING;
  PathGrid grid(60, 46);
  const ZVPoint start{25, 25};
  GridUnit* mover = Make(kGround);
  GridUnit* anyBuilding = Make(kGround);
  anyBuilding->anyBuilding = true;
  const struct {
    const char* name;
    GridUnit* unit;
    ZVPoint at;
    uint32_t flags;
    int32_t radius;  // world units
    int32_t zone;    // cells around each of the unit's cells; -1 none
  } cases[] = {
      {"vehicle 5 cells away", Make(kGround), {30, 25}, kVehicles, 32, 2},
      {"vehicle 20 cells away", Make(kGround), {45, 25}, kVehicles, 32, 2},
      {"vehicle 21 cells away", Make(kGround), {46, 25}, kVehicles, 32, -1},
      {"vehicle 20 cells up", Make(kGround), {25, 5}, kVehicles, 32, 2},
      {"vehicle 21 cells up", Make(kGround), {25, 4}, kVehicles, 32, -1},
      {"vehicle 25 cells away", Make(kGround), {50, 25}, kVehicles, 32, -1},
      {"radius 31", Make(kGround), {30, 25}, kVehicles, 31, 1},
      {"radius 15", Make(kGround), {30, 25}, kVehicles, 15, 0},
      {"radius 0", Make(kGround), {30, 25}, kVehicles, 0, -1},
      {"vehicle 20 cells down, at the grid's edge", Make(kGround), {25, 45}, kVehicles, 32, 2},
      {"a wide vehicle", Make(kWide), {30, 25}, kVehicles, 16, 1},
      {"no avoid flag", Make(kGround), {30, 25}, COLLIDE_LIVING, 32, -1},
      {"flying vehicle", Make(kFlyer), {30, 25}, kVehicles, 32, -1},
      {"dead vehicle", Make(kGround, GEUNIT_KIND_VEHICLE, GEUNIT_DEAD), {30, 25}, kVehicles, 32, -1},
      {"dead vehicle, all", Make(kGround, GEUNIT_KIND_VEHICLE, GEUNIT_DEAD), {30, 25}, kVehicles | COLLIDE_ALL, 32, 2},
      {"building, avoiding vehicles", Make(kGround, GEUNIT_KIND_BUILDING), {30, 25}, kVehicles, 32, -1},
      {"building", Make(kGround, GEUNIT_KIND_BUILDING), {30, 25}, kBuildings, 32, 2},
      {"vehicle, avoiding buildings", Make(kGround), {30, 25}, kBuildings, 32, -1},
      {"any kind of building, avoiding buildings", anyBuilding, {30, 25},
       PATH_AVOID_BUILDINGS | COLLIDE_BUILDINGS, 32, -1},
      {"the mover itself", mover, {30, 25}, kVehicles | COLLIDE_ALL, 32, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid.PutUnitOnGrid(c.at, c.unit);
    grid.clear_search_grid();
    grid.ExpandUnits(mover, start, c.radius, c.flags);
    Cells expected;
    if (c.zone >= 0) {
      const Cells covered = CellsOf(grid, c.unit);
      for (int32_t y = 0; y < grid.GetHeight(); ++y)
        for (int32_t x = 0; x < grid.GetWidth(); ++x)
          for (const auto& [ux, uy] : covered)
            if (std::abs(x - ux) <= c.zone && std::abs(y - uy) <= c.zone) {
              expected.emplace_back(x, y);
              break;
            }
    }
    EXPECT_EQ(BufferCells(grid), expected);
    grid.RemoveUnitFromGrid(c.at, c.unit);
  }

  // Two vehicles at once: only the near one gets a zone.
  grid.PutUnitOnGrid({30, 25}, cases[0].unit);
  grid.PutUnitOnGrid({50, 25}, cases[5].unit);
  grid.clear_search_grid();
  grid.ExpandUnits(mover, start, 32, kVehicles);
  EXPECT_EQ(BufferCells(grid), RectCells(grid, 28, 23, 5, 5));
  EXPECT_EQ(B(grid.GetSearchArea()), (rectbox::Box{28, 23, 33, 28}));
}

TEST_F(PathGridTest, TheSearchAreaGrowsWithWritesAndBoundsTheClear) {
  PathGrid grid(10, 8);
  PathNodeArrayPool nodes;
  PathNode* node = nodes.AllocEntry();
  // A new grid's area is all of it, so the first clear reaches every cell.
  EXPECT_EQ(B(grid.GetSearchArea()), (rectbox::Box{0, 0, 10, 8}));
  *grid.GetGridSearchPtr(9, 7) = node;
  EXPECT_FALSE(grid.debug_search_grid());
  grid.clear_search_grid();
  EXPECT_TRUE(grid.debug_search_grid());
  EXPECT_EQ(B(grid.GetSearchArea()), (rectbox::Box{-1, -1, -1, -1}));

  const struct {
    int32_t x, y;
    PathNode* content;
    rectbox::Box area;
  } writes[] = {
      {3, 4, node, {3, 4, 4, 5}},
      {1, 6, PathGrid::VisitedMark(), {1, 4, 4, 7}},
      {5, 2, PathGrid::BufferMark(), {1, 2, 6, 7}},
      {20, 2, node, {1, 2, 6, 7}},  // outside: ignored
      {2, 3, node, {1, 2, 6, 7}},
  };
  for (const auto& w : writes) {
    grid.SetGridNode(w.x, w.y, w.content);
    EXPECT_EQ(B(grid.GetSearchArea()), w.area) << w.x << "," << w.y;
  }
  EXPECT_EQ(grid.GetGridNode(3, 4), node);
  EXPECT_EQ(grid.GetGridNode(1, 6), PathGrid::VisitedMark());
  // Written behind the area's back: the clear leaves them.
  *grid.GetGridSearchPtr(0, 0) = node;
  *grid.GetGridSearchPtr(6, 4) = node;
  grid.clear_search_grid();
  for (const auto& w : writes) EXPECT_EQ(grid.GetGridNode(w.x, w.y), nullptr) << w.x << "," << w.y;
  EXPECT_EQ(grid.GetGridNode(0, 0), node);
  EXPECT_EQ(grid.GetGridNode(6, 4), node);
  EXPECT_FALSE(grid.debug_search_grid());
  grid.SetGridNode(8, 0, node);
  EXPECT_EQ(B(grid.GetSearchArea()), (rectbox::Box{8, 0, 9, 1}));
}

// ---- queries

TEST_F(PathGridTest, GetCollisionScansTheRectangleRowByRow) {
  PathGrid grid(10, 10);
  GridUnit* mover = Make(kBox);  // 2 by 3
  const auto one = Bitmap(1, 1, 0, 0, {{0, 0}});
  mover->polys[0] = one.get();  // not consulted
  GridUnit* right = Make(kGround);
  GridUnit* below = Make(kGround);
  GridUnit* last = Make(kGround);
  grid.AddUnitListGrid(4, 4, mover);
  grid.AddUnitListGrid(4, 4, Make(kGround, GEUNIT_KIND_VEHICLE, GEUNIT_DEAD));
  grid.AddUnitListGrid(4, 4, Make(kFlyer));
  grid.AddUnitListGrid(5, 4, right);
  grid.AddUnitListGrid(4, 5, below);
  grid.AddUnitListGrid(5, 6, last);
  grid.AddUnitListGrid(6, 4, Make(kGround));  // beside the footprint
  EXPECT_EQ(grid.GetCollision(mover, {4, 4}), right);
  grid.RemoveUnitListGrid(5, 4, right);
  EXPECT_EQ(grid.GetCollision(mover, {4, 4}), below);
  grid.RemoveUnitListGrid(4, 5, below);
  EXPECT_EQ(grid.GetCollision(mover, {4, 4}), last);
  grid.RemoveUnitListGrid(5, 6, last);
  EXPECT_EQ(grid.GetCollision(mover, {4, 4}), nullptr);
  // Clipped at the edges.
  grid.AddUnitListGrid(9, 9, last);
  EXPECT_EQ(grid.GetCollision(mover, {9, 7}), last);
  grid.AddUnitListGrid(0, 1, below);
  EXPECT_EQ(grid.GetCollision(mover, {-1, -1}), below);
  // No unit meets nothing, on an occupied cell too.
  EXPECT_EQ(grid.GetCollision(nullptr, {0, 1}), nullptr);
  EXPECT_EQ(grid.GetCollision(nullptr, {9, 9}), nullptr);
}

TEST_F(PathGridTest, GetUnitsInGridRectClipsAndListsEachUnitOnceColumnByColumn) {
  PathGrid grid(6, 4);
  GridUnit* wide = Make(kWide);
  GridUnit* left = Make(kGround);
  GridUnit* under = Make(kGround);
  GridUnit* away = Make(kGround);
  grid.PutUnitOnGrid({1, 0}, wide);  // (1, 0) and (2, 0)
  grid.PutUnitOnGrid({0, 1}, left);
  grid.PutUnitOnGrid({1, 1}, under);
  grid.PutUnitOnGrid({2, 1}, wide);  // a second footprint of the same unit
  grid.PutUnitOnGrid({4, 1}, away);
  GEUnitList list;
  ZVLRect rect{-2, -3, 3, 9};
  grid.GetUnitsInGridRect(&rect, &list);
  EXPECT_EQ(B(rect), (rectbox::Box{0, 0, 3, 4}));
  EXPECT_EQ(Members(list), (Units{left, wide, under}));
  // Units already listed stay where they are.
  GEUnitList more;
  more.Add(under->GetID(), under);
  ZVLRect all{0, 0, 6, 4};
  grid.GetUnitsInGridRect(&all, &more);
  EXPECT_EQ(Members(more), (Units{under, left, wide, away}));
  // Wholly outside: nothing.
  GEUnitList none;
  ZVLRect beyond{7, 0, 9, 2};
  grid.GetUnitsInGridRect(&beyond, &none);
  EXPECT_EQ(none.Size(), 0);
}

TEST_F(PathGridTest, GetNearbyUnitsScansTheRadiusInCellsAndMeasuresIn3D) {
  PathGrid grid(40, 40);
  GridUnit* self = Make(kGround);
  Stand(grid, self, {10, 10}, V(5, 5, 0));
  struct Other {
    GridUnit* unit;
    ZVPoint cell;
    netVec3 pos;
  };
  // Where a unit is listed on the grid and where it is may differ: the
  // cells decide what is scanned, the positions what is near.
  GridUnit* near = Make(kGround);
  GridUnit* atOne = Make(kGround);
  GridUnit* beyondScan = Make(kGround);
  GridUnit* high = Make(kGround);
  GridUnit* diagonal = Make(kGround);
  GridUnit* wide = Make(kWide);
  const Other others[] = {
      {near, {12, 10}, V(5.9, 5, 0)},
      {atOne, {12, 10}, V(6, 5, 0)},         // exactly 1.0
      {beyondScan, {13, 10}, V(5.1, 5, 0)},  // three cells over
      {high, {8, 8}, V(5, 5, 0.5)},
      {diagonal, {9, 9}, V(5.6, 5.6, 0.6)},     // 0.85 across the ground, 1.04 in 3D
      {wide, {10, 11}, V(5, 5.5, 0)},            // in two scanned cells
  };
  for (const Other& o : others) Stand(grid, o.unit, o.cell, o.pos);
  const struct {
    double radius;  // map cells
    Units found;
  } cases[] = {
      {1.0, {high, wide, near}},
      {1.49, {high, diagonal, wide, near, atOne}},  // still 2 cells: 47 world units
      {1.5, {high, diagonal, wide, near, atOne, beyondScan}},
      {0.25, {}},  // 0 cells: only the unit's own
  };
  for (const auto& c : cases) {
    GEUnitList list;
    grid.GetNearbyUnits(self, zvFixed::FromRaw(static_cast<int32_t>(c.radius * 65536)), &list);
    EXPECT_EQ(Members(list), c.found) << c.radius;
  }
}

TEST(PathGridScales, TruncateTowardZero) {
  const struct {
    int32_t world, grid;
  } scales[] = {{-17, -1}, {-16, -1}, {-15, 0}, {-1, 0}, {0, 0}, {15, 0}, {16, 1}, {17, 1}, {-320, -20}};
  for (const auto& s : scales) EXPECT_EQ(WorldToGridScale(s.world), s.grid) << s.world;
  EXPECT_EQ(WorldSqrToGridSqrScale(-257), -1);
  EXPECT_EQ(WorldSqrToGridSqrScale(-255), 0);
  EXPECT_EQ(WorldSqrToGridSqrScale(511), 1);
  EXPECT_EQ(GridToWorldScale(-1), -16);
  EXPECT_EQ(GridSqrToWorldSqrScale(-2), -512);
  ZVPoint p{-17, 33};
  EXPECT_EQ(WorldToGridCoords(p), (ZVPoint{-1, 2}));
  WorldToGridCoords(&p);
  EXPECT_EQ(p, (ZVPoint{-1, 2}));
  GridToWorldCoords(&p);
  EXPECT_EQ(p, (ZVPoint{-16, 32}));
  ZVLRect r{-17, -1, 33, 47};
  EXPECT_EQ(B(WorldToGridRect(r)), (rectbox::Box{-1, 0, 2, 2}));
  WorldToGridRect(&r);
  GridToWorldRect(&r);
  EXPECT_EQ(B(r), (rectbox::Box{-16, 0, 32, 32}));
  EXPECT_EQ(DistanceEstimate({1, 2}, {4, -2}), 25);
  EXPECT_EQ(DistanceEstimate({0, INT32_MAX}, {INT32_MAX, 0}), int64_t{INT32_MAX} * INT32_MAX * 2);
  EXPECT_EQ(DistanceEstimate({INT32_MIN, 0}, {INT32_MAX, 0}), INT64_MAX);  // saturates rather than wraps
}

// ---- diagnostics

TEST_F(PathGridTest, DumpStatsCountsCellsAndUnitsAndGivesRealSizes) {
  PathGrid grid(5, 3);
  grid.PutUnitOnGrid({0, 0}, Make(kWide));
  grid.PutUnitOnGrid({1, 0}, Make(kGround));
  grid.PutUnitOnGrid({4, 2}, Make(kGround));
  LogCapture log;
  grid.DumpStats();
  // 15 cells of a pointer each, twice; one block of 4096 lists of eight
  // pointers; a stack entry per list.
  EXPECT_EQ(LogCapture::Text(),
            "PathGrid size,        5 x 3\r\n"
            "  Cells occupied:     3\r\n"
            "  Total units:        4\r\n"
            "  Mem size:\r\n"
            "   SearchGrid:         120 \r\n"
            "   ArrayGrid:         120 \r\n"
            "   ArrayPool:         262144 \r\n"
            "   ArrayStack:        32768 \r\n"
            "   Total:             295152 \r\n");
}

TEST_F(PathGridTest, DebugPointAndDebugGridOnAUnitOffTheGrid) {
  PathGrid grid(6, 6);
  GridUnit* u = Make(kBox);
  grid.PutUnitOnGrid({1, 1}, u);
  EXPECT_TRUE(grid.DebugPoint(1, 1, u));
  EXPECT_TRUE(grid.DebugPoint(2, 3, u));
  EXPECT_FALSE(grid.DebugPoint(3, 1, u));
  EXPECT_FALSE(grid.DebugPoint(-1, 1, u));
  EXPECT_FALSE(grid.DebugPoint(1, 1, Make(kBox)));
  grid.RemoveUnitFromGrid({1, 1}, u);
  LogCapture log;
  grid.DebugGrid(u);  // nowhere: quiet
  EXPECT_EQ(LogCapture::Text(), "");
}

TEST_F(PathGridDeathTest, DebugGridLogsEveryCellThatListsTheUnitAndStops) {
  PathGrid grid(8, 8);
  GridUnit* u = Make(kGround);
  u->Object().mUniqueID = 42;
  u->Object().mGridX = 7;
  u->Object().mGridY = 6;
  grid.AddUnitListGrid(5, 1, u);
  grid.AddUnitListGrid(2, 3, u);
  // Column by column; the address as a pointer ("0x" and all its digits).
  EXPECT_DEATH(
      {
        LogCapture log;
        SetExternalErrLog([](const char* text) { std::fputs(text, stderr); });
        grid.DebugGrid(u);
      },
      "\r\nDebugGrid 0x[0-9a-f]+ \\(42\\) GRND \\(7,6\\): \\(2,3\\) \\(5,1\\) \r\n.*path/pathgrid");
}

// ---- the level's units

TEST_F(PathGridTest, LevelUnitsMovedBySetPosLeaveNothingBehind) {
  constexpr uint32_t kHut = ZVMakeID("HUT_");
  constexpr uint32_t kGhost = ZVMakeID("GHST");
  UnitDesc_Engine& hut = DescBuilder::Unit(kHut, "Hut", GEDESC_UNIT, kGroundClass);
  // A triangle as the image would give it, so no image is loaded.
  for (ZVImagePoint p : {ZVImagePoint{-24, -8}, ZVImagePoint{40, -8}, ZVImagePoint{-24, 56}})
    hut.mFootprintPoly.Append(p);
  hut.FootprintPolyValid(true);
  DescBuilder::Unit(kGhost, "Ghost", GEDESC_UNIT, CommonUnitDesc_Engine::kDontBlockOtherUnits)
      .SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  PathGrid& grid = *level->GetPathGrid();

  TestUnit* hutUnit = Alloc(kHut, GEUNIT_KIND_BUILDING, 0, {100, 100});
  TestUnit* box = Alloc(kBox, GEUNIT_KIND_VEHICLE, 0, {100, 100});
  TestUnit* a = Alloc(kGround, GEUNIT_KIND_VEHICLE, 0, {100, 100});
  TestUnit* b = Alloc(kGround, GEUNIT_KIND_VEHICLE, 0, {100, 100});
  TestUnit* ghost = Alloc(kGhost, GEUNIT_KIND_VEHICLE, 0, {100, 100});
  const FlagBitmap* bits = hutUnit->GetFootprintPolyBitmap(0);
  ASSERT_NE(bits, nullptr);
  const struct {
    TestUnit* unit;
    netVec3 to;
  } moves[] = {
      {hutUnit, V(3, 3, 0)},   {box, V(19.9, 19.9, 0)}, {a, V(0, 0, 0)},      {b, V(0.4, 0.4, 0)},
      {hutUnit, V(0.2, 19, 0)}, {box, V(-0.5, 4, 0)},  {a, V(10, 10, 0)},    {ghost, V(6, 6, 0)},
      {b, V(10, 10, 0)},        {hutUnit, V(12, 7, 0)}, {box, V(12.3, 7, 0)}, {a, V(25, 3, 0)},
  };
  for (const auto& m : moves) m.unit->SetPos(m.to);

  // Each unit stands where its footprint is now, and nowhere else.
  // Row by row, as CellsOf lists them; the hut stands wholly inside.
  Cells hutCells;
  const ZVPoint h = hutUnit->GetGridPos();
  for (int32_t i = 0; i < bits->height; ++i)
    for (int32_t j = 0; j < bits->width; ++j)
      if ((bits->bits[i * bits->rowBytes + j / 8] >> (j % 8)) & 1)
        hutCells.emplace_back(h.x + bits->originX + j, h.y + bits->originY + i);
  ASSERT_LT(hutCells.size(), static_cast<size_t>(bits->width * bits->height));  // a true triangle
  EXPECT_EQ(CellsOf(grid, hutUnit), hutCells);
  EXPECT_EQ(CellsOf(grid, box), RectCells(grid, box->GetGridPos().x, box->GetGridPos().y, 2, 3));
  EXPECT_EQ(CellsOf(grid, a), Cells{});  // off the grid's right
  EXPECT_EQ(CellsOf(grid, b), (Cells{{20, 20}}));
  EXPECT_EQ(CellsOf(grid, ghost), Cells{});

  const std::vector<Cells> before = {CellsOf(grid, hutUnit), CellsOf(grid, box), CellsOf(grid, b)};
  grid.DebugGridList(3);  // finds nothing, so it comes back
  EXPECT_EQ(before, (std::vector<Cells>{CellsOf(grid, hutUnit), CellsOf(grid, box), CellsOf(grid, b)}));
}

TEST_F(PathGridDeathTest, DebugGridListStopsOnAUnitLeftBehind) {
  TestUnit* a = Alloc(kGround, GEUNIT_KIND_VEHICLE, 0, {100, 100});
  Alloc(kGround, GEUNIT_KIND_VEHICLE, 0, {100, 100})->SetPos(V(2, 2, 0));
  a->SetPos(V(5, 5, 0));
  PathGrid& grid = *level->GetPathGrid();
  grid.AddUnitListGrid(6, 6, a);  // where it stood before
  EXPECT_DEATH(grid.DebugGridList(3), "path/pathgrid");
  grid.RemoveUnitListGrid(6, 6, a);
  // A unit that takes no room is checked as it stands, even in its own cell.
  constexpr uint32_t kGhost = ZVMakeID("GHST");
  DescBuilder::Unit(kGhost, "Ghost", GEDESC_UNIT, CommonUnitDesc_Engine::kDontBlockOtherUnits)
      .SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  TestUnit* ghost = Alloc(kGhost, GEUNIT_KIND_VEHICLE, 0, {100, 100});
  grid.DebugGridList(3);
  grid.AddUnitListGrid(ghost->GetGridPos().x, ghost->GetGridPos().y, ghost);
  EXPECT_DEATH(grid.DebugGridList(3), "path/pathgrid");
}

}  // namespace
