// The pixel hit test of a unit: palette values that do not count, sprite
// edges, parts and frame words that are passed over, following parts
// placed at the base direction scaled to their own set, image attachments,
// and a base set without directions.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "isogenunit.h"
#include "log_capture.h"
#include "unitimg_fixture.h"
#include "zvlib.h"

namespace unitimg {
namespace {

constexpr uint32_t kSet = IsoGenUnit::kSetDefault;
constexpr uint32_t kChildSet = (1u << 24) | kSet;
constexpr uint32_t kCarriedSet = 500;
constexpr uint32_t kCarriedImage = 900;
constexpr uint32_t kEmptySet = 101;
// Sprites: the base part's 8-bit one, a 16-bit one of colour value 250.
constexpr uint32_t kPalette8 = 1;
constexpr uint32_t kColour16 = 2;
// The unit's view position in every case.
constexpr int32_t kViewX = 100;
constexpr int32_t kViewY = 200;
// Each direction of the following set sits this much further right.
constexpr int16_t kStep = 10;

// The base part draws kPalette8 (4 x 2, hot spot (1, 1)) at layer offset
// (2, 3): columns 101 to 104, rows 202 and 203. Its top row holds the
// values 246, 247, 250 and 255, its bottom row 0.
const std::vector<uint8_t> kBasePixels = {246, 247, 250, 255, 0, 0, 0, 0};

class UnitHitTest : public UnitImgTest {
 protected:
  // A library of the images and the two sprites, opened.
  void OpenLibrary() {
    ZVTestTileFields palette8;
    palette8.kind = ZVPixSprite::kSolid;
    palette8.width = 4, palette8.height = 2, palette8.rowBytes = 4;
    palette8.hotSpotX = 1, palette8.hotSpotY = 1;
    palette8.block = kBasePixels;
    Entry(ZVMakeID("TILE"), kPalette8, ZVTestTileBytes(palette8));
    Entry(ZVMakeID("TILE"), kColour16, ZVTestTileBytes(ZVTestSolid565(2, 2, 250)));
    Open();
  }

  // Image id: set 64 of baseDirs directions, each showing kPalette8; with
  // followDirs, a child set whose direction s is offset (kStep × s, 40)
  // and shows kColour16; with attach, every base direction hangs set 500
  // of the carried image at (7, 5).
  void BaseImage(uint32_t id, int32_t baseDirs, int32_t followDirs, bool attach) {
    ZVImageBuilder& b = Image(id);
    b.Set(kSet);
    for (int32_t d = 0; d < baseDirs; ++d) {
      b.Subset(33, 44).Frame({ZVImageBuilder::Sprite(kPalette8, 2, 3)});
      if (!attach) continue;
      ZVImageAttachment a;
      a.SetFlags(ZVImageAttachment::kFlagImage);
      a.imageID = kCarriedImage;
      a.setID = kCarriedSet;
      a.x = 7;
      a.y = 5;
      b.CurrentSubset()->GetAttachments().Append(a);
    }
    if (followDirs > 0) {
      b.Set(kChildSet);
      for (int32_t d = 0; d < followDirs; ++d)
        b.Subset(static_cast<int16_t>(kStep * d), 40).Frame({ZVImageBuilder::Sprite(kColour16)});
    }
  }
  void EmptySet(uint32_t id, uint32_t set) { Image(id).Set(set); }
  // Set 500 of one direction, offset (3, 4), showing kColour16.
  void CarriedImage() { Image(kCarriedImage).Set(kCarriedSet).Subset(3, 4).Frame({ZVImageBuilder::Sprite(kColour16)}); }

  // A unit showing image id at view position (kViewX, kViewY), every part
  // facing display direction 0.
  TestIsoUnit* HitUnit(uint32_t id) {
    TestIsoUnit* unit = Unit(id, MapPos(3, 3, 0));
    if (!unit) return nullptr;
    unit->SetViewPos(kViewX, kViewY);
    for (int32_t i = 0; i < unit->GetIMG()->GetPartCount(); ++i) Part(unit, i).mDisplayDir = 0;
    return unit;
  }

