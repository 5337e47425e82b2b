// The isometric view's terrain: lit and fogged triangles per cell, the
// landscape buffer and its dirty rectangles, enclosing rectangles, the
// canopy and the Z buffer, seen through a recording render device.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "dclip.h"
#include "ge_level.h"
#include "isogameview.h"
#include "map_support.h"
#include "render_fixture.h"
#include "terrain_fixture.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvoffport.h"
#include "zvshader.h"

namespace terrain {
namespace {

using rendertest::InstallRecordingDevice;
using rendertest::RecordedTriangle;
using RecordingDevice = rendertest::RecordingRenderDevice;

// Vertices number one more than cells each way, so this map has 5 x 4 of them. At scale 1 a cell
// is 32 pixels wide and about 26.2 tall, so the flat map takes about 128 x 78 pixels and fits the
// default 160 x 120 view whole.
constexpr int32_t kW = 4, kH = 3;  // cells
// Turns a light byte into a shade: 237 becomes about 0.929.
constexpr float kOneOver255 = 0.003921569f;

// The corner a recorded vertex is, from its texture coordinates:
// c0 (0, 0), c1 (1, 0), c2 (1, 1), c3 (0, 1).
int Corner(const ShaderVertex& v) {
  // Compares exactly with zero: any other coordinate counts as the far side, so this holds only
  // for vertices at a cell's own corners.
  if (v.v == 0.0f) return v.u == 0.0f ? 0 : 1;
  return v.u == 0.0f ? 3 : 2;
}

// Keeps the recorded order, so comparing the result checks the order of the vertices as well as
// which corners were taken.
std::array<int, 3> Corners(const RecordedTriangle& t) {
  return {Corner(t.v[0]), Corner(t.v[1]), Corner(t.v[2])};
}

ZVLRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }

// Holds a recording device, a level and a view over it. A test builds its view with MakeView,
// since SetUp makes only the device and the level, and then reads what the device recorded.
class LandscapeTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // The device is installed before any view is made, because a view on a device of base type 1
    // asks it for a viewport while being built.
    guard = std::make_unique<InstallRecordingDevice>();
    MakeLevel(kW, kH);
  }
  void TearDown() override {
    // The view goes first: it was given a bare pointer to the level, and on a device of base type
    // 1 its destructor hands the viewport back to the device.
    view.reset();
    level.reset();
    guard.reset();
    TerrainTest::TearDown();
  }

  // A flat w x h map whose light bytes come from the level's default light;
  // every vertex seen by player 0.
  void MakeLevel(int32_t w, int32_t h) {
    // The old view points to the old level, so it must go before that level is replaced. A test
    // that calls this again has to call MakeView again too.
    view.reset();
    // The level takes its size in world units, 32 to a cell: 4 x 3 cells are 128 x 96.
    level = std::make_unique<GE_Level>(w * 32, h * 32, kTerrainImage, nullptr);
    // Borrowed from the level, so the pointer is good only until the next MakeLevel or the
    // teardown.
    map = level->GetMap();
    map->CalculateIntensities(&level->GetLight(), nullptr);
    // The loops include w and h because visibility belongs to vertices, not cells.
    for (int32_t y = 0; y <= h; ++y)
      for (int32_t x = 0; x <= w; ++x) map->SetVisibilityFlags(x, y, 1);
    // Setting the flags records vertices as changed. The record is emptied so that a test sees
    // only the changes it makes itself.
    map->ClearVisibilityChanged();
  }
  // A failed ASSERT leaves only this helper; the calling test carries on. Without a loaded table,
  // cells are drawn in flat colour 0.
  void LoadTextures() {
    ASSERT_TRUE(map->TextureTable().Load(nullptr));
    map->SetAllTexturesToSetID(MapTextureTable::kFirstSet + static_cast<uint32_t>(PureSet(1)));
  }
  void MakeView(int32_t options, ZVLRect rect = Rect(0, 0, 160, 120)) {
    // Destroys the old view before the new one is built, so two views never exist side by side on
    // the same device.
    view.reset();
    view = std::make_unique<IsoGameView>(1, &rect, options, level.get(), false);
  }
  RecordingDevice& Device() { return guard->device; }

  // The two triangles of one cell drawn with DrawMap, origin (ox, oy).
  std::vector<RecordedTriangle> DrawCell(int32_t x, int32_t y, int32_t ox = 0, int32_t oy = 0) {
    // Drops what earlier drawing recorded, so the result holds the triangles of this cell alone.
    Device().Forget();
    // Cell rectangles include their right and bottom, so equal edges mean one cell, not an empty
    // area.
    ZVLRect cells{x, y, x, y};
    const ZVLRect origin{ox, oy, ox + 160, oy + 120};
    const ZVLRect clip{0, 0, 160, 120};
    view->DrawMap(&cells, &origin, &clip);
    return Device().triangles;
  }

  // Pixels per cell across; Sy is pixels per cell down and Sz the pixels a vertex rises for each
  // unit of height.
  float Sx() const { return view->Projection().sx; }
  float Sy() const { return view->Projection().sy; }
  float Sz() const { return view->Projection().sz; }
  // The projection written plainly, truncated toward zero.
  int32_t PX(int32_t x) const { return static_cast<int32_t>(static_cast<float>(x) * Sx()); }
  // Height lifts a vertex, so it is subtracted. The cast truncates toward zero, which for a point
  // above the view's top rounds down the screen: -36.7 gives -36.
  int32_t PY(int32_t x, int32_t y) const {
    // Heights are fixed point with 16 fraction bits: 1.5 is stored as 98304, and 98304 / 65536
    // gives 1.5 back.
    const float z = static_cast<float>(map->Vertex(x, y)->height.v) / 65536.0f;
    return static_cast<int32_t>(static_cast<float>(y) * Sy() - z * Sz());
  }

  // Members are destroyed in reverse order, so this declaration order also takes the view down
  // first, then the level, then the device.
  std::unique_ptr<InstallRecordingDevice> guard;
  std::unique_ptr<GE_Level> level;
  Map* map = nullptr;
  std::unique_ptr<IsoGameView> view;
};

