// The overhead view's terrain: terrain textures averaged into the MIP
// column, one block per cell at every cell size, the fog of war, and the
// landscape buffer filled whole, blitted and re-rendered where vertices
// changed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ge_level.h"
#include "log_capture.h"
#include "map_support.h"
#include "overhead_fixture.h"
#include "overheadgameview.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "urectlist.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"

namespace overhead {
namespace {

constexpr uint32_t kImage = 702;
constexpr int32_t kTileSize = 16;
constexpr uint16_t kFill = 0x1234;  // the test ports' pixels before drawing

// Pixel (x, y) of test tile `id`: the tile's low byte and the position;
// never 0 and never kFill for the tiles used here.
uint16_t TexPixel(uint32_t id, int32_t x, int32_t y) {
  return static_cast<uint16_t>((id & 0xFFu) << 8 | static_cast<uint32_t>(y) << 4 | static_cast<uint32_t>(x));
}

std::string TileBytes(uint32_t id) {
  ZVTestTileFields t;
  t.kind = ZVPixSprite::kSolid;
  t.width = t.height = kTileSize;
  t.rowBytes = 2 * kTileSize;
  t.flags = 1 | 4;  // two bytes per pixel, 5-6-5
  for (int32_t y = 0; y < kTileSize; ++y) {
    for (int32_t x = 0; x < kTileSize; ++x) {
      const uint16_t p = TexPixel(id, x, y);
      t.block.push_back(static_cast<uint8_t>(p & 0xFF));
      t.block.push_back(static_cast<uint8_t>(p >> 8));
    }
  }
  return ZVTestTileBytes(t);
}

// Block pixel (i, j) of tile `id` cut into n x n parts (a part runs from
// k * 16 / n to (k + 1) * 16 / n): the rounded mean of each 5-6-5 channel
// over the part's pixels.
uint16_t TileMean(uint32_t id, int32_t n, int32_t i, int32_t j) {
  uint32_t sum[3] = {0, 0, 0}, count = 0;
  for (int32_t y = j * kTileSize / n; y < (j + 1) * kTileSize / n; ++y)
    for (int32_t x = i * kTileSize / n; x < (i + 1) * kTileSize / n; ++x, ++count) {
      const uint16_t p = TexPixel(id, x, y);
      sum[0] += p >> 11, sum[1] += (p >> 5) & 0x3F, sum[2] += p & 0x1F;
    }
  const auto mean = [&](int c) { return (sum[c] + count / 2) / count; };
  return static_cast<uint16_t>(mean(0) << 11 | mean(1) << 5 | mean(2));
}

ZVImageFrameID Tile(uint32_t id, int32_t layer = 0) { return ZVMakeImageFrameID(id, kZVImageFrameSprite, layer); }

class OverheadLandscapeTest : public TempHomeTest, protected OverheadWorld {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();
    gDrawPage = 0;
  }
  void TearDown() override {
    Reset();
    env.Close();
    TempHomeTest::TearDown();
  }

