// The level as units use it (identifiers, lists, the map), the engine's
// script host and the path grid.

#include <cmath>

#include "flagbitmap.h"
#include "ge_globaldata.h"
#include "unit_fixture.h"

namespace {

constexpr uint32_t kTree = ZVMakeID("TREE");
constexpr uint32_t kHut = ZVMakeID("HUT");

using LevelTest = UnitLevelTest;

TEST_F(LevelTest, SeedsStepAndWrapIntoTheirRanges) {
  const struct {
    bool global;
    uint32_t seed;
    uint32_t next;
  } cases[] = {{true, 0, 1},
               {true, 0x7FFFFFFEu, 0x7FFFFFFFu},
               {true, 0x7FFFFFFFu, 1},
               {false, 0x7FFFFFFFu, 0x80000000u},
               {false, 0xFFFFFFFFu, 0x80000000u},
               {false, 5, 0x80000000u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    if (c.global) {
      level->SetGlobalUnitUniqueID(c.seed);
      EXPECT_EQ(level->GetGlobalUnitUniqueID(), c.next);
      EXPECT_EQ(level->GetGlobalUnitUniqueIDCurrentSeed(), c.next);
    } else {
      level->SetLocalUnitUniqueID(c.seed);
      EXPECT_EQ(level->GetLocalUnitUniqueID(), c.next);
    }
  }
  TestLevel fresh;
  EXPECT_EQ(fresh.GetGlobalUnitUniqueID(), 1u);
  EXPECT_EQ(fresh.GetGlobalUnitUniqueID(), 2u);
  EXPECT_EQ(fresh.GetLocalUnitUniqueID(), 0x80000000u);
}

TEST_F(LevelTest, AttachingWithAGivenIdentifierStepsNoSeed) {
  TestUnit* u = new TestUnit(nullptr, GEUNIT_KIND_BUILDING);
  u->Object().mFlags = GEUNIT_LOCAL_ID;
  level->AttachUnit(u, GE_Level::GLOBAL_ID, 0x44);
  EXPECT_EQ(u->GetID(), 0x44u);
  EXPECT_EQ(u->GetFlags(), GEUNIT_LOCAL_ID);
  EXPECT_EQ(u->GetLevel(), level.get());
  EXPECT_EQ(level->GetGlobalUnitUniqueIDCurrentSeed(), 0u);
  EXPECT_EQ(level->FindUnitID(0x44), u);
  EXPECT_EQ(level->UnitList(0)->FindID(0x44), u);
  EXPECT_EQ(level->FindUnitID(0), nullptr);
  level->AttachUnit(nullptr, GE_Level::GLOBAL_ID, 0);  // ignored
}

TEST_F(LevelTest, ListsFilterByKindAndByWhatEachPlayerSees) {
  DescBuilder::Unit(kTree, "Tree", 0);
  TestUnit* units[3];
  for (int32_t kind = 0; kind < 3; ++kind) units[kind] = Alloc(kTree, kind);
  for (uint32_t list = 0; list < 3; ++list) {
    GEUnitList* l = level->UnitList(list);
    EXPECT_EQ(l->Size(), 1) << list;
    EXPECT_EQ(l->FindID(units[list]->GetID()), units[list]) << list;
  }
  EXPECT_EQ(level->UnitList()->Size(), 3);
  EXPECT_EQ(level->GetUnitIndexed(2), units[2]);
  // Player 2 sees the vehicle a little, player 5 not at all.
  TestUnit* v = units[1];
  v->SetVisibility(2, 1);
  v->SetVisibility(5, 0);
  v->RemoveFromList(10);
  v->AddToList(10);
  v->AddToList(13);
  EXPECT_EQ(level->UnitList(10)->FindID(v->GetID()), v);
  EXPECT_EQ(level->UnitList(13)->FindID(v->GetID()), nullptr);
  v->RemoveFromList(10);
  EXPECT_EQ(level->UnitList(10)->FindID(v->GetID()), nullptr);
}

TEST_F(LevelTest, APointOnTheMapTakesTheTerrainHeightInsideTheMargin) {
  DescBuilder::Unit(kTree, "Tree", 0);
  level->GetMap()->SetAllHeight(3);
  const zvFixed ground = level->GetMap()->GetVertexHeight({0, 0});
  ASSERT_NE(ground.v, 0);
  const struct {
    ZVPoint at;
    bool onTerrain;
  } cases[] = {{{40, 40}, true}, {{18 * 32 + 5, 40}, true}, {{19 * 32 + 5, 40}, false}, {{-40, 40}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x);
    TestUnit* u = Alloc(kTree, GEUNIT_KIND_TERRAIN_FEATURE, 0, c.at);
    EXPECT_EQ(u->GetRelativePos().x.v, static_cast<int32_t>(static_cast<uint32_t>(c.at.x) << 11));
    EXPECT_EQ(u->GetRelativePos().z.v, c.onTerrain ? ground.v : 0);
  }
}

TEST_F(LevelTest, UpdateStateVisitsEveryUnitAndClearsTheMapFlag) {
  struct Counting : TestUnit {
    using TestUnit::TestUnit;
    bool UpdateState() override { return ++updates > 0; }
    int32_t updates = 0;
  };
  struct CountingLevel : TestLevel {
    GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new Counting(this, kind); }
  };
  DescBuilder::Unit(kTree, "Tree", 0);
  CountingLevel l;
  auto* a = static_cast<Counting*>(l.AllocUnit(1, kTree, 0, 0, ZVPoint{40, 40}, 0, 0));
  auto* b = static_cast<Counting*>(l.AllocUnit(1, kTree, 0, 0, ZVPoint{40, 40}, 0, 0));
  l.GetMap()->SetVisibilityDirty();
  l.UpdateState();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 1);
  EXPECT_FALSE(l.GetMap()->IsVisibilityDirty());
}