// ---------------------------------------------------------------- cells

TEST_F(LandscapeTest, CornerIntensityFromLightBaseLightAndFog) {
  struct Case {
    uint8_t baseLight;
    uint32_t mask;
    uint32_t visibility;
    float shade;
  };
  const float lit = 237 * kOneOver255;
  // A base light of 0 takes the level's ambient 0.4; a base light of 51 gives 51 / 255 = 0.2 in
  // its place, not on top of it. The sum is not capped at 1: 0.929 + 0.4 is about 1.329. A corner
  // sharing no bit with the mask gets 0.001 whatever its light.
  const Case cases[] = {
      {0, 1, 1, lit + 0.4f},           // the level's ambient light
      {51, 1, 1, lit + 0.2f},          // the cell's own base light
      {0, 2, 1, 0.001f},               // seen by another player only
      {0, 0x80000000u, 0, lit + 0.4f},  // bit 31 shows everything
      {0, 6, 4, lit + 0.4f},           // any shared player bit
  };
  MakeView(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << int{c.baseLight} << " mask " << c.mask);
    // The expected shades are worked out from 237, so a change of the default light shows up here
    // first.
    ASSERT_EQ(map->Vertex(1, 1)->light, 237);  // flat, default light
    // Only the low byte is the light. The upper bits are filled to show that they do not reach the
    // shade.
    map->Cell(1, 1)->baseLight = 0xABCD00u | c.baseLight;
    // Vertices 1 to 2 each way are the four corners of cell (1, 1), so one expected shade serves
    // every recorded vertex.
    for (int32_t y = 1; y <= 2; ++y)
      for (int32_t x = 1; x <= 2; ++x) map->Vertex(x, y)->visibility = c.visibility;
    view->SetPlayerLandscapeShow(c.mask);
    const std::vector<RecordedTriangle> t = DrawCell(1, 1);
    ASSERT_EQ(t.size(), 2u);
    for (const RecordedTriangle& tri : t)
      for (const ShaderVertex& v : tri.v) EXPECT_FLOAT_EQ(v.shade, c.shade);
  }
}

TEST_F(LandscapeTest, CornersProjectWithHeightAndOrigin) {
  MakeView(0);
  zvFixed h;
  h = 1.5;
  // Vertex (2, 2) is corner c2 of cell (1, 1), the one corner that both triangles of this even
  // cell share besides c0.
  map->Vertex(2, 2)->height = h;
  // The origin is subtracted, so x moves by -10 and y by +7. The raised corner lands at x = 64 -
  // 10 = 54 and y of about 52.4 - 27.5 + 7 = 31.9.
  const std::vector<RecordedTriangle> t = DrawCell(1, 1, 10, -7);
  ASSERT_EQ(t.size(), 2u);
  for (const RecordedTriangle& tri : t) {
    for (const ShaderVertex& v : tri.v) {
      const int k = Corner(v);
      // Corners run clockwise from the top left: k = 2 gives vertex (2, 2) and k = 3 gives vertex
      // (1, 2).
      const int32_t vx = 1 + (k == 1 || k == 2), vy = 1 + (k >= 2);
      const float z = vx == 2 && vy == 2 ? 1.5f : 0.0f;
      SCOPED_TRACE(k);
      EXPECT_FLOAT_EQ(v.x, static_cast<float>(vx) * Sx() - 10.0f);
      EXPECT_FLOAT_EQ(v.y, static_cast<float>(vy) * Sy() - z * Sz() + 7.0f);
      // Height moves the vertex up the screen only; the depth handed to the device stays 0.
      EXPECT_EQ(v.z, 0.0f);
    }
  }
}

