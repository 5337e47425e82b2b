// The depth-sorted draw list: the order of equal keys when units are added
// and moved (a table, and a long random run against a plain sorted
// vector), the keys of parts (depth offsets, separate layers, absolute
// positions, hidden units, invalid parts), removal, copies and the pool.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "isodrawlist.h"
#include "isounitimg.h"
#include "unitimg_fixture.h"
#include "unitimgparticlesystem.h"

namespace unitimg {
namespace {

constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr uint32_t Child(uint32_t n) { return (n << 24) | kSet; }

int32_t Key(double y) { return FixedOf(y).v; }

class IsoDrawListTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    list = new IsoDrawList(1500, 250);
    level->SetDrawList(list);
    drawList = nullptr;
  }

  // Image 1: one sprite part.
  void OnePartImage() {
    Image(1).Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)});
    Tile(1, 4, 4);
  }
  static IsoUnitIMGPartEntry& Part(TestIsoUnit* unit, int32_t i) { return unit->GetIsoIMG()->GetParts()[i]; }
  static void MoveTo(TestIsoUnit* unit, double y) {
    netVec3 pos = unit->GetPos();
    pos.y = FixedOf(y);
    unit->SetPos(pos);
  }

  // The entries first to last, after checking that the links run the same
  // both ways, the count matches, and (for the level's list) every entry is
  // the one its part links to.
  static std::vector<IsoObjYEntry*> Entries(const IsoDrawList& l, bool linkedFromParts) {
    std::vector<IsoObjYEntry*> forward, backward;
    for (IsoObjYEntry* e = l.First(); e && forward.size() <= static_cast<size_t>(l.Count()); e = e->GetNext())
      forward.push_back(e);
    for (IsoObjYEntry* e = l.Last(); e && backward.size() <= static_cast<size_t>(l.Count()); e = e->GetPrev())
      backward.push_back(e);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward.size(), static_cast<size_t>(l.Count()));
    EXPECT_EQ(forward, backward);
    if (!forward.empty()) {
      EXPECT_EQ(forward.front()->GetPrev(), nullptr);
      EXPECT_EQ(forward.back()->GetNext(), nullptr);
    }
    if (linkedFromParts) {
      for (IsoObjYEntry* e : forward)
        EXPECT_EQ(static_cast<IsoGenUnit*>(e->GetUnit())->GetIsoIMG()->GetParts()[e->GetPartIndex()].GetYSort(), e);
    }
    return forward;
  }
  std::vector<GenUnit*> Units() const {
    std::vector<GenUnit*> units;
    for (IsoObjYEntry* e : Entries(*list, true)) units.push_back(e->GetUnit());
    return units;
  }

  IsoDrawList* list = nullptr;  // the level's
};

// Equal keys: an added entry goes after them; a moved one after them when
// its key shrank and before them when it grew; an unchanged key moves
// nothing (taking the entry out and adding it again would put A after C).
// Units A to D are added at keys 5, 3, 5 and 4.
TEST_F(IsoDrawListTest, EqualKeysOrderAddedAndMovedEntries) {
  OnePartImage();
  Open();
  struct Case {
    char who;
    double y;
    const char* order;
  };
  const Case cases[] = {{'B', 5, "DBAC"},   {'C', 3, "BCDA"}, {'A', 5, "BDAC"}, {'A', 2, "ABDC"},
                        {'A', 5.5, "BDCA"}, {'B', 6, "DACB"}, {'C', 4, "BDCA"}, {'D', 5, "BDAC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.who << " to " << c.y);
    TestIsoUnit* units[4] = {Unit(1, MapPos(1, 5, 0)), Unit(1, MapPos(2, 3, 0)), Unit(1, MapPos(3, 5, 0)),
                             Unit(1, MapPos(4, 4, 0))};
    auto order = [&] {
      std::string s;
      for (GenUnit* u : Units()) s += static_cast<char>('A' + (std::find(units, units + 4, u) - units));
      return s;
    };
    ASSERT_EQ(order(), "BDAC");
    MoveTo(units[c.who - 'A'], c.y);
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(list->Count(), 4);
    list->Validate();
    for (TestIsoUnit* u : units) u->Dealloc();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->First(), nullptr);
    EXPECT_EQ(list->Last(), nullptr);
  }
}

