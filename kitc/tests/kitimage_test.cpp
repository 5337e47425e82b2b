// Images: sets, subsets and frames read back through the "IMAG"
// translator, the kit's cursor pointers drawn with their tip or centre at the
// drawing point, and the sources the form refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kitlib_fixture.h"
#include "tile_writer.h"
#include "zvimage.h"
#include "zvoffport.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

const uint32_t kIMAG = ZVMakeID("IMAG");
const uint32_t kTILE = ZVMakeID("TILE");

// Gives the test kit three small tiles, 7, 8 and 9, before each test, so that a frame line naming
// one of them compiles and a frame line naming tile 10 is refused as missing.
class KitImageTest : public KitLibTest {
 protected:
  void SetUp() override {
    KitLibTest::SetUp();
    for (uint32_t id : {7u, 8u, 9u}) Put(kTILE, id, ZVTestTileBytes(ZVTestSolid565(2, 2, 0x1234)));
  }
};

TEST_F(KitImageTest, SetsSubsetsAndFramesReadBack) {
  // The source mixes the forms a line may take: decimal and hexadecimal set IDs, a subset with and
  // without a hot spot, and a frame with and without offsets. In "frame 8 -2 5 9 6 0" tile 8 sits
  // at (-2, 5) and tile 9 at (6, 0), both in the same frame.
  ASSERT_TRUE(Compile("i.image", kIMAG, 5,
                      "set 1000\n"
                      "subset 3 4\n"
                      "frame 7\n"
                      "frame 8 -2 5 9 6 0   # one frame, two sub-frames\n"
                      "subset\n"
                      "set 0x01000200\n"
                      "subset -1 -1\n"
                      "footprint -30 -12 30 4\n"
                      "frame 9 1 1\n"));
  // Load below is given no library, so the one holding the image and its tiles must be written and
  // opened first.
  ASSERT_NE(OpenKit(), nullptr);
  ZVImage* image = ZVImage::Load(nullptr, 5);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->GetSetCount(), 2);
  EXPECT_EQ(image->GetSetIDIndexed(0), 1000u);
  EXPECT_EQ(image->GetSetIDIndexed(1), 0x01000200u);
  ASSERT_EQ(image->GetSubSetCount(1000), 2);
  EXPECT_EQ(image->GetSubSetFrameCount(1000, 0), 2);
  // A subset line with no frame lines after it is accepted and counts zero frames.
  EXPECT_EQ(image->GetSubSetFrameCount(1000, 1), 0);
  EXPECT_EQ(image->GetFrameList(1000, 0)->GetHotSpotX(), 3);
  EXPECT_EQ(image->GetFrameList(1000, 0)->GetHotSpotY(), 4);
  EXPECT_EQ(image->GetFrameList(0x01000200, 0)->GetHotSpotX(), -1);
  struct Slot {
    uint32_t set;
    int32_t frame, sub;
    uint32_t tile;
    int32_t x, y;
  };
  // Each row gives the set, frame and sub-frame to ask for, then the tile and offset expected.
  // Subset 0 is used throughout.
  const Slot slots[] = {{1000, 0, 0, 7, 0, 0}, {1000, 1, 0, 8, -2, 5}, {1000, 1, 1, 9, 6, 0},
                        {0x01000200, 0, 0, 9, 1, 1}};
  for (const Slot& s : slots) {
    // 99 is no expected offset, so a call that left x or y unwritten would fail even where the
    // offset is 0.
    int32_t x = 99, y = 99;
    const ZVImageFrameID id = image->GetFrameID(s.set, 0, s.frame, s.sub, &x, &y);
    EXPECT_EQ(ZVImageFrameResID(id), s.tile);
    EXPECT_EQ(ZVImageFrameKind(id), kZVImageFrameSprite);
    EXPECT_EQ(x, s.x);
    EXPECT_EQ(y, s.y);
  }
  EXPECT_TRUE(ZVImageFrameIsEmpty(image->GetFrameID(1000, 0, 0, 1)));  // frame 0 has one sub-frame
  // The footprint is the subset's rectangle 0, where the engine looks for
  // the ground a unit stands on; a subset without one has none.
  ZVLRect foot{};
  EXPECT_TRUE(image->GetRect(0x01000200, 0, ZVImageFrameList::RECT_0, &foot));
  EXPECT_EQ(foot.left, -30);
  EXPECT_EQ(foot.top, -12);
  EXPECT_EQ(foot.right, 30);
  EXPECT_EQ(foot.bottom, 4);
  // Cleared because the next call's result is not checked: the old footprint must not pass for an
  // answer if the call leaves the rectangle alone.
  foot = ZVLRect{};
  image->GetRect(1000, 0, ZVImageFrameList::RECT_0, &foot);
  EXPECT_TRUE(ZVRect_IsEmpty(foot));
  image->Release(true);
}