  static IsoUnitIMGPartEntry& Part(TestIsoUnit* unit, int32_t i) { return unit->GetIsoIMG()->GetParts()[i]; }
  // The first frame word of part i's current direction.
  static uint32_t& Word(TestIsoUnit* unit, int32_t i) {
    return Part(unit, i).GetIMAGSet()->GetFrameList(Part(unit, i).mDisplayDir)->GetFrame(0, 0)->frameID;
  }
};

TEST_F(UnitHitTest, PointOnVisiblePixel) {
  using Change = std::function<void(TestIsoUnit*)>;
  auto flags = [](uint32_t bits) -> Change { return [bits](TestIsoUnit* u) { Part(u, 0).mFlags |= bits; }; };
  auto word = [](uint32_t bits) -> Change { return [bits](TestIsoUnit* u) { Word(u, 0) |= bits; }; };
  auto base = [](int16_t dir) -> Change { return [dir](TestIsoUnit* u) { Part(u, 0).mDisplayDir = dir; }; };
  // The following part's sprite lands at (kViewX + kStep × direction, 240).
  auto follower = [](int32_t dir) { return ZVPoint{kViewX + kStep * dir, kViewY + 40}; };
  struct Case {
    const char* what;
    int32_t baseDirs, followDirs;
    bool attach;
    Change change;
    ZVPoint point;
    bool hit;
  };
  const Case cases[] = {
      {"8-bit value 246", 1, 0, false, nullptr, {101, 202}, true},
      {"8-bit value 247", 1, 0, false, nullptr, {102, 202}, false},
      {"8-bit value 250", 1, 0, false, nullptr, {103, 202}, false},
      {"8-bit value 255", 1, 0, false, nullptr, {104, 202}, false},
      {"8-bit value 0, last column and row", 1, 0, false, nullptr, {104, 203}, true},
      {"right of the sprite", 1, 0, false, nullptr, {105, 203}, false},
      {"below the sprite", 1, 0, false, nullptr, {104, 204}, false},
      {"left of the sprite", 1, 0, false, nullptr, {100, 203}, false},
      {"above the sprite", 1, 0, false, nullptr, {101, 201}, false},
      {"16-bit value 250 counts", 1, 1, false, nullptr, follower(0), true},
      {"hidden part", 1, 0, false, flags(0x1), {101, 202}, false},
      {"part not in use", 1, 0, false, flags(0x8), {101, 202}, false},
      {"draw layer 1", 1, 0, false, flags(0x100), {101, 202}, false},
      {"draw layer 8", 1, 0, false, flags(0x800), {101, 202}, false},
      {"empty slot word", 1, 0, false, word(0x40000000), {101, 202}, false},
      {"ground layer word", 1, 0, false, word(0x1000000), {101, 202}, false},
      {"user part word, anywhere", 1, 0, false, word(0x8000000), {0, 0}, true},
      {"3D object word, anywhere", 1, 0, false, word(0x10000000), {0, 0}, true},
      {"frame beyond the list", 1, 0, false, [](TestIsoUnit* u) { Part(u, 0).mFrame = 1; }, {101, 202}, false},
      {"image that does not load", 1, 0, false, [](TestIsoUnit* u) { u->GetIMG()->SetID(0xBAD); }, {101, 202},
       false},
      {"base 8 to 16 doubles", 8, 16, false, base(3), follower(6), true},
      {"base direction wraps first", 8, 16, false, base(11), follower(6), true},
      {"base 16 to 8 halves", 16, 8, false, base(5), follower(2), true},
      {"base 16 to 5 divides by the ratio rounded up", 16, 5, false, base(11), follower(2), true},
      {"base hidden: direction 0", 8, 16, false, [](TestIsoUnit* u) { Part(u, 0).mFlags |= 0x1; }, follower(0),
       true},
      // Wrapped, 19 would show direction 3, which lies at the same place.
      {"own direction not below the count", 1, 16, false, [](TestIsoUnit* u) { Part(u, 1).mDisplayDir = 19; },
       follower(0), false},
      {"image attachment adds its offset", 8, 0, true, base(5), {kViewX + 3 + 7, kViewY + 4 + 5}, true},
  };
  uint32_t id = 10;
  for (const Case& c : cases) BaseImage(id++, c.baseDirs, c.followDirs, c.attach);
  CarriedImage();
  OpenLibrary();
  id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestIsoUnit* unit = HitUnit(id++);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->GetIMG()->GetPartCount(), (c.followDirs > 0 || c.attach) ? 2 : 1);
    if (c.change) c.change(unit);
    EXPECT_EQ(Unit_PtInVisiblePixel(unit, c.point.x, c.point.y), c.hit);
  }
}

// The base set comes from image data: one without directions answers no
// hit and says so, whatever the other parts would show.
TEST_F(UnitHitTest, BaseSetWithoutDirectionsIsNoHit) {
  BaseImage(10, 1, 1, false);
  EmptySet(10, kEmptySet);
  OpenLibrary();
  TestIsoUnit* unit = HitUnit(10);
  ASSERT_NE(unit, nullptr);
  ASSERT_TRUE(Unit_PtInVisiblePixel(unit, kViewX, kViewY + 40));
  Part(unit, 0).mSet = kEmptySet;
  LogCapture log;
  EXPECT_FALSE(Unit_PtInVisiblePixel(unit, kViewX, kViewY + 40));
  EXPECT_NE(LogCapture::Text().find("no directions"), std::string::npos);
}

}  // namespace
}  // namespace unitimg