// Which corners each triangle takes, and which are drawn black.
TEST_F(LandscapeTest, ChessboardTriangulationAndBlackUnexploredTriangles) {
  struct Case {
    int32_t x, y;
    uint32_t unseen;  // bit k: corner ck unseen
    std::array<int, 3> a;
    uint32_t aFlags;
    std::array<int, 3> b;
    uint32_t bFlags;
  };
  // Cells whose x + y is even are split from c0 to c2, odd ones from c1 to c3, so the diagonals of
  // neighbouring cells alternate.
  const std::array<int, 3> even1{0, 1, 2}, even2{0, 2, 3}, odd1{0, 1, 3}, odd2{1, 2, 3};
  // A triangle turns black only when all three of its corners are unseen. Unseen 7 means c0, c1
  // and c2: in an even cell that blackens triangle 0-1-2 and leaves 0-2-3, which still has c3. In
  // an odd cell the same 7 blackens neither, since both triangles hold c3.
  const Case cases[] = {
      {0, 0, 0, even1, 3, even2, 3},   {2, 2, 15, even1, 0, even2, 0},  {0, 0, 7, even1, 0, even2, 3},
      {0, 0, 13, even1, 3, even2, 0},  {1, 0, 7, odd1, 3, odd2, 3},    {1, 0, 11, odd1, 0, odd2, 3},
      {1, 0, 14, odd1, 3, odd2, 0},    {1, 0, 15, odd1, 0, odd2, 0},
  };
  // Untextured triangles are flat colour 0 as well, so without textures a black triangle could not
  // be told from a seen one.
  LoadTextures();
  MakeView(0);
  // One vertex's light serves for all corners because the map is flat.
  const float lit = map->Vertex(0, 0)->light * kOneOver255 + 0.4f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y << " unseen " << c.unseen);
    for (int k = 0; k < 4; ++k) {
      const int32_t vx = c.x + (k == 1 || k == 2), vy = c.y + (k >= 2);
      // All four corners are written for every case, so nothing an earlier case left on the same
      // cell carries over.
      map->Vertex(vx, vy)->visibility = (c.unseen >> k & 1) ? 0 : 1;
    }
    const std::vector<RecordedTriangle> t = DrawCell(c.x, c.y);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(Corners(t[0]), c.a);
    EXPECT_EQ(Corners(t[1]), c.b);
    EXPECT_EQ(t[0].flags, c.aFlags);
    EXPECT_EQ(t[1].flags, c.bFlags);
    for (const RecordedTriangle& tri : t) {
      if (tri.flags == 3) {
        EXPECT_EQ(tri.texture, map->TextureTable().GetTexture(&map->Cell(c.x, c.y)->texture));
        EXPECT_NE(tri.texture, nullptr);
      } else {
        EXPECT_EQ(tri.colour, 0u);
      }
      // A drawn triangle keeps its unseen corners dim, not black.
      for (const ShaderVertex& v : tri.v) EXPECT_FLOAT_EQ(v.shade, (c.unseen >> Corner(v) & 1) ? 0.001f : lit);
    }
  }
}

TEST_F(LandscapeTest, CellsWithoutTextureAreFlatColourZero) {
  MakeView(0);  // the texture table never loaded
  // All corners are seen here, so the flat colour comes from the missing texture and not from fog.
  const std::vector<RecordedTriangle> t = DrawCell(1, 2);
  ASSERT_EQ(t.size(), 2u);
  for (const RecordedTriangle& tri : t) {
    EXPECT_EQ(tri.flags, 0u);
    EXPECT_EQ(tri.colour, 0u);
  }
}

TEST_F(LandscapeTest, DrawMapLimitsCellsToTheMapAndWalksRowsLeftToRight) {
  MakeView(0);
  Device().Forget();
  ZVLRect cells{0, 0, 100, 100};
  const ZVLRect origin{0, 0, 160, 120};
  const ZVLRect clip{3, 4, 50, 60};
  view->DrawMap(&cells, &origin, &clip);
  // DrawMap writes the limited rectangle back into the caller's cells: 100 becomes 3 across and 2
  // down.
  EXPECT_EQ(cells.right, kW - 1);
  EXPECT_EQ(cells.bottom, kH - 1);
  ASSERT_EQ(Device().clips.size(), 1u);
  EXPECT_EQ(Device().clips[0].left, 3);
  EXPECT_EQ(Device().clips[0].bottom, 60);
  const std::vector<RecordedTriangle>& t = Device().triangles;
  // Two triangles for each of the 12 cells make 24.
  ASSERT_EQ(t.size(), static_cast<size_t>(2 * kW * kH));
  for (int32_t i = 0; i < kW * kH; ++i) {
    // Triangle A of each cell holds c0 first.
    const ShaderVertex& c0 = t[static_cast<size_t>(2 * i)].v[0];
    // The i-th cell is column i % 4 of row i / 4: i = 6 is cell (2, 1), whose first triangle is
    // number 12.
    EXPECT_FLOAT_EQ(c0.x, static_cast<float>(i % kW) * Sx());
    EXPECT_FLOAT_EQ(c0.y, static_cast<float>(i / kW) * Sy());
  }
}

// ---------------------------------------------------------------- enclosing rectangles

TEST_F(LandscapeTest, CellEnclosingRectInsideAndOutsideTheMap) {
  MakeView(0);
  zvFixed low;
  low = -1.0;
  // A lower vertex is drawn further down the screen, so the bottom edge must follow this vertex
  // and not the flat outline.
  map->Vertex(kW, kH)->height = low;  // the last vertex reaches lowest
  ZVLRect r{};
  ASSERT_TRUE(view->GetMapCellEnclosingRect(kW - 1, kH - 1, &r));
  EXPECT_EQ(r.left, PX(kW - 1));
  EXPECT_EQ(r.top, PY(kW - 1, kH - 1));
  // Right and bottom are exclusive, so one pixel is added to take in the last vertex itself.
  EXPECT_EQ(r.right, PX(kW) + 1);
  EXPECT_EQ(r.bottom, PY(kW, kH) + 1);
  // One cell past each side. Column kW and row kH have vertices but no cells, so they are refused
  // too.
  for (const auto& [x, y] : {std::pair{kW, 0}, std::pair{0, kH}, std::pair{-1, 0}, std::pair{0, -1}}) {
    EXPECT_FALSE(view->GetMapCellEnclosingRect(x, y, &r)) << x << "," << y;
  }
}