// A long run of moves, additions and removals on a coarse grid of keys
// (many ties) follows a sorted vector kept by the rules written plainly:
// added or shrunk, after the equal keys (upper bound); grown, before them
// (lower bound). Enough entries that a pool array smaller than an entry
// would corrupt its neighbours' links.
TEST_F(IsoDrawListTest, RandomMovesKeepTheOrderOfASortedVector) {
  OnePartImage();
  Open();
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto keyOf = [](GenUnit* u) { return u->GetPos().y.v; };
  std::vector<GenUnit*> model;
  auto insert = [&](GenUnit* u, bool afterEqual) {
    const int32_t k = keyOf(u);
    auto at = afterEqual ? std::find_if(model.begin(), model.end(), [&](GenUnit* o) { return keyOf(o) > k; })
                         : std::find_if(model.begin(), model.end(), [&](GenUnit* o) { return keyOf(o) >= k; });
    model.insert(at, u);
  };
  auto randomY = [&] { return 0.5 * next(24); };
  for (int32_t step = 0; step < 3000; ++step) {
    const uint32_t op = next(20);
    if (model.size() < 40 || op == 0) {
      TestIsoUnit* u = Unit(1, MapPos(1 + next(16), randomY(), 0));
      ASSERT_NE(u, nullptr);
      insert(u, true);
    } else if (op == 1) {
      const size_t i = next(static_cast<uint32_t>(model.size()));
      GenUnit* u = model[i];
      model.erase(model.begin() + static_cast<ptrdiff_t>(i));
      u->Dealloc();
    } else {
      GenUnit* u = model[next(static_cast<uint32_t>(model.size()))];
      const int32_t before = keyOf(u);
      MoveTo(static_cast<TestIsoUnit*>(u), randomY());
      if (keyOf(u) != before) {
        model.erase(std::find(model.begin(), model.end(), u));
        insert(u, keyOf(u) < before);
      }
    }
    if (step % 50 == 0 || step == 2999) {
      ASSERT_EQ(Units(), model) << "step " << step;
      list->Validate();
    }
  }
  for (IsoObjYEntry* e : Entries(*list, true)) EXPECT_EQ(e->GetYKey(), keyOf(e->GetUnit()));
}

// Part 1 is listed on its own when its set has a depth offset (view
// pixels over sy, here 8: 16 pixels are two cells) or when it already is
// a separate layer; with the flag it becomes one unless the offset is 0.
// Without either it gets no entry and no link. Part 0 is always listed,
// and its own offset moves the unit's key.
TEST_F(IsoDrawListTest, PartKeysFollowDepthOffsetsAndSeparateLayers) {
  struct Case {
    int32_t part;  // the part whose set carries the offset
    bool flag;
    int32_t offset;
    bool alreadySeparate;
    bool listed;
    double cells;  // added to the unit's key
    bool separate;
  };
  const Case cases[] = {
      {1, false, 0, false, false, 0, false}, {1, false, 16, false, false, 0, false},
      {1, false, 0, true, true, 0, true},    {1, true, 16, false, true, 2, true},
      {1, true, -12, false, true, -1.5, true}, {1, true, 0, false, true, 0, false},
      {0, true, 16, false, false, 2, false},
  };
  uint32_t id = 10;
  for (const Case& c : cases) {
    ZVImageBuilder& b = Image(id++);
    b.Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)});
    if (c.part == 0) {
      b.CurrentSet()->SetFlags(b.CurrentSet()->GetFlags() | (c.flag ? uint32_t{ZVImageSet::kFlagDepthOffset} : 0u));
      b.CurrentSet()->SetDepthOffset(c.offset);
    }
    b.Set(Child(1)).Subset().Frame({ZVImageBuilder::Sprite(1)});
    if (c.part == 1) {
      b.CurrentSet()->SetFlags(b.CurrentSet()->GetFlags() | (c.flag ? uint32_t{ZVImageSet::kFlagDepthOffset} : 0u));
      b.CurrentSet()->SetDepthOffset(c.offset);
    }
  }
  Tile(1, 4, 4);
  Open();
  camera->projection.sy = 8.0f;
  id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part " << c.part << " flag " << c.flag << " offset " << c.offset);
    TestIsoUnit* unit = Unit(id++, MapPos(4, 6.25, 0));
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->GetIMG()->GetPartCount(), 2);
    if (c.alreadySeparate) {
      Part(unit, 1).SeparateLayer(true);
      list->UpdatePart(unit, 1);
    }
    const int32_t unitKey = unit->GetPos().y.v;
    IsoObjYEntry* whole = Part(unit, 0).GetYSort();
    IsoObjYEntry* own = Part(unit, 1).GetYSort();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetPartIndex(), 0);
    EXPECT_EQ(whole->GetYKey(), unitKey + (c.part == 0 ? Key(c.cells) : 0));
    EXPECT_FALSE(Part(unit, 0).IsSeparateLayer());
    EXPECT_EQ(own != nullptr, c.listed);
    EXPECT_EQ(list->Count(), c.listed ? 2 : 1);
    if (own) {
      EXPECT_EQ(own->GetUnit(), unit);
      EXPECT_EQ(own->GetPartIndex(), 1);
      EXPECT_EQ(own->GetYKey(), unitKey + (c.part == 1 ? Key(c.cells) : 0));
    }
    EXPECT_EQ(Part(unit, 1).IsSeparateLayer(), c.separate);
    Entries(*list, true);
    unit->Dealloc();
    EXPECT_EQ(list->Count(), 0);
  }
}