TEST_F(LevelTest, SizedLevelMakesMapAndGridAndSetsUpTheLight) {
  EXPECT_EQ(level->GetMap()->CellXCount(), 20);
  EXPECT_EQ(level->GetPathGrid()->GetWidth(), 40);
  GE_Level odd(33, 17, 0, nullptr);
  EXPECT_EQ(odd.GetMap()->CellXCount(), 2);
  EXPECT_EQ(odd.GetMap()->CellYCount(), 1);
  EXPECT_EQ(odd.GetPathGrid()->GetWidth(), 3);
  EXPECT_EQ(odd.GetPathGrid()->GetHeight(), 2);
  // The default light: its derived direction is the unit vector times 1.5.
  const GLLight& light = odd.GetLight();
  EXPECT_FLOAT_EQ(light.contrast, 1.5f);
  EXPECT_FLOAT_EQ(light.ambient, 0.4f);
  const float len = std::sqrt(0.9f * 0.9f * 2 + 1.0f);
  EXPECT_NEAR(light.scaledVector.z, 1.5f / len, 1e-5);
  GE_Level empty;
  EXPECT_EQ(empty.GetMap(), nullptr);
  EXPECT_EQ(empty.GetPathGrid(), nullptr);
  EXPECT_EQ(empty.ObjLists()->Count(), 12);
}