TEST_F(LandscapeTest, NeighbourRectTakesOnlyVerticesInTheMap) {
  MakeView(0);
  zvFixed high;
  high = 2.0;
  map->Vertex(1, 0)->height = high;
  ZVLRect r{};
  // The rectangle spans the vertices one step around the given one. At (0, 0) the row and column
  // at -1 are left out, which leaves vertices 0 to 1 each way.
  ASSERT_TRUE(view->GetMapCellEnclosingNeighborRect(0, 0, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, PY(1, 0));  // lifted above the view's top
  EXPECT_LT(r.top, 0);
  EXPECT_EQ(r.right, PX(1) + 1);
  EXPECT_EQ(r.bottom, PY(0, 1) + 1);
  // At the last vertex the step beyond the map is dropped, leaving columns 3 to 4 and rows 2 to 3.
  ASSERT_TRUE(view->GetMapCellEnclosingNeighborRect(kW, kH, &r));
  EXPECT_EQ(r.left, PX(kW - 1));
  EXPECT_EQ(r.right, PX(kW) + 1);
  EXPECT_EQ(r.top, PY(kW, kH - 1));
  EXPECT_EQ(r.bottom, PY(kW, kH) + 1);
}

// Beyond 50,000 pixels the rectangle must still come from the vertices.
TEST_F(LandscapeTest, NeighbourRectOnAViewWiderThanFiftyThousandPixels) {
  // 1600 cells of 32 pixels make 51,200 pixels, and vertex 1589 lies at 50,848. A search for the
  // smallest edge that started from 50,000 would never take it.
  MakeLevel(1600, 1);
  MakeView(0);
  ZVLRect r{};
  ASSERT_TRUE(view->GetMapCellEnclosingNeighborRect(1590, 0, &r));
  EXPECT_EQ(r.left, PX(1589));
  EXPECT_GT(r.left, 50000);
  EXPECT_EQ(r.right, PX(1591) + 1);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, PY(0, 1) + 1);
}

TEST_F(LandscapeTest, AreaEnclosingRect) {
  MakeView(0);
  struct Case {
    ZVLRect vertices;
    bool taken;
    ZVLRect expected;
  };
  // These rectangles hold vertex indices, with right and bottom included. A last index past the
  // map is cut to 4 and 3, while a negative first index or a reversed rectangle is refused.
  const Case cases[] = {
      {{1, 1, 2, 2}, true, {PX(1), PY(1, 1), PX(2) + 1, PY(2, 2) + 1}},
      {{0, 0, 100, 100}, true, {0, 0, PX(kW) + 1, PY(0, kH) + 1}},  // limited to W and H
      {{0, -1, 2, 2}, false, {}},                                    // a negative first row
      {{-1, 0, 2, 2}, false, {}},
      {{2, 2, 1, 1}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vertices.left << "," << c.vertices.top);
    ZVLRect v = c.vertices;
    // The sevens show that a refused call leaves the result as it was.
    ZVLRect r{7, 7, 7, 7};
    EXPECT_EQ(view->GetMapAreaEnclosingRect(&v, &r), c.taken);
    const ZVLRect want = c.taken ? c.expected : ZVLRect{7, 7, 7, 7};
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
              std::vector<int32_t>({want.left, want.top, want.right, want.bottom}));
  }
}

// ---------------------------------------------------------------- the buffer

TEST_F(LandscapeTest, BufferOnlyWithOptionBitZero) {
  MakeView(0);
  EXPECT_EQ(view->LandscapeBuffer(), nullptr);
  EXPECT_EQ(view->LandscapeDirtyRects(), nullptr);

  MakeView(GameView::kKeepLandscapeBuffer, Rect(100, 50, 260, 170));
  ZVOffport* buffer = view->LandscapeBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetWidth(), 160);
  EXPECT_EQ(buffer->GetHeight(), 120);
  EXPECT_EQ(buffer->GetDepth(), 16);
  EXPECT_NE(buffer->GetSurfacePtr(), nullptr);
  ASSERT_NE(view->LandscapeDirtyRects(), nullptr);
  const ZVLRect max = view->LandscapeDirtyRects()->GetMax();
  EXPECT_EQ(std::vector<int32_t>({max.left, max.top, max.right, max.bottom}), std::vector<int32_t>({0, 0, 160, 120}));
  EXPECT_TRUE(view->LandscapeInvalid());

  // The same size keeps it; a new view size makes another.
  EXPECT_TRUE(view->AllocateLandscapeBuffer());
  // The pointer must be the same: allocating again at an unchanged size keeps the buffer and its
  // pixels.
  EXPECT_EQ(view->LandscapeBuffer(), buffer);
  const ZVLRect wider{100, 50, 300, 170};
  // Setting the area alone is not what the test relies on; ResizeCache then brings the buffer to
  // the new width, 300 - 100 = 200.
  view->ViewArea(&wider);
  EXPECT_TRUE(view->ResizeCache());
  ASSERT_NE(view->LandscapeBuffer(), nullptr);
  EXPECT_EQ(view->LandscapeBuffer()->GetWidth(), 200);

  view->ReleaseCache();
  EXPECT_EQ(view->LandscapeBuffer(), nullptr);
  EXPECT_EQ(view->LandscapeDirtyRects(), nullptr);
  EXPECT_TRUE(view->LandscapeInvalid());
}

