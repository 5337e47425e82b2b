// Object lists: insertion and search order, duplicates, re-adding, filters
// across a level's run of lists, positions that survive the list changing
// under a walk, and the unit walks (selection, enumeration, deallocation,
// snapshots).

#include "obj_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "map_support.h"
#include "unit_fixture.h"
#include "zvfourcc.h"

namespace {

// Plain objects stand in for units where the list never touches them.
struct Thing {
  int32_t tag;
};

std::vector<uint32_t> InsertionIDs(ObjList& list) {
  std::vector<uint32_t> ids;
  for (ObjList::iterator it = list.Begin(); it != list.End(); ++it) ids.push_back(it->id);
  return ids;
}

std::vector<void*> InsertionObjects(ObjList& list) {
  std::vector<void*> objects;
  for (ObjList::iterator it = list.Begin(); it != list.End(); ++it) objects.push_back((*it).object);
  return objects;
}

std::vector<std::pair<uint32_t, void*>> SearchPairs(const ObjList& list) {
  std::vector<std::pair<uint32_t, void*>> pairs;
  for (auto it = list._searchListBegin(); it != list._searchListEnd(); ++it)
    pairs.emplace_back(it->first, it->second.object);
  return pairs;
}

// Records every offer and accepts what its rule allows.
class RecordingList : public ObjList {
 public:
  RecordingList(uint32_t id, bool accept, std::vector<uint32_t>* offers = nullptr)
      : ObjList(id, 1, nullptr), mAccept(accept), mpOffers(offers) {}
  bool Filter(uint32_t, void*) override {
    if (mpOffers != nullptr) mpOffers->push_back(GetID());
    return mAccept;
  }