// Without a camera, or before its scale gives it a depth factor, the
// offset is left out; the part still stands apart.
TEST_F(IsoDrawListTest, WithoutADepthFactorTheOffsetIsLeftOut) {
  ZVImageBuilder& b = Image(1);
  b.Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)});
  b.Set(Child(1)).Subset().Frame({ZVImageBuilder::Sprite(1)});
  b.CurrentSet()->SetFlags(b.CurrentSet()->GetFlags() | ZVImageSet::kFlagDepthOffset);
  b.CurrentSet()->SetDepthOffset(16);
  Tile(1, 4, 4);
  Open();
  camera->projection.sy = 8.0f;
  TestIsoUnit* unit = Unit(1, MapPos(4, 6.25, 0));
  ASSERT_NE(unit, nullptr);
  const int32_t unitKey = unit->GetPos().y.v;
  ASSERT_EQ(Part(unit, 1).GetYSort()->GetYKey(), unitKey + Key(2));

  camera->projection.sy = 0.0f;
  list->UpdatePart(unit, 1);
  EXPECT_EQ(Part(unit, 1).GetYSort()->GetYKey(), unitKey);
  camera->projection.sy = 8.0f;
  list->UpdatePart(unit, 1);
  gpIsoCamera = nullptr;
  list->UpdatePart(unit, 1);
  gpIsoCamera = camera.get();
  EXPECT_EQ(Part(unit, 1).GetYSort()->GetYKey(), unitKey);
  EXPECT_TRUE(Part(unit, 1).IsSeparateLayer());
  EXPECT_EQ(list->Count(), 2);
}

// A part placed absolutely (flag 0x4, a particle here) is keyed by its
// own position, not the unit's.
TEST_F(IsoDrawListTest, AbsolutePartIsKeyedByItsOwnPosition) {
  ZVImageBuilder& b = Image(1);
  b.Set(kSet).Subset().Frame({ZVImageBuilder::Sprite(1)});
  b.Set(Child(1)).Subset().Frame({ZVImageBuilder::Sprite(1)});
  Tile(1, 4, 4);
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(4, 3, 0));
  ASSERT_NE(unit, nullptr);
  UnitIMGParticle particle(unit->GetIMG());
  particle.position = gmVector3(2.0, 9.5, 0.0);
  IsoUnitIMGPartEntry& part = Part(unit, 1);
  part._SetParticleAttachment(&particle);
  part.mFlags |= UnitIMGPartEntry::kFlagPosAbsolute | UnitIMGPartEntry::kFlagSeparateLayer;
  list->UpdatePart(unit, 1);
  ASSERT_NE(part.GetYSort(), nullptr);
  EXPECT_EQ(part.GetYSort()->GetYKey(), Key(9.5));
  EXPECT_EQ(Units(), (std::vector<GenUnit*>{unit, unit}));  // the unit at 3, its particle at 9.5
  part.DeallocData();
  part._ClearAttachment();
  EXPECT_EQ(list->Count(), 1);
}