TEST_F(LandscapeTest, LandscapeBufferingTurnsTheBufferOnAndOff) {
  MakeView(0);
  EXPECT_TRUE(view->LandscapeBuffering(1));
  ASSERT_NE(view->LandscapeBuffer(), nullptr);
  // Turning the buffer on also renders it at once, so no separate fill is needed. The whole map
  // fits the view, hence all 24 triangles.
  EXPECT_FALSE(view->LandscapeInvalid());
  EXPECT_EQ(Device().triangles.size(), static_cast<size_t>(2 * kW * kH));
  EXPECT_FALSE(view->LandscapeBuffering(1));  // already on
  EXPECT_TRUE(view->LandscapeBuffering(0));
  EXPECT_EQ(view->LandscapeBuffer(), nullptr);
  EXPECT_FALSE(view->AllocateCache());  // stays off
}

TEST_F(LandscapeTest, FillRendersTheWholeBufferIntoItAndRestoresTheTarget) {
  ZVOffport screen(16, 16, 3);
  // A target other than the buffer makes it visible whether the fill puts back the one it found.
  Device().target = &screen;
  MakeView(GameView::kKeepLandscapeBuffer, Rect(100, 50, 260, 170));
  view->ForceViewPos(16, 10);
  ASSERT_TRUE(view->FillLandscapeBuffer());
  EXPECT_FALSE(view->LandscapeInvalid());
  EXPECT_EQ(Device().target, &screen);
  EXPECT_EQ(Device().begins, 1);
  EXPECT_EQ(Device().ends, 1);
  ASSERT_FALSE(Device().triangles.empty());
  for (const RecordedTriangle& t : Device().triangles) EXPECT_EQ(t.target, view->LandscapeBuffer());
  ASSERT_EQ(Device().clips.size(), 1u);
  EXPECT_EQ(Device().clips[0].right, 160);
  EXPECT_EQ(Device().clips[0].bottom, 120);
  // Buffer coordinates: vertex (1, 1) lies at its view point less the view
  // position.
  bool found = false;
  // Looks for one vertex at (32 - 16, 26.2 - 10), about (16, 16.2). The view's place on the
  // screen, (100, 50), must not enter into it.
  for (const RecordedTriangle& t : Device().triangles)
    for (const ShaderVertex& v : t.v)
      found |= v.x == Sx() - 16.0f && v.y == Sy() - 10.0f;
  EXPECT_TRUE(found);
}

// Through the software device: seen textured terrain lands in the buffer
// over the map's outline and nowhere else; unexplored terrain is black.
TEST_F(LandscapeTest, SoftwareDeviceFillsTheMapsOutline) {
  LoadTextures();
  MakeView(GameView::kKeepLandscapeBuffer);
  ZVOffport* buffer = view->LandscapeBuffer();
  ASSERT_NE(buffer, nullptr);
  InitShaders(0);
  ZVSoftwareRenderDevice software(nullptr, nullptr, nullptr);
  // The software device is local to this test, so the global has to point back at the recording
  // device before the test ends.
  gpRenderDevice = &software;
  const int32_t mapRight = PX(kW), mapBottom = PY(0, kH);
  const auto pixel = [&](int32_t x, int32_t y) {
    uint16_t p = 0;
    std::memcpy(&p, buffer->GetSurfacePtr(x, y), 2);
    return p;
  };
  // The vertices are seen by player 0 only, so mask 1 shows the whole map and mask 2 none of it.
  for (const uint32_t mask : {1u, 2u}) {
    SCOPED_TRACE(mask);
    buffer->FillRect(0, 0, 160, 120, 0);
    view->SetPlayerLandscapeShow(mask);
    ASSERT_TRUE(view->FillLandscapeBuffer());
    int32_t lit = 0;
    for (int32_t y = 0; y < 120; ++y) {
      for (int32_t x = 0; x < 160; ++x) {
        // Column mapRight and row mapBottom are left out of both checks: the lower edge falls at
        // about 78.6, so row 78 is only partly covered.
        if (x > mapRight || y > mapBottom) {
          ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
        } else if (x < mapRight && y < mapBottom) {
          lit += pixel(x, y) != 0;
        }
      }
    }
    // Every pixel inside the outline must be lit, 128 * 78 = 9984 of them, so a gap between
    // triangles fails as well.
    EXPECT_EQ(lit, mask == 1 ? mapRight * mapBottom : 0);
  }
  gpRenderDevice = &Device();
  ShutdownShaders();
}

