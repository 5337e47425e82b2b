// Footprints: the manager's rectangles, point arrays and path-cell bitmaps
// from a unit's image, and the unit description computing its footprints
// through the manager.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "flagbitmap.h"
#include "footprintrectmanager.h"
#include "gamedesc.h"
#include "isocamera.h"
#include "log_capture.h"
#include "resource_env.h"
#include "tempfolder_fixture.h"
#include "unitdesc_builder.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"

namespace {

using B = ZVImageBuilder;

using Pts = std::vector<std::pair<int32_t, int32_t>>;

Pts Points(const ZVImagePointArray& a) {
  Pts v;
  for (int32_t i = 0; i < a.GetCount(); ++i) v.emplace_back(a.Get(i)->x, a.Get(i)->y);
  return v;
}
ZVImagePointArray Poly(std::initializer_list<ZVImagePoint> points) {
  ZVImagePointArray a;
  for (ZVImagePoint p : points) a.Append(p);
  return a;
}
void ExpectRect(const ZVLRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}
// The bitmap's rows as '#' (set) and '.' (clear), cell 0 first.
std::vector<std::string> Rows(const FlagBitmap& map) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < map.height; ++y) {
    std::string row;
    for (int32_t x = 0; x < map.width; ++x) row += (map.bits[y * map.rowBytes + x / 8] >> (x % 8)) & 1 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// An image library of the test's own images, the isometric manager and a
// camera whose depth factor sy is 16 (a view pixel of depth is two world
// units).
class FootprintTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    env.Open();
    camera = std::make_unique<IsoCamera>(30, 55, 1.0f);
    camera->projection.sy = 16.0f;
    gpIsoCamera = camera.get();
    FootprintRectManager::SetInstance(new IsoFootprintRectManager);
  }
  void TearDown() override {
    FootprintRectManager::Delete();
    GE_DescManagers_Release();
    gpIsoCamera = nullptr;
    env.Close();
    TempHomeTest::TearDown();
  }

  B& Image(uint32_t id) { return mLibrary.Image(id); }
  // A w x h sprite with its hot spot at (0, 0).
  void Tile(uint32_t id, int16_t w, int16_t h) { mLibrary.Tile(id, w, h); }
  void Open() { ASSERT_NE(mLibrary.Open("footprints.vrk"), nullptr); }
  // A subset of the current set with rectangle 0 and point arrays 0 and 1.
  static void Subset(B& b, ZVLRect rect, std::initializer_list<ZVImagePoint> kind0 = {},
                     std::initializer_list<ZVImagePoint> kind1 = {}) {
    b.Subset();
    *b.CurrentSubset()->GetRect(0) = rect;
    for (ZVImagePoint p : kind0) b.CurrentSubset()->GetPointArray(0)->Append(p);
    for (ZVImagePoint p : kind1) b.CurrentSubset()->GetPointArray(1)->Append(p);
  }
  static UnitDesc_Engine& Desc(uint32_t id, uint32_t imageID, uint32_t engineFlags = 0) {
    return AddTestUnitDesc(id, "unit", GEDESC_UNIT, engineFlags, imageID);
  }
  static FootprintRectManager* Manager() { return FootprintRectManager::Instance(); }

  EngineResourceEnv env;
  std::unique_ptr<IsoCamera> camera;

 private:
  EngineTestLibrary mLibrary;
};

// ---- rectangles