 private:
  bool mAccept;
  std::vector<uint32_t>* mpOffers;
};

TEST(ObjListTest, KeepsInsertionOrderAndSearchOrderAndTheFirstObjectOfAnIdentifier) {
  Thing p{1}, q{2}, r{3}, s{4};
  ObjList list(3, 1, nullptr);
  EXPECT_TRUE(list.Add(5, &p));
  EXPECT_TRUE(list.Add(3, &q));
  EXPECT_TRUE(list.Add(9, &r));
  EXPECT_EQ(InsertionObjects(list), (std::vector<void*>{&p, &q, &r}));
  EXPECT_EQ(SearchPairs(list), (std::vector<std::pair<uint32_t, void*>>{{3, &q}, {5, &p}, {9, &r}}));
  EXPECT_EQ(list.Size(), 3);

  // A second object under 3 changes nothing.
  EXPECT_TRUE(list.Add(3, &s));
  EXPECT_EQ(list.FindID(3), &q);
  EXPECT_EQ(list.Size(), 3);
  EXPECT_EQ(InsertionObjects(list), (std::vector<void*>{&p, &q, &r}));

  // Taken out and added again: the end of the insertion order.
  EXPECT_TRUE(list.Remove(3));
  EXPECT_EQ(list.FindID(3), nullptr);
  EXPECT_TRUE(list.Add(3, &s));
  EXPECT_EQ(InsertionObjects(list), (std::vector<void*>{&p, &r, &s}));
  EXPECT_EQ(list.FindID(3), &s);

  // Removing what is not there answers true and changes nothing.
  EXPECT_TRUE(list.Remove(77));
  EXPECT_EQ(list.Size(), 3);
}

TEST(ObjListTest, IdentifiersCompareUnsignedAndNullObjectsAreKept) {
  Thing a{1};
  ObjList list;
  EXPECT_EQ(list.GetID(), 0u);
  EXPECT_EQ(list.GetSubType(), 0u);
  list.Add(0x80000000u, &a);
  list.Add(0x7FFFFFFFu, nullptr);
  list.Add(0u, &a);
  list.Add(0xFFFFFFFFu, &a);
  EXPECT_EQ(SearchPairs(list), (std::vector<std::pair<uint32_t, void*>>{
                                   {0u, &a}, {0x7FFFFFFFu, nullptr}, {0x80000000u, &a}, {0xFFFFFFFFu, &a}}));
  EXPECT_EQ(InsertionIDs(list), (std::vector<uint32_t>{0x80000000u, 0x7FFFFFFFu, 0u, 0xFFFFFFFFu}));
  EXPECT_EQ(list.Size(), 4);
}

TEST(ObjListTest, RefusedAddChangesNothingAndBuildOffersTheSourceInOrder) {
  Thing a{1}, b{2}, c{3};
  ObjList source(3, 1, nullptr);
  source.Add(7, &a);
  source.Add(2, &b);
  source.Add(5, &c);

  std::vector<uint32_t> offers;
  RecordingList refusing(8, false, &offers);
  EXPECT_FALSE(refusing.Add(1, &a));
  EXPECT_EQ(refusing.Size(), 0);

  // Only objects with an odd tag.
  class OddList : public ObjList {
   public:
    explicit OddList(ObjList* source) : ObjList(9, 1, source) {}
    bool Filter(uint32_t, void* object) override { return static_cast<Thing*>(object)->tag % 2 == 1; }
  } odd(&source);
  odd.Build();
  EXPECT_EQ(InsertionIDs(odd), (std::vector<uint32_t>{7, 5}));
  ObjList none;
  none.Build();  // no source: nothing to do
  EXPECT_EQ(none.Size(), 0);
}

TEST(ObjListTest, IndexedAndFoundPositions) {
  Thing a{1}, b{2}, c{3};
  ObjList list;
  EXPECT_TRUE(list.GetIndexed(0) == list.End());
  list.Add(10, &a);
  list.Add(20, &b);
  list.Add(30, &c);
  list.Remove(10);  // leaves a hole in front
  struct Case {
    int32_t index;
    void* object;  // null: the end
  };
  for (const Case& k : {Case{0, &b}, Case{1, &c}, Case{2, nullptr}, Case{-1, nullptr}, Case{INT32_MIN, nullptr}}) {
    ObjList::iterator it = list.GetIndexed(k.index);
    if (k.object == nullptr) {
      EXPECT_TRUE(it == list.End()) << k.index;
    } else {
      ASSERT_FALSE(it == list.End()) << k.index;
      EXPECT_EQ((*it).object, k.object) << k.index;
    }
  }
  ObjList::iterator found = list.FindID_InIncrementalList(30);
  ASSERT_FALSE(found == list.End());
  EXPECT_EQ(found->id, 30u);
  EXPECT_EQ(found->object, &c);
  EXPECT_TRUE(list.FindID_InIncrementalList(10) == list.End());
}

// Against a plain model (a vector in insertion order and a map), through
// enough removals and re-additions to compact the arrays many times.
TEST(ObjListTest, MatchesAPlainModelThroughManyChanges) {
  std::vector<Thing> things(300);
  for (int32_t i = 0; i < 300; ++i) things[static_cast<size_t>(i)].tag = i;
  ObjList list;
  std::vector<std::pair<uint32_t, void*>> order;
  std::map<uint32_t, void*> search;
  uint32_t x = 12345;
  for (int32_t step = 0; step < 20000; ++step) {
    x = x * 1664525u + 1013904223u;
    const uint32_t id = (x >> 8) % 300;
    void* object = &things[(x >> 20) % 300];
    if ((x >> 30) < 2) {
      list.Add(id, object);
      if (search.emplace(id, object).second) order.emplace_back(id, object);
    } else {
      list.Remove(id);
      if (search.erase(id) != 0)
        for (auto it = order.begin(); it != order.end(); ++it)
          if (it->first == id) {
            order.erase(it);
            break;
          }
    }
    if (step % 997 != 0 && step != 19999) continue;
    ASSERT_EQ(list.Size(), static_cast<int32_t>(order.size())) << step;
    std::vector<std::pair<uint32_t, void*>> walked;
    for (ObjList::iterator it = list.Begin(); it != list.End(); ++it) walked.emplace_back(it->id, it->object);
    ASSERT_EQ(walked, order) << step;
    ASSERT_EQ(SearchPairs(list), (std::vector<std::pair<uint32_t, void*>>(search.begin(), search.end()))) << step;
    for (size_t i = 0; i < order.size(); i += 7) {
      ASSERT_EQ(list.GetIndexed(static_cast<int32_t>(i))->object, order[i].second) << step;
      ASSERT_EQ(list.FindID(order[i].first), order[i].second) << step;
      ASSERT_EQ(list.FindID_InIncrementalList(order[i].first)->object, order[i].second) << step;
    }
  }
}

// A walk whose steps remove elements (enough to compact the arrays) and
// add new ones sees each remaining element once, in order, and the added
// ones at the end.
TEST(ObjListTest, PositionsSurviveRemovalsAdditionsAndCompactionUnderAWalk) {
  std::vector<Thing> things(400);
  ObjList list;
  for (uint32_t id = 0; id < 200; ++id) list.Add(id, &things[id]);
  std::vector<uint32_t> visited;
  for (ObjList::iterator it = list.Begin(); it != list.End(); ++it) {
    const uint32_t id = it->id;
    if (it->object == nullptr) continue;
    visited.push_back(id);
    if (id == 120) {
      // Everything before it and from 121 to 160 goes: the holes outnumber
      // the rest and the arrays are squeezed under the walk.
      for (uint32_t gone = 0; gone < 120; ++gone) list.Remove(gone);
      for (uint32_t gone = 121; gone <= 160; ++gone) list.Remove(gone);
      list.Add(300, &things[300]);
    }
    if (id == 195) list.Remove(195);  // the element the walk stands on
  }
  std::vector<uint32_t> expected;
  for (uint32_t id = 0; id <= 120; ++id) expected.push_back(id);
  for (uint32_t id = 161; id < 200; ++id) expected.push_back(id);
  expected.push_back(300);
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(list.Size(), 1 + 39 - 1 + 1);
  EXPECT_EQ(InsertionIDs(list).front(), 120u);

  // A position whose element was removed reads as null and steps on.
  ObjList::iterator at = list.FindID_InIncrementalList(192);
  list.Remove(192);
  EXPECT_EQ((*at).object, nullptr);
  ++at;
  EXPECT_EQ(at->id, 193u);
}

// ---- ObjListList

// Counts its own destruction.
class CountedList : public ObjList {
 public:
  CountedList(uint32_t id, uint32_t subType, int32_t* deleted) : ObjList(id, subType, nullptr), mpDeleted(deleted) {}
  ~CountedList() override { ++*mpDeleted; }

