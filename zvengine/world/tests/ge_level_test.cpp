// The level as units use it (identifiers, lists, the map), the engine's
// script host and the path grid.

#include <cmath>
#include <string>
#include <vector>

#include "flagbitmap.h"
#include "ge_globaldata.h"
#include "ge_player.h"
#include "log_capture.h"
#include "terraindesc.h"
#include "unit_fixture.h"
#include "zvlibmanager.h"

namespace {

// Exercises a level through the fixture's shared `level` and through levels built on the spot:
// identifier seeds, unit lists, terrain heights, destruction, copying, the script host and the
// path grid. Tests that allocate units by type register a description with DescBuilder first, and
// the type identifier passed to the allocation refers to it. Small subclasses of the test unit,
// level, player and library manager count calls or write them to the shared gEvents, which has to
// be cleared before a test reads it. Expected identifiers such as 1, 2 and 0x80000000 rely on each
// test starting with fresh seeds.
constexpr uint32_t kTree = ZVMakeID("TREE");
constexpr uint32_t kHut = ZVMakeID("HUT");

using LevelTest = UnitLevelTest;

// Each Get steps the seed first and answers the stepped value. Global identifiers run from 1 to
// 0x7FFFFFFF and wrap to 1, local ones from 0x80000000 to 0xFFFFFFFF and wrap to 0x80000000. A
// local seed below its range, such as 5, is lifted to the start of the range.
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
      // Reading the current seed must not step it, so it equals the identifier just handed out.
      EXPECT_EQ(level->GetGlobalUnitUniqueIDCurrentSeed(), c.next);
    } else {
      level->SetLocalUnitUniqueID(c.seed);
      EXPECT_EQ(level->GetLocalUnitUniqueID(), c.next);
    }
  }
  // The two seeds are independent: taking 1 and 2 from the global one leaves the first local
  // identifier at 0x80000000.
  TestLevel fresh;
  EXPECT_EQ(fresh.GetGlobalUnitUniqueID(), 1u);
  EXPECT_EQ(fresh.GetGlobalUnitUniqueID(), 2u);
  EXPECT_EQ(fresh.GetLocalUnitUniqueID(), 0x80000000u);
}

TEST_F(LevelTest, AttachingWithAGivenIdentifierStepsNoSeed) {
  TestUnit* u = new TestUnit(nullptr, GEUNIT_KIND_BUILDING);
  // Set before attaching, so the check below shows that an attach with an explicit identifier
  // leaves the flags alone, even with GLOBAL_ID passed.
  u->Object().mFlags = GEUNIT_LOCAL_ID;
  level->AttachUnit(u, GE_Level::GLOBAL_ID, 0x44);
  EXPECT_EQ(u->GetID(), 0x44u);
  EXPECT_EQ(u->GetFlags(), GEUNIT_LOCAL_ID);
  EXPECT_EQ(u->GetLevel(), level.get());
  EXPECT_EQ(level->GetGlobalUnitUniqueIDCurrentSeed(), 0u);
  EXPECT_EQ(level->FindUnitID(0x44), u);
  EXPECT_EQ(level->UnitList(0)->FindID(0x44), u);
  // Zero is what a unit holds before it is attached, so looking it up finds nothing.
  EXPECT_EQ(level->FindUnitID(0), nullptr);
  level->AttachUnit(nullptr, GE_Level::GLOBAL_ID, 0);  // ignored
}