TEST_F(FootprintTest, RectanglesFallBackFromTheSetTo208ThenToTheDrawnExtents) {
  Tile(1, 4, 6);
  Tile(2, 10, 2);
  // 1: set 8 has an empty rectangle, set 208 one of top -10, bottom 6.
  Image(1).Set(8);
  Subset(Image(1), {});
  Image(1).Set(208);
  Subset(Image(1), {-8, -10, 8, 6});
  // 2: set 8's own rectangle wins over 208's; direction 1 has its own.
  Image(2).Set(8);
  Subset(Image(2), {-2, -2, 2, 2});
  Subset(Image(2), {0, 0, 6, 4});
  Image(2).Set(208);
  Subset(Image(2), {-8, -10, 8, 6});
  // 3 to 5: no rectangles; sprites drawn in set 8, 208 or 64 only.
  for (uint32_t set : {8u, 208u, 64u}) {
    B& b = Image(set == 8 ? 3 : set == 208 ? 4 : 5);
    if (set != 64) b.Set(64).Subset().Frame({B::Sprite(2, 0, 0)});
    if (set == 8) b.Set(208).Subset().Frame({B::Sprite(2, 0, 0)});
    b.Set(set).Subset().Frame({B::Sprite(1, -2, -4)});
  }
  // 6: nothing at all.
  Image(6).Set(8).Subset();
  Open();

  const struct {
    const char* what;
    uint32_t image;
    int32_t direction;
    bool found;
    ZVLRect rect;  // world units
  } cases[] = {
      {"set 208's rectangle, depths doubled", 1, 0, true, {-8, -20, 8, 12}},
      {"the set's own rectangle", 2, 0, true, {-2, -4, 2, 4}},
      {"the direction's rectangle", 2, 1, true, {0, 0, 6, 8}},
      {"set 8 drawn", 3, 0, true, {-2, -8, 2, 4}},
      {"set 208 drawn (before 64)", 4, 0, true, {-2, -8, 2, 4}},
      {"set 64 drawn", 5, 0, true, {-2, -8, 2, 4}},
      {"nothing", 6, 0, false, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZVImage* image = ZVImage::Load(c.image);
    ASSERT_NE(image, nullptr);
    ZVLRect r{1, 1, 1, 1};
    EXPECT_EQ(Manager()->RectFromIMAG(image, &r, 8, c.direction), c.found);
    ExpectRect(r, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    // By identifier: true whenever the image loads.
    r = ZVLRect{1, 1, 1, 1};
    EXPECT_TRUE(Manager()->RectFromIMAGID(c.image, &r, 8, c.direction));
    ExpectRect(r, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    image->Release(true);
  }

  // Without a camera the depths stay as drawn.
  gpIsoCamera = nullptr;
  ZVLRect r;
  EXPECT_TRUE(Manager()->RectFromIMAGID(1, &r, 8, 0));
  ExpectRect(r, -8, -10, 8, 6);
  // A missing image answers false and leaves the rectangle alone.
  r = ZVLRect{1, 2, 3, 4};
  EXPECT_FALSE(Manager()->RectFromIMAGID(99, &r, 8, 0));
  ExpectRect(r, 1, 2, 3, 4);
}

TEST_F(FootprintTest, RectFromUnitIDTakesTheDescriptionsImage) {
  Image(1).Set(8);
  Subset(Image(1), {-4, -4, 4, 4});
  Open();
  ZVLRect r{1, 2, 3, 4};
  EXPECT_FALSE(Manager()->RectFromUnitID(ZVMakeID("HUT"), &r, 8, 0));  // no list yet
  Desc(ZVMakeID("HUT"), 1);
  Desc(ZVMakeID("GONE"), 99);
  EXPECT_FALSE(Manager()->RectFromUnitID(ZVMakeID("TENT"), &r, 8, 0));
  EXPECT_FALSE(Manager()->RectFromUnitID(ZVMakeID("GONE"), &r, 8, 0));
  ExpectRect(r, 1, 2, 3, 4);
  EXPECT_TRUE(Manager()->RectFromUnitID(ZVMakeID("HUT"), &r, 8, 0));
  ExpectRect(r, -4, -8, 4, 8);
}

// Every operation by identifier gives back the reference it took.
TEST_F(FootprintTest, OperationsByIdentifierReleaseTheImage) {
  Image(1).Set(8);
  Subset(Image(1), {-4, -4, 4, 4}, {{0, 0}, {8, 0}, {0, 8}});
  Open();
  ZVImage* held = ZVImage::Load(1);
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->GetLibEntry(), nullptr);
  const int32_t refs = held->GetLibEntry()->GetRefCount();
  ZVLRect r;
  ZVImagePointArray one;
  ZVImagePointArray* all = nullptr;
  EXPECT_TRUE(Manager()->RectFromIMAGID(1, &r, 8, 0));
  EXPECT_TRUE(Manager()->PointArrayFromIMAGID(1, &one, 8, 0, ZVImageFrameList::RECT_0));
  EXPECT_EQ(Manager()->PointArrayFromIMAGID(1, &all, 8, ZVImageFrameList::RECT_0), 1);
  delete[] all;
  EXPECT_EQ(held->GetLibEntry()->GetRefCount(), refs);
  held->Release(true);
}

TEST_F(FootprintTest, ThePlainManagerFindsNothingAndTheSingletonIsReplaceable) {
  Image(1).Set(8);
  Subset(Image(1), {-4, -4, 4, 4}, {{0, 0}, {8, 0}, {0, 8}});
  Open();
  FootprintRectManager::Delete();
  FootprintRectManager* plain = FootprintRectManager::Instance();
  EXPECT_EQ(dynamic_cast<IsoFootprintRectManager*>(plain), nullptr);
  EXPECT_EQ(FootprintRectManager::Instance(), plain);
  EXPECT_EQ(gpFootprintRectManager, plain);
  ZVLRect r{1, 2, 3, 4};
  EXPECT_TRUE(plain->RectFromIMAGID(1, &r, 8, 0));
  ExpectRect(r, 0, 0, 0, 0);
  ZVImagePointArray one = Poly({{5, 5}});
  EXPECT_FALSE(plain->PointArrayFromIMAGID(1, &one, 8, 0, ZVImageFrameList::RECT_0));
  EXPECT_EQ(one.GetCount(), 1);
  ZVImagePointArray* all = nullptr;
  EXPECT_EQ(plain->PointArrayFromIMAGID(1, &all, 8, ZVImageFrameList::RECT_0), 0);
  EXPECT_EQ(all, nullptr);

  FootprintRectManager::SetInstance(new IsoFootprintRectManager);
  EXPECT_NE(dynamic_cast<IsoFootprintRectManager*>(FootprintRectManager::Instance()), nullptr);
}

TEST_F(FootprintTest, ANullImageIsAFatalCheck) {
  ZVLRect r;
  ZVImagePointArray one;
  ZVImagePointArray* all = nullptr;
  EXPECT_DEATH(Manager()->RectFromIMAG(nullptr, &r, 8, 0), "file footprintrectmanager");
  EXPECT_DEATH(Manager()->PointArrayFromIMAG(nullptr, &one, 8, 0, ZVImageFrameList::RECT_0),
               "file footprintrectmanager");
  EXPECT_DEATH(Manager()->PointArrayFromIMAG(nullptr, &all, 8, ZVImageFrameList::RECT_0), "file footprintrectmanager");
}

// ---- point arrays

TEST_F(FootprintTest, PointArraysComeFromTheSetOrSet208InWorldDepths) {
  // 1: set 8 has kind 0 in direction 0, kind 1 only in 208.
  Image(1).Set(8);
  Subset(Image(1), {}, {{0, -4}, {10, 0}, {0, 6}});
  Image(1).Set(208);
  Subset(Image(1), {}, {{1, 1}, {2, 2}, {3, 3}}, {{-5, -5}, {5, -5}, {0, 5}});
  // 2: set 8's array is empty, so 208's stands in.
  Image(2).Set(8);
  Subset(Image(2), {});
  Image(2).Set(208);
  Subset(Image(2), {}, {{0, 0}, {4, 0}, {0, 3}});
  // 3: neither has points.
  Image(3).Set(8);
  Subset(Image(3), {});
  Open();

  const struct {
    const char* what;
    uint32_t image;
    ZVImageFrameList::RECTS kind;
    bool found;
    Pts points;
  } cases[] = {
      {"set 8, depths doubled", 1, ZVImageFrameList::RECT_0, true, {{0, -8}, {10, 0}, {0, 12}}},
      {"kind 1 from set 208", 1, ZVImageFrameList::RECT_1, true, {{-5, -10}, {5, -10}, {0, 10}}},
      {"set 8 empty, 208 stands in", 2, ZVImageFrameList::RECT_0, true, {{0, 0}, {4, 0}, {0, 6}}},
      {"none: untouched", 3, ZVImageFrameList::RECT_0, false, {{7, 7}}},
      {"missing image: untouched", 99, ZVImageFrameList::RECT_0, false, {{7, 7}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZVImagePointArray result = Poly({{7, 7}});
    EXPECT_EQ(Manager()->PointArrayFromIMAGID(c.image, &result, 8, 0, c.kind), c.found);
    EXPECT_EQ(Points(result), c.points);
  }
}

TEST_F(FootprintTest, ArraysPerDirectionFollowTheSetsDirections) {
  // 1: 8 directions, only direction 0 with points.
  Image(1).Set(8);
  Subset(Image(1), {}, {{0, 2}, {6, 2}, {0, 8}});
  for (int32_t d = 1; d < 8; ++d) Subset(Image(1), {});
  // 2: no set 8; set 208 has 2 directions.
  Image(2).Set(208);
  Subset(Image(2), {});
  Subset(Image(2), {}, {{1, 1}, {3, 1}, {1, 3}});
  // 3: neither has directions.
  Image(3).Set(64).Subset();
  Open();

  const struct {
    const char* what;
    uint32_t image;
    int32_t count;
    std::vector<int32_t> pointCounts;
  } cases[] = {
      {"8 directions, 7 empty", 1, 8, {3, 0, 0, 0, 0, 0, 0, 0}},
      {"set 208's directions", 2, 2, {0, 3}},
      {"no directions", 3, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An array already there is deleted (the leak checker sees it if not).
    ZVImagePointArray* all = new ZVImagePointArray[3];
    ASSERT_EQ(Manager()->PointArrayFromIMAGID(c.image, &all, 8, ZVImageFrameList::RECT_0), c.count);
    if (c.count == 0) {
      EXPECT_EQ(all, nullptr);
    }
    std::vector<int32_t> counts;
    for (int32_t d = 0; d < c.count; ++d) counts.push_back(all[d].GetCount());
    EXPECT_EQ(counts, c.pointCounts);
    if (c.image == 1) {
      EXPECT_EQ(Points(all[0]), (Pts{{0, 4}, {6, 4}, {0, 16}}));
    }
    delete[] all;
  }
  // A missing image leaves the result alone.
  ZVImagePointArray* kept = new ZVImagePointArray[1];
  ZVImagePointArray* all = kept;
  EXPECT_EQ(Manager()->PointArrayFromIMAGID(99, &all, 8, ZVImageFrameList::RECT_0), 0);
  EXPECT_EQ(all, kept);
  delete[] kept;
}

// ---- bitmaps

TEST_F(FootprintTest, BitmapsCoverTheBoundsInPathCells) {
  const struct {
    const char* what;
    ZVImagePointArray polygon;
    int32_t originX, originY;
    std::vector<std::string> rows;
  } cases[] = {
      // Bounds (-20, 0, 33, 17): cells -2 to 2 across, 0 to 1 down.
      {"rounded outward", Poly({{-20, 0}, {33, 0}, {33, 17}, {-20, 17}}), -2, 0, {"#####", "#####"}},
      // Cell (0, 0) holds only its far corner (15, 15); cell (2, 2) none.
      {"any corner counts", Poly({{10, 10}, {40, 10}, {10, 40}}), 0, 0, {"###", "###", "##."}},
      {"two points set nothing", Poly({{0, 0}, {40, 40}}), 0, 0, {"...", "...", "..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZVImagePointArray polygon = c.polygon;
    FlagBitmap* bitmap = new FlagBitmap(1, 1);  // replaced (and freed)
    Manager()->BitmapFromPointArray(polygon, bitmap);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->originX, c.originX);
    EXPECT_EQ(bitmap->originY, c.originY);
    EXPECT_EQ(Rows(*bitmap), c.rows);
    delete bitmap;
  }
}

TEST_F(FootprintTest, BoundsTooLargeGiveNoBitmap) {
  LogCapture log;
  // 1,024 cells a side is the largest footprint made.
  ZVImagePointArray largest = Poly({{0, 0}, {16384, 0}, {0, 16384}});
  FlagBitmap* bitmap = nullptr;
  Manager()->BitmapFromPointArray(largest, bitmap);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, 1024);
  EXPECT_TRUE(log.Text().empty());
  ZVImagePointArray huge = Poly({{-100000, -100000}, {100000, -100000}, {0, 100000}});
  Manager()->BitmapFromPointArray(huge, bitmap);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_NE(log.Text().find("too large"), std::string::npos);
}

// ---- the description's footprints

TEST_F(FootprintTest, DescriptionsComputeTheirFootprintsOnceFromTheImage) {
  // 1: a polygon in set 8 (the footprint rectangle (-20, -10, 20, 33)) and
  // destinations of kind 1 in 4 directions.
  Image(1).Set(8);
  Subset(Image(1), {-1, -1, 1, 1}, {{-20, -10}, {20, -10}, {20, 33}, {-20, 33}}, {{0, 0}, {1, 0}, {0, 1}});
  for (int32_t d = 1; d < 4; ++d) Subset(Image(1), {}, {}, {{d, 0}, {d + 1, 0}, {d, 1}});
  // 2: the polygon only in set 208.
  Image(2).Set(8);
  Subset(Image(2), {});
  Image(2).Set(208);
  Subset(Image(2), {}, {{0, 0}, {32, 0}, {0, 32}});
  // 3: no polygon: the rectangle is the image's.
  Image(3).Set(8);
  Subset(Image(3), {-8, -4, 8, 4});
  Open();
  gpIsoCamera = nullptr;  // world units as drawn

  UnitDesc_Engine& hall = Desc(ZVMakeID("HALL"), 1);
  ExpectRect(hall.GetFootprintRect(), -20, -10, 20, 33);
  ExpectRect(hall.GetFootprintPathGridRect(), -2, -1, 2, 3);
  ASSERT_NE(hall.GetFootprintPolyBitmap(), nullptr);
  EXPECT_EQ(hall.GetFootprintPolyBitmap()->width, 4);
  EXPECT_EQ(hall.GetFootprintPolyBitmap()->height, 4);
  EXPECT_EQ(hall.mValid, 0xFu);
  // Kept: a changed image is not read again until a bit is cleared.
  FootprintRectManager::Delete();
  EXPECT_EQ(hall.GetFootprintPoly().GetCount(), 4);
  ExpectRect(hall.GetFootprintRect(), -20, -10, 20, 33);
  FootprintRectManager::SetInstance(new IsoFootprintRectManager);

  // Not directionless: one destination, whatever the index.
  EXPECT_EQ(hall.GetDestinationPolyCount(), 1);
  EXPECT_EQ(&hall.GetDestinationPoly(0), &hall.GetDestinationPoly(7));
  EXPECT_EQ(hall.GetDestinationPoly(7).GetCount(), 3);
  // Directionless: one per direction; an index beyond them is fatal.
  UnitDesc_Engine& tower = Desc(ZVMakeID("TOWR"), 1, CommonUnitDesc_Engine::kDirectionless);
  EXPECT_EQ(tower.GetDestinationPolyCount(), 4);
  EXPECT_EQ(tower.GetDestinationPoly(3).Get(0)->x, 3);
  EXPECT_DEATH(tower.GetDestinationPoly(4), "line 215, file commonunit_desc");

  UnitDesc_Engine& tent = Desc(ZVMakeID("TENT"), 2);
  EXPECT_EQ(tent.GetFootprintPoly().GetCount(), 3);
  ExpectRect(tent.GetFootprintPathGridRect(), 0, 0, 2, 2);

  UnitDesc_Engine& post = Desc(ZVMakeID("POST"), 3);
  ExpectRect(post.GetFootprintRect(), -8, -4, 8, 4);
  EXPECT_EQ(post.GetFootprintPolyBitmap(), nullptr);
  EXPECT_EQ(post.GetFootprintIndentArray(), nullptr);

  // The indents come and go with the bitmap they are made from.
  const FootprintIndentArray* indents = hall.GetFootprintIndentArray();
  ASSERT_NE(indents, nullptr);
  EXPECT_EQ(indents->mWidth, 4);
  EXPECT_EQ(indents->mOriginX, hall.GetFootprintPolyBitmap()->originX);
  hall.mpIndentArray->mEntries[0] = 77;
  hall.RecalcFootprintPolyBitmap();
  EXPECT_EQ(hall.GetFootprintIndentArray()->mEntries[0], 0);
}

TEST(FootprintIndentArray, EachCellPointsAtTheNearestSetCell) {
  // One row of nine cells, cell 0 set: cells within half the side (4)
  // point back at it, farther ones find nothing and point at themselves.
  FlagBitmap row(9, 1);
  row.Clear();
  row.bits[0] = 0x01;
  const FootprintIndentArray indents(row);
  const int32_t expected[9] = {0, -1, -2, -3, -4, 0, 0, 0, 0};
  for (int32_t x = 0; x < 9; ++x) {
    int32_t dx = 99, dy = 99;
    indents.FindNearestEdge(x, 0, &dx, &dy);
    EXPECT_EQ(dx, expected[x]) << x;
    EXPECT_EQ(dy, 0) << x;
  }

  // Outside the array the nearest edge cell answers.
  FootprintIndentArray grid(4, 3, 0, 0);
  grid.mEntries[2 * (2 * 4 + 0)] = 5;  // cell (0, 2)
  grid.mEntries[2 * (2 * 4 + 0) + 1] = -6;
  int32_t dx = 0, dy = 0;
  grid.FindNearestEdge(-5, 100, &dx, &dy);
  EXPECT_EQ(dx, 5);
  EXPECT_EQ(dy, -6);
}

// The indents are made in passes over the whole bitmap, not by asking the
// bitmap cell by cell; they must still give what the bitmap's own search
// gives for every cell, ties and the ring limit included.
TEST(FootprintIndentArray, AgreesWithTheBitmapsSearchEverywhere) {
  struct Case {
    int32_t w, h;
    uint32_t onPerMille;  // share of set cells
  };
  const Case cases[] = {
      {1, 1, 0},    {1, 1, 1000}, {9, 1, 100},  {1, 9, 100},   {7, 5, 0},
      {7, 5, 60},   {20, 13, 10}, {20, 13, 300}, {13, 20, 30}, {33, 33, 2},
      {33, 33, 500}, {64, 3, 20}, {40, 40, 950},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      FlagBitmap bitmap(c.w, c.h);
      bitmap.Clear();
      for (int32_t y = 0; y < c.h; ++y)
        for (int32_t x = 0; x < c.w; ++x)
          if (random() % 1000 < c.onPerMille) bitmap.bits[y * bitmap.rowBytes + x / 8] |= 1 << (x % 8);
      // A round or two with a lone cell, so that far cells find nothing.
      if (round < 2) {
        bitmap.Clear();
        const int32_t x = round == 0 ? 0 : static_cast<int32_t>(random() % c.w);
        const int32_t y = round == 0 ? 0 : static_cast<int32_t>(random() % c.h);
        bitmap.bits[y * bitmap.rowBytes + x / 8] |= 1 << (x % 8);
      }
      const FootprintIndentArray indents(bitmap);
      for (int32_t y = 0; y < c.h; ++y) {
        for (int32_t x = 0; x < c.w; ++x) {
          int32_t nx = 0, ny = 0, dx = 0, dy = 0;
          bitmap.FindNearestON(x, y, &nx, &ny);
          indents.FindNearestEdge(x, y, &dx, &dy);
          ASSERT_EQ(std::make_pair(dx, dy), std::make_pair(nx - x, ny - y))
              << c.w << "x" << c.h << " round " << round << " cell " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(FootprintTest, ADescriptionWithoutItsImageKeepsWhatItHad) {
  Open();
  UnitDesc_Engine& lost = Desc(ZVMakeID("LOST"), 99);
  lost.mFootprintRect = ZVLRect{-3, -3, 3, 3};
  lost.mpFootprintBitmap = new FlagBitmap(1, 1);
  EXPECT_EQ(lost.GetFootprintPoly().GetCount(), 0);
  ExpectRect(lost.GetFootprintRect(), -3, -3, 3, 3);
  EXPECT_EQ(lost.GetFootprintPolyBitmap(), nullptr);
  EXPECT_EQ(lost.GetDestinationPoly(5).GetCount(), 0);
  UnitDesc_Engine& lostAll = Desc(ZVMakeID("LOSA"), 99, CommonUnitDesc_Engine::kDirectionless);
  EXPECT_EQ(lostAll.GetDestinationPolyCount(), 0);
}

}  // namespace