 private:
  int32_t* mpDeleted;
};

TEST(ObjListListTest, FindsByIdentifierAndSubTypeFromAStartAndDeletesWhatItRemoves) {
  int32_t deleted = 0;
  auto* l3 = new CountedList(3, 1, &deleted);
  auto* l8a = new CountedList(8, 2, &deleted);
  auto* l5 = new CountedList(5, 2, &deleted);
  auto* l8b = new CountedList(8, 1, &deleted);
  {
    ObjListList lists;
    for (ObjList* l : std::vector<ObjList*>{l3, l8a, l5, l8b}) EXPECT_TRUE(lists.Add(l));
    EXPECT_EQ(lists.FindID_Deref(8), l8a);
    ObjListList::iterator after = std::next(lists.FindID(8));
    EXPECT_EQ(lists.FindID_Deref(8, &after), l8b);
    ObjListList::iterator at = lists.FindID(8);
    EXPECT_EQ(lists.FindID_Deref(8, &at), l8a);  // the start is included
    EXPECT_TRUE(lists.FindID(4) == lists.End());
    EXPECT_EQ(lists.FindID_Deref(4), nullptr);

    EXPECT_EQ(*lists.FindSubType(2), l8a);
    ObjListList::iterator fromL5 = lists.FindID(5);
    EXPECT_EQ(*lists.FindSubType(1, &fromL5), l8b);
    EXPECT_EQ(*lists.FindSubType(0, &fromL5), l5);  // 0 matches the first from the start
    EXPECT_TRUE(lists.FindSubType(7) == lists.End());

    // A list added twice goes out in both places and is deleted once.
    lists.Add(l5);
    lists.Remove(l5);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(lists.Count(), 3);
    EXPECT_EQ(lists.FindID_Deref(5), nullptr);
    lists.Remove(nullptr);
    EXPECT_EQ(lists.Count(), 3);
  }
  EXPECT_EQ(deleted, 4);  // the sequence owns the rest
}

TEST(ObjListListTest, AllListsAskEachFilter) {
  Thing unit{1};
  ObjListList lists;
  auto* taking = new RecordingList(0, true);
  auto* refusing = new RecordingList(1, false);
  auto* all = new RecordingList(3, true);
  lists.Add(taking);
  lists.Add(refusing);
  lists.Add(all);
  lists.AddToAllLists(42, &unit);
  EXPECT_EQ(taking->FindID(42), &unit);
  EXPECT_EQ(refusing->FindID(42), nullptr);
  EXPECT_EQ(all->FindID(42), &unit);
  lists.RemoveFromAllLists(42);
  EXPECT_EQ(taking->Size() + refusing->Size() + all->Size(), 0);
}

// A level's sequence: 0 to 3, then 8 to 15 one after another, then a game
// list. The run starts at the list found by identifier and counts by
// position.
TEST(ObjListListTest, RunsOfListsCountFromTheFirstByPosition) {
  struct Case {
    uint32_t first;
    uint32_t last;
    std::vector<uint32_t> offered;
  };
  const std::vector<Case> cases = {
      {8, 15, {8, 9, 10, 11, 12, 13, 14, 15}},
      {8, 7, {}},                                    // last below first
      {8, 8, {8}},
      {14, 20, {14, 15, 0x4D534746u}},               // the sequence ends first
      {2, 4, {2, 3, 8}},                             // by position, not identifier
      {6, 9, {}},                                    // no list 6
      {0, 0xFFFFFFFFu, {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 0x4D534746u}},
  };
  for (const Case& k : cases) {
    std::vector<uint32_t> offers;
    ObjListList lists;
    std::vector<RecordingList*> made;
    for (uint32_t id : {0u, 1u, 2u, 3u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 0x4D534746u}) {
      made.push_back(new RecordingList(id, true, &offers));
      lists.Add(made.back());
    }
    Thing unit{1};
    lists.AddToLists(k.first, k.last, 77, &unit);
    EXPECT_EQ(offers, k.offered) << k.first << ".." << k.last;
    std::vector<uint32_t> holding;
    for (RecordingList* l : made)
      if (l->FindID(77) != nullptr) holding.push_back(l->GetID());
    EXPECT_EQ(holding, k.offered) << k.first << ".." << k.last;

    // The same run loses it; the others keep theirs.
    lists.AddToAllLists(78, &unit);
    lists.RemoveFromLists(k.first, k.last, 78);
    lists.RemoveFromLists(k.first, k.last, 77);
    std::vector<uint32_t> without;
    for (RecordingList* l : made) {
      EXPECT_EQ(l->FindID(77), nullptr);
      if (l->FindID(78) == nullptr) without.push_back(l->GetID());
    }
    EXPECT_EQ(without, k.offered) << k.first << ".." << k.last;
  }
}

// ---- GEUnitList, over the units of a test level

class UnitListTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    DescBuilder::Unit(kDesc, "Peasant");
  }

  // n units; their identifiers are 1 to n.
  std::vector<TestUnit*> Units(int32_t n) {
    std::vector<TestUnit*> units;
    for (int32_t i = 0; i < n; ++i) units.push_back(Alloc(kDesc));
    return units;
  }
  static std::vector<GenUnit*> Members(GEUnitList& list) {
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> snapshot(list.GetUnitListVector());
    return snapshot->std();
  }
  GEUnitList& All() { return *level->UnitList(); }
  GEUnitList& Seen(int32_t player) { return *level->UnitList(8 + static_cast<uint32_t>(player)); }

  static constexpr uint32_t kDesc = ZVMakeID("PEAS");
};