TEST_F(LevelTest, ListsFilterByKindAndByWhatEachPlayerSees) {
  DescBuilder::Unit(kTree, "Tree", 0);
  TestUnit* units[3];
  for (int32_t kind = 0; kind < 3; ++kind) units[kind] = Alloc(kTree, kind);
  for (uint32_t list = 0; list < 3; ++list) {
    // Lists 0 to 2 go by unit kind, so each holds exactly one of the three units, while UnitList()
    // without an argument holds them all.
    GEUnitList* l = level->UnitList(list);
    EXPECT_EQ(l->Size(), 1) << list;
    EXPECT_EQ(l->FindID(units[list]->GetID()), units[list]) << list;
  }
  EXPECT_EQ(level->UnitList()->Size(), 3);
  EXPECT_EQ(level->GetUnitIndexed(2), units[2]);
  // Player 2 sees the vehicle a little, player 5 not at all.
  TestUnit* v = units[1];
  // Lists 10 and 13 belong to players 2 and 5, that is 8 plus the player's index. A visibility of
  // 1 is enough to get in, 0 is not.
  v->SetVisibility(2, 1);
  v->SetVisibility(5, 0);
  // Taken off first, so that the lookup below depends on the AddToList that follows and not on an
  // earlier membership.
  v->RemoveFromList(10);
  v->AddToList(10);
  // AddToList only offers the unit; the list's own filter decides, and this one turns it away.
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
  // A ground height of zero would make the cases on and off the terrain look the same.
  ASSERT_NE(ground.v, 0);
  // The map is 20 cells of 32 points wide. 18 * 32 + 5 = 581 lies in cell 18 and takes the height;
  // 613 lies in cell 19, the last one, and gets 0, as does a point left of the map.
  const struct {
    ZVPoint at;
    bool onTerrain;
  } cases[] = {{{40, 40}, true}, {{18 * 32 + 5, 40}, true}, {{19 * 32 + 5, 40}, false}, {{-40, 40}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x);
    TestUnit* u = Alloc(kTree, GEUNIT_KIND_TERRAIN_FEATURE, 0, c.at);
    // Shifting by 11 multiplies by 2048, so 40 points become raw 81920 and a cell of 32 points
    // becomes 0x10000. The shift is done unsigned because the -40 case would otherwise shift a
    // negative value.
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
    // AllocUnit gets its bare object from this factory method, which is what makes the casts to
    // Counting below valid.
    GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new Counting(this, kind); }
  };
  DescBuilder::Unit(kTree, "Tree", 0);
  CountingLevel l;
  auto* a = static_cast<Counting*>(l.AllocUnit(1, kTree, 0, 0, ZVPoint{40, 40}, 0, 0));
  auto* b = static_cast<Counting*>(l.AllocUnit(1, kTree, 0, 0, ZVPoint{40, 40}, 0, 0));
  // Set by hand so that the final check shows UpdateState clearing it.
  l.GetMap()->SetVisibilityDirty();
  l.UpdateState();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 1);
  EXPECT_FALSE(l.GetMap()->IsVisibilityDirty());
}

TEST_F(LevelTest, SizedLevelMakesMapAndGridAndSetsUpTheLight) {
  EXPECT_EQ(level->GetMap()->CellXCount(), 20);
  EXPECT_EQ(level->GetPathGrid()->GetWidth(), 40);
  // Sizes that are no multiple of a cell round up: 33 by 17 points need 2 by 1 map cells of 32
  // points and 3 by 2 grid cells of 16.
  GE_Level odd(33, 17, 0, nullptr);
  EXPECT_EQ(odd.GetMap()->CellXCount(), 2);
  EXPECT_EQ(odd.GetMap()->CellYCount(), 1);
  EXPECT_EQ(odd.GetPathGrid()->GetWidth(), 3);
  EXPECT_EQ(odd.GetPathGrid()->GetHeight(), 2);
  // The default light: its derived direction is the unit vector times 1.5.
  const GLLight& light = odd.GetLight();
  EXPECT_FLOAT_EQ(light.contrast, 1.5f);
  EXPECT_FLOAT_EQ(light.ambient, 0.4f);
  // The length of (0.9, 0.9, 1) is about 1.619, so the scaled z is about 0.927 and x and y about
  // 0.834. The factor 1.5 is the contrast, and the source vector itself stays unnormalised.
  const float len = std::sqrt(0.9f * 0.9f * 2 + 1.0f);
  EXPECT_NEAR(light.scaledVector.z, 1.5f / len, 1e-5);
  EXPECT_NEAR(light.scaledVector.x, 1.5f * 0.9f / len, 1e-5);
  EXPECT_NEAR(light.scaledVector.y, 1.5f * 0.9f / len, 1e-5);
  EXPECT_FLOAT_EQ(light.vector.z, 1.0f);
  // The empty level (for Copy) has nothing to find units through.
  GE_Level empty;
  EXPECT_EQ(empty.GetMap(), nullptr);
  EXPECT_EQ(empty.GetPathGrid(), nullptr);
  EXPECT_EQ(empty.ObjLists(), nullptr);
  EXPECT_EQ(empty.UnitList(), nullptr);
}