// Bright sand in strong light (1.8) through the software device: every
// channel grows or stops at its maximum, so no pixel of the buffer turns
// bluer than it is red, as the texture never is (green's carry into red
// and red's wrap used to leave blue-black speckle).
TEST_F(LandscapeTest, BrightSandInStrongLightKeepsItsHue) {
  MakeLevel(8, 8);  // wider and taller than the view
  LoadTextures();
  MakeView(GameView::kKeepLandscapeBuffer);
  ZVOffport* buffer = view->LandscapeBuffer();
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->GetPixFormat(), 3);
  // Sand from 0xC0A870 to 0xFFD098 in a pattern: red always above blue.
  for (int32_t y = 0; y < map->CellYCount(); ++y) {
    for (int32_t x = 0; x < map->CellXCount(); ++x) {
      ZVOffport* texture = map->TextureTable().GetTexture(&map->Cell(x, y)->texture);
      ASSERT_NE(texture, nullptr);
      ASSERT_TRUE(texture->Lock());
      for (int32_t ty = 0; ty < texture->GetHeight(); ++ty)
        for (int32_t tx = 0; tx < texture->GetWidth(); ++tx) {
          // Red runs from 192 to 255 and blue from 112 to 152. Cut to five bits, the lowest red is
          // 24 and the highest blue 19, so the order survives the packing.
          const uint32_t r = 0xC0 + (tx * 2 + ty) % 64, g = 0xA8 + (tx + ty * 3) % 41, b = 0x70 + (tx * ty) % 41;
          const uint16_t p = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
          std::memcpy(texture->GetSurfacePtr(tx, ty), &p, 2);
        }
      texture->Unlock();
      map->Cell(x, y)->baseLight = 204;  // 0.8 over the full vertex light
    }
  }
  // Replaces the light worked out by MakeLevel with the full 255, which is 1.0; with the cell's
  // 0.8 that makes 1.8.
  for (int32_t y = 0; y <= map->CellYCount(); ++y)
    for (int32_t x = 0; x <= map->CellXCount(); ++x) map->Vertex(x, y)->light = 255;
  InitShaders(0);
  ZVSoftwareRenderDevice software(nullptr, nullptr, nullptr);
  gpRenderDevice = &software;
  buffer->FillRect(0, 0, 160, 120, 0);
  ASSERT_TRUE(view->FillLandscapeBuffer());
  int32_t bluer = 0, drawn = 0;
  for (int32_t y = 0; y < 120; ++y) {
    for (int32_t x = 0; x < 160; ++x) {
      uint16_t p = 0;
      std::memcpy(&p, buffer->GetSurfacePtr(x, y), 2);
      drawn += p != 0;
      // Red and blue both have five bits, so they compare directly. Every bluer pixel is counted,
      // but only the first five are printed.
      if ((p & 31) > (p >> 11) && bluer++ < 5) ADD_FAILURE() << std::hex << "0x" << p << " at " << std::dec << x << "," << y;
    }
  }
  EXPECT_EQ(bluer, 0);
  // The 8 x 8 map covers the view, so all 19,200 pixels must be drawn; an empty buffer would
  // otherwise pass the hue check.
  EXPECT_EQ(drawn, 160 * 120);
  gpRenderDevice = &Device();
  ShutdownShaders();
}

TEST_F(LandscapeTest, RefusedTargetLeavesTheBufferAlone) {
  MakeView(GameView::kKeepLandscapeBuffer);
  ZVOffport* buffer = view->LandscapeBuffer();
  ASSERT_NE(buffer, nullptr);
  // Sized by the row bytes, so any padding at the end of the rows is compared too.
  const size_t bytes = static_cast<size_t>(buffer->GetRowbytes()) * 120;
  std::memset(buffer->GetSurfacePtr(), 0x5A, bytes);
  const std::vector<uint8_t> before(buffer->GetSurfacePtr(), buffer->GetSurfacePtr() + bytes);
  Device().refuseTargets = true;
  const ZVLRect r{0, 0, 160, 120};
  EXPECT_FALSE(view->FillLandscapeBuffer(&r));
  EXPECT_TRUE(Device().triangles.empty());
  EXPECT_EQ(Device().begins, 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer->GetSurfacePtr(), buffer->GetSurfacePtr() + bytes), before);
  EXPECT_FALSE(view->FillLandscapeBuffer());
  EXPECT_FALSE(view->LandscapeInvalid());  // cleared all the same
}

// Dirty areas are rendered one by one, each clipped to itself; an invalid
// landscape is rendered whole and the list emptied.
TEST_F(LandscapeTest, RefreshRendersDirtyAreasOrTheWholeBuffer) {
  MakeView(GameView::kKeepLandscapeBuffer);
  view->ForceViewPos(8, 0);
  // A new view starts with its landscape invalid, so the first refresh renders everything.
  view->RefreshLandscapeBuffer();
  EXPECT_FALSE(view->LandscapeInvalid());
  EXPECT_EQ(Device().triangles.size(), static_cast<size_t>(2 * kW * kH));

  Device().Forget();
  const ZVLRect a{40, 10, 60, 20};  // view coordinates
  // The list keeps buffer coordinates: with the view at (8, 0) the area from 40 to 60 is stored as
  // 32 to 52.
  view->InvalidateLandscapeViewRect(&a, gDrawPage);
  URectList* dirty = view->LandscapeDirtyRects();
  ASSERT_EQ(dirty->GetCount(gDrawPage), 1);
  view->RefreshLandscapeBuffer();
  EXPECT_EQ(dirty->GetCount(gDrawPage), 0);
  ASSERT_EQ(Device().clips.size(), 1u);
  const ZVLRect& clip = Device().clips[0];
  EXPECT_EQ(std::vector<int32_t>({clip.left, clip.top, clip.right, clip.bottom}),
            std::vector<int32_t>({32, 10, 52, 20}));
  EXPECT_FALSE(Device().triangles.empty());
  // Only cells near the dirty area are drawn, not the whole map under a small clip.
  EXPECT_LT(Device().triangles.size(), static_cast<size_t>(2 * kW * kH));

  Device().Forget();
  view->InvalidateLandscapeViewRect(&a, gDrawPage);
  // With both a dirty area and an invalid landscape waiting, the whole render wins and happens
  // once.
  view->InvalidateLandscapeBuffer();
  view->RefreshLandscapeBuffer();
  EXPECT_EQ(dirty->GetCount(gDrawPage), 0);
  ASSERT_EQ(Device().clips.size(), 1u);
  EXPECT_EQ(Device().clips[0].right, 160);
}