TEST_F(UnitListTest, IndexingFindingAndSnapshots) {
  GEUnitList empty;
  EXPECT_EQ(empty.GetIndexed_Deref(0), nullptr);
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> none(empty.GetUnitListVector());
  EXPECT_TRUE(none->isEmpty());

  const std::vector<TestUnit*> u = Units(3);
  EXPECT_EQ(All().GetIndexed_Deref(0), u[0]);
  EXPECT_EQ(All().GetIndexed_Deref(2), u[2]);
  EXPECT_EQ(All().GetIndexed_Deref(3), nullptr);
  EXPECT_EQ(All().GetIndexed_Deref(-1), nullptr);
  EXPECT_EQ(All().FindID_Deref(static_cast<int32_t>(u[1]->GetID())), u[1]);
  EXPECT_EQ(All().FindID_Deref(99), nullptr);

  // The snapshot stays as it was while the list changes.
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> snapshot(All().GetUnitListVector());
  u[0]->Dealloc();
  EXPECT_EQ(snapshot->std(), (std::vector<GenUnit*>{u[0], u[1], u[2]}));
  EXPECT_EQ(Members(All()), (std::vector<GenUnit*>{u[1], u[2]}));
  EXPECT_EQ(All().GetIndexed_Deref(0), u[1]);
  // Into a kept vector: its old contents go, the removed unit leaves no hole.
  std::vector<GenUnit*> kept{u[0], u[0], u[0], u[0]};
  All().SnapshotUnits(kept);
  EXPECT_EQ(kept, (std::vector<GenUnit*>{u[1], u[2]}));
}