  // The terrain image: the pure set of type 1 whose part 0 has frame v
  // with frame word frames[v], beside a 16 x 16 tile per word.
  void Terrain(const std::vector<ZVImageFrameID>& frames) {
    tiles = frames;
    ZVImageBuilder b;
    b.Set(MapTextureTable::kFirstSet + 17).Subset();
    ZVLibBuilder lib;
    for (const ZVImageFrameID word : frames) {
      b.Frame({ZVImageFrame(word, 0, 0)});
      lib.AddEntry(ZVMakeID("TILE"), ZVImageFrameResID(word), "tile", TileBytes(ZVImageFrameResID(word)));
    }
    lib.AddEntry(ZVMakeID("IMAG"), kImage, "terrain", b.ToBytes());
    ASSERT_EQ(lib.WriteFile("overhead.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("overhead.vrk"), nullptr);
  }

  // A w x h map on the terrain image, every cell of frame 0 and every
  // vertex seen by player 0.
  Map* MakeMap(int32_t w, int32_t h) {
    map = Level(w, h, kImage)->GetMap();
    EXPECT_TRUE(map->TextureTable().Load(nullptr));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) SetCell(x, y, 0);
    for (int32_t y = 0; y <= h; ++y)
      for (int32_t x = 0; x <= w; ++x) map->Vertex(x, y)->visibility = 1;
    return map;
  }
  // Frame `frame` of the pure set (past the frames: a cell without texture).
  void SetCell(int32_t x, int32_t y, int32_t frame) {
    map->Cell(x, y)->texture = MapCellTexture{static_cast<uint8_t>(frame), 17, 0, 0};
  }
  OverheadGameView* MakeView(ZVLRect rect, double q, int32_t options = 0) {
    OverheadGameView* view = View(rect, options);
    view->SetCellSize(FixedOf(q));
    return view;
  }
  // Block pixel (i, j) of the tile of frame `frame` at block size n.
  uint16_t Sample(int32_t frame, int32_t n, int32_t i, int32_t j) const {
    return TileMean(ZVImageFrameResID(tiles[static_cast<size_t>(frame)]), n, i, j);
  }

  std::vector<ZVImageFrameID> tiles;
  Map* map = nullptr;

 private:
  EngineResourceEnv env;
};

const ZVLRect kWhole{0, 0, 1000, 1000};

// ---------------------------------------------------------------- MIP texture

// Each block pixel is the mean colour of its part of the texture, so a
// patterned texture gives its cells its overall colour, not one random
// pixel's.
TEST_F(OverheadLandscapeTest, TexturesAreAveragedIntoBlocksOfOneColumn) {
  struct Case {
    double q;
    int32_t n;
  };
  // Parts of 16, 8, 5 or 6, and 3 or 4 texture pixels a side.
  const Case cases[] = {{1.0, 1}, {2.0, 2}, {2.5, 3}, {4.5, 5}};
  Terrain({Tile(0x22), Tile(0x20), Tile(0x23)});  // 0x21 missing: a black block
  MakeMap(2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    OverheadGameView* view = MakeView({0, 0, 8, 8}, c.q);
    ASSERT_TRUE(view->BuildMIPTexture());
    ZVOffport* mip = view->MIPTexture();
    const int32_t n = view->GetCellBlockSize();
    ASSERT_EQ(n, c.n);
    EXPECT_EQ(view->TextureBase(), 0x20u);
    ASSERT_EQ(mip->GetWidth(), n);
    ASSERT_EQ(mip->GetHeight(), 4 * n);
    for (uint32_t g = 0; g < 4; ++g) {
      for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
          const uint16_t want = g == 1 ? 0 : TileMean(0x20 + g, n, i, j);
          ASSERT_EQ(Pixel16(mip, i, static_cast<int32_t>(g) * n + j), want) << "block " << g << " at " << i << "," << j;
        }
      }
    }
  }
}

TEST_F(OverheadLandscapeTest, IdentifiersFarApartBuildNothingAndDrawWithoutFault) {
  Terrain({Tile(0x01), Tile(0xFFFFF0)});
  MakeMap(3, 1);
  SetCell(1, 0, 1);
  map->Vertex(2, 0)->visibility = 0;  // cell 2 unseen
  OverheadGameView* view = MakeView({0, 0, 6, 2}, 2.0);
  LogCapture log;
  EXPECT_FALSE(view->BuildMIPTexture());
  EXPECT_EQ(view->MIPTexture(), nullptr);
  EXPECT_EQ(view->TextureBase(), 0x01u);
  EXPECT_NE(LogCapture::Text().find("no MIP texture"), std::string::npos);

  auto port = Port(6, 2, kFill);
  LogCapture::Text().clear();
  view->DrawMap(port.get(), &kWhole, &kWhole);
  EXPECT_EQ(LogCapture::Text(), "");  // refused once, not asked again each frame
  for (int32_t x = 0; x < 6; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Pixel16(port.get(), x, 0), x < 4 ? kFill : 0);  // textured cells untouched, the unseen one black
  }
}