// A vertex whose fog changed dirties the area around it in the buffer (in
// buffer coordinates) and on the screen (in display coordinates).
TEST_F(LandscapeTest, ChangedVerticesInvalidateTheirAreas) {
  MakeView(GameView::kKeepLandscapeBuffer, Rect(100, 50, 260, 170));
  view->ForceViewPos(8, 4);
  // Empties what making and moving the view may have queued, so the count of one below comes from
  // the changed vertex.
  view->GetUpdateRects()->ClearAll();
  // The flags go from 1 to 2; that difference is what puts the vertex on the changed list.
  map->SetVisibilityFlags(2, 2, 2);
  ASSERT_EQ(map->VisibilityChanged().size(), 1u);
  view->InvalidateChangedLandscape();

  ZVLRect around{};
  view->GetMapCellEnclosingNeighborRect(2, 2, &around);
  URectList* dirty = view->LandscapeDirtyRects();
  ASSERT_EQ(dirty->GetCount(gDrawPage), 1);
  const ZVLRect* d = dirty->GetRect(0, gDrawPage);
  // The neighbour rectangle is in view coordinates. Less the position (8, 4) it gives buffer
  // coordinates: the left vertex at 32 becomes 24. Adding the view's corner (100, 50) gives 124 on
  // the screen.
  EXPECT_EQ(std::vector<int32_t>({d->left, d->top, d->right, d->bottom}),
            std::vector<int32_t>({around.left - 8, around.top - 4, around.right - 8, around.bottom - 4}));
  URectList* screen = view->GetUpdateRects();
  ASSERT_EQ(screen->GetCount(gDrawPage), 1);
  const ZVLRect* s = screen->GetRect(0, gDrawPage);
  EXPECT_EQ(std::vector<int32_t>({s->left, s->top, s->right, s->bottom}),
            std::vector<int32_t>({around.left - 8 + 100, around.top - 4 + 50, around.right - 8 + 100,
                                  around.bottom - 4 + 50}));
}

TEST_F(LandscapeTest, LandscapeViewRectIsClippedToTheVisibleArea) {
  MakeView(GameView::kKeepLandscapeBuffer);
  view->ForceViewPos(20, 30);
  const ZVLRect r{0, 0, 50, 40};
  view->InvalidateLandscapeViewRect(&r, gDrawPage);
  const ZVLRect* d = view->LandscapeDirtyRects()->GetRect(0, gDrawPage);
  ASSERT_NE(d, nullptr);
  // The view shows x from 20 and y from 30, so 0 to 50 by 0 to 40 is cut to 20 to 50 by 30 to 40,
  // then moved by the position to 0 to 30 by 0 to 10.
  EXPECT_EQ(std::vector<int32_t>({d->left, d->top, d->right, d->bottom}), std::vector<int32_t>({0, 0, 30, 10}));
}

TEST_F(LandscapeTest, InvalidatedOnlyByItsOwnLevelOrMap) {
  MakeView(GameView::kKeepLandscapeBuffer);
  GE_Level other(64, 64, 0, nullptr);
  struct Case {
    // A plain function pointer, which works because the lambdas capture nothing; each one picks
    // the level or the map overload.
    void (*invalidate)(IsoGameView*, GE_Level* own, GE_Level* other);
    bool invalid;
  };
  const Case cases[] = {
      {[](IsoGameView* v, GE_Level* own, GE_Level*) { v->InvalidateLandscapeBuffer(own); }, true},
      {[](IsoGameView* v, GE_Level*, GE_Level* o) { v->InvalidateLandscapeBuffer(o); }, false},
      {[](IsoGameView* v, GE_Level*, GE_Level*) { v->InvalidateLandscapeBuffer(static_cast<GE_Level*>(nullptr)); },
       false},
      {[](IsoGameView* v, GE_Level* own, GE_Level*) { v->InvalidateLandscapeBuffer(own->GetMap()); }, true},
      {[](IsoGameView* v, GE_Level*, GE_Level* o) { v->InvalidateLandscapeBuffer(o->GetMap()); }, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Filling clears the invalid flag, so each case starts from a valid landscape.
    view->FillLandscapeBuffer();
    ASSERT_FALSE(view->LandscapeInvalid());
    cases[i].invalidate(view.get(), level.get(), &other);
    EXPECT_EQ(view->LandscapeInvalid(), cases[i].invalid) << i;
  }
}

// ---------------------------------------------------------------- Z buffer, canopy, other devices

TEST_F(LandscapeTest, ZBufferFollowsTheViewSize) {
  MakeView(0);
  ZVOffport* z = view->GetZBuffer();
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->GetDepth(), 32);
  EXPECT_EQ(z->GetWidth(), 160);
  EXPECT_EQ(view->GetZBuffer(), z);
  const ZVLRect taller{0, 0, 160, 200};
  // No call to resize the cache is needed here: GetZBuffer itself notices that the view's size has
  // changed.
  view->ViewArea(&taller);
  ZVOffport* z2 = view->GetZBuffer();
  ASSERT_NE(z2, nullptr);
  EXPECT_EQ(z2->GetHeight(), 200);
}

