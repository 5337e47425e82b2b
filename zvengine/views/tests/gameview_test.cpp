// Game views: the base view's rectangles, shown count, conversions and
// dirty rectangles; view lists and links; the master list; tracking a
// unit; the functions that reach every view of the run-time data; units
// and their parts invalidating every view.

#include "gameview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bareunit.h"
#include "gameview_fixture.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "isomap.h"
#include "map_support.h"
#include "unitimg_fixture.h"
#include "urectlist.h"
#include "zvlib.h"

namespace {

using gvtest::Box;
using gvtest::gViewLog;
using gvtest::RecordingView;

// Copies the four edges into the comparable Box that the expectations use, in the order left, top,
// right, bottom.
Box B(const ZVLRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The rectangles of one page of a list, in stored order.
std::vector<Box> Page(const URectList* list, int32_t page) {
  // GetCount and GetRect both take the page, so rectangles waiting on the other page never show up
  // in the result.
  std::vector<Box> out;
  for (int32_t i = 0; i < list->GetCount(page); ++i) out.push_back(B(*list->GetRect(i, page)));
  return out;
}

// The log and the draw page are globals that outlive a test, so both are reset around each one.
// Run-time data is deleted after every test, whether or not the test called Runtime().
class GameViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gViewLog.clear();
    gDrawPage = 0;
  }
  void TearDown() override {
    gDrawPage = 0;
    GE_RuntimeData::DeleteInstance();
  }
  // Run-time data whose master list gets the views (it owns them).
  GameViewMasterList* Runtime() {
    // TearDown deletes this instance and the views on its list with it. Views attached here must
    // therefore come from new and must not be deleted by the test as well.
    GE_RuntimeData::SetInstance(new GE_RuntimeData);
    return gpRuntimeData->GetGameViewList();
  }
};

// ---- one view

TEST_F(GameViewTest, NewViewDefaultsAndNestedShowHide) {
  // With no rectangle given, the view takes the full 640 x 480 area, and its update list gets the
  // same limits.
  RecordingView plain(1);
  EXPECT_EQ(B(plain.ViewArea()), (Box{0, 0, 640, 480}));
  EXPECT_EQ(B(plain.GetUpdateRects()->GetMax()), (Box{0, 0, 640, 480}));
  EXPECT_EQ(plain.ViewPos(), (LongPoint{0, 0}));
  EXPECT_EQ(plain.GetType(), GameView::TYPE_ISO);
  EXPECT_EQ(plain.MasterList(), nullptr);
  EXPECT_EQ(plain.GetTrack(), 0u);
  EXPECT_TRUE(plain.IsVisible());

  ZVLRect given{10, 20, 110, 220};
  RecordingView placed(2, &given);
  given.left = 99;  // the view keeps its own copy
  EXPECT_EQ(B(placed.ViewArea()), (Box{10, 20, 110, 220}));
  EXPECT_EQ(B(placed.GetUpdateRects()->GetMax()), (Box{10, 20, 110, 220}));

  // The returned number is the show count after the call. It starts at 1 and goes 1, 0, -1, 0, 1
  // here, and the view is visible only while it is above zero. Two hides therefore need two shows.
  EXPECT_EQ(plain.Hide(), 0);
  EXPECT_EQ(plain.Hide(), -1);
  EXPECT_EQ(plain.Show(), 0);
  EXPECT_FALSE(plain.IsVisible());
  EXPECT_EQ(plain.Show(), 1);
  EXPECT_TRUE(plain.IsVisible());
}