// Each source breaks one rule, and the diagnostic must give the file, the line at fault and a
// telling part of the message.
TEST_F(KitImageTest, RefusedSourcesNameTheirLine) {
  struct Case {
    const char* text;
    int32_t line;
    const char* what;
  };
  const Case cases[] = {
      {"set 1\nsubset\nframe 7\nframe 10\n", 4, "the kit lacks"},
      {"set 1\nsubset\nframe \"TIL1\"\n", 3, "number below 0x1000000"},
      {"set 1\nsubset\nframe 16777216\n", 3, "0x1000000"},
      {"set 1\nsubset\nframe 7 1\n", 3, "sub-frame"},
      {"set 1\nframe 7\n", 2, "after its subset"},
      {"subset\n", 1, "after its set"},
      {"set 1\nsubset 1\n", 2, "hot spot"},
      {"set 1\nsubset 0 40000\n", 2, "hot spot"},
      {"set 1\nset 2\nset 1\n", 3, "twice"},
      {"set 4294967296\n", 1, "set ID"},
      {"# nothing\n", 1, "no set"},
      {"set 1\nsubset\nframes 7\n", 3, "unknown"},
      {"set 1\nfootprint 0 0 4 4\n", 2, "after its subset"},
      {"set 1\nsubset\nfootprint 0 0 4\n", 3, "left, top, right and bottom"},
      {"set 1\nsubset\nfootprint -40000 0 4 4\n", 3, "footprint edge"},
      {"set 1\nsubset\nfootprint 4 0 4 4\n", 3, "beyond its left and top"},
      {"set 1\nsubset\nfootprint 0 4 4 2\n", 3, "beyond its left and top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KitDiag diag;
    // Compile adds resources to the kit only after success, so the cases can share ID 1 without
    // touching one another.
    EXPECT_FALSE(Compile("bad.image", kIMAG, 1, c.text, &diag));
    EXPECT_EQ(diag.file, "bad.image");
    EXPECT_EQ(diag.line, c.line);
    EXPECT_NE(diag.what.find(c.what), std::string::npos) << diag.what;
  }
}

// The kit tree the build made: the cursor image and its sprites.
class KitCursorTest : public KitLibTest {
 protected:
  // The base SetUp must come first, as it prepares the library manager's common processing before
  // a library is added. If the library does not open, the assertion keeps the test body from
  // running with a null pointer.
  void SetUp() override {
    KitLibTest::SetUp();
    lib = ZVLibManager::Instance()->AddLibrary(KITC_TREE "/data/kitui.vrk");
    ASSERT_NE(lib, nullptr);
  }
  ZVLibHeader* lib = nullptr;
};

TEST_F(KitCursorTest, CursorImageHasItsSetsAndDrawsTheTipAtThePoint) {
  ZVImage* image = ZVImage::Load(lib, ZVMakeID("CUR1"));
  ASSERT_NE(image, nullptr);
  // Subset counts for the five sets below 1010 and a sample of the spell sets. 1010 to 1031 is 22
  // numbers, and leaving out 1015 gives the 21 in the total.
  const struct {
    uint32_t set;
    int32_t subsets;
  } sets[] = {{1000, 3}, {1001, 1}, {1002, 1}, {1005, 3}, {1006, 2}, {1010, 3}, {1014, 3}, {1016, 3}, {1031, 3}};
  // The spell modes' sets 1010 to 1031 but 1015 (cast without aiming).
  ASSERT_EQ(image->GetSetCount(), 5 + 21);
  // Asking for a set the image does not have gives a count of 0.
  EXPECT_EQ(image->GetSubSetCount(1015), 0);
  for (const auto& s : sets) {
    SCOPED_TRACE(s.set);
    ASSERT_EQ(image->GetSubSetCount(s.set), s.subsets);
    for (int32_t sub = 0; sub < s.subsets; ++sub) {
      ASSERT_EQ(image->GetSubSetFrameCount(s.set, sub), 1);
      int32_t x = 0, y = 0;
      ZVImageFrameID id = 0;
      ZVPixSprite* sprite = image->Get2DSprite(s.set, sub, 0, 0, &x, &y, &id);
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->PixDepth(), 8);
      EXPECT_EQ(sprite->GetPaletteCount(), 1);  // its own palette
      // The subset's hot spot is the sprite's: the tip.
      EXPECT_EQ(image->GetFrameList(s.set, sub)->GetHotSpotX(), sprite->GetHotSpotX());
      EXPECT_EQ(image->GetFrameList(s.set, sub)->GetHotSpotY(), sprite->GetHotSpotY());
    }
  }

  // Each pointer at (100, 100): the game's arrow (1000 / 2) and the
  // panels' (1002 / 0) have their tip there and nothing left of it or
  // above it; the map's cross hairs (1000 / 0) their centre.
  constexpr uint16_t kPaper = 0x0841;
  // Reach is how far the drawing extends left of and above the drawing point: 0 when the tip is
  // the top left pixel, 7 for the cross hairs around their centre.
  const struct {
    uint32_t set;
    int32_t subset;
    int32_t reach;  // pixels left of and above the point
  } pointers[] = {{1000, 2, 0}, {1002, 0, 0}, {1000, 0, 7}};
  for (const auto& p : pointers) {
    SCOPED_TRACE(std::to_string(p.set) + "/" + std::to_string(p.subset));
    // Format 3 is the one the fixture sets together with a depth of 16, so each pixel is copied as
    // two bytes here.
    ZVOffport screen(200, 200, 3);
    // Paper everywhere first, so that a pixel with another value afterwards must come from the
    // pointer.
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 200; ++x) std::memcpy(screen.GetSurfacePtr(x, y), &kPaper, 2);
    image->DrawToOffport(p.set, p.subset, 0, 100, 100, nullptr, &screen, true);
    // Both start one past the last pixel, 199, so a pointer that draws nothing fails the checks
    // below.
    int32_t left = 200, top = 200;
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        uint16_t v;
        std::memcpy(&v, screen.GetSurfacePtr(x, y), 2);
        if (v == kPaper) continue;
        left = std::min(left, x), top = std::min(top, y);
      }
    // With a reach of 7 the first changed column and row are 93; with 0 they are 100.
    EXPECT_EQ(left, 100 - p.reach);
    EXPECT_EQ(top, 100 - p.reach);
    // The leftmost and topmost pixels may be different ones, so the edges alone do not prove that
    // the point itself is drawn.
    uint16_t at;
    std::memcpy(&at, screen.GetSurfacePtr(100, 100), 2);
    EXPECT_NE(at, kPaper);
  }
  image->Release(true);
}

}  // namespace