// A change of what a filter looks at, then the unit taken out of the run
// and offered again: the filters decide anew and it joins at the end.
TEST_F(UnitListTest, ReofferingAUnitLetsThePlayerListsDecideAgain) {
  std::vector<TestUnit*> u = Units(3);
  for (TestUnit* unit : u) {
    unit->SetVisibility(2, 50);
    level->ObjLists()->RemoveFromLists(8, 15, unit->GetID());
    level->ObjLists()->AddToLists(8, 15, unit->GetID(), unit);
  }
  EXPECT_EQ(Members(Seen(2)), (std::vector<GenUnit*>{u[0], u[1], u[2]}));
  EXPECT_EQ(Seen(3).Size(), 0);

  u[0]->SetVisibility(2, 0);
  u[0]->SetVisibility(7, 1);
  u[1]->SetVisibility(7, 100);
  for (TestUnit* unit : {u[1], u[0]}) {
    level->ObjLists()->RemoveFromLists(8, 15, unit->GetID());
    level->ObjLists()->AddToLists(8, 15, unit->GetID(), unit);
  }
  EXPECT_EQ(Members(Seen(2)), (std::vector<GenUnit*>{u[2], u[1]}));
  EXPECT_EQ(Members(Seen(7)), (std::vector<GenUnit*>{u[1], u[0]}));
  // Lists outside the run keep their order.
  EXPECT_EQ(Members(All()), (std::vector<GenUnit*>{u[0], u[1], u[2]}));
}

// Stops at the first callback answering non-zero.
TEST_F(UnitListTest, EnumerateStopsWhereTheCallbackSays) {
  const std::vector<TestUnit*> u = Units(3);
  static std::vector<GenUnit*> visited;
  static uint32_t values;
  struct Case {
    uint32_t stopAt;  // the identifier whose call answers 1; 0 for none
    int32_t result;
    size_t visits;
  };
  for (const Case& k : {Case{2, 1, 2}, Case{1, 1, 1}, Case{0, 0, 3}}) {
    visited.clear();
    const int32_t result = All().Enumerate(
        [](GenUnit* unit, uint32_t stopAt, uint32_t b) -> int32_t {
          visited.push_back(unit);
          values = b;
          return unit->GetID() == stopAt ? 1 : 0;
        },
        k.stopAt, 0xABCD);
    EXPECT_EQ(result, k.result) << k.stopAt;
    EXPECT_EQ(visited.size(), k.visits) << k.stopAt;
    EXPECT_EQ(visited[0], u[0]);
    EXPECT_EQ(values, 0xABCDu);
  }
}