// Nothing calls it, but it must cover exactly the flat outline of every
// cell whose top-left vertex the mask has not seen.
TEST_F(LandscapeTest, CanopyCoversUnseenCellsInBlack) {
  MakeView(0);
  ZVOffport port(160, 120, 3);
  port.FillRect(0, 0, 160, 120, 0xFFFF);
  // Vertex (1, 1) is a corner of four cells but the top left of only one, so only cell (1, 1) may
  // turn black.
  map->Vertex(1, 1)->visibility = 0;
  // Drawing obeys the current clip, so it is saved here, opened to the whole port, and put back at
  // the end.
  PushDClip();
  const ZVLRect all{0, 0, 160, 120};
  SetDClip(&all);
  ZVLRect cells{0, 0, kW - 1, kH - 1};
  const ZVLRect origin{4, 2, 164, 122};
  view->DrawCanopy(&port, &cells, &origin, nullptr);
  // Cell (1, 1) less the origin (4, 2) covers x from 32 - 4 = 28 to 60 and y from 24 to 50, with
  // both lower right edges exclusive.
  const int32_t top = static_cast<int32_t>(1.0f * Sy() - 2.0f), bottom = static_cast<int32_t>(2.0f * Sy() - 2.0f);
  for (int32_t y = 0; y < 120; ++y) {
    for (int32_t x = 0; x < 160; ++x) {
      uint16_t p = 0;
      std::memcpy(&p, port.GetSurfacePtr(x, y), 2);
      const bool covered = x >= 28 && x < 60 && y >= top && y < bottom;
      ASSERT_EQ(p, covered ? 0 : 0xFFFF) << x << "," << y;
    }
  }
  // Bit 31 shows everything.
  port.FillRect(0, 0, 160, 120, 0xFFFF);
  view->SetPlayerLandscapeShow(0x80000000u);
  view->DrawCanopy(&port, &cells, &origin, nullptr);
  uint16_t p = 0;
  std::memcpy(&p, port.GetSurfacePtr(40, top), 2);
  EXPECT_EQ(p, 0xFFFF);
  PopDClip();
}

// A device of base type 1 has a viewport per view and renders into the
// shared secondary offport, which the view never releases.
TEST_F(LandscapeTest, DeviceOfBaseTypeOneUsesViewportAndSecondaryOffport) {
  ZVOffport* secondary = new ZVOffport(160, 120, 3);
  ZVOffport* const saved = gpSecondaryOffport;
  gpSecondaryOffport = secondary;
  // The type must be set before MakeView, since the viewport is made and the shared offport taken
  // when the view is built.
  Device().baseType = 1;
  ZVOffport screen(16, 16, 3);
  Device().target = &screen;
  MakeView(GameView::kKeepLandscapeBuffer, Rect(100, 50, 260, 170));
  ASSERT_EQ(Device().viewportDescs.size(), 1u);
  const _Zv3DViewPortDesc& d = Device().viewportDescs[0];
  EXPECT_EQ(std::vector<int32_t>({d.left, d.top, d.width, d.height}), std::vector<int32_t>({100, 50, 160, 120}));
  // The viewport sits at the view's place on the screen, while its inner coordinates start at 0
  // and run to the view's size.
  EXPECT_EQ(std::vector<float>({d.x, d.y, d.w, d.h, d.minZ, d.maxZ}),
            std::vector<float>({0.0f, 0.0f, 160.0f, 120.0f, 0.0f, 1.0f}));
  EXPECT_EQ(view->LandscapeBuffer(), secondary);
  EXPECT_TRUE(view->LandscapeInvalid());

  view->FillLandscapeBuffer();
  EXPECT_TRUE(Device().targetsAsked.empty());  // drawn where the device draws
  ASSERT_FALSE(Device().viewportsSet.empty());
  EXPECT_EQ(Device().viewportsSet[0], &Device().viewportToken);

  // Destroying the view deletes its viewport but must leave the shared offport alone, which the
  // width read below relies on.
  view.reset();
  ASSERT_EQ(Device().viewportsDeleted.size(), 1u);
  EXPECT_EQ(Device().viewportsDeleted[0], &Device().viewportToken);
  EXPECT_EQ(secondary->GetWidth(), 160);  // still alive
  // The global is put back before the test gives up its own reference, so it never points at a
  // released offport.
  gpSecondaryOffport = saved;
  secondary->Release();
}

TEST_F(LandscapeTest, NoDeviceRendersNothing) {
  MakeView(GameView::kKeepLandscapeBuffer);
  gpRenderDevice = nullptr;
  EXPECT_FALSE(view->FillLandscapeBuffer());
  // As with a refused target, the flag is cleared although nothing was rendered.
  EXPECT_FALSE(view->LandscapeInvalid());
  ZVLRect cells{0, 0, 1, 1};
  const ZVLRect origin{}, clip{0, 0, 160, 120};
  view->DrawMap(&cells, &origin, &clip);
  // The recording device is put back before TearDown destroys the view.
  gpRenderDevice = &Device();
}

}  // namespace
}  // namespace terrain