// A frame word with the draw-layer bit orders above every plain one, so the
// lowest and highest words need not bound the resource numbers: such a
// cell's block index falls outside the column and the cell is left alone.
TEST_F(OverheadLandscapeTest, CellOutsideTheBuiltBlocksIsLeftUnchanged) {
  Terrain({Tile(0x20), Tile(0x10, 1), Tile(0x28, 1)});
  MakeMap(3, 1);
  SetCell(1, 0, 1);
  SetCell(2, 0, 2);
  OverheadGameView* view = MakeView({0, 0, 3, 1}, 1.0);
  auto port = Port(3, 1, kFill);
  view->DrawMap(port.get(), &kWhole, &kWhole);
  ASSERT_NE(view->MIPTexture(), nullptr);
  EXPECT_EQ(view->MIPTexture()->GetHeight(), 9);  // 0x20 to 0x28
  EXPECT_EQ(Pixel16(port.get(), 0, 0), Sample(0, 1, 0, 0));
  EXPECT_EQ(Pixel16(port.get(), 1, 0), kFill);  // 0x10 lies before the base
  EXPECT_EQ(Pixel16(port.get(), 2, 0), Sample(2, 1, 0, 0));
}

// More distinct texture bytes than DrawMap remembers in one pass: each cell
// still gets its own texture or none.
TEST_F(OverheadLandscapeTest, ManyDistinctCellTexturesEachFindTheirOwn) {
  Terrain({Tile(0x20), Tile(0x21), Tile(0x22)});
  MakeMap(24, 24);
  // 552 cells of distinct bytes naming no layer (sub-index past 0), then a
  // row of the three tiles, met after the others filled the memory.
  const auto textured = [](int32_t i) { return i >= 23 * 24; };
  for (int32_t i = 0; i < 24 * 24; ++i) {
    const auto sub = static_cast<uint8_t>(textured(i) ? 0 : 1 + i / 3);
    map->Cell(i % 24, i / 24)->texture = MapCellTexture{static_cast<uint8_t>(i % 3), 17, 0, sub};
  }
  OverheadGameView* view = MakeView({0, 0, 24, 24}, 1.0);
  auto port = Port(24, 24, kFill);
  view->DrawMap(port.get(), &kWhole, &kWhole);
  for (int32_t i = 0; i < 24 * 24; ++i) {
    const uint16_t want = textured(i) ? Sample(i % 3, 1, 0, 0) : kFill;
    ASSERT_EQ(Pixel16(port.get(), i % 24, i / 24), want) << "cell " << i;
  }
}

// ---------------------------------------------------------------- cells

// Every cell its own texture, so each pixel tells which cell drew it.
class OverheadCellsTest : public OverheadLandscapeTest {
 protected:
  void SetUp() override {
    OverheadLandscapeTest::SetUp();
    std::vector<ZVImageFrameID> frames;
    for (uint32_t i = 0; i < 16; ++i) frames.push_back(Tile(0x30 + i));
    Terrain(frames);
    Build();
  }
  // A new level whose 4 x 4 cells show frames 0 to 15 row by row.
  void Build() {
    MakeMap(4, 4);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) SetCell(x, y, y * 4 + x);
  }
  // Block pixel (i, j) of cell (cx, cy) at block size n (2 unless given).
  uint16_t CellSample(int32_t cx, int32_t cy, int32_t i, int32_t j, int32_t n = 2) const {
    return Sample(cy * 4 + cx, n, i, j);
  }
};

TEST_F(OverheadCellsTest, SmallCellsDrawOnePixelEachAndTheFirstCellWins) {
  struct Case {
    double q;
    int32_t px, py;  // a port pixel
    int32_t cx, cy;  // the cell it shows
  };
  const Case cases[] = {
      {1.0, 0, 0, 0, 0}, {1.0, 3, 0, 3, 0}, {1.0, 2, 3, 2, 3},
      // Two cells a pixel: the lower column and row win.
      {0.5, 0, 0, 0, 0}, {0.5, 1, 0, 2, 0}, {0.5, 1, 1, 2, 2},
      // Cells 0 and 1 both land on pixel 0.
      {0.75, 0, 0, 0, 0}, {0.75, 1, 0, 2, 0}, {0.75, 2, 2, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "q " << c.q << " pixel " << c.px << "," << c.py);
    OverheadGameView* view = MakeView({0, 0, 8, 8}, c.q);
    auto port = Port(8, 8, kFill);
    view->DrawMap(port.get(), &kWhole, &kWhole);
    EXPECT_EQ(Pixel16(port.get(), c.px, c.py), CellSample(c.cx, c.cy, 0, 0, 1));
  }
}