TEST_F(GameViewTest, PointInViewNeedsItShownAndExcludesRightAndBottom) {
  const ZVLRect r{100, 50, 300, 150};
  RecordingView view(1, &r);
  struct Case {
    int32_t x, y;
    // Left and top belong to the view while right and bottom do not: x = 299 is the last column
    // inside 100..300 and y = 149 the last row inside 50..150.
    bool in;
  } cases[] = {{100, 50, true}, {299, 149, true}, {300, 100, false}, {200, 150, false}, {99, 100, false},
               {200, 49, false}};
  for (const Case& c : cases) EXPECT_EQ(view.IsPointInView(c.x, c.y), c.in) << c.x << "," << c.y;
  view.Hide();
  EXPECT_FALSE(view.IsPointInView(200, 100));
}

// display = view - view position + rectangle top-left, and back.
TEST_F(GameViewTest, DisplayAndViewConversionsAreInverse) {
  const ZVLRect r{100, 50, 420, 290};
  RecordingView view(1, &r);
  // The position can be negative and is independent of where the view sits on the display. With it
  // the display point (0, 0) maps to 0 - 100 + 1000 = 900 and 0 - 50 - 2000 = -2050, although that
  // point lies outside the view's rectangle: the conversions do not clip.
  view.ForceViewPos(1000, -2000);
  EXPECT_EQ(view.ViewPos(), (LongPoint{1000, -2000}));

  struct Case {
    int32_t dx, dy, vx, vy;
  } cases[] = {{100, 50, 1000, -2000}, {0, 0, 900, -2050}, {419, 289, 1319, -1761}};
  for (const Case& c : cases) {
    EXPECT_EQ(view.DisplayPtToViewPt(c.dx, c.dy), (LongPoint{c.vx, c.vy}));
    EXPECT_EQ(view.ViewToDisplay(c.vx, c.vy), (LongPoint{c.dx, c.dy}));
    // This overload changes the point in place and must agree with the one that returns a
    // LongPoint.
    ZVPoint p{c.vx, c.vy};
    view.ViewToDisplay(&p);
    EXPECT_EQ(p, (ZVPoint{c.dx, c.dy}));
  }

  // Both corners move by the same offset, so the size of 20 x 30 is kept: the bottom edge becomes
  // 80 - 50 - 2000 = -1970.
  ZVLRect rect{100, 50, 120, 80};
  view.DisplayToView(&rect);
  EXPECT_EQ(B(rect), (Box{1000, -2000, 1020, -1970}));
  view.ViewToDisplay(&rect);
  EXPECT_EQ(B(rect), (Box{100, 50, 120, 80}));

  // The hit tests hand the view point on with the other arguments.
  GenUnit* found = nullptr;
  // The display point (110, 60) is converted first: 110 - 100 + 1000 = 1010 and 60 - 50 - 2000 =
  // -1990. The result pointer must arrive as the same address, since the answer is written through
  // it.
  EXPECT_EQ(view.FindUnitAtDisplayPt(110, 60, &found, 0x30, 4), 7);
  EXPECT_EQ(view.hit, (Box{1010, -1990, 0x30, 4}));
  EXPECT_EQ(view.hitFound, &found);
  LongPoint cell;
  EXPECT_TRUE(view.FindMapCellAtDisplayPt(101, 51, 0x5, &cell));
  EXPECT_EQ(view.hit, (Box{1001, -1999, 0x5, 0}));
  EXPECT_EQ(view.hitCell, &cell);
}