// A callback that deallocates units, its own and the next one, leaves a
// walk that goes on with the units still there.
TEST_F(UnitListTest, EnumerateGoesOnWhenTheCallbackDeallocatesUnits) {
  const std::vector<TestUnit*> u = Units(5);
  static std::vector<uint32_t> visited;
  visited.clear();
  All().Enumerate(
      [](GenUnit* unit, uint32_t, uint32_t) -> int32_t {
        const uint32_t id = unit->GetID();
        visited.push_back(id);
        if (id == 2) {
          unit->GetLevel()->FindUnitID(3)->Dealloc();
          unit->Dealloc();
        }
        return 0;
      },
      0, 0);
  EXPECT_EQ(visited, (std::vector<uint32_t>{1, 2, 4, 5}));
  EXPECT_EQ(Members(All()), (std::vector<GenUnit*>{u[0], u[3], u[4]}));
}

TEST_F(UnitListTest, SelectionWalks) {
  const std::vector<TestUnit*> u = Units(4);
  EXPECT_EQ(All().GetSelected(nullptr), nullptr);
  u[1]->Select(true, false);
  u[3]->Select(true, false);
  EXPECT_EQ(All().GetSelected(nullptr), u[1]);
  EXPECT_EQ(All().GetSelected(u[1]), u[3]);
  EXPECT_EQ(All().GetSelected(u[0]), u[1]);
  EXPECT_EQ(All().GetSelected(u[3]), nullptr);  // the last unit
  GEUnitList other;
  other._Add(u[1]->GetID(), u[1]);
  EXPECT_EQ(other.GetSelected(u[3]), nullptr);  // not a member

  // A unit of the same kind's own Select, for the invalidations it makes.
  TestUnit* control = Alloc(kDesc);
  const int32_t before = control->invalidations;
  control->Select(true, true);
  const int32_t bySelect = control->invalidations - before;
  control->Dealloc();

  // Select touches only the units not yet selected: one invalidation of its
  // own before the unit's Select, then the display rectangle.
  std::vector<int32_t> inv, refresh;
  for (TestUnit* t : u) inv.push_back(t->invalidations), refresh.push_back(t->displayRefreshes);
  All().Select();
  for (size_t i = 0; i < u.size(); ++i) {
    EXPECT_TRUE(u[i]->IsSelected()) << i;
    const bool wasSelected = i == 1 || i == 3;
    EXPECT_EQ(u[i]->invalidations - inv[i], wasSelected ? 0 : 1 + bySelect) << i;
    EXPECT_EQ(u[i]->displayRefreshes - refresh[i], wasSelected ? 0 : 1) << i;
  }

  // Deselect without redraw: the units' own Select only.
  u[2]->Select(false, false);
  for (size_t i = 0; i < u.size(); ++i) inv[i] = u[i]->invalidations, refresh[i] = u[i]->displayRefreshes;
  All().Deselect(false);
  for (size_t i = 0; i < u.size(); ++i) {
    EXPECT_FALSE(u[i]->IsSelected()) << i;
    EXPECT_EQ(u[i]->invalidations - inv[i], i == 2 ? 0 : bySelect) << i;
    EXPECT_EQ(u[i]->displayRefreshes, refresh[i]) << i;
  }
  // With redraw: one more invalidation and the display rectangle.
  u[0]->Select(true, false);
  inv[0] = u[0]->invalidations, refresh[0] = u[0]->displayRefreshes;
  All().Deselect(true);
  EXPECT_FALSE(u[0]->IsSelected());
  EXPECT_EQ(u[0]->invalidations - inv[0], 1 + bySelect);
  EXPECT_EQ(u[0]->displayRefreshes - refresh[0], 1);
}