TEST_F(OverheadCellsTest, BlocksOfTwoAndThreePixelsLaterCellsOverwriting) {
  struct Case {
    double q;
    int32_t px, py;
    int32_t cx, cy, i, j;  // the cell and its block pixel
  };
  const Case cases[] = {
      {2.0, 0, 0, 0, 0, 0, 0},  {2.0, 1, 0, 0, 0, 1, 0},  {2.0, 0, 1, 0, 0, 0, 1},
      {2.0, 1, 1, 0, 0, 1, 1},  {2.0, 7, 6, 3, 3, 1, 0},
      // Cells land at 0, 2, 5, 7: cell 1's block covers column 2 of cell 0's.
      {2.5, 1, 0, 0, 0, 1, 0},  {2.5, 2, 0, 1, 0, 0, 0},  {2.5, 4, 0, 1, 0, 2, 0},
      {2.5, 5, 0, 2, 0, 0, 0},  {2.5, 2, 2, 1, 1, 0, 0},  {2.5, 9, 9, 3, 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "q " << c.q << " pixel " << c.px << "," << c.py);
    OverheadGameView* view = MakeView({0, 0, 12, 12}, c.q);
    auto port = Port(12, 12, kFill);
    view->DrawMap(port.get(), &kWhole, &kWhole);
    EXPECT_EQ(Pixel16(port.get(), c.px, c.py), CellSample(c.cx, c.cy, c.i, c.j, view->GetCellBlockSize()));
  }
}

TEST_F(OverheadCellsTest, NewBlockSizeBuildsTheColumnAgain) {
  OverheadGameView* view = MakeView({0, 0, 12, 12}, 2.0);
  auto port = Port(12, 12, kFill);
  view->DrawMap(port.get(), &kWhole, &kWhole);
  ASSERT_EQ(view->MIPTexture()->GetWidth(), 2);
  view->SetCellSize(FixedOf(2.5));
  view->DrawMap(port.get(), &kWhole, &kWhole);
  ASSERT_NE(view->MIPTexture(), nullptr);
  EXPECT_EQ(view->MIPTexture()->GetWidth(), 3);
  EXPECT_EQ(Pixel16(port.get(), 9, 9), CellSample(3, 3, 2, 2, 3));
}

TEST_F(OverheadCellsTest, FogOfWarAndCellsWithoutTexture) {
  struct Case {
    uint32_t mask, visibility;
    bool textured;
    bool drawn;      // the texture shows
    bool blackened;  // else: 0, or the port unchanged
  };
  const Case cases[] = {
      {1, 1, true, true, false},          {1, 2, true, false, true},
      {6, 4, true, true, false},          {0x80000000u, 0, true, true, false},
      {1, 1, false, false, false},        {1, 0, false, false, true},  // unseen: black, texture or not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " visibility " << c.visibility << " textured "
                                    << c.textured);
    OverheadGameView* view = MakeView({0, 0, 8, 8}, 2.0);
    view->SetPlayerLandscapeShow(c.mask);
    map->Vertex(1, 2)->visibility = c.visibility;  // the top-left corner decides
    SetCell(1, 2, c.textured ? 9 : 100);
    auto port = Port(8, 8, kFill);
    view->DrawMap(port.get(), &kWhole, &kWhole);
    const uint16_t want = c.drawn ? CellSample(1, 2, 1, 1) : c.blackened ? 0 : kFill;
    EXPECT_EQ(Pixel16(port.get(), 3, 5), want);
    EXPECT_EQ(Pixel16(port.get(), 2, 4), c.drawn ? CellSample(1, 2, 0, 0) : want);
  }
}

// Pixels of other sizes: unseen cells clear whole pixels, and 16-bit blocks
// are not copied into 32-bit pixels.
TEST_F(OverheadCellsTest, PortPixelsOfAnotherSize) {
  OverheadGameView* view = MakeView({0, 0, 8, 8}, 2.0);
  map->Vertex(0, 0)->visibility = 0;
  ZVOffport port(8, 8, ZVOffportManager::GetPixFormatFromDepth(32));
  std::memset(port.GetBasePtr(), 0xAB, static_cast<size_t>(port.GetRowbytes()) * 8);
  view->DrawMap(&port, &kWhole, &kWhole);
  const auto word = [&](int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, port.GetBasePtr() + y * port.GetRowbytes() + 4 * x, 4);
    return v;
  };
  EXPECT_EQ(word(0, 0), 0u);
  EXPECT_EQ(word(1, 1), 0u);
  EXPECT_EQ(word(2, 0), 0xABABABABu);
  EXPECT_EQ(word(7, 7), 0xABABABABu);
}