// View rectangles are clipped to the visible area and stored in display
// coordinates on the page given.
TEST_F(GameViewTest, InvalidateViewRectClipsAndStoresDisplayCoordinates) {
  // With the view position at (500, 1000) the visible area is x 500..700 and y 1000..1100. The
  // "clipped" case keeps 500..520 by 1000..1020 and lands at 100..120 by 50..70 on the display.
  // The last two cases only touch the area's edge, at x = 500 and y = 1100, which leaves nothing
  // to store.
  const ZVLRect r{100, 50, 300, 150};  // 200 x 100
  struct Case {
    const char* what;
    std::optional<ZVLRect> rect;
    int32_t page;
    std::vector<Box> want;
  } cases[] = {
      {"inside", ZVLRect{510, 1010, 530, 1040}, 0, {{110, 60, 130, 90}}},
      {"on page 1", ZVLRect{510, 1010, 530, 1040}, 1, {{110, 60, 130, 90}}},
      {"clipped", ZVLRect{450, 980, 520, 1020}, 0, {{100, 50, 120, 70}}},
      {"whole area", std::nullopt, 0, {{100, 50, 300, 150}}},
      {"left of it", ZVLRect{400, 1000, 500, 1100}, 0, {}},
      {"below it", ZVLRect{500, 1100, 700, 1200}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingView view(1, &r);
    view.ForceViewPos(500, 1000);
    // A null rectangle stands for the whole visible area, which is why the case without a value
    // expects the view's full display rectangle.
    view.InvalidateViewRect(c.rect ? &*c.rect : nullptr, c.page);
    EXPECT_EQ(Page(view.GetUpdateRects(), c.page), c.want);
    EXPECT_TRUE(Page(view.GetUpdateRects(), 1 - c.page).empty());
    // The origin goes back, so later rectangles relative to the view
    // rectangle land where they should.
    EXPECT_EQ(B(view.GetUpdateRects()->GetLocalMax()), (Box{0, 0, 200, 100}));
  }
}

// gDrawPage picks the page of every invalidation that takes none; the
// tagged rectangle always goes to page 0.
TEST_F(GameViewTest, InvalidationsUseTheCurrentDrawPage) {
  const ZVLRect r{100, 50, 300, 150};
  // Set to 1 because the default is 0: an invalidation that ignored the variable would land on
  // page 0 and be noticed.
  gDrawPage = 1;

  RecordingView relative(1, &r);
  // Plain Invalidate takes coordinates relative to the view's own rectangle, so (10, 20) becomes
  // (110, 70) on the display. The view position plays no part in it.
  const ZVLRect local{10, 20, 30, 40};
  relative.Invalidate(&local);
  EXPECT_EQ(Page(relative.GetUpdateRects(), 1), (std::vector<Box>{{110, 70, 130, 90}}));
  EXPECT_TRUE(Page(relative.GetUpdateRects(), 0).empty());

  RecordingView whole(2, &r);
  whole.ForceViewPos(7, 9);
  whole.Invalidate();
  EXPECT_EQ(Page(whole.GetUpdateRects(), 1), (std::vector<Box>{{100, 50, 300, 150}}));
  EXPECT_TRUE(Page(whole.GetUpdateRects(), 0).empty());

  // The same rectangle is on both pages of the source list but must be stored once, on the current
  // draw page. The list's rectangles are already display coordinates, so neither the view position
  // (7, 9) nor the view's corner shifts them.
  URectList dialogs(0, 0, 640, 480);
  const ZVLRect a{105, 55, 115, 65};
  dialogs.Add(&a, 1);
  dialogs.Add(&a, 0);
  RecordingView copied(3, &r);
  copied.ForceViewPos(7, 9);
  copied.Invalidate(&dialogs);
  EXPECT_EQ(Page(copied.GetUpdateRects(), 1), (std::vector<Box>{{105, 55, 115, 65}}));
  EXPECT_TRUE(Page(copied.GetUpdateRects(), 0).empty());

  RecordingView tagged(4, &r);
  tagged.ForceViewPos(100, 100);
  // Only the first rectangle of the pair reaches the update list, converted from view coordinates:
  // 110 - 100 + 100 = 110 and 110 - 100 + 50 = 60. The second is made large enough to cover the
  // whole view, so using it would change the result visibly.
  TaggedUpdateRect t{{ZVLRect{110, 110, 120, 130}, ZVLRect{0, 0, 900, 900}}};
  tagged.InvalidateViewRect(&t);
  EXPECT_EQ(Page(tagged.GetUpdateRects(), 0), (std::vector<Box>{{110, 60, 120, 80}}));
  EXPECT_TRUE(Page(tagged.GetUpdateRects(), 1).empty());
}

TEST_F(GameViewTest, NewViewAreaRedrawsAndResizesTheCache) {
  const ZVLRect r{0, 0, 200, 100};
  RecordingView view(1, &r);
  const ZVLRect moved{0, 0, 100, 50};
  // The new area is copied in and the cache resized once. The rectangle left on the update list is
  // the former 200 x 100 area, which also covers the smaller new one.
  view.ViewArea(&moved);
  EXPECT_EQ(B(view.ViewArea()), (Box{0, 0, 100, 50}));
  EXPECT_EQ(view.resizes, 1);
  EXPECT_EQ(Page(view.GetUpdateRects(), 0), (std::vector<Box>{{0, 0, 200, 100}}));
}

// ---- lists and links

TEST_F(GameViewTest, LinksAreMutualAndSingle) {
  // Runs twice because a link is stored in both views, and unlinking from either side has to clear
  // both ends.
  for (bool fromOther : {false, true}) {
    SCOPED_TRACE(fromOther ? "unlinked from B" : "unlinked from A");
    RecordingView a(1), b(2);
    a.LinkTo(&b);
    // Repeating the link, making it from the other side and linking to null must all leave the
    // single entry on each side.
    a.LinkTo(&b);
    b.LinkTo(&a);
    a.LinkTo(nullptr);
    EXPECT_EQ(a.LinkedViews().Count(), 1);
    EXPECT_EQ(b.LinkedViews().Count(), 1);
    EXPECT_EQ(a.LinkedViews().First(), &b);
    EXPECT_EQ(b.LinkedViews().First(), &a);

    if (fromOther)
      b.Unlink(&a);
    else
      a.Unlink(&b);
    EXPECT_TRUE(a.LinkedViews().IsEmpty());
    EXPECT_TRUE(b.LinkedViews().IsEmpty());
  }
}

TEST_F(GameViewTest, MovesReachLinkedViewsInOrderAndDeletedViewsLeaveEverything) {
  RecordingView a(1), c(3);
  // This view comes from new because the test deletes it halfway. The other two stay on the stack,
  // so they must not be put on the master list, which deletes what it holds.
  auto* b = new RecordingView(2);
  GameViewMasterList list;
  list.Attach(b);
  a.LinkTo(b);
  a.LinkTo(&c);
  // The notice goes to the linked views in the order they were linked and names the sender. The
  // sender itself gets none, so the log has no entry for view 1.
  a.SignalViewMoved();
  EXPECT_EQ(gViewLog, (std::vector<std::string>{"2:Moved", "3:Moved"}));
  EXPECT_EQ(b->movedBy, std::vector<GameView*>{&a});

  // The destructor has to take the view out of its links and out of the master list. An entry left
  // on the list would be deleted a second time when the list goes out of scope.
  delete b;
  EXPECT_EQ(a.LinkedViews().Count(), 1);
  EXPECT_EQ(a.LinkedViews().First(), &c);
  EXPECT_TRUE(list.IsEmpty());
}

TEST_F(GameViewTest, ListLookups) {
  const ZVLRect left{0, 0, 100, 100}, right{100, 0, 200, 100};
  // Two views share id 5 and two share the right-hand rectangle, so the lookups below also show
  // that the view attached first wins. The plain GameViewList does not own its views, which allows
  // stack objects here.
  RecordingView a(5, &left), b(6, &right), c(5, &right), stranger(9);
  GameViewList list;
  list.Attach(&a);
  list.Attach(&b);
  list.Attach(&c);

  EXPECT_EQ(list.First(), &a);
  EXPECT_EQ(list.Next(&a), &b);
  EXPECT_EQ(list.Next(&c), nullptr);
  // A view that is not on the list has no successor, and neither has null, so both give the same
  // answer as the last view.
  EXPECT_EQ(list.Next(&stranger), nullptr);
  EXPECT_EQ(list.Next(nullptr), nullptr);

  EXPECT_EQ(list.FindID(5), &a);
  EXPECT_EQ(list.FindID(6), &b);
  EXPECT_EQ(list.FindID(9), nullptr);

  b.Hide();  // found all the same
  // x = 100 is the excluded right edge of the first view and the included left edge of the other
  // two. The second view is found before the third, and being hidden does not matter, unlike in
  // IsPointInView.
  EXPECT_EQ(list.FindAtXY(100, 0), &b);
  EXPECT_EQ(list.FindAtXY(99, 99), &a);
  EXPECT_EQ(list.FindAtXY(200, 50), nullptr);
  EXPECT_EQ(list.FindAtXY(50, 100), nullptr);

  // Removing a view that is not on the list, or null, leaves the three entries alone.
  list.Remove(&stranger);
  list.Remove(nullptr);
  EXPECT_EQ(list.Count(), 3);
  list.Remove(&b);
  EXPECT_FALSE(list.IsInList(&b));
  EXPECT_EQ(list.Next(&a), &c);
}

// ---- the master list

TEST_F(GameViewTest, MasterListReachesEveryViewInOrder) {
  GameViewMasterList list;
  EXPECT_EQ(list.GetActiveGameView(), nullptr);
  // Heap objects, because the master list deletes its views when it is destroyed. Attaching also
  // sets each view's pointer back to the list, and the first one attached becomes the active view.
  auto* first = new RecordingView(1);
  auto* second = new RecordingView(2);
  list.Attach(first);
  list.Attach(second);
  EXPECT_EQ(first->MasterList(), &list);
  EXPECT_EQ(second->MasterList(), &list);
  EXPECT_EQ(list.GetActiveGameView(), first);

  list.InitAll();
  auto* port = reinterpret_cast<ZVOffport*>(&list);  // only passed on
  // The port and the list are compared by address only: Update must hand both on unchanged to each
  // view.
  URectList redrawn;
  list.Update(port, &redrawn);
  EXPECT_EQ(gViewLog, (std::vector<std::string>{"1:Init", "2:Init", "1:Update", "2:Update"}));
  EXPECT_EQ(second->updatePort, port);
  EXPECT_EQ(second->updateList, &redrawn);

  auto draw1 = [](GE_Level*, GameView*, ZVOffport*) {};
  auto draw2 = [](GE_Level*, GameView*, ZVOffport*) {};
  // The setter returns the function it replaces, null at first. The unary plus turns a lambda
  // without captures into a plain function pointer so that it can be compared.
  EXPECT_EQ(list.SetUserDrawFctn(draw1), nullptr);
  EXPECT_EQ(list.SetUserDrawFctn(draw2), +draw1);
  EXPECT_EQ(list.GetUserDrawFctn(), +draw2);
}

TEST_F(GameViewTest, MasterListDeletesItsViewsOnce) {
  int32_t destroyed = 0;
  {
    GameViewMasterList list;
    // On an empty list this has nothing to delete and must leave the list usable for the views
    // attached next.
    list.DeallocAll();
    EXPECT_TRUE(list.IsEmpty());
    list.Attach(new RecordingView(1, nullptr, nullptr, &destroyed));
    auto* twice = new RecordingView(2, nullptr, nullptr, &destroyed);
    list.Attach(twice);
    // Attaching the same view again must not lead to a second delete.
    list.Attach(twice);
    auto* pointedElsewhere = new RecordingView(3, nullptr, nullptr, &destroyed);
    list.Attach(pointedElsewhere);
    // Clearing the view's pointer back to the list does not take the view off it. The list still
    // deletes it, which gives three destructions for three views.
    pointedElsewhere->MasterList(nullptr);
  }
  EXPECT_EQ(destroyed, 3);
}

TEST_F(GameViewTest, PagesOfEveryViewGoIntoOneList) {
  const ZVLRect r1{0, 0, 100, 100}, r2{300, 300, 400, 400};
  RecordingView a(1, &r1), b(2, &r2);
  a.InvalidateViewRect(nullptr, 0);
  b.InvalidateViewRect(nullptr, 0);
  // The second view has the same area waiting on both pages. AddInvalidAreasTo merges both into
  // page 0 of the target, where the area appears once: three waiting rectangles give two results.
  b.InvalidateViewRect(nullptr, 1);
  GameViewList list;
  list.Attach(&a);
  list.Attach(&b);
  URectList all(0, 0, 640, 480);
  list.AddInvalidAreasTo(&all);
  std::vector<Box> got = Page(&all, 0);
  // Sorted so that the test depends on which rectangles are there and not on the order the list
  // stores them in.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<Box>{{0, 0, 100, 100}, {300, 300, 400, 400}}));
  EXPECT_TRUE(Page(&all, 1).empty());
}

TEST_F(GameViewTest, RuntimeWideInvalidation) {
  // Without run-time data nothing is reached.
  AddTacticalUR(nullptr, 0);
  GlobalGameViewList_InvalidateAllCacheBuffers(nullptr, 0);

  GameViewMasterList* views = Runtime();
  const ZVLRect r1{0, 0, 100, 100}, r2{200, 0, 300, 50};
  auto* a = new RecordingView(1, &r1);
  auto* b = new RecordingView(2, &r2);
  views->Attach(a);
  views->Attach(b);
  // The position of the second view makes one rectangle land in different places. (50, 50) stays
  // put in the first view, but becomes 50 - 40 + 200 = 210 and 50 - 40 + 0 = 10 in the second.
  b->ForceViewPos(40, 40);

  // Null reaches each view as its whole visible area, on the page passed in and not on gDrawPage,
  // which is still 0.
  AddTacticalUR(nullptr, 1);
  EXPECT_EQ(Page(a->GetUpdateRects(), 1), (std::vector<Box>{{0, 0, 100, 100}}));
  EXPECT_EQ(Page(b->GetUpdateRects(), 1), (std::vector<Box>{{200, 0, 300, 50}}));
  const ZVLRect some{50, 50, 60, 60};
  AddTacticalUR(&some, 0);
  EXPECT_EQ(Page(a->GetUpdateRects(), 0), (std::vector<Box>{{50, 50, 60, 60}}));
  EXPECT_EQ(Page(b->GetUpdateRects(), 0), (std::vector<Box>{{210, 10, 220, 20}}));

  // The views record the pointer itself, so the comparison shows that the rectangle goes through
  // without conversion or copying.
  GlobalGameViewList_InvalidateAllCacheBuffers(&some, 1);
  for (RecordingView* v : {a, b}) {
    EXPECT_EQ(v->cacheRects, std::vector<const ZVLRect*>{&some});
    EXPECT_EQ(v->pages, std::vector<int32_t>{1});
  }
}

// ---- tracking

class TrackLevel : public GE_Level {
 public:
  // Answers to id 42 only, and only while a unit is set. Clearing the field lets a test act out a
  // unit that has left the level.
  GenUnit* FindUnitID(uint32_t id) override { return id == 42 && unit ? unit : nullptr; }
  GenUnit* unit = nullptr;
};

// A unit that lives on the stack, outside any level.
class LooseUnit : public BareUnit {
 public:
  LooseUnit() : BareUnit(nullptr, GEUNIT_KIND_VEHICLE) {}
  // The flag is set here because this body runs before the base destructor, which then already
  // finds the unit marked as removed.
  ~LooseUnit() override { Object().mFlags |= GEUNIT_REMOVED; }
};

TEST_F(GameViewTest, TrackingCentresOnAShownUnitAndForgetsAGoneOne) {
  TrackLevel level;
  LooseUnit unit;
  netVec3 pos;
  // Positions are fixed point with 16 fraction bits: 5 << 15 is 163840, and divided by 65536 that
  // is 2.5. In the same way 1 << 14 gives 0.25.
  pos.x.v = 3 << 16, pos.y.v = 5 << 15, pos.z.v = 1 << 14;  // (3, 2.5, 0.25)
  unit.ForcePos(pos);
  level.unit = &unit;
  RecordingView view(1, nullptr, &level);

  // Choosing a unit to track invalidates the whole view at once, before UpdateTrack has moved
  // anything.
  view.SetTrack(42);
  EXPECT_EQ(view.GetTrack(), 42u);
  EXPECT_EQ(Page(view.GetUpdateRects(), 0), (std::vector<Box>{{0, 0, 640, 480}}));

  // The fixed-point position arrives as floating-point values, with the centring argument set to
  // 1.
  view.UpdateTrack();
  ASSERT_EQ(view.viewPositions.size(), 1u);
  EXPECT_FLOAT_EQ(view.viewPositions[0][0], 3.0);
  EXPECT_FLOAT_EQ(view.viewPositions[0][1], 2.5);
  EXPECT_FLOAT_EQ(view.viewPositions[0][2], 0.25);
  EXPECT_EQ(view.centres, std::vector<int32_t>{1});

  // A hidden unit does not move the view, but its id is kept, so tracking can go on once it is
  // shown again.
  unit.Object().mFlags |= GEUNIT_HIDDEN;
  view.UpdateTrack();
  EXPECT_EQ(view.viewPositions.size(), 1u);
  EXPECT_EQ(view.GetTrack(), 42u);

  // When the level no longer finds the id, tracking ends by resetting it to 0 and the view stays
  // where it was.
  level.unit = nullptr;
  view.UpdateTrack();
  EXPECT_EQ(view.GetTrack(), 0u);
  EXPECT_EQ(view.viewPositions.size(), 1u);

  // Without a level the tracked unit stays as it is.
  RecordingView noLevel(2);
  noLevel.SetTrack(42);
  noLevel.UpdateTrack();
  EXPECT_EQ(noLevel.GetTrack(), 42u);
}

// ---- light

class LightLevel : public GE_Level {
 public:
  // Records the vector before handing on to the base class, which stores the light. Null is passed
  // on but not recorded.
  void SetupLighting(const GLLight* light) override {
    if (light) lit.push_back(light->vector);
    GE_Level::SetupLighting(light);
  }
  std::vector<point3d> lit;
};

class LightMap : public IsoMap {
 public:
  LightMap() : IsoMap(2, 2, &kTexture) {}
  // Replaces the real calculation with a record of the call. A null vertex rectangle means the
  // whole map, which is what a changed light needs.
  void CalculateIntensities(const GLLight* light, const ZVLRect* vertices) override {
    lights.push_back(light->vector);
    wholeMap.push_back(vertices == nullptr);
  }
  std::vector<point3d> lights;
  std::vector<bool> wholeMap;

 private:
  // Static because its address goes to the IsoMap constructor, which runs before any ordinary
  // member of this class exists.
  static inline const ZVExID kTexture{};
};

TEST_F(GameViewTest, LightVectorMovesWithinUnitRangeAndRelightsEverything) {
  // Each component is the start value plus its step, limited to -1..1: 0.5 + 5 gives 1 and 0.5 - 5
  // gives -1. A step that is not a number ends at the lower limit, -1. The values are exact in
  // binary, so they can be compared without a tolerance.
  struct Case {
    point3d start;
    float dx, dy, dz;
    point3d want;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f}, 5.0f, -5.0f, 0.0f, {1.0f, -1.0f, 0.5f}},
      {{0.5f, 0.5f, 0.5f}, -0.25f, 0.25f, 0.5f, {0.25f, 0.75f, 1.0f}},
      {{0.0f, 1.0f, -1.0f}, NAN, 0.0f, -0.5f, {-1.0f, 1.0f, -1.0f}},
  };
  GameViewMasterList* views = Runtime();
  auto* view = new RecordingView(1);
  views->Attach(view);
  gDrawPage = 1;
  for (const Case& c : cases) {
    LightLevel level;
    auto* map = new LightMap;
    level.SetMap(map);
    GLLight start = level.GetLight();
    start.vector = c.start;
    // The qualified call goes past the recording override. The one entry expected in lit is
    // therefore the call made by AdjustLightVector and not this preparation.
    level.GE_Level::SetupLighting(&start);
    // The view is shared by all cases, so the previous case's rectangle has to go or it would hide
    // a missing redraw.
    view->GetUpdateRects()->ClearAll();

    AdjustLightVector(&level, c.dx, c.dy, c.dz);
    const point3d& v = level.GetLight().vector;
    EXPECT_EQ((std::array<float, 3>{v.x, v.y, v.z}), (std::array<float, 3>{c.want.x, c.want.y, c.want.z}));
    ASSERT_EQ(level.lit.size(), 1u);
    ASSERT_EQ(map->lights.size(), 1u);
    EXPECT_EQ(map->lights[0].x, c.want.x);
    EXPECT_EQ(map->lights[0].y, c.want.y);
    EXPECT_TRUE(map->wholeMap[0]);
    EXPECT_EQ(Page(view->GetUpdateRects(), 1), (std::vector<Box>{{0, 0, 640, 480}}));
  }
  AdjustLightVector(nullptr, 1, 1, 1);  // nothing to light
}

}  // namespace