TEST_F(UnitListTest, RecalcRectsInvalidatesAroundEachUnit) {
  const std::vector<TestUnit*> u = Units(2);
  for (TestUnit* t : u) t->invalidations = t->rectRecalcs = 0;
  All().RecalcRects();
  for (TestUnit* t : u) {
    EXPECT_EQ(t->invalidations, 2);
    EXPECT_EQ(t->rectRecalcs, 1);
  }
}

// Moving selected units by a world offset: x and y follow, the height is
// the terrain's on the map and 0 off it; unselected units stay.
TEST_F(UnitListTest, MoveSelectedTakesTheTerrainHeightWhereTheUnitsLand) {
  level->GetMap()->SetAllHeight(3);
  const std::vector<TestUnit*> u = Units(3);  // all at (48, 48)
  u[0]->Select(true, false);
  u[2]->Select(true, false);
  for (TestUnit* t : u) t->invalidations = t->displayRefreshes = 0;
  All().MoveSelected(64, -16, true);
  EXPECT_EQ(u[0]->GetPos2D(), (ZVPoint{112, 32}));
  EXPECT_EQ(u[0]->GetPos().z.v, 3 << 16);
  EXPECT_EQ(u[1]->GetPos2D(), (ZVPoint{48, 48}));
  EXPECT_EQ(u[1]->invalidations, 0);
  EXPECT_GE(u[2]->invalidations, 1);
  EXPECT_EQ(u[2]->displayRefreshes, 1);

  // Off the map (west of it), without redraw.
  u[2]->invalidations = 0;
  All().MoveSelected(-200, 0, false);
  EXPECT_EQ(u[2]->GetPos2D(), (ZVPoint{-88, 32}));
  EXPECT_EQ(u[2]->GetPos().z.v, 0);
  EXPECT_EQ(u[2]->displayRefreshes, 1);
}

// Units whose Dealloc takes others with them: both walks start again from
// the front after every Dealloc.
TEST_F(UnitListTest, DeallocationWalksSurviveUnitsDeallocatingEachOther) {
  std::vector<TestUnit*> u = Units(6);
  // 1 takes 4 with it, 5 takes 2.
  u[0]->onDealloc = [this](TestUnit*) {
    if (GenUnit* other = level->FindUnitID(4)) other->Dealloc();
  };
  u[4]->onDealloc = [this](TestUnit*) {
    if (GenUnit* other = level->FindUnitID(2)) other->Dealloc();
  };
  u[0]->Select(true, false);
  u[4]->Select(true, false);
  All().DeallocSelected();
  EXPECT_EQ(TestUnit::sDestroyed, (std::vector<uint32_t>{4, 1, 2, 5}));
  EXPECT_EQ(Members(All()), (std::vector<GenUnit*>{u[2], u[5]}));

  u[2]->onDealloc = [this](TestUnit*) {
    if (GenUnit* other = level->FindUnitID(6)) other->Dealloc();
  };
  All().DeallocAll();
  EXPECT_EQ(All().Size(), 0);
  EXPECT_EQ(TestUnit::sDestroyed, (std::vector<uint32_t>{4, 1, 2, 5, 6, 3}));
  for (ObjListList::iterator it = level->ObjLists()->Begin(); it != level->ObjLists()->End(); ++it) {
    EXPECT_EQ((*it)->Size(), 0) << (*it)->GetID();
  }
}

// A list the level does not hold still empties: the deallocated unit is
// taken out of it, so the walk never meets it again.
TEST_F(UnitListTest, DeallocAllEmptiesAListTheLevelDoesNotHold) {
  const std::vector<TestUnit*> u = Units(3);
  GEUnitList group(0x47525031u, 1, nullptr);
  group.Add(u[2]->GetID(), u[2]);
  group.Add(u[0]->GetID(), u[0]);
  u[0]->Select(true, false);
  group.DeallocSelected();
  EXPECT_EQ(Members(group), (std::vector<GenUnit*>{u[2]}));
  group.DeallocAll();
  EXPECT_EQ(group.Size(), 0);
  EXPECT_EQ(TestUnit::sDestroyed, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(Members(All()), (std::vector<GenUnit*>{u[1]}));
}

}  // namespace
