// The overhead view: scale and coordinates in 16.16, positioning and the
// linked views, the unit rectangles and their invalidation, units drawn in
// their players' colours, the frames of the linked views and the per-frame
// report of dirty rectangles.

#include "overheadgameview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "dclip.h"
#include "gameview_fixture.h"
#include "ge_unit.h"
#include "geplayercolors.h"
#include "isogameview.h"
#include "overhead_fixture.h"
#include "playercolors_fixture.h"
#include "urectlist.h"
#include "zvoffport.h"

namespace overhead {
namespace {

std::vector<Box> Sorted(std::vector<Box> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// 5-6-5 pixels of the colours the tests use.
constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kWhite565 = 0xFFFF;
constexpr uint16_t kGrey565 = 0x8410;  // 0x808080
constexpr uint16_t kBlue565 = 0x001F;
constexpr uint16_t kGreen565 = 0x07E0;

// The draw clip set for the rest of a test block, restored afterwards.
class ClipScope {
 public:
  explicit ClipScope(const ZVLRect& r) {
    PushDClip();
    SetDClip(&r);
  }
  ~ClipScope() { PopDClip(); }
};

// ---- scale and coordinates

TEST_F(OverheadTest, ConstructionSetsTheScaleAndDefaults) {
  Level(64, 64);
  OverheadGameView* view = View({0, 0, 160, 100});
  EXPECT_EQ(view->GetType(), GameView::TYPE_OVERHEAD);
  EXPECT_EQ(view->GetCellSize().v, 2 << 16);
  EXPECT_EQ(view->GetCellBlockSize(), 2);
  EXPECT_EQ(view->GetWorldPerPixel().v, 16 << 16);
  EXPECT_EQ(view->Extent().x, 128);
  EXPECT_EQ(view->Extent().y, 128);
  EXPECT_EQ(view->TextureBase(), 0xFFFFFFFFu);
  EXPECT_EQ(view->MIPTexture(), nullptr);
  EXPECT_EQ(view->GetPlayerLandscapeShow(), 1u);
  EXPECT_TRUE(view->LandscapeInvalid());
  EXPECT_EQ(view->ViewPos().x, 0);
  EXPECT_EQ(view->ViewPos().y, 0);
}

TEST_F(OverheadTest, CellSizeGivesBlockSizeWorldPerPixelAndExtent) {
  Level(64, 48);
  OverheadGameView* view = View({0, 0, 160, 100});
  struct Case {
    double q;
    int32_t n;
    int32_t k;  // 16.16
    int32_t extentX, extentY;
  };
  const Case cases[] = {
      {2.0, 2, 16 << 16, 128, 96},
      {2.5, 3, 838860, 160, 120},
      {1.0, 1, 32 << 16, 64, 48},
      // Below a pixel per cell: n rounds up to 1, the extent up too.
      {0.7, 1, 2995944, 45, 34},
      {3.25, 4, 645277, 208, 156},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell size " << c.q);
    view->SetCellSize(FixedOf(c.q));
    EXPECT_EQ(view->GetCellBlockSize(), c.n);
    EXPECT_EQ(view->GetWorldPerPixel().v, c.k);
    EXPECT_EQ(view->Extent().x, c.extentX);
    EXPECT_EQ(view->Extent().y, c.extentY);
  }
}

TEST_F(OverheadTest, ViewToFitSpreadsTheMapWidthOverTheView) {
  Level(64, 64);
  OverheadGameView* view = View({10, 0, 170, 100});
  view->SetViewToFit();
  EXPECT_EQ(view->GetCellSize().v, 0x28000);  // 2.5
  EXPECT_EQ(view->GetCellBlockSize(), 3);
  EXPECT_EQ(view->Extent().x, 160);
}

TEST_F(OverheadTest, ConversionsUseTheWorldUnitsPerPixel) {
  Level(64, 64);
  OverheadGameView* view = View({0, 0, 160, 100});
  struct Case {
    double q;
    int32_t wx, wy;  // world 2D
    int32_t vx, vy;  // its view point
  };
  const Case cases[] = {
      {2.0, 100, 50, 6, 3},
      // The integer part is the upper half of the 16.16 quotient: it rounds
      // toward minus infinity (-1.0625 gives -2).
      {2.0, -1, -17, -1, -2},
      {2.5, 100, 50, 7, 3},
      // Far beyond 16 bits of world units, still the plain quotient.
      {2.0, 3200000, -3200000, 200000, -200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell size " << c.q << " world " << c.wx << ", " << c.wy);
    view->SetCellSize(FixedOf(c.q));
    const ZVPoint v = view->World2DToView(c.wx, c.wy);
    EXPECT_EQ(v.x, c.vx);
    EXPECT_EQ(v.y, c.vy);
    ZVPoint p{c.wx, c.wy};
    view->World2DToView(&p);
    EXPECT_EQ(p.x, c.vx);
    EXPECT_EQ(p.y, c.vy);
  }

  view->SetCellSize(FixedOf(2.5));  // k = 12.8
  const ZVPoint w = view->ViewToWorld2D(6, -3);
  EXPECT_EQ(w.x, 76);   // 76.8
  EXPECT_EQ(w.y, -39);  // -38.4, toward minus infinity
  int32_t x = 10, y = 20;
  view->ViewToWorld2D(&x, &y);
  EXPECT_EQ(x, 127);  // 127.99... from the 16.16 k
  EXPECT_EQ(y, 255);
  ZVLRect back{1, 2, 10, 20};
  view->ViewToWorld2D(&back);
  EXPECT_EQ(B(back), (Box{12, 25, 127, 255}));

  // A cell's block: n pixels square from its corner's view point
  // (3 x 32 / 12.8 = 7.5, 5 x 32 / 12.8 = 12.5).
  ZVLRect cell;
  EXPECT_TRUE(view->GetMapCellEnclosingRect(3, 5, &cell));
  EXPECT_EQ(B(cell), (Box{7, 12, 10, 15}));

  // A rectangle converts its corner and its size: 10 / 12.8 is 0 and
  // 20 / 12.8 is 1, so the right edge is 1 (the corner alone gives 2).
  ZVLRect r{10, 10, 30, 30};
  view->World2DToView(&r);
  EXPECT_EQ(B(r), (Box{0, 0, 1, 1}));
}

TEST_F(OverheadTest, DisplayPointsGoThroughTheViewPosition) {
  Level(64, 64);
  OverheadGameView* view = View({100, 50, 160, 100});
  view->ForceViewPos(4, 6);
  ZVPoint world{};
  EXPECT_TRUE(view->DisplayToWorld2D(110, 60, &world));
  EXPECT_EQ(world.x, (110 - 100 + 4) * 16);
  EXPECT_EQ(world.y, (60 - 50 + 6) * 16);
  GenUnit* unit = nullptr;
  EXPECT_EQ(view->FindUnitAtViewPt(0, 0, &unit, 0, 0), 0);
  EXPECT_EQ(unit, nullptr);
}

TEST_F(OverheadTest, UnitRectangleIsThreePixelsAroundItsPoint) {
  Level(64, 64);
  OverheadGameView* view = View({0, 0, 160, 100});
  OverheadUnit* parent = Unit(GEUNIT_KIND_BUILDING, 100, 50);
  OverheadUnit* child = Unit(GEUNIT_KIND_VEHICLE, 0, 0);
  child->SetParentID(parent->GetID());
  ZVLRect r;
  view->GetViewRect(parent, &r);
  EXPECT_EQ(B(r), (Box{5, 2, 8, 5}));
  // A detached unit keeps a parent but stands on its own: its rectangle
  // is its own, its view position its parent's.
  child->SetFlag(GEUNIT_DETACHED, true);
  child->Place(64, 32);
  view->GetViewRect(child, &r);
  EXPECT_EQ(B(r), (Box{3, 1, 6, 4}));
  const ZVPoint at = view->GetUnitViewPos(child);
  EXPECT_EQ(at.x, 6);
  EXPECT_EQ(at.y, 3);
  const ZVPoint own = view->GetUnitViewPos(parent);
  EXPECT_EQ(own.x, 6);
  EXPECT_EQ(own.y, 3);
}

// ---- position

TEST_F(OverheadTest, ViewPosClampsAndTellsTheLinkedViews) {
  struct Case {
    int32_t cellsX, cellsY;
    int32_t x, y, centre;
    int32_t wantX, wantY;
  };
  const Case cases[] = {
      {64, 64, 10, 20, 0, 10, 20},
      {64, 64, -5, -7, 0, 0, 0},
      {64, 64, 50, 100, 0, 28, 68},   // extent 128 - view size
      {64, 64, 60, 40, 1, 10, 10},    // centred: minus half the view
      {32, 16, 5, 5, 0, -36, -28},    // map smaller than the view
      {64, 64, 0, 0, 0, 0, 0},        // where it is already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cellsX << " x " << c.cellsY << " cells, to " << c.x << ", " << c.y);
    Level(c.cellsX, c.cellsY);
    OverheadGameView* view = View({20, 10, 120, 70});
    gvtest::RecordingView sibling(9);
    sibling.LinkTo(view);
    view->GetUpdateRects()->ClearAll();

    view->ViewPos(c.x, c.y, c.centre);
    EXPECT_EQ(view->ViewPos().x, c.wantX);
    EXPECT_EQ(view->ViewPos().y, c.wantY);
    const bool moved = c.wantX != 0 || c.wantY != 0;
    EXPECT_EQ(sibling.movedBy.size(), moved ? 1u : 0u);
    const std::vector<Box> want = moved ? std::vector<Box>{{20, 10, 120, 70}} : std::vector<Box>{};
    EXPECT_EQ(Page(view->GetUpdateRects()), want);
    Reset();
  }
}

TEST_F(OverheadTest, WorldPositionGoesThroughItsWorldPoint) {
  Level(64, 64);
  OverheadGameView* view = View({0, 0, 40, 30});
  // (10.5, 3.2) cells: world (336, 102), view (21, 6) at cell size 2.0.
  const gmVector3 pos(10.5f, 3.2f, 7.0f);
  view->ViewPos(pos, 0);
  EXPECT_EQ(view->ViewPos().x, 21);
  EXPECT_EQ(view->ViewPos().y, 6);
  view->ViewPos(pos, 1);
  EXPECT_EQ(view->ViewPos().x, 1);
  EXPECT_EQ(view->ViewPos().y, 0);
}

TEST_F(OverheadTest, UpdateLeavesTrackingToTheGame) {
  Level(64, 64);
  OverheadGameView* view = View({0, 0, 40, 30});
  OverheadUnit* unit = Unit(GEUNIT_KIND_VEHICLE, 1600, 1600);
  view->SetTrack(unit->GetID());
  EXPECT_EQ(view->GetTrack(), unit->GetID());
  auto port = Port(40, 30);
  view->Update(port.get(), nullptr);
  EXPECT_EQ(view->ViewPos().x, 0);
  EXPECT_EQ(view->ViewPos().y, 0);
  // The game's call centres it on the unit (view point (100, 100)).
  view->UpdateTrack();
  EXPECT_EQ(view->ViewPos().x, 80);
  EXPECT_EQ(view->ViewPos().y, 85);
}

// ---- unit rectangles and invalidation

TEST_F(OverheadTest, VisibleUnitListKeepsBuildingsAndVehiclesInView) {
  Level(64, 64);
  OverheadGameView* view = View({0, 0, 40, 30});
  view->ForceViewPos(10, 10);
  OverheadUnit* building = Unit(GEUNIT_KIND_BUILDING, 320, 320);       // view (20, 20)
  OverheadUnit* vehicle = Unit(GEUNIT_KIND_VEHICLE, 400, 320);         // (25, 20)
  OverheadUnit* offMap = Unit(GEUNIT_KIND_VEHICLE, 1600, 320);         // (100, 20): outside
  OverheadUnit* edge = Unit(GEUNIT_KIND_VEHICLE, 800, 144);            // (50, 9): touches the right edge
  OverheadUnit* feature = Unit(GEUNIT_KIND_TERRAIN_FEATURE, 320, 400);  // not in lists 0 and 1
  OverheadUnit* hidden = Unit(GEUNIT_KIND_VEHICLE, 320, 360);
  hidden->SetFlag(GEUNIT_HIDDEN, true);
  OverheadUnit* unseen = Unit(GEUNIT_KIND_BUILDING, 360, 360);
  unseen->SetVisibility(0, 0);
  OverheadUnit* notOnMap = Unit(GEUNIT_KIND_VEHICLE, 400, 400);  // kept off the overhead map only
  notOnMap->ShowOverhead(false);

  view->UpdateVisibleUnitList();
  EXPECT_TRUE(view->VisibleUnitListValid());
  TaggedUpdateRectList& rects = view->UnitRects();
  struct Want {
    GenUnit* unit;
    bool kept;
  };
  const Want wants[] = {{building, true}, {vehicle, true},  {offMap, false}, {edge, true},
                        {feature, false}, {hidden, false}, {unseen, false}, {notOnMap, true}};
  for (const Want& w : wants) {
    SCOPED_TRACE(testing::Message() << "unit " << w.unit->GetID());
    ZVLRect* slots = rects.Find(w.unit->GetID());
    ASSERT_EQ(slots != nullptr, w.kept);
    if (!slots) continue;
    ZVLRect r;
    view->GetViewRect(w.unit, &r);
    EXPECT_EQ(B(slots[0]), B(r));
  }

  // A new walk first empties the current page: a unit that left the view
  // keeps its entry with an empty rectangle.
  vehicle->Place(1600, 1600);
  view->UpdateVisibleUnitList();
  ZVLRect* slots = rects.Find(vehicle->GetID());
  ASSERT_NE(slots, nullptr);
  EXPECT_TRUE(ZVRect_IsEmpty(slots[0]));
  view->InvalidateVisibleUnitList();
  EXPECT_FALSE(view->VisibleUnitListValid());
}

TEST_F(OverheadTest, InvalidateTagIDRedrawsTheOldAndNewRectangles) {
  Level(64, 64);
  OverheadGameView* view = View({100, 50, 200, 130});
  OverheadUnit* unit = Unit(GEUNIT_KIND_VEHICLE, 320, 320);  // view (20, 20)
  view->UpdateVisibleUnitList();
  URectList* updates = view->GetUpdateRects();
  updates->ClearAll();

  unit->Place(640, 320);  // now (40, 20)
  view->InvalidateTagID(unit->GetID(), 0, 0);
  EXPECT_EQ(Sorted(Page(updates)), (std::vector<Box>{{119, 69, 122, 72}, {139, 69, 142, 72}}));

  // Both pages empty and the unit gone: the identifier is forgotten and
  // nothing is drawn.
  updates->ClearAll();
  view->UnitRects().Clear(0);
  view->UnitRects().Clear(1);
  const uint32_t id = unit->GetID();
  unit->_ForceRemovedFlag();
  level->DisposeObject(unit);
  view->InvalidateTagID(id, 0, 0);
  EXPECT_EQ(view->UnitRects().Find(id), nullptr);
  EXPECT_TRUE(Page(updates).empty());

  // A page that does not exist reads no stored rectangle.
  view->InvalidateTagID(id, 0, 5);
  EXPECT_TRUE(Page(updates).empty());
}

TEST_F(OverheadTest, InvalidateUnitTakesItsRectangleOrTheWholeView) {
  Level(64, 64);
  OverheadGameView* view = View({100, 50, 200, 130});
  OverheadUnit* unit = Unit(GEUNIT_KIND_VEHICLE, 320, 320);
  URectList* updates = view->GetUpdateRects();
  updates->ClearAll();
  view->InvalidateUnit(unit, 1);  // the page argument is not used
  EXPECT_EQ(Page(updates, 0), (std::vector<Box>{{119, 69, 122, 72}}));
  EXPECT_TRUE(Page(updates, 1).empty());

  updates->ClearAll();
  gOverheadView_InvalidateFull = 1;
  view->InvalidateUnit(unit, 0);
  EXPECT_EQ(Page(updates), (std::vector<Box>{{100, 50, 200, 130}}));
}

// ---- drawing units

TEST_F(OverheadTest, UnitsAreDrawnInTheirPlayersColours) {
  Level(64, 64);
  TestPlayerColours({{2, 0x80FF0000u}});
  OverheadGameView* view = View({10, 10, 110, 90});
  view->ForceViewPos(4, 2);
  struct Case {
    int32_t player;
    uint32_t flags;
    int32_t kind;
    int32_t seenBy0;
    uint16_t want;  // at the unit's centre; kFill: not drawn
  };
  constexpr uint16_t kFill = 0x1234;
  const Case cases[] = {
      {2, 0, GEUNIT_KIND_VEHICLE, 100, kRed565},
      {2, GEUNIT_SELECTED, GEUNIT_KIND_BUILDING, 100, kWhite565},
      {-1, 0, GEUNIT_KIND_VEHICLE, 100, kGrey565},  // no player
      {9, 0, GEUNIT_KIND_BUILDING, 100, kGrey565},  // past the eight
      {2, GEUNIT_HIDDEN_OVERHEAD, GEUNIT_KIND_VEHICLE, 100, kFill},
      {2, GEUNIT_HIDDEN, GEUNIT_KIND_VEHICLE, 100, kFill},
      {2, 0, GEUNIT_KIND_VEHICLE, 0, kFill},  // not seen
      {2, 0, GEUNIT_KIND_TERRAIN_FEATURE, 100, kFill},
  };
  std::vector<OverheadUnit*> units;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // View points (10 + 8i, 20): 128 world units apart.
    OverheadUnit* u = Unit(c.kind, 160 + 128 * static_cast<int32_t>(i), 320, c.player);
    u->SetFlag(c.flags, true);
    u->SetVisibility(0, c.seenBy0);
    units.push_back(u);
  }
  auto port = Port(120, 100, kFill);
  {
    ClipScope clip({0, 0, 120, 100});
    const ZVLRect all{10, 10, 110, 90};
    view->DrawUnitsInRect(port.get(), &all, nullptr);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    // Display = view - (4, 2) + (10, 10).
    const int32_t x = 10 + 8 * static_cast<int32_t>(i) + 6, y = 20 + 8;
    EXPECT_EQ(Pixel16(port.get(), x, y), cases[i].want);
    // Three by three: the pixels two away are untouched.
    EXPECT_EQ(Pixel16(port.get(), x - 1, y - 1), cases[i].want);
    EXPECT_EQ(Pixel16(port.get(), x + 1, y + 1), cases[i].want);
    EXPECT_EQ(Pixel16(port.get(), x + 2, y), kFill);
    EXPECT_EQ(Pixel16(port.get(), x, y - 2), kFill);
  }
}

TEST_F(OverheadTest, UnitsAreDrawnOnlyWhereTheyMeetTheRectangleOrList) {
  Level(64, 64);
  TestPlayerColours({{0, 0x800000FFu}});
  OverheadGameView* view = View({0, 0, 100, 80});
  Unit(GEUNIT_KIND_VEHICLE, 160, 160);  // view (10, 10): rectangle (9, 9, 12, 12)
  Unit(GEUNIT_KIND_VEHICLE, 640, 160);  // (40, 10)
  Unit(GEUNIT_KIND_VEHICLE, 160, 640);  // (10, 40)
  constexpr uint16_t kFill = 0x1234;

  // A rectangle: only the unit meeting it is drawn, not clipped by it.
  auto port = Port(100, 80, kFill);
  {
    ClipScope clip({0, 0, 100, 80});
    const ZVLRect r{11, 11, 20, 20};
    view->DrawUnitsInRect(port.get(), &r, nullptr);
  }
  EXPECT_EQ(Pixel16(port.get(), 9, 9), kBlue565);
  EXPECT_EQ(Pixel16(port.get(), 40, 10), kFill);
  EXPECT_EQ(Pixel16(port.get(), 10, 40), kFill);

  // A list: each of its rectangles is the clip in turn.
  port = Port(100, 80, kFill);
  URectList list(0, 0, 100, 80);
  const ZVLRect a{39, 9, 41, 11}, b{0, 39, 20, 60};
  list.Add(&a, 0);
  list.Add(&b, 0);
  view->DrawUnitsInRect(port.get(), nullptr, &list);
  EXPECT_EQ(Pixel16(port.get(), 10, 10), kFill);
  EXPECT_EQ(Pixel16(port.get(), 40, 10), kBlue565);
  EXPECT_EQ(Pixel16(port.get(), 41, 11), kFill);  // outside rectangle a
  EXPECT_EQ(Pixel16(port.get(), 11, 41), kBlue565);
}

// ---- sibling frames

class OverheadSiblingTest : public OverheadTest {
 protected:
  // The isometric view this test links, over the same level.
  IsoGameView* Sibling(ZVLRect rect, uint32_t id = 5) {
    auto* iso = new IsoGameView(id, &rect, 0, level.get(), false);
    views.Attach(iso);
    return iso;
  }
  // The frame the overhead view at cell size 2.0 (k = 16) expects for it.
  static Box Expected(GameView* sibling) {
    const ZVLRect w = sibling->Get2DWorldRect();
    const int32_t left = w.left / 16, top = w.top / 16;
    return {left, top, left + (w.right - w.left) / 16, top + (w.bottom - w.top) / 16};
  }
};

TEST_F(OverheadSiblingTest, LinkToAndMovesKeepTheSiblingsFrame) {
  Level(64, 64);
  OverheadGameView* view = View({200, 0, 328, 128});
  IsoGameView* iso = Sibling({0, 0, 320, 200});
  iso->ForceViewPos(64, 48);
  view->LinkTo(iso, 0x8000FF00u);
  EXPECT_TRUE(view->LinkedViews().IsInList(iso));
  EXPECT_TRUE(iso->LinkedViews().IsInList(view));
  ASSERT_EQ(view->SiblingFrames().Count(), 1);
  const SibViewRect& frame = view->SiblingFrames().At(0);
  EXPECT_EQ(frame.GetSibID(), 5u);
  EXPECT_EQ(frame.GetSibColor(), 0x8000FF00u);
  const Box before = Expected(iso);
  EXPECT_EQ(B(frame.GetSibRect()), before);
  EXPECT_GT(before[2], before[0]);

  // The sibling moves: the old and the new frames are redrawn (display
  // coordinates) and the new one is kept.
  URectList* updates = view->GetUpdateRects();
  updates->ClearAll();
  iso->ForceViewPos(320, 160);
  view->ReceiveViewMoved(iso);
  const Box after = Expected(iso);
  EXPECT_EQ(B(view->SiblingFrames().At(0).GetSibRect()), after);
  const auto display = [](Box b) { return Box{b[0] + 200, b[1], b[2] + 200, b[3]}; };
  EXPECT_EQ(Sorted(Page(updates)), Sorted({display(before), display(after)}));

  // A sibling never linked: its frame is redrawn, nothing is kept.
  IsoGameView* stranger = Sibling({0, 0, 64, 64}, 6);
  updates->ClearAll();
  view->ReceiveViewMoved(stranger);
  EXPECT_EQ(Page(updates), std::vector<Box>{display(Expected(stranger))});
  EXPECT_EQ(view->SiblingFrames().Count(), 1);
  EXPECT_FALSE(view->SiblingFrames().GetRectByID(6, nullptr));
}

TEST_F(OverheadSiblingTest, InitTakesTheFirstLinkedViewsFrame) {
  Level(64, 64);
  OverheadGameView* view = View({0, 0, 128, 128});
  IsoGameView* iso = Sibling({0, 0, 320, 200});
  view->LinkTo(iso, 0x8000FF00u);
  iso->ForceViewPos(96, 96);
  view->Init();
  EXPECT_EQ(B(view->SiblingFrames().At(0).GetSibRect()), Expected(iso));
}

TEST_F(OverheadTest, SiblingListFindsTheFirstFrameOfAnIdentifier) {
  SibViewRectList list;
  ZVLRect r{};
  EXPECT_FALSE(list.GetRectByID(1, &r));
  EXPECT_FALSE(list.SetRectByID(1, &r));
  const ZVLRect a{1, 2, 3, 4}, b{5, 6, 7, 8}, c{9, 9, 9, 9};
  list.Attach(1, &a, 10);
  list.Attach(2, &b, 20);
  list.Attach(1, &b, 30);
  EXPECT_TRUE(list.SetRectByID(1, &c));
  EXPECT_EQ(B(list.At(0).GetSibRect()), B(c));
  EXPECT_EQ(B(list.At(2).GetSibRect()), B(b));
  EXPECT_TRUE(list.GetRectByID(2, &r));
  EXPECT_EQ(B(r), B(b));
  EXPECT_FALSE(list.GetRectByID(3, &r));
}

TEST_F(OverheadTest, FramesAreOutlinedInTheirColoursAtDisplayCoordinates) {
  Level(64, 64);
  OverheadGameView* view = View({20, 10, 120, 90});
  view->ForceViewPos(4, 2);
  const ZVLRect a{10, 10, 20, 16}, b{30, 20, 34, 23};
  view->SiblingFrames().Attach(1, &a, 0x800000FFu);
  view->SiblingFrames().Attach(2, &b, 0x8000FF00u);
  constexpr uint16_t kFill = 0x1234;
  auto port = Port(130, 100, kFill);
  {
    ClipScope clip({0, 0, 130, 100});
    view->SiblingFrames().DrawAllRects(view, port.get());
  }
  // Frame a: display (26, 18) to (36, 24), right and bottom exclusive.
  struct Probe {
    int32_t x, y;
    uint16_t want;
  };
  const Probe probes[] = {
      {26, 18, kBlue565}, {35, 18, kBlue565}, {26, 23, kBlue565}, {35, 23, kBlue565}, {30, 18, kBlue565},
      {27, 19, kFill},    {36, 18, kFill},    {26, 24, kFill},    {25, 18, kFill},
      {46, 28, kGreen565}, {49, 30, kGreen565}, {47, 29, kFill}, {50, 30, kFill},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << ", " << p.y);
    EXPECT_EQ(Pixel16(port.get(), p.x, p.y), p.want);
  }
  EXPECT_EQ(ZVOffportManager::GetStackDepth(), 0);
}

// ---- the draw pass and the report

// A view whose terrain is one colour over the rectangle it is asked for.
class FlatTerrainView : public OverheadGameView {
 public:
  using OverheadGameView::OverheadGameView;
  void DrawLandscapeInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) override {
    // With a list the view calls this once per rectangle.
    if (list) {
      OverheadGameView::DrawLandscapeInRect(port, rect, list);
      return;
    }
    asked.push_back(B(*rect));
    port->FillRect(rect->left, rect->top, rect->right, rect->bottom, kTerrain);
  }
  static constexpr uint16_t kTerrain = 0x0841;
  std::vector<Box> asked;
};

TEST_F(OverheadTest, DrawPutsUnitsAndFramesOverTheTerrainInsideTheClip) {
  Level(64, 64);
  TestPlayerColours({{0, 0x800000FFu}});
  auto* view = View<FlatTerrainView>({10, 10, 90, 70});
  Unit(GEUNIT_KIND_VEHICLE, 160, 160);  // display (19, 19, 22, 22)
  const ZVLRect frame{5, 5, 15, 15};    // display (15, 15, 25, 25)
  view->SiblingFrames().Attach(1, &frame, 0x8000FF00u);
  constexpr uint16_t kFill = 0x1234;
  auto port = Port(100, 80, kFill);
  const ZVLRect r{0, 0, 21, 40};  // cut by the view rectangle to (10, 10, 21, 40)
  view->Draw(port.get(), &r);
  EXPECT_EQ(view->asked, (std::vector<Box>{{10, 10, 21, 40}}));
  struct Probe {
    int32_t x, y;
    uint16_t want;
  };
  const Probe probes[] = {
      {10, 10, FlatTerrainView::kTerrain}, {20, 39, FlatTerrainView::kTerrain}, {19, 19, kBlue565},
      {20, 20, kBlue565},  {15, 15, kGreen565}, {20, 24, kGreen565},
      {21, 20, kFill},     // the unit's third column lies outside the clip
      {9, 10, kFill},      {10, 40, kFill},     {24, 24, kFill},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << ", " << p.y);
    EXPECT_EQ(Pixel16(port.get(), p.x, p.y), p.want);
  }
  // Nothing is drawn for a rectangle outside the view.
  view->asked.clear();
  const ZVLRect outside{0, 0, 10, 10};
  view->Draw(port.get(), &outside);
  EXPECT_TRUE(view->asked.empty());
}