// ---- units and their parts

namespace unitimg {
namespace {

// Adds two recording views to the unit image set-up. The run-time data is created after the base
// set-up and deleted before the base tear-down. It owns the views, so the pointers kept here must
// not be used once it is gone.
class UnitViewTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    GE_RuntimeData::SetInstance(new GE_RuntimeData);
    for (uint32_t id : {1u, 2u}) {
      views.push_back(new RecordingView(id));
      gpRuntimeData->GetGameViewList()->Attach(views.back());
    }
    gDrawPage = 1;
  }
  void TearDown() override {
    gDrawPage = 0;
    GE_RuntimeData::DeleteInstance();
    UnitImgTest::TearDown();
  }
  std::vector<RecordingView*> views;  // the run-time data's
};

TEST_F(UnitViewTest, UnitAndPartInvalidationReachEveryViewOnTheCurrentPage) {
  Image(1).Set(IsoGenUnit::kSetDefault).Subset().Frame({ZVImageBuilder::Sprite(1)});
  Tile(1, 10, 20, 5, 18);
  Open();
  TestIsoUnit* unit = Unit(1, MapPos(2, 2, 0));
  ASSERT_NE(unit, nullptr);
  // Drops whatever the views recorded while the unit was being created, so that only the two calls
  // below are counted.
  for (RecordingView* v : views) {
    v->units.clear();
    v->parts.clear();
    v->pages.clear();
  }

  unit->Invalidate();
  UnitIMGPartEntry* part = unit->GetIsoIMG()->PartEntryIndexed(0);
  unit->GetIsoIMG()->InvalidatePart(part);
  for (RecordingView* v : views) {
    EXPECT_EQ(v->units, std::vector<GenUnit*>{unit});
    EXPECT_EQ(v->parts, std::vector<UnitIMGPartEntry*>{part});
    // One entry comes from the unit and one from the part, both on draw page 1.
    EXPECT_EQ(v->pages, (std::vector<int32_t>{1, 1}));
  }

  // An image that does not load has no part on screen.
  TestIsoUnit* blank = Unit(99, MapPos(3, 3, 0));
  ASSERT_NE(blank, nullptr);
  views[0]->parts.clear();
  blank->GetIsoIMG()->InvalidatePart(nullptr);
  EXPECT_TRUE(views[0]->parts.empty());
}

}  // namespace
}  // namespace unitimg