TEST_F(LevelTest, FootprintAccessorsAnswerTheDescriptionsFootprint) {
  UnitDesc_Engine& hut = DescBuilder::Unit(kHut, "Hut");
  hut.SetFootprint({-16, 0, 16, 48}, {-1, 0, 1, 3});
  // The outline as the image would give it, so no image is loaded.
  for (ZVImagePoint p : {ZVImagePoint{-16, 0}, ZVImagePoint{16, 0}, ZVImagePoint{16, 48}, ZVImagePoint{-16, 48}})
    hut.mFootprintPoly.Append(p);
  hut.FootprintPolyValid(true);
  TestUnit* u = Alloc(kHut, GEUNIT_KIND_BUILDING);
  EXPECT_EQ(u->GetBaseAreaRect().bottom, 48);
  EXPECT_EQ(u->GetFootprintPathGridRect().left, -1);
  EXPECT_EQ(u->GetFootprintPoly().GetCount(), 4);
  const FlagBitmap* bits = u->GetFootprintPolyBitmap(0);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->width, 2);
  EXPECT_EQ(bits->height, 3);
  EXPECT_EQ(bits->originX, -1);
  int32_t x = 0, y = 0;
  EXPECT_TRUE(bits->FindNearestON(1, 2, &x, &y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  // A unit without a description has no footprint.
  TestUnit bare(level.get(), GEUNIT_KIND_BUILDING);
  bare._ForceRemovedFlag();
  EXPECT_TRUE(ZVRect_IsEmpty(bare.GetFootprintRect()));
  EXPECT_EQ(bare.GetFootprintPoly().GetCount(), 0);
  EXPECT_EQ(bare.GetFootprintPolyBitmap(0), nullptr);
}

// ---- the script host

TEST_F(LevelTest, TheHostAnswersFromUnitsTheLevelAndTheUnitTypes) {
  DescBuilder::Unit(kHut, "Hut", GEDESC_UNIT, 0x30);
  DescBuilder::Unit(kTree, "Tree", 0);
  TestUnit* u = Alloc(kHut, GEUNIT_KIND_BUILDING);
  GplHost& host = *GplHost::Instance();
  host.SetAgentID(u, 17);
  EXPECT_EQ(u->GetAgentID(), 17);
  EXPECT_EQ(host.GetAgentID(u), 17);
  u->SetAgentID(0);
  EXPECT_EQ(host.GetUnitKind(u), GEUNIT_KIND_BUILDING);
  EXPECT_EQ(host.GetUnitID(u), u->GetID());
  GplUnitDescription d;
  ASSERT_TRUE(host.GetUnitDescription(u, d));
  EXPECT_EQ(d.identifier, kHut);
  EXPECT_EQ(d.subtype, GEDESC_UNIT);
  EXPECT_EQ(d.engineFlags, 0x30u);
  EXPECT_EQ(d.shortName.compareTo("Hut"), 0);
  EXPECT_EQ(host.FindUnitID(u->GetID()), u);
  EXPECT_EQ(host.FindUnitID(99), nullptr);
  host.AlterAttribute(u, ZVMakeID("GOLD"), 4);
  EXPECT_EQ(host.GetAttribDef(u, ZVMakeID("GOLD"), 0), 4);
  EXPECT_EQ(host.GetAttribDef(u, ZVMakeID("WOOD"), -2), -2);
  uint32_t id = 0;
  EXPECT_TRUE(host.FindUnitType(ZVString("tREE"), id));
  EXPECT_EQ(id, kTree);
  EXPECT_FALSE(host.FindUnitType(ZVString("Bush"), id));
  EXPECT_EQ(gpUnitTypeList->FindName(nullptr), nullptr);
  GE_GplHost::SetServerLevel(nullptr);
  EXPECT_EQ(host.FindUnitID(u->GetID()), nullptr);
  // Once the run-time data exists, its server level is the one.
  GE_RuntimeData::CreateInstance()->SetServerLevel(level.get());
  EXPECT_EQ(host.FindUnitID(u->GetID()), u);
  gpRuntimeData->SetServerLevel(nullptr);  // the fixture owns the level
  EXPECT_EQ(host.FindUnitID(u->GetID()), nullptr);
  GE_RuntimeData::DeleteInstance();
  GE_GplHost::SetServerLevel(level.get());
}

// ---- the path grid

TEST_F(LevelTest, TheGridHoldsFootprintsAndLeavesOutWhatItShould) {
  DescBuilder::Unit(kHut, "Hut").SetFootprint({-16, -16, 32, 32}, {-1, -1, 2, 2});
  PathGrid& grid = *level->GetPathGrid();
  const struct {
    const char* name;
    uint32_t flags;
    uint32_t parent;
    ZVPoint at;
    int32_t cells;  // cells of the 3 by 3 footprint that hold the unit
  } cases[] = {
      {"whole", 0, 0, {10, 10}, 9},
      {"clipped at the corner", 0, 0, {0, 0}, 4},
      {"far off", 0, 0, {-100000, 0x7FFFFFF0}, 0},
      {"off the grid", GEUNIT_OFF_GRID, 0, {10, 10}, 0},
      {"attached", 0, 77, {10, 10}, 0},
      {"detached", GEUNIT_DETACHED, 77, {10, 10}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUnit u(level.get(), GEUNIT_KIND_BUILDING);
    u.AttachDesc(kHut);
    u.Object().mFlags = c.flags | GEUNIT_REMOVED;  // removed: it may leave whenever
    u.Object().mParentID = c.parent;
    grid.PutUnitOnGrid(c.at, &u);
    int32_t held = 0;
    for (int32_t y = -1; y <= 1; ++y)
      for (int32_t x = -1; x <= 1; ++x) held += grid.GetGridUnit(c.at.x + x, c.at.y + y) == &u;
    EXPECT_EQ(held, c.cells);
    grid.RemoveUnitFromGrid(c.at, &u);
    for (int32_t y = -1; y <= 1; ++y)
      for (int32_t x = -1; x <= 1; ++x) EXPECT_EQ(grid.GetGridUnit(c.at.x + x, c.at.y + y), nullptr);
  }
  EXPECT_EQ(grid.GetGridUnit(-1, 0), nullptr);
  EXPECT_EQ(grid.GetGridUnit(40, 0), nullptr);
}

// The first unit that came stays the one a cell answers.
TEST_F(LevelTest, ACellAnswersItsFirstUnit) {
  DescBuilder::Unit(kHut, "Hut").SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  TestUnit* a = Alloc(kHut, GEUNIT_KIND_BUILDING, 0, {40, 40});
  TestUnit* b = Alloc(kHut, GEUNIT_KIND_BUILDING, 0, {40, 40});
  TestUnit* c = Alloc(kHut, GEUNIT_KIND_BUILDING, 0, {40, 40});
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(2, 2), a);
  b->Dealloc();
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(2, 2), a);
  a->Dealloc();
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(2, 2), c);
  c->Dealloc();
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(2, 2), nullptr);
}

}  // namespace