TEST_F(OverheadTest, UpdateReportsEachRectangleOrTheWholeView) {
  struct Case {
    int32_t outMax;   // the out list's capacity
    int32_t outUsed;  // rectangles already in it
    bool single;
  };
  // Two update rectangles: reported one by one while 2 + used < max - 2.
  const Case cases[] = {{50, 0, true}, {5, 0, true}, {4, 0, false}, {7, 2, true}, {6, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "out max " << c.outMax << ", used " << c.outUsed);
    Level(64, 64);
    auto* view = View<FlatTerrainView>({0, 0, 160, 100});
    URectList dialogs(0, 0, 640, 480);
    const ZVLRect a{10, 10, 20, 20}, b{150, 40, 200, 70};  // b reaches past the view
    dialogs.Add(&a, 0);
    dialogs.Add(&b, 0);
    view->GetUpdateRects()->ClearAll();
    view->Invalidate(&dialogs);

    URectList out(0, 0, 640, 480);
    out.SetMaxRects(c.outMax);
    std::vector<Box> want;
    for (int32_t i = 0; i < c.outUsed; ++i) {
      const ZVLRect used{300 + 20 * i, 300, 310 + 20 * i, 310};
      out.Add_Global(&used, 0);
      want.push_back(B(used));
    }
    auto port = Port(160, 100);
    view->Update(port.get(), &out);
    if (c.single) {
      want.push_back({10, 10, 20, 20});
      want.push_back({150, 40, 160, 70});
    } else {
      want.push_back({0, 0, 160, 100});
    }
    EXPECT_EQ(Sorted(Page(&out)), Sorted(want));
    EXPECT_EQ(view->GetUpdateRects()->GetCount(0), 0);
    // The terrain was drawn for each update rectangle.
    EXPECT_EQ(Sorted(view->asked), (std::vector<Box>{{10, 10, 20, 20}, {150, 40, 160, 70}}));
    Reset();
  }
}

}  // namespace
}  // namespace overhead
