// The isometric view: coordinate conversions at two scales and zooming
// about the centre; positioning (pending small moves, jumps, clamping,
// centring); scrolling by moving pixels in the port and the landscape
// buffer, at two pixel depths, with the exposed strips redrawn; the
// per-frame redraw (reporting, the visible-unit list, drawing order,
// fog, the dragged unit, the user draw function); picking units.

#include "isogameview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "gameview_fixture.h"
#include "ge_level.h"
#include "isodrawlist.h"
#include "isoview_fixture.h"
#include "obj_list.h"
#include "render_fixture.h"
#include "unitimg_fixture.h"
#include "urectlist.h"
#include "zvoffportmanager.h"

namespace isoview {
namespace {

std::vector<Box> Sorted(std::vector<Box> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// sin 55 degrees: the view's y factor is 32 × scale × this (the tables
// agree to three places).
constexpr double kSin55 = 0.8191520443;

// ---- coordinates and scale

TEST_F(IsoViewTest, ConversionsFollowTheScale) {
  Level(64, 64);
  RecordingIsoView* view = View({0, 0, 200, 100});
  struct Case {
    float scale;
    int32_t x, y;
  };
  const Case cases[] = {{1.0f, 100, 330}, {1.0f, -70, 1000}, {0.5f, 101, 330}, {0.5f, -71, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.x << ", " << c.y);
    view->SetViewScale(c.scale);
    const double sy = view->Projection().sy;
    ASSERT_NEAR(sy, 32.0 * c.scale * kSin55, 0.01);
    const ZVPoint v = view->World2DToView(c.x, c.y);
    EXPECT_EQ(v.x, static_cast<int32_t>(std::trunc(c.x * c.scale)));
    EXPECT_EQ(v.y, static_cast<int32_t>(std::trunc(c.y * sy / 32.0)));
    const ZVPoint w = view->ViewToWorld2D(c.x, c.y);
    EXPECT_EQ(w.x, static_cast<int32_t>(std::trunc(c.x / c.scale)));
    EXPECT_EQ(w.y, static_cast<int32_t>(std::trunc(c.y * 32.0 / sy)));
    // The in-place forms agree with the point forms, corner by corner.
    ZVLRect r{c.x, c.y, c.x + 64, c.y + 96};
    view->World2DToView(&r);
    const ZVPoint far = view->World2DToView(c.x + 64, c.y + 96);
    EXPECT_EQ(B(r), (Box{v.x, v.y, far.x, far.y}));
    int32_t px = c.x, py = c.y;
    view->ViewToWorld2D(&px, &py);
    EXPECT_EQ((LongPoint{px, py}), (LongPoint{w.x, w.y}));
  }
}

TEST_F(IsoViewTest, UnitRectangleScaling) {
  Level(8, 8);
  RecordingIsoView* view = View({0, 0, 200, 100});
  IsoViewUnit* unit = Unit({10, 20, 31, 41});
  struct Case {
    float scale;
    Box expected;
  };
  // 0.5 halves by shifts and widens by a pixel each way; other scales
  // multiply and truncate.
  const Case cases[] = {{1.0f, {10, 20, 31, 41}}, {0.5f, {4, 9, 16, 21}}, {0.75f, {7, 15, 23, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    view->SetViewScale(c.scale);
    ZVLRect r;
    view->GetUnitEnclosingRect(unit, &r);
    EXPECT_EQ(B(r), c.expected);
  }
  // Invalidating the unit redraws its scaled rectangle.
  view->SetViewScale(0.5f);
  view->GetUpdateRects()->ClearAll();
  view->InvalidateUnit(unit, 0);
  EXPECT_EQ(Page(view->GetUpdateRects()), (std::vector<Box>{{4, 9, 16, 21}}));
  // Negative coordinates shift arithmetically.
  unit->SetRect({-11, -3, 5, 7});
  ZVLRect r;
  view->GetUnitEnclosingRect(unit, &r);
  EXPECT_EQ(B(r), (Box{-7, -3, 3, 4}));
}

// Zooming keeps the world point at the view's centre there and sets the
// extent to the map's far corner in the new view coordinates.
TEST_F(IsoViewTest, ZoomKeepsTheCentreAndSetsTheExtent) {
  Level(64, 64);
  RecordingIsoView* view = View({0, 0, 200, 100});
  EXPECT_EQ(view->ViewPos(), (LongPoint{0, 0}));
  EXPECT_EQ(view->ScrollExtent(), (LongPoint{2048, static_cast<int32_t>(64 * view->Projection().sy)}));
  view->ViewPos(600, 500, 0);
  ASSERT_EQ(view->ViewPos(), (LongPoint{600, 500}));
  const ZVPoint centre = view->ViewToWorld2D(700, 550);

  for (float scale : {0.5f, 1.0f}) {
    SCOPED_TRACE(scale);
    view->GetUpdateRects()->ClearAll();
    view->SetViewScale(scale);
    const double sy = view->Projection().sy;
    EXPECT_EQ(view->ScrollExtent(), (LongPoint{static_cast<int32_t>(2048 * scale), static_cast<int32_t>(64 * sy)}));
    const LongPoint pos = view->ViewPos();
    const ZVPoint now = view->ViewToWorld2D(pos.x + 100, pos.y + 50);
    // Two truncations each way: within a few world units.
    EXPECT_NEAR(now.x, centre.x, 4);
    EXPECT_NEAR(now.y, centre.y, 4);
    EXPECT_TRUE(view->LandscapeInvalid());
    EXPECT_EQ(Page(view->GetUpdateRects()), (std::vector<Box>{{0, 0, 200, 100}}));
  }
}

TEST_F(IsoViewTest, DisplayPointToMapVertex) {
  Level(4, 4);
  RecordingIsoView* view = View({0, 0, 640, 480});
  ZVPoint world{-1, -1};
  // Just inside cell (1, 1), nearest its top-left corner: vertex (1, 1).
  EXPECT_TRUE(view->DisplayToWorld2D(34, 28, &world));
  EXPECT_EQ(world, (ZVPoint{32, 32}));
  // Far below and right of a four-cell map.
  world = {-1, -1};
  EXPECT_FALSE(view->DisplayToWorld2D(600, 400, &world));
  EXPECT_FALSE(view->FindMapCellAtViewPt(34, 28, 0, nullptr));
}

// ---- position

struct PosCase {
  const char* what;
  LongPoint to;
  int32_t centre;
  LongPoint pos;      // the view position right after
  LongPoint pending;  // the pending scroll right after
  bool jumped;
};

// A 200 x 100 view over a 64 x 64 map at (500, 500), landscape valid.
TEST_F(IsoViewTest, ViewPosPendsSmallMovesAndJumpsLargeOnes) {
  Level(64, 64);
  const int32_t extentY = static_cast<int32_t>(64 * 32 * kSin55);  // 1677
  const PosCase cases[] = {
      {"small move pends", {560, 530}, 0, {500, 500}, {60, 30}, false},
      {"small move back pends", {401, 451}, 0, {500, 500}, {-99, -49}, false},
      {"half the width jumps", {600, 500}, 0, {600, 500}, {0, 0}, true},
      {"half the height jumps", {500, 450}, 0, {500, 450}, {0, 0}, true},
      {"centring subtracts half the size", {620, 560}, 1, {500, 500}, {20, 10}, false},
      {"same position does nothing", {500, 500}, 0, {500, 500}, {0, 0}, false},
      {"past the far corner clamps", {5000, 5000}, 0, {2048 - 200, extentY - 100}, {0, 0}, true},
      {"negative clamps to 0", {-50, -10}, 0, {0, 0}, {0, 0}, true},
  };
  for (const PosCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingIsoView* view = View({0, 0, 200, 100}, GameView::kKeepLandscapeBuffer);
    ASSERT_EQ(view->ScrollExtent().y, extentY);
    gvtest::RecordingView linked(9);
    view->LinkTo(&linked);
    view->ForceViewPos(500, 500);
    view->Init();
    ASSERT_FALSE(view->LandscapeInvalid());
    view->GetUpdateRects()->ClearAll();

    view->ViewPos(c.to.x, c.to.y, c.centre);
    EXPECT_EQ(view->ViewPos(), c.pos);
    EXPECT_EQ(view->PendingScroll(), c.pending);
    EXPECT_EQ(view->LandscapeInvalid(), c.jumped);
    EXPECT_EQ(linked.movedBy.size(), c.jumped ? 1u : 0u);
    const std::vector<Box> whole = {{0, 0, 200, 100}};
    EXPECT_EQ(Page(view->GetUpdateRects()), c.jumped ? whole : std::vector<Box>());
    views.DeallocAll();
  }
}

// The second of two small moves before an Update wins; Update applies it
// and tells the linked views.
TEST_F(IsoViewTest, LastSmallMoveWinsAtUpdate) {
  Level(64, 64);
  RecordingIsoView* view = View({0, 0, 200, 100}, GameView::kKeepLandscapeBuffer);
  gvtest::RecordingView linked(9);
  view->LinkTo(&linked);
  view->ForceViewPos(500, 500);
  view->Init();
  view->ViewPos(560, 530, 0);
  view->ViewPos(450, 480, 0);
  EXPECT_EQ(view->ViewPos(), (LongPoint{500, 500}));
  EXPECT_TRUE(linked.movedBy.empty());
  view->Update(nullptr, nullptr);
  EXPECT_EQ(view->ViewPos(), (LongPoint{450, 480}));
  EXPECT_EQ(view->PendingScroll(), (LongPoint{0, 0}));
  EXPECT_EQ(linked.movedBy, (std::vector<GameView*>{view}));
  // Nothing pending: nothing moves.
  EXPECT_FALSE(view->UpdateScroll(nullptr));

  // A move back to where the view is cancels the pending one.
  view->ViewPos(480, 470, 0);
  ASSERT_NE(view->PendingScroll(), (LongPoint{0, 0}));
  view->ViewPos(450, 480, 0);
  EXPECT_EQ(view->PendingScroll(), (LongPoint{0, 0}));
  view->Update(nullptr, nullptr);
  EXPECT_EQ(view->ViewPos(), (LongPoint{450, 480}));
  EXPECT_EQ(linked.movedBy.size(), 1u);

  // A world position projects through (x sx, y sy - z sz), truncated:
  // (20, 20, 2) at scale 1 is (640, 524.3 - 36.7), centred: (540, 437),
  // a small move from (450, 480).
  view->ViewPos(gmVector3(20.0f, 20.0f, 2.0f), 1);
  EXPECT_EQ(view->PendingScroll(), (LongPoint{540 - 450, 437 - 480}));
}

TEST_F(IsoViewTest, MapSmallerThanTheViewClampsNegative) {
  Level(4, 2);
  RecordingIsoView* view = View({0, 0, 200, 100});
  const LongPoint extent = view->ScrollExtent();
  EXPECT_EQ(extent, (LongPoint{128, static_cast<int32_t>(2 * 32 * kSin55)}));
  view->ViewPos(30, 20, 0);
  EXPECT_EQ(view->ViewPos(), (LongPoint{128 - 200, extent.y - 100}));
  // Without a level nothing moves.
  const ZVLRect rect{0, 0, 200, 100};
  RecordingIsoView orphan(2, &rect, 0, nullptr, false);
  orphan.ViewPos(30, 20, 0);
  EXPECT_EQ(orphan.ViewPos(), (LongPoint{0, 0}));
}

// ---- scrolling

// The port after the view rectangle's pixels moved by (sx, sy): every
// pixel whose source lies inside the rectangle takes the source's bytes,
// the others keep theirs.
std::vector<uint8_t> Moved(const std::vector<uint8_t>& old, int32_t rowBytes, int32_t bpp, const ZVLRect& r,
                           int32_t sx, int32_t sy) {
  std::vector<uint8_t> out = old;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      const int32_t fx = x - sx, fy = y - sy;
      if (fx < r.left || fx >= r.right || fy < r.top || fy >= r.bottom) continue;
      for (int32_t b = 0; b < bpp; ++b) out[y * rowBytes + x * bpp + b] = old[fy * rowBytes + fx * bpp + b];
    }
  return out;
}

struct ScrollCase {
  int32_t sx, sy;
  std::vector<Box> viewStrips;    // view-rectangle relative
  std::vector<Box> bufferStrips;  // buffer coordinates
};

// A view (10, 6, 90, 66) of an 100 x 72 port: w 80, h 60.
const ScrollCase kScrolls[] = {
    {5, 0, {{0, 0, 6, 60}}, {{0, 0, 6, 60}}},
    {-7, 0, {{73, 0, 80, 60}}, {{73, 0, 80, 60}}},
    {0, 4, {{0, 0, 80, 4}}, {{0, 0, 80, 4}}},
    {0, -3, {{0, 57, 80, 60}}, {{0, 57, 80, 60}}},
    {6, -5, {{0, 0, 7, 60}, {7, 55, 80, 60}}, {{0, 0, 7, 60}, {6, 55, 80, 60}}},
    {-9, 8, {{71, 0, 80, 60}, {0, 0, 71, 8}}, {{71, 0, 80, 60}, {0, 0, 71, 8}}},
};

// The pixels a set of rectangles covers in a 100 x 100 area: lists may
// trim a rectangle where it overlaps one already stored.
std::vector<bool> Cover(const std::vector<Box>& boxes) {
  std::vector<bool> out(100 * 100, false);
  for (const Box& b : boxes)
    for (int32_t y = std::max(b[1], 0); y < std::min(b[3], 100); ++y)
      for (int32_t x = std::max(b[0], 0); x < std::min(b[2], 100); ++x) out[y * 100 + x] = true;
  return out;
}

std::vector<Box> Offset(const std::vector<Box>& boxes, int32_t dx, int32_t dy) {
  std::vector<Box> out;
  for (const Box& b : boxes) out.push_back({b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy});
  return out;
}

// The pixels move by the surface's own bytes per pixel (a 32-bit port
// moved by 2 bytes a pixel would smear half pixels); the landscape buffer
// moves with them and its dirty list gets the buffer strips; only the
// exposed strips are redrawn, both axes at once included.
TEST_F(IsoViewTest, ScrollMovesPixelsAndRedrawsTheStrips) {
  Level(64, 64);
  const ZVLRect rect{10, 6, 90, 66};
  for (int32_t depth : {16, 32}) {
    for (const ScrollCase& c : kScrolls) {
      SCOPED_TRACE(testing::Message() << depth << " bits, shift " << c.sx << ", " << c.sy);
      auto port = Port(100, 72, depth);
      RecordingIsoView* view = View(rect, GameView::kKeepLandscapeBuffer | GameView::kScrollByPixels);
      view->ForceViewPos(400, 400);
      view->Init();
      view->Update(port.get(), nullptr);
      view->drawn.clear();
      ZVOffport* buffer = view->LandscapeBuffer();
      ASSERT_NE(buffer, nullptr);
      ASSERT_EQ(buffer->GetWidth(), 80);
      Pattern(port.get(), 1);
      Pattern(buffer, 2);
      const std::vector<uint8_t> oldPort = Bytes(port.get());
      const std::vector<uint8_t> oldBuffer = Bytes(buffer);

      view->ViewPos(400 - c.sx, 400 - c.sy, 0);
      EXPECT_EQ(view->ViewPos(), (LongPoint{400, 400}));
      ASSERT_TRUE(view->UpdateScroll(port.get()));
      EXPECT_EQ(view->ViewPos(), (LongPoint{400 - c.sx, 400 - c.sy}));
      EXPECT_EQ(view->scrollNotes, 1);
      EXPECT_EQ(Bytes(port.get()), Moved(oldPort, port->GetRowbytes(), depth / 8, rect, c.sx, c.sy));
      EXPECT_EQ(Bytes(buffer), Moved(oldBuffer, buffer->GetRowbytes(), 2, {0, 0, 80, 60}, c.sx, c.sy));
      EXPECT_EQ(Sorted(Page(view->GetUpdateRects())), Sorted(Offset(c.viewStrips, 10, 6)));
      EXPECT_EQ(Cover(Page(view->LandscapeDirtyRects())), Cover(c.bufferStrips));

      view->Update(port.get(), nullptr);
      EXPECT_EQ(Sorted(view->drawn), Sorted(Offset(c.viewStrips, 10, 6)));
      views.DeallocAll();
    }
  }
}

// Rectangles waiting to be redrawn move with the pixels.
TEST_F(IsoViewTest, ScrollMovesPendingUpdateRectangles) {
  Level(64, 64);
  auto port = Port(100, 72);
  RecordingIsoView* view = View({10, 6, 90, 66}, GameView::kKeepLandscapeBuffer | GameView::kScrollByPixels);
  view->ForceViewPos(400, 400);
  view->Init();
  view->Update(port.get(), nullptr);
  const ZVLRect dirty{30, 20, 40, 30};  // view-rectangle relative
  view->Invalidate(&dirty);
  view->ViewPos(396, 400, 0);
  ASSERT_EQ(view->PendingScroll(), (LongPoint{-4, 0}));
  ASSERT_TRUE(view->UpdateScroll(port.get()));
  EXPECT_EQ(Sorted(Page(view->GetUpdateRects())), Sorted({{44, 26, 54, 36}, {10, 6, 15, 66}}));
}

// A dialog over the view, or a view without pixel scrolling, redraws the
// whole view and moves no screen pixel.
TEST_F(IsoViewTest, ScrollRedrawsWholeWhenPixelsCannotMove) {
  Level(64, 64);
  struct Case {
    const char* what;
    int32_t options;
    bool dialog;
  };
  const Case cases[] = {{"dialog over the view", GameView::kScrollByPixels, true},
                        {"no pixel scrolling", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto port = Port(100, 72);
    RecordingIsoView* view = View({10, 6, 90, 66}, c.options | GameView::kKeepLandscapeBuffer);
    view->ForceViewPos(400, 400);
    view->Init();
    view->Update(port.get(), nullptr);
    view->drawn.clear();
    if (c.dialog) {
      URectList dialogs(0, 0, 100, 72);
      const ZVLRect over{20, 20, 40, 40};
      dialogs.Add(&over, 0);
      view->Invalidate(&dialogs);
      EXPECT_TRUE(view->FullRedrawOnScroll());
    }
    const std::vector<uint8_t> before = Bytes(port.get());
    view->ViewPos(405, 397, 0);
    view->Update(port.get(), nullptr);
    EXPECT_EQ(view->ViewPos(), (LongPoint{405, 397}));
    EXPECT_EQ(Bytes(port.get()), before);
    EXPECT_EQ(view->drawn, (std::vector<Box>{{10, 6, 90, 66}}));
    EXPECT_EQ(view->scrollNotes, 0);
    EXPECT_FALSE(view->FullRedrawOnScroll());
    views.DeallocAll();
  }
}

// Dialog rectangles outside the view do not force a full redraw.
TEST_F(IsoViewTest, DialogOutsideTheViewKeepsPixelScrolling) {
  Level(64, 64);
  RecordingIsoView* view = View({10, 6, 90, 66}, GameView::kScrollByPixels);
  URectList dialogs(0, 0, 100, 72);
  const ZVLRect beside{90, 0, 100, 72};
  dialogs.Add(&beside, 0);
  view->Invalidate(&dialogs);
  EXPECT_FALSE(view->FullRedrawOnScroll());
  // A hidden view takes nothing.
  view->Hide();
  const ZVLRect over{20, 20, 40, 40};
  dialogs.Add(&over, 0);
  view->GetUpdateRects()->ClearAll();
  view->Invalidate(&dialogs);
  view->Invalidate();
  EXPECT_FALSE(view->FullRedrawOnScroll());
  EXPECT_TRUE(Page(view->GetUpdateRects()).empty());
}

// ---- redraw

// n rectangles and n + the out list's count at least its capacity - 2:
// the whole view is reported once instead.
TEST_F(IsoViewTest, UpdateReportsTheWholeViewWhenTooManyRectangles) {
  Level(64, 64);
  for (int32_t rects : {2, 3}) {
    SCOPED_TRACE(rects);
    auto port = Port(640, 480);
    RecordingIsoView* view = View({0, 0, 200, 100});
    view->Update(port.get(), nullptr);
    view->drawn.clear();
    URectList out(0, 0, 640, 480);
    for (int32_t i = 0; i < 45; ++i) {
      const ZVLRect filler{(i % 15) * 40, 200 + (i / 15) * 40, (i % 15) * 40 + 4, 204 + (i / 15) * 40};
      out.Add_Global(&filler, 0);
    }
    ASSERT_EQ(out.GetCount(0), 45);
    std::vector<Box> singles;
    for (int32_t i = 0; i < rects; ++i) {
      const ZVLRect r{i * 50, 10, i * 50 + 20, 30};
      view->Invalidate(&r);
      singles.push_back(B(r));
    }
    view->Update(port.get(), &out);
    EXPECT_EQ(Sorted(view->drawn), Sorted(singles));
    std::vector<Box> reported = Page(&out);
    reported.erase(reported.begin(), reported.begin() + 45);
    const std::vector<Box> whole = {{0, 0, 200, 100}};
    EXPECT_EQ(Sorted(reported), rects == 3 ? whole : Sorted(singles));
    EXPECT_TRUE(Page(view->GetUpdateRects()).empty());
    views.DeallocAll();
  }
}

void NoteUserDraw(GE_Level*, GameView*, ZVOffport*) { gUnitDraws.push_back({nullptr, 999}); }

// Units overlapping the drawn area are drawn back to front (by depth key,
// not by the order they were listed); fogged units and the dragged unit
// never; the user draw function after them.
TEST_F(IsoViewTest, DrawDrawsVisibleUnitsBackToFront) {
  IsoViewLevel* lvl = Level(64, 64);
  auto port = Port(640, 480);
  RecordingIsoView* view = View({0, 0, 200, 100});
  view->drawThrough = true;
  views.SetUserDrawFctn(NoteUserDraw);
  IsoViewUnit* front = Unit({10, 10, 40, 40}, 30);
  IsoViewUnit* back = Unit({20, 20, 50, 50}, 10);
  IsoViewUnit* middle = Unit({190, 90, 260, 160}, 20);  // a corner in the view
  IsoViewUnit* fogged = Unit({30, 30, 60, 60}, 15);
  fogged->SetAllVisibility(0);
  fogged->SetVisibility(3, 100);  // another player's sight
  IsoViewUnit* dragged = Unit({30, 30, 60, 60}, 16);
  lvl->SetDragUnit(dragged);
  Unit({300, 300, 340, 340}, 5);  // outside the view
  IsoViewUnit* side = Unit({60, 10, 80, 30}, 25);

  view->Update(port.get(), nullptr);
  const std::vector<DrawCall> expected = {{back, -1}, {middle, -1}, {side, -1}, {front, -1}, {nullptr, 999}};
  EXPECT_EQ(gUnitDraws, expected);
  EXPECT_TRUE(view->VisibleUnitListValid());
  EXPECT_EQ(view->View3D()->surface, port.get());
  EXPECT_EQ(B(view->View3D()->clipRect), (Box{0, 0, 200, 100}));

  // A unit added to the level is not seen until the list is rebuilt.
  gUnitDraws.clear();
  IsoViewUnit* late = Unit({12, 12, 30, 30}, 40);
  view->Invalidate();
  view->Update(port.get(), nullptr);
  EXPECT_EQ(std::count(gUnitDraws.begin(), gUnitDraws.end(), DrawCall{late, -1}), 0);
  view->InvalidateVisibleUnitList();
  gUnitDraws.clear();
  view->Invalidate();
  view->Update(port.get(), nullptr);
  EXPECT_EQ(gUnitDraws.size(), 6u);
  EXPECT_EQ(gUnitDraws[4], (DrawCall{late, -1}));

  // Only the units over a small redrawn area draw; player 3's mask shows
  // the fogged unit (its list is rebuilt when the mask changes).
  gUnitDraws.clear();
  view->SetPlayerLandscapeShow(1u << 3);
  view->InvalidateVisibleUnitList();
  const ZVLRect corner{41, 41, 45, 45};
  view->Invalidate(&corner);
  view->Update(port.get(), nullptr);
  EXPECT_EQ(gUnitDraws, (std::vector<DrawCall>{{fogged, -1}, {nullptr, 999}}));
}

// The terrain comes from the landscape buffer by a blit, placed at the
// view rectangle; without a buffer it is rendered through the device.
TEST_F(IsoViewTest, TerrainFromTheBufferOrTheDevice) {
  Level(64, 64);
  rendertest::InstallRecordingDevice device;
  auto port = Port(100, 72);
  RecordingIsoView* direct = View({10, 6, 90, 66}, 0, 1);
  direct->drawThrough = true;
  direct->Update(port.get(), nullptr);
  EXPECT_GE(device.device.begins, 1);
  EXPECT_EQ(device.device.begins, device.device.ends);
  EXPECT_FALSE(device.device.triangles.empty());

  RecordingIsoView* buffered = View({10, 6, 90, 66}, GameView::kKeepLandscapeBuffer, 2);
  buffered->drawThrough = true;
  buffered->Init();
  ZVOffport* buffer = buffered->LandscapeBuffer();
  ASSERT_NE(buffer, nullptr);
  Pattern(buffer, 5);
  device.device.Forget();
  buffered->Update(port.get(), nullptr);
  EXPECT_EQ(device.device.begins, 0);
  const int32_t bpp = port->BytesPerPixel();
  for (int32_t y = 0; y < 60; ++y)
    ASSERT_EQ(0, std::memcmp(port->GetSurfacePtr(10, 6 + y), buffer->GetSurfacePtr(0, y), 80 * bpp)) << y;
  EXPECT_EQ(port->GetClipRect().right, 100);  // the port's clip is given back
}

// A device of base type 1 draws the landscape itself: scrolling marks it
// invalid instead of moving the shared buffer's pixels.
TEST_F(IsoViewTest, DeviceOfBaseTypeOneInvalidatesTheLandscapeOnScroll) {
  Level(64, 64);
  rendertest::InstallRecordingDevice device;
  device.device.baseType = 1;
  ZVOffport* secondary = new ZVOffport(80, 60, 3);
  ZVOffport* const saved = gpSecondaryOffport;
  gpSecondaryOffport = secondary;
  auto port = Port(100, 72);
  RecordingIsoView* view = View({10, 6, 90, 66}, GameView::kKeepLandscapeBuffer | GameView::kScrollByPixels);
  ASSERT_EQ(view->LandscapeBuffer(), secondary);
  view->ForceViewPos(400, 400);
  view->Init();
  ASSERT_FALSE(view->LandscapeInvalid());
  Pattern(secondary, 3);
  const std::vector<uint8_t> before = Bytes(secondary);
  view->ViewPos(404, 403, 0);
  ASSERT_TRUE(view->UpdateScroll(port.get()));
  EXPECT_TRUE(view->LandscapeInvalid());
  EXPECT_EQ(Bytes(secondary), before);
  views.DeallocAll();
  gpSecondaryOffport = saved;
  secondary->Release();
}

// ---- picking

class IsoViewPickTest : public IsoViewTest {
 protected:
  void SetUp() override {
    IsoViewTest::SetUp();
    Level(64, 64);
    view = View({0, 0, 200, 100});
  }
  int32_t Find(int32_t x, int32_t y, uint32_t flags, GenUnit** found, int32_t margin = 0) {
    *found = reinterpret_cast<GenUnit*>(this);  // must be overwritten
    return view->FindUnitAtViewPt(x, y, found, flags, margin);
  }
  RecordingIsoView* view = nullptr;
};

TEST_F(IsoViewPickTest, FindUnitCodes) {
  IsoViewUnit* under = Unit({10, 10, 50, 50}, 1);
  IsoViewUnit* top = Unit({30, 30, 70, 70}, 2);
  IsoViewUnit* fogged = Unit({100, 10, 140, 50}, 3);
  fogged->SetAllVisibility(0);
  IsoViewUnit* hidden = Unit({100, 60, 140, 90}, 4);
  hidden->Object().mFlags |= GEUNIT_HIDDEN;
  IsoViewUnit* feature = Unit({150, 10, 190, 50}, 5, GEUNIT_KIND_TERRAIN_FEATURE);

  struct Case {
    const char* what;
    int32_t x, y;
    uint32_t flags;
    int32_t margin;
    int32_t code;
    GenUnit* found;
  };
  const Case cases[] = {
      {"rectangle only", 20, 20, 8, 0, 24, under},
      {"last entry first", 40, 40, 8, 0, 24, top},
      {"right and bottom exclusive", 70, 70, 8, 0, 0, nullptr},
      {"margin widens", 72, 71, 8, 3, 24, top},
      {"pixel test misses", 20, 20, 0, 0, 0, under},
      {"pixel test misses, last candidate", 20, 20, 0x80000000u, 0, 24, under},
      {"fogged", 120, 20, 8, 0, 0, fogged},
      {"fogged, last candidate", 120, 20, 0x80000008u, 0, 8, fogged},
      {"hidden", 120, 70, 0x80000008u, 0, 8, hidden},
      {"terrain feature skipped", 160, 20, 8, 0, 0, nullptr},
      {"terrain feature with flag 4", 160, 20, 12, 0, 24, feature},
      {"nothing there", 190, 95, 0x80000008u, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GenUnit* found;
    EXPECT_EQ(Find(c.x, c.y, c.flags, &found, c.margin), c.code);
    EXPECT_EQ(found, c.found);
  }
  // Bit 31 of the mask shows every unit.
  view->SetPlayerLandscapeShow(0x80000000u);
  GenUnit* found;
  EXPECT_EQ(Find(120, 20, 8, &found), 24);
  EXPECT_EQ(found, fogged);
}

TEST_F(IsoViewPickTest, ParentsAndViewRectangleLists) {
  IsoViewUnit* parent = Unit({500, 500, 510, 510}, 1);
  IsoViewUnit* child = Unit({10, 10, 50, 50}, 2);
  child->SetParentID(parent->GetID());
  IsoViewUnit* loner = Unit({60, 10, 90, 50}, 3);
  child->SetAllVisibility(0);  // seen as its carrier is

  GenUnit* found;
  EXPECT_EQ(Find(20, 20, 8 | 1, &found), 24);
  EXPECT_EQ(found, parent);
  EXPECT_EQ(Find(20, 20, 8, &found), 24);
  EXPECT_EQ(found, child);

  const ZVLRect all{0, 0, 200, 100};
  GEUnitList* list = nullptr;
  EXPECT_TRUE(view->GetUnitListInViewRect(&all, 1, &list));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->FindID(parent->GetID()), parent);
  EXPECT_EQ(list->FindID(child->GetID()), nullptr);
  EXPECT_EQ(list->FindID(loner->GetID()), nullptr);
  delete list;

  list = nullptr;
  EXPECT_TRUE(view->GetUnitListInViewRect(&all, 0, &list));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->FindID(child->GetID()), child);
  EXPECT_EQ(list->FindID(loner->GetID()), loner);
  EXPECT_EQ(list->FindID(parent->GetID()), nullptr);
  delete list;

  // Flag 1 over units without parents makes no list.
  const ZVLRect right{55, 0, 200, 100};
  list = nullptr;
  EXPECT_FALSE(view->GetUnitListInViewRect(&right, 1, &list));
  EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace isoview

// ---- the pixel test through the view, on a unit with an image

namespace unitimg {
namespace {

class IsoViewPixelPickTest : public UnitImgTest {};

// A visible unit whose opaque pixel lies under the point answers 56; a
// point inside its rectangle but off its pixels answers 0.
TEST_F(IsoViewPixelPickTest, PixelTestGives56) {
  level->SetDrawList(new IsoDrawList(1500, 250));
  drawList = nullptr;
  Image(10).Set(IsoGenUnit::kSetDefault).Subset().Frame({ZVImageBuilder::Sprite(2)});
  Tile(2, 4, 4);
  Open();
  TestIsoUnit* unit = Unit(10, MapPos(3, 3, 0));
  ASSERT_NE(unit, nullptr);
  const ZVLRect rect{0, 0, 640, 480};
  IsoGameView view(1, &rect, 0, level.get(), false);
  view.SetPlayerLandscapeShow(0x80000000u);
  const ZVLRect r = unit->GetEnclosingRect();
  ASSERT_FALSE(ZVRect_IsEmpty(r));
  int32_t hits = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      GenUnit* found = nullptr;
      const int32_t code = view.FindUnitAtViewPt(x, y, &found, 0, 0);
      EXPECT_EQ(found, unit);
      EXPECT_EQ(code, Unit_PtInVisiblePixel(unit, x, y) ? 56 : 0);
      hits += code == 56;
    }
  EXPECT_GT(hits, 0);
}

}  // namespace
}  // namespace unitimg