// Nothing is listed for a unit hidden from the isometric view, and an
// invalid part or an index beyond the parts changes nothing.
TEST_F(IsoDrawListTest, HiddenUnitsAndInvalidPartsChangeNothing) {
  OnePartImage();
  Open();
  TestIsoUnit* hidden = Unit(1, MapPos(4, 3, 0), CommonUnitDesc_Engine::kNotVisibleInIsoGameView);
  ASSERT_NE(hidden, nullptr);
  list->Update(hidden);
  list->Add(hidden);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(Part(hidden, 0).GetYSort(), nullptr);

  TestIsoUnit* unit = Unit(1, MapPos(4, 3, 0));
  ASSERT_NE(unit, nullptr);
  IsoObjYEntry* entry = Part(unit, 0).GetYSort();
  ASSERT_NE(entry, nullptr);
  Part(unit, 0).Valid(false);
  MoveTo(unit, 7);
  list->UpdatePart(unit, 1);
  list->UpdatePart(unit, -1);
  list->AddPart(unit, 0);
  EXPECT_EQ(entry->GetYKey(), Key(3));
  EXPECT_EQ(list->Count(), 1);
  Part(unit, 0).Valid(true);
  list->UpdatePart(unit, 0);
  EXPECT_EQ(entry->GetYKey(), Key(7));
}

// A unit that never joined the level's lists and goes without releasing
// its data (as restored or copied units may).
class LooseUnit : public IsoGenUnit {
 public:
  explicit LooseUnit(GE_Level* level) : IsoGenUnit(level, GEUNIT_KIND_VEHICLE) {}
  ~LooseUnit() override { _ForceRemovedFlag(); }
};

// Releasing a part's data takes its entry out; a second Remove finds no
// link and does nothing. A unit deleted without releasing its data takes
// its entries with it, or the list would keep naming a deleted unit.
TEST_F(IsoDrawListTest, ReleasedPartLeavesTheList) {
  OnePartImage();
  Open();
  TestIsoUnit* a = Unit(1, MapPos(4, 3, 0));
  TestIsoUnit* b = Unit(1, MapPos(4, 4, 0));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(list->Count(), 2);
  Part(a, 0).DeallocData();
  EXPECT_EQ(Part(a, 0).GetYSort(), nullptr);
  EXPECT_EQ(list->Count(), 1);
  list->Remove(&Part(a, 0));
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(Units(), (std::vector<GenUnit*>{b}));

  Desc(ZVMakeID("LOOS"), 1);
  auto* loose = new LooseUnit(level.get());
  ASSERT_TRUE(loose->AttachDesc(ZVMakeID("LOOS")));
  ASSERT_TRUE(loose->GetIMG()->Initialize(0));
  EXPECT_EQ(list->Count(), 2);
  delete loose;
  EXPECT_EQ(Units(), (std::vector<GenUnit*>{b}));
}

// The part array of a listed unit grows and its parts move: the entry
// names the part by index and the link moves with the part, so moving and
// removing still work.
TEST_F(IsoDrawListTest, ListedPartsSurviveTheirArrayGrowing) {
  OnePartImage();
  Open();
  TestIsoUnit* a = Unit(1, MapPos(4, 3, 0));
  TestIsoUnit* b = Unit(1, MapPos(4, 5, 0));
  ASSERT_NE(b, nullptr);
  IsoObjYEntry* entry = Part(a, 0).GetYSort();
  IsoUnitIMGPartEntry* before = &Part(a, 0);
  ASSERT_TRUE(a->GetIsoIMG()->AllocPartList(6));
  ASSERT_NE(&Part(a, 0), before);
  EXPECT_EQ(Part(a, 0).GetYSort(), entry);
  MoveTo(a, 6);
  EXPECT_EQ(Units(), (std::vector<GenUnit*>{b, a}));
  list->Validate();
  a->Dealloc();
  EXPECT_EQ(Units(), (std::vector<GenUnit*>{b}));
}