TEST_F(OverheadCellsTest, ViewPositionOriginAndAreaPlaceAndClipTheBlocks) {
  OverheadGameView* view = MakeView({0, 0, 8, 8}, 2.0);
  view->ForceViewPos(3, 2);
  auto port = Port(8, 8, kFill);
  const ZVLRect origin{1, 1, 9, 9};
  const ZVLRect area{1, 1, 5, 4};
  view->DrawMap(port.get(), &origin, &area);
  // Cell (c, r) lands at (1 + 2c - 3, 1 + 2r - 2).
  EXPECT_EQ(Pixel16(port.get(), 1, 1), CellSample(1, 1, 1, 0));
  EXPECT_EQ(Pixel16(port.get(), 2, 1), CellSample(2, 1, 0, 0));
  EXPECT_EQ(Pixel16(port.get(), 4, 3), CellSample(3, 2, 0, 0));
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      if (x >= 1 && x < 5 && y >= 1 && y < 4) continue;
      ASSERT_EQ(Pixel16(port.get(), x, y), kFill) << x << "," << y;
    }
  }
  // An area and origin far past a small port write nothing outside it.
  auto small = Port(3, 3, kFill);
  const ZVLRect far{-5, -5, 1 << 30, 1 << 30};
  view->DrawMap(small.get(), &far, &far);
  view->DrawMap(small.get(), &kWhole, &far);
  EXPECT_EQ(Pixel16(small.get(), 0, 0), CellSample(1, 1, 1, 0));
}