TEST_F(LevelTest, FootprintAccessorsAnswerTheDescriptionsFootprint) {
  UnitDesc_Engine& hut = DescBuilder::Unit(kHut, "Hut");
  // The first rectangle is in points, the second in path grid cells of 16 points: -16 becomes -1
  // and 48 becomes 3. Right and bottom are exclusive.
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
  // The bitmap spans the grid rectangle: 1 - (-1) = 2 columns and 3 rows, with originX telling
  // which grid column its column 0 stands for.
  EXPECT_EQ(bits->width, 2);
  EXPECT_EQ(bits->height, 3);
  EXPECT_EQ(bits->originX, -1);
  int32_t x = 0, y = 0;
  // Coordinates count from the bitmap's own corner, so (1, 2) is its last column and row. That bit
  // is on already and comes back unchanged.
  EXPECT_TRUE(bits->FindNearestON(1, 2, &x, &y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  // A unit without a description has no footprint.
  TestUnit bare(level.get(), GEUNIT_KIND_BUILDING);
  // The unit lives on the stack and is destroyed at the end of the test, not through the level's
  // removal, so it has to carry the removed flag by then.
  bare._ForceRemovedFlag();
  EXPECT_TRUE(ZVRect_IsEmpty(bare.GetFootprintRect()));
  EXPECT_EQ(bare.GetFootprintPoly().GetCount(), 0);
  EXPECT_EQ(bare.GetFootprintPolyBitmap(0), nullptr);
}

// ---- duplicates, the engine's lists, players

// A list keeps the first object under an identifier: a second unit under
// it would be in no list, so the level refuses it.
TEST_F(LevelTest, AnIdentifierTheLevelHoldsIsRefused) {
  DescBuilder::Unit(kTree, "Tree", 0);
  TestUnit* first = Alloc(kTree, GEUNIT_KIND_VEHICLE, 0, {48, 48}, 0, 0x44);
  ASSERT_NE(first, nullptr);
  {
    LogCapture log;
    EXPECT_EQ(Alloc(kTree, GEUNIT_KIND_BUILDING, 0, {48, 48}, 0, 0x44), nullptr);
    // 68 is 0x44 in decimal.
    EXPECT_NE(log.Text().find("unit identifier 68 is held already"), std::string::npos) << log.Text();
  }
  // The second unit is allocated before its identifier is refused, and the level destroys it
  // again.
  EXPECT_EQ(level->emptyAllocs, 2);
  EXPECT_EQ(TestUnit::sDestroyed, std::vector<uint32_t>{0});  // the second, never numbered
  // List 1 is that of the first unit's kind and list 3 holds it as well. List 0, for the kind of
  // the refused unit, must stay empty.
  for (uint32_t list : {3u, 1u}) {
    EXPECT_EQ(level->UnitList(list)->Size(), 1) << list;
    EXPECT_EQ(level->UnitList(list)->FindID(0x44), first) << list;
  }
  EXPECT_EQ(level->UnitList(0)->Size(), 0);

  auto* stray = new TestUnit(nullptr, GEUNIT_KIND_BUILDING);
  // A refused attach leaves the unit without identifier or level, and the caller still owns it,
  // hence the delete below.
  EXPECT_FALSE(level->AttachUnit(stray, GE_Level::GLOBAL_ID, 0x44));
  EXPECT_EQ(stray->GetID(), 0u);
  EXPECT_EQ(stray->GetLevel(), nullptr);
  EXPECT_EQ(level->FindUnitID(0x44), first);
  stray->_ForceRemovedFlag();
  delete stray;
  // The unit itself may be attached again under its own identifier.
  EXPECT_TRUE(level->AttachUnit(first, GE_Level::GLOBAL_ID, 0x44));
  EXPECT_FALSE(level->AttachUnit(nullptr, GE_Level::GLOBAL_ID, 0));
}

TEST_F(LevelTest, EngineListsKeepUnitsWithOrdersAndLocalOnes) {
  GE_Level sized(64, 64, 0, nullptr);
  // A sized level starts with its main list alone; InitObjectLists adds the two lists that draw on
  // it as their source.
  ASSERT_EQ(sized.ObjLists()->Count(), 1);
  EXPECT_NE(sized.UnitList(), nullptr);
  sized.InitObjectLists();
  EXPECT_EQ(sized.ObjLists()->Count(), 3);
  EXPECT_EQ(sized.UnitList(HasOrdersList::kID)->GetSource(), sized.UnitList());
  EXPECT_EQ(sized.UnitList(LocalOnlyList::kID)->GetSource(), sized.UnitList());

  // Answers HasOrders from a plain field, so the list's filter can be tested without building real
  // orders.
  struct OrderedUnit : TestUnit {
    using TestUnit::TestUnit;
    bool HasOrders() override { return orders; }
    bool orders = false;
  };
  // The local list begins at 0x7FFFFFFF: 0x7FFFFFFE stays out, 0x7FFFFFFF gets in. The two filters
  // are independent, so one unit can be on both lists.
  const struct {
    bool orders;
    uint32_t id;
    bool inOrders, inLocal;
  } cases[] = {{false, 0x10, false, false},
               {true, 0x11, true, false},
               {false, 0x7FFFFFFEu, false, false},
               {true, 0x7FFFFFFFu, true, true},
               {false, 0xFFFFFFFFu, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto* u = new OrderedUnit(level.get(), GEUNIT_KIND_VEHICLE);
    // Must come before AttachUnit, because attaching is when the lists first consider the unit.
    u->orders = c.orders;
    ASSERT_TRUE(level->AttachUnit(u, GE_Level::GLOBAL_ID, c.id));
    EXPECT_EQ(level->UnitList(LocalOnlyList::kID)->FindID(c.id) != nullptr, c.inLocal);
    EXPECT_EQ(level->UnitList(HasOrdersList::kID)->FindID(c.id) != nullptr, c.inOrders);
    // The mark on the unit mirrors its membership, so the two must change together.
    EXPECT_EQ(u->IsOnQuickList(HasOrdersList::kMark), c.inOrders);
  }
  // Later, as a unit's first order offers it to the list.
  auto* late = new OrderedUnit(level.get(), GEUNIT_KIND_VEHICLE);
  ASSERT_TRUE(level->AttachUnit(late, GE_Level::GLOBAL_ID, 0x12));
  // Changing the answer puts the unit on no list by itself; AddToList has to offer it again.
  late->orders = true;
  late->AddToList(HasOrdersList::kID);
  EXPECT_EQ(level->UnitList(HasOrdersList::kID)->FindID(0x12), late);
  EXPECT_TRUE(late->IsOnQuickList(HasOrdersList::kMark));

  // A list of the same identifier takes the old one's place.
  auto* fresh = new GEUnitList(LocalOnlyList::kID, 1, nullptr);
  // Taken before the swap: replacing a list keeps the count, and removing it lowers the count by
  // one.
  const int32_t count = level->ObjLists()->Count();
  EXPECT_TRUE(level->AddObjList(fresh));
  EXPECT_EQ(level->ObjLists()->Count(), count);
  EXPECT_EQ(level->UnitList(LocalOnlyList::kID), fresh);
  level->RemoveObjList(LocalOnlyList::kID);
  EXPECT_EQ(level->UnitList(LocalOnlyList::kID), nullptr);
  EXPECT_EQ(level->ObjLists()->Count(), count - 1);
}

TEST_F(LevelTest, EnumeratingStopsAtTheFirstNonZeroAnswer) {
  DescBuilder::Unit(kTree, "Tree", 0);
  for (int i = 0; i < 4; ++i) Alloc(kTree);
  // Static, so that the lambda reaches it without a capture and can still convert to a plain
  // function pointer. It therefore has to be cleared before each run.
  static std::vector<uint32_t> seen;
  // Stops at the unit whose identifier is a; b is passed through.
  auto proc = [](GenUnit* u, uint32_t a, uint32_t b) -> int32_t {
    // Packs both facts into one number: unit 1 with b = 7 gives 17.
    seen.push_back(u->GetID() * 10 + b);
    return u->GetID() == a;
  };
  seen.clear();
  // Unit 2 matches a and ends the walk, so units 3 and 4 are not visited, and the callback's 1
  // becomes the result.
  EXPECT_EQ(level->EnumerateUnits(proc, 2, 7), 1);
  EXPECT_EQ(seen, (std::vector<uint32_t>{17, 27}));
  seen.clear();
  // No unit has identifier 99, so all four are visited and the result is 0.
  EXPECT_EQ(Level_Unit_Enumerate(level.get(), proc, 99, 0), 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 20, 30, 40}));
  GE_Level empty;
  EXPECT_EQ(empty.EnumerateUnits(proc, 0, 0), 0);
}

TEST_F(LevelTest, DeselectingRedrawsEachSelectedUnit) {
  DescBuilder::Unit(kTree, "Tree", 0);
  TestUnit* units[3] = {Alloc(kTree), Alloc(kTree), Alloc(kTree)};
  // The flag is written directly, so no redraw from a selecting call enters the counts.
  for (TestUnit* u : {units[0], units[2]}) u->Object().mFlags |= GEUNIT_SELECTED;
  // Allocation may already have caused redraws, so only the change from these starting counts is
  // compared.
  int32_t invalidations[3], refreshes[3];
  for (int i = 0; i < 3; ++i) invalidations[i] = units[i]->invalidations, refreshes[i] = units[i]->displayRefreshes;
  Level_Unit_Deselect(level.get(), 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const bool wasSelected = i != 1;
    EXPECT_FALSE(units[i]->IsSelected());
    EXPECT_EQ(units[i]->invalidations > invalidations[i], wasSelected);
    EXPECT_EQ(units[i]->displayRefreshes - refreshes[i], wasSelected ? 1 : 0);
  }
}

// A level that records what its destruction does, in order.
std::vector<std::string> gEvents;

// Notes its slot number when destroyed, which shows when the level lets go of its players.
struct RecordingPlayer : GE_Player {
  explicit RecordingPlayer(int32_t n) : n(n) {}
  ~RecordingPlayer() override { gEvents.push_back("player " + std::to_string(n)); }
  int32_t n;
};

// Notes its identifier before calling the base Dealloc, after which the object may be gone, and
// adds "with agents" if scripts are still active at that moment.
struct RecordingUnit : TestUnit {
  using TestUnit::TestUnit;
  void Dealloc() override {
    const bool agentsRun = GplAI::classState & GplAI::AI_ACTIVE;
    gEvents.push_back("dealloc " + std::to_string(GetID()) + (agentsRun ? " with agents" : ""));
    TestUnit::Dealloc();
  }
};

// Reaches the level's members directly. PutPlayer stores the pointer without the replacing that
// CreatePlayer does, so it is meant for an empty slot.
struct RecordingLevel : TestLevel {
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new RecordingUnit(this, kind); }
  void PutPlayer(int32_t slot, GE_Player* p) { mpPlayers[slot] = p; }
  void SetDragUnit(GenUnit* u) { mpDragUnit = u; }
};