// A view's list holds copies in the level list's order, linked from no
// part; Clear gives every entry back to its pool and leaves the parts'
// links alone.
TEST_F(IsoDrawListTest, CopiesAreClearedWithoutTouchingParts) {
  OnePartImage();
  Open();
  std::vector<TestIsoUnit*> units;
  for (double y : {5.0, 3.0, 5.0, 1.0}) units.push_back(Unit(1, MapPos(4, y, 0)));
  IsoDrawList view(100, 50);
  for (IsoObjYEntry* e = list->First(); e; e = e->GetNext()) view.Add(e);
  std::vector<GenUnit*> copied;
  for (IsoObjYEntry* e : Entries(view, false)) copied.push_back(e->GetUnit());
  EXPECT_EQ(copied, Units());
  std::vector<IsoObjYEntry*> links;
  for (TestIsoUnit* u : units) links.push_back(Part(u, 0).GetYSort());

  view.Clear();
  EXPECT_EQ(view.Count(), 0);
  EXPECT_EQ(view.First(), nullptr);
  EXPECT_EQ(view.Last(), nullptr);
  EXPECT_EQ(view.Pool().GetFreeCount(), view.Pool().GetBlockCount() * 50);
  std::vector<IsoObjYEntry*> after;
  for (TestIsoUnit* u : units) after.push_back(Part(u, 0).GetYSort());
  EXPECT_EQ(after, links);
  EXPECT_EQ(Units().size(), 4u);
}

// The pool starts with expected count / 250 blocks (1,000 for a negative
// count); a pool that can make no block lists nothing and does not fail.
TEST(IsoDrawListPool, StartsWithTheExpectedBlocks) {
  struct Case {
    int32_t expected, perBlock;
    size_t blocks;
  };
  const Case cases[] = {{1500, 250, 6}, {100, 50, 0}, {-1, 250, 4}, {-40, 10, 4}, {499, 8, 1}, {1000, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected << ", " << c.perBlock);
    IsoDrawList l(c.expected, c.perBlock);
    EXPECT_EQ(l.Pool().GetBlockCount(), c.blocks);
    EXPECT_EQ(l.Count(), 0);
    IsoObjYEntry source;
    source.mYKey = 7;
    l.Add(&source);
    EXPECT_EQ(l.Count(), c.perBlock > 0 ? 1 : 0);
  }
}

// A warm list takes no more blocks: 1,500 entries fit the six blocks it
// starts with, again after Clear; the next entry takes a seventh.
TEST(IsoDrawListPool, WarmListTakesNoMoreBlocks) {
  IsoDrawList l(1500, 250);
  IsoObjYEntry source;
  for (int32_t round = 0; round < 2; ++round) {
    for (int32_t i = 0; i < 1500; ++i) {
      source.mYKey = (i * 7919) % 1000;
      l.Add(&source);
    }
    EXPECT_EQ(l.Count(), 1500);
    EXPECT_EQ(l.Pool().GetBlockCount(), 6u);
    EXPECT_EQ(l.Pool().GetFreeCount(), 0u);
    l.Validate();
    if (round == 0) l.Clear();
  }
  l.Add(&source);
  EXPECT_EQ(l.Pool().GetBlockCount(), 7u);
}

TEST(IsoDrawListDeathTest, ValidateStopsOnAKeyBelowItsPredecessor) {
  IsoDrawList l(0, 4);
  IsoObjYEntry source;
  for (int32_t k : {1, 2, 3}) {
    source.mYKey = k;
    l.Add(&source);
  }
  l.Validate();
  l.Last()->mYKey = 0;
  EXPECT_DEATH(l.Validate(), "file isodrawlist");
}

}  // namespace
}  // namespace unitimg