TEST_F(OverheadCellsTest, CellEnclosingRectangleIsTheCellsBlock) {
  struct Case {
    double q;
    int32_t x, y;
    Box want;
  };
  const Case cases[] = {
      {2.0, 3, 5, {6, 10, 8, 12}},
      {2.5, 2, 1, {5, 2, 8, 5}},  // 32 / 12.8 is 2.5: integer part 2
      {0.5, 3, 2, {1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    OverheadGameView* view = MakeView({0, 0, 8, 8}, c.q);
    ZVLRect r{};
    EXPECT_TRUE(view->GetMapCellEnclosingRect(c.x, c.y, &r));
    EXPECT_EQ(B(r), c.want);
  }
}

// ---------------------------------------------------------------- landscape buffer

TEST_F(OverheadCellsTest, BufferIsFilledWholeByInitAndBlittedByDraw) {
  const ZVLRect rect{10, 20, 22, 30};
  OverheadGameView* buffered = MakeView(rect, 2.0, GameView::kKeepLandscapeBuffer);
  ASSERT_NE(buffered->LandscapeBuffer(), nullptr);
  EXPECT_EQ(buffered->LandscapeBuffer()->GetWidth(), 12);
  buffered->Init();
  EXPECT_FALSE(buffered->LandscapeInvalid());
  ZVOffport* buffer = buffered->LandscapeBuffer();
  EXPECT_EQ(Pixel16(buffer, 7, 7), CellSample(3, 3, 1, 1));
  EXPECT_EQ(Pixel16(buffer, 8, 0), 0);  // past the map: black, not old memory

  auto fromBuffer = Port(40, 40, kFill);
  buffered->DrawLandscapeInRect(fromBuffer.get(), &rect, nullptr);
  EXPECT_EQ(Pixel16(fromBuffer.get(), 10 + 7, 20 + 7), CellSample(3, 3, 1, 1));
  EXPECT_EQ(Pixel16(fromBuffer.get(), 9, 20), kFill);

  // Without a buffer the cells are drawn straight into the port, the same.
  Build();  // a fresh level: the buffered view goes with the old one
  OverheadGameView* direct = MakeView(rect, 2.0);
  EXPECT_EQ(direct->LandscapeBuffer(), nullptr);
  auto straight = Port(40, 40, kFill);
  direct->DrawLandscapeInRect(straight.get(), &rect, nullptr);
  for (int32_t y = 20; y < 28; ++y)
    for (int32_t x = 10; x < 18; ++x) ASSERT_EQ(Pixel16(straight.get(), x, y), Pixel16(fromBuffer.get(), x, y));

  // With a list, each of its rectangles of the current page.
  URectList list(0, 0, 40, 40);
  const ZVLRect part{10, 20, 12, 22};
  list.Add(&part, 0);
  auto listed = Port(40, 40, kFill);
  direct->DrawLandscapeInRect(listed.get(), nullptr, &list);
  EXPECT_EQ(Pixel16(listed.get(), 11, 21), CellSample(0, 0, 1, 1));
  EXPECT_EQ(Pixel16(listed.get(), 12, 20), kFill);
}

TEST_F(OverheadCellsTest, ChangedVerticesRenderOnlyTheirCellsAgain) {
  OverheadGameView* view = MakeView({0, 0, 8, 8}, 2.0, GameView::kKeepLandscapeBuffer);
  view->Init();
  map->ClearVisibilityChanged();
  ZVOffport* buffer = view->LandscapeBuffer();
  // Both cells change texture; only vertex (1, 1) is reported.
  SetCell(1, 1, 0);
  SetCell(2, 2, 0);
  map->VisibilityChanged(1, 1);
  view->InvalidateChangedLandscape();
  EXPECT_EQ(Page(view->LandscapeDirtyRects()), std::vector<Box>{Box({2, 2, 4, 4})});
  view->RefreshLandscapeBuffer();
  EXPECT_EQ(Pixel16(buffer, 2, 2), CellSample(0, 0, 0, 0));
  EXPECT_EQ(Pixel16(buffer, 4, 4), CellSample(2, 2, 0, 0));
  EXPECT_EQ(view->LandscapeDirtyRects()->GetCount(0), 0);

  // Invalidating the level's landscape renders everything on the next refresh.
  struct Case {
    bool ours;
    bool byMap;
  };
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "ours " << c.ours << " by map " << c.byMap);
    OverheadLevel other(1, 1, 0);
    if (c.byMap) view->InvalidateLandscapeBuffer(c.ours ? map : other.GetMap());
    else view->InvalidateLandscapeBuffer(c.ours ? static_cast<GE_Level*>(level.get()) : &other);
    EXPECT_EQ(view->LandscapeInvalid(), c.ours);
  }
  view->RefreshLandscapeBuffer();
  EXPECT_FALSE(view->LandscapeInvalid());
  EXPECT_EQ(Pixel16(buffer, 4, 4), CellSample(0, 0, 0, 0));
}

TEST_F(OverheadCellsTest, MovingTheViewRendersTheBufferAgain) {
  OverheadGameView* view = MakeView({0, 0, 4, 4}, 2.0, GameView::kKeepLandscapeBuffer);
  view->Init();
  view->ViewPos(2, 4, 0);
  EXPECT_TRUE(view->LandscapeInvalid());
  view->RefreshLandscapeBuffer();
  EXPECT_EQ(Pixel16(view->LandscapeBuffer(), 0, 0), CellSample(1, 2, 0, 0));
}

TEST_F(OverheadCellsTest, ReleasedBufferIsMadeAgainAndFilled) {
  OverheadGameView* view = MakeView({0, 0, 8, 8}, 2.0, GameView::kKeepLandscapeBuffer);
  view->Init();
  view->ReleaseLandscapeBuffer();
  EXPECT_EQ(view->LandscapeBuffer(), nullptr);
  EXPECT_EQ(view->LandscapeDirtyRects(), nullptr);
  EXPECT_TRUE(view->LandscapeInvalid());
  ASSERT_TRUE(view->AllocateLandscapeBuffer());
  ASSERT_NE(view->LandscapeDirtyRects(), nullptr);
  view->RefreshLandscapeBuffer();
  EXPECT_EQ(Pixel16(view->LandscapeBuffer(), 7, 7), CellSample(3, 3, 1, 1));
  // Without option bit 0 no buffer is kept.
  OverheadGameView* plain = MakeView({0, 0, 8, 8}, 2.0);
  EXPECT_FALSE(plain->AllocateLandscapeBuffer());
}

}  // namespace
}  // namespace overhead