// Notes the disposed value and whether it was to be released. It frees nothing, which suits the
// test's held integers, as they live on the stack.
struct RecordingManager : ZVLibManager {
  int32_t DisposeDataHandle(void* data, bool release) override {
    gEvents.push_back("release " + std::to_string(*static_cast<int*>(data)) + (release ? "" : " kept"));
    return 1;
  }
};

TEST_F(LevelTest, DestructionGoesPlayersAgentsDragUnitUnitsThenHeldData) {
  DescBuilder::Unit(kTree, "Tree", 0);
  gEvents.clear();
  ZVLibManager::SetInstance(new RecordingManager);
  const uint32_t savedState = GplAI::classState;
  // Switched on so that a level which left the agents running would produce "with agents" in the
  // events. The expected texts lack it, so the flag is cleared before the first unit goes.
  GplAI::classState |= GplAI::AI_ACTIVE;
  int held[2] = {20, 10};
  {
    RecordingLevel l;
    l.PutPlayer(0, new RecordingPlayer(0));
    l.PutPlayer(6, new RecordingPlayer(6));
    GenUnit* a = l.AllocUnit(1, kTree, 0, 0, ZVPoint{40, 40}, 0, 0);
    GenUnit* b = l.AllocUnit(1, kTree, 0, 0, ZVPoint{40, 40}, 0, 0);
    ASSERT_TRUE(a && b);
    l.AddToRemoveList(a);
    l.SetDragUnit(new RecordingUnit(&l, 1));  // not attached: identifier 0
    // The entry under 3 is added last but released first, so 10 comes before 20 in the events.
    l.HeldData().Add(7, &held[0]);
    l.HeldData().Add(3, &held[1]);
  }
  // Restored only after the inner scope has ended, because the level's destructor changes the
  // state and still needs the recording manager.
  GplAI::classState = savedState;
  ZVLibManager::SetInstance(nullptr);
  // The unit on the remove list goes once, with the others.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"player 0", "player 6", "dealloc 0", "dealloc 1", "dealloc 2",
                                               "release 10", "release 20"}));
  EXPECT_EQ(TestUnit::sDestroyed, (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(LevelTest, PlayersLiveInEightSlots) {
  for (int32_t index : {8, -1, 0x7FFFFFFF}) {
    EXPECT_EQ(level->CreatePlayer(index), nullptr) << index;
    EXPECT_EQ(level->GetPlayer(index), nullptr) << index;
  }
  EXPECT_EQ(level->GetNumberOfPlayers(GE_Level::kAllPlayerTypes), 0);
  GE_Player* players[8] = {};
  for (int32_t slot : {0, 2, 5}) {
    players[slot] = level->CreatePlayer(slot);
    ASSERT_NE(players[slot], nullptr);
    EXPECT_EQ(level->GetPlayer(slot), players[slot]);
    EXPECT_EQ(players[slot]->GetIndex(), slot);
  }
  players[2]->SetType(4);
  EXPECT_EQ(level->GetNumberOfPlayers(GE_Level::kAllPlayerTypes), 3);
  EXPECT_EQ(level->GetNumberOfPlayers(4), 1);
  // The two players whose type was not set count as type 0.
  EXPECT_EQ(level->GetNumberOfPlayers(0), 2);
  // Slot 5 gives 1 << 5, which is 0x20.
  EXPECT_EQ(players[5]->GetRevealMask(level.get()), 0x20u);

  // An occupied slot: the old player goes.
  gEvents.clear();
  RecordingLevel l;
  l.PutPlayer(3, new RecordingPlayer(3));
  GE_Player* replacement = l.CreatePlayer(3);
  EXPECT_EQ(gEvents, std::vector<std::string>{"player 3"});
  EXPECT_EQ(l.GetPlayer(3), replacement);

  // Any number may be set as the local player. An empty slot (1) and numbers outside 0 to 7 simply
  // answer no player.
  const struct {
    int32_t local;
    GE_Player* player;
  } locals[] = {{5, players[5]}, {1, nullptr}, {9, nullptr}, {8, nullptr}, {-1, nullptr}};
  for (const auto& c : locals) {
    level->SetLocalPlayerID(c.local);
    EXPECT_EQ(level->GetLocalPlayer(), c.player) << c.local;
  }
}

// ---- copying

TEST_F(LevelTest, CopyTakesLightMapTextureSetAndUnits) {
  DescBuilder::Unit(kTree, "Tree", 0);
  // This flag makes the Hut take its identifier from the local seed, which is why the copy's
  // second unit is 0x80000000.
  DescBuilder::Unit(kHut, "Hut", GEDESC_UNIT, CommonUnitDesc_Engine::kAllocateLocalID);
  // Has to run before the terrain is added to gpTerrainTypeList and ChangeTerrain looks it up.
  GE_TerrainDescManager_Init();
  auto* terrain = new GameDescData(ZVMakeID("TDRY"), 0, "dry");
  terrain->SetEnginePart(new TerrainDesc_Engine);
  gpTerrainTypeList->Add(terrain);
  ASSERT_TRUE(level->ChangeTerrain(ZVMakeID("TDRY")));
  GLLight light = gPlayDefaultLighting;
  light.contrast = 2.0f;
  // Normalised this is (0, 0, 1); times the contrast of 2 it gives the scaled z of 2 that the copy
  // must show.
  light.vector = {0.0f, 0.0f, 3.0f};
  level->SetupLighting(&light);
  level->GetMap()->SetVertexHeight({3, 4}, zvFixed::FromRaw(0x28000));
  std::vector<TestUnit*> units = {Alloc(kTree), Alloc(kHut), Alloc(kTree, GEUNIT_KIND_BUILDING, 0, {48, 48}, 0, 0x99)};

  std::unique_ptr<GE_Level> copy(level->Copy(GE_Level::COPY_ALL));
  EXPECT_FLOAT_EQ(copy->GetLight().contrast, 2.0f);
  EXPECT_FLOAT_EQ(copy->GetLight().scaledVector.z, 2.0f);
  ASSERT_NE(copy->GetMap(), nullptr);
  EXPECT_NE(copy->GetMap(), level->GetMap());
  EXPECT_EQ(copy->GetMap()->GetVertexHeight({3, 4}).v, 0x28000);
  EXPECT_EQ(copy->GetTerrainID(), ZVMakeID("TDRY"));
  EXPECT_EQ(copy->GetPathGrid()->GetWidth(), 40);
  GEUnitList* all = copy->UnitList();
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->Size(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    GenUnit* c = all->GetIndexed_Deref(i);
    // The copy has its own unit objects, in the same order and under the same identifiers, each
    // pointing at the new level.
    EXPECT_NE(c, units[i]);
    EXPECT_EQ(c->GetID(), units[i]->GetID());
    EXPECT_EQ(c->GetLevel(), copy.get());
    EXPECT_NE(c->GetEngineDescPtr(), nullptr);
  }
  EXPECT_EQ(all->GetIndexed_Deref(1)->GetID(), 0x80000000u);

  // With this copy type no map, grid, units or light come over. The main list still exists but is
  // empty, and the contrast is the default 1.5.
  std::unique_ptr<GE_Level> none(level->Copy(static_cast<GE_Level::COPY_TYPE>(1)));
  EXPECT_EQ(none->GetMap(), nullptr);
  EXPECT_EQ(none->GetPathGrid(), nullptr);
  EXPECT_EQ(none->UnitList()->Size(), 0);
  EXPECT_FLOAT_EQ(none->GetLight().contrast, 1.5f);
}

TEST_F(LevelTest, ACopiedGridIsEmptyAndOfTheSameSize) {
  DescBuilder::Unit(kHut, "Hut").SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  Alloc(kHut, GEUNIT_KIND_BUILDING, 0, {40, 40});
  // Point 40 falls in grid cell 40 / 16 = 2. The cell must be occupied here, or the empty cell in
  // the copy would prove nothing.
  ASSERT_NE(level->GetPathGrid()->GetGridUnit(2, 2), nullptr);
  GE_Level other(33, 17, 0, nullptr);
  // The old 3 by 2 grid gives way to one of 40 by 40; the size is taken over, the occupants are
  // not.
  EXPECT_EQ(other.CopyPathGridFrom(level->GetPathGrid()), 1);
  EXPECT_EQ(other.GetPathGrid()->GetWidth(), 40);
  EXPECT_EQ(other.GetPathGrid()->GetHeight(), 40);
  EXPECT_EQ(other.GetPathGrid()->GetGridUnit(2, 2), nullptr);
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
  // The attribute does not exist yet, so altering it by 4 starts from 0. A missing one that is
  // only read answers the given default, here -2.
  host.AlterAttribute(u, ZVMakeID("GOLD"), 4);
  EXPECT_EQ(host.GetAttribDef(u, ZVMakeID("GOLD"), 0), 4);
  EXPECT_EQ(host.GetAttribDef(u, ZVMakeID("WOOD"), -2), -2);
  uint32_t id = 0;
  // Type names are matched without regard to case.
  EXPECT_TRUE(host.FindUnitType(ZVString("tREE"), id));
  EXPECT_EQ(id, kTree);
  EXPECT_FALSE(host.FindUnitType(ZVString("Bush"), id));
  EXPECT_EQ(gpUnitTypeList->FindName(nullptr), nullptr);
  // Without a server level the host has nowhere to search and answers null.
  GE_GplHost::SetServerLevel(nullptr);
  EXPECT_EQ(host.FindUnitID(u->GetID()), nullptr);
  // Once the run-time data exists, its server level is the one.
  GE_RuntimeData::CreateInstance()->SetServerLevel(level.get());
  EXPECT_EQ(host.FindUnitID(u->GetID()), u);
  gpRuntimeData->SetServerLevel(nullptr);  // the fixture owns the level
  EXPECT_EQ(host.FindUnitID(u->GetID()), nullptr);
  GE_RuntimeData::DeleteInstance();
  // Puts back the level that the earlier lookups went through.
  GE_GplHost::SetServerLevel(level.get());
}

// ---- the path grid

TEST_F(LevelTest, TheGridHoldsFootprintsAndLeavesOutWhatItShould) {
  DescBuilder::Unit(kHut, "Hut").SetFootprint({-16, -16, 32, 32}, {-1, -1, 2, 2});
  PathGrid& grid = *level->GetPathGrid();
  // The footprint covers offsets -1 to 1 both ways, 9 cells. At (0, 0) the cells at -1 fall off
  // the grid and 2 by 2 = 4 remain. A unit with a parent stays off the grid unless it is flagged
  // detached.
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
    // Also called where nothing was put on the grid, so removal has to cope with a unit that is in
    // no cell.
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
  // Removing the second arrival leaves the first in front. Once the first goes, the cell answers
  // the next one still there, c.
  b->Dealloc();
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(2, 2), a);
  a->Dealloc();
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(2, 2), c);
  c->Dealloc();
  EXPECT_EQ(level->GetPathGrid()->GetGridUnit(2, 2), nullptr);
}

}  // namespace
