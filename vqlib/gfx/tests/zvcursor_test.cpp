// The software mouse cursor: the show count, the animation clock, the
// caption's place, removal reports, and composing moves on the screen.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gltextbox.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "urectlist.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvclock.h"
#include "zvcursor.h"
#include "zvevents.h"
#include "zvfontstate.h"
#include "zvimage.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

const uint32_t kIMAG = ZVMakeID("IMAG");
const uint32_t kTILE = ZVMakeID("TILE");
constexpr uint32_t kSet = 1000;
constexpr uint16_t kScreen = 0x0841;
enum : int32_t { kAnimated = 0, kBig = 1, kCaptioned = 2 };

uint16_t ColourOf(uint32_t id) { return static_cast<uint16_t>(0x2000 + 0x101 * id); }

// A solid 5-6-5 sprite of one colour with its hot spot at (0, 0).
std::string Tile(uint32_t id, int16_t w, int16_t h) { return ZVTestTileBytes(ZVTestSolid565(w, h, ColourOf(id))); }

// Set 1000: subset 0 animates sprites 1-4 (8 × 8) every 100 ms; subset 1
// is sprite 10 (32 × 32); subset 2 is sprite 11 (33 × 20) with reference
// rectangle (0, 0, 33, 20).
std::string CursorImage() {
  using B = ZVImageBuilder;
  B b;
  b.Set(kSet).Subset();
  for (uint32_t id = 1; id <= 4; ++id) b.Frame({B::Sprite(id)});
  b.CurrentSubset()->SetAnimation(2, 1, 100, 0, 0);
  b.Subset().Frame({B::Sprite(10)});
  b.Subset().Frame({B::Sprite(11)});
  *b.CurrentSubset()->GetRect(1) = ZVLRect{0, 0, 33, 20};
  return b.ToBytes();
}

struct Notice {
  int32_t code, x, y;
  ZVLRect rect;
};
std::vector<Notice> gNotices;
int32_t gNotifyAnswer = 0;
int32_t Record(uint32_t data, int32_t code, int32_t x, int32_t y, const ZVLRect* rect) {
  EXPECT_EQ(data, 77u);
  gNotices.push_back({code, x, y, rect ? *rect : ZVLRect{}});
  return gNotifyAnswer;
}

struct Copy {
  ZVOffport* from;
  ZVOffport* to;
  ZVLRect fromRect, toRect;
};

// Records every copy between the cursor's bits and the screen.
class SpyCursor : public ZVCursor {
 public:
  std::vector<Copy> copies;

 protected:
  void CopyBits(ZVOffport* from, ZVOffport* to, const ZVLRect& fromRect, const ZVLRect& toRect,
                int32_t mode) override {
    copies.push_back({from, to, fromRect, toRect});
    ZVCursor::CopyBits(from, to, fromRect, toRect, mode);
  }
};

std::vector<int32_t> V(const ZVLRect& r) { return {r.left, r.top, r.right, r.bottom}; }

class CursorTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVFontState::InitManager(16, 16, 1);
    ZVLibBuilder b;
    for (uint32_t id = 1; id <= 4; ++id) b.AddEntry(kTILE, id, "frame", Tile(id, 8, 8));
    b.AddEntry(kTILE, 10, "big", Tile(10, 32, 32));
    b.AddEntry(kTILE, 11, "wide", Tile(11, 33, 20));
    b.AddEntry(kIMAG, 1, "cursor", CursorImage());
    ASSERT_EQ(b.WriteFile("cursor.vrk"), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("cursor.vrk"), nullptr);
    image = ZVImage::Load(nullptr, 1);
    ASSERT_NE(image, nullptr);
    URSetMax(0, 0, 200, 200);
    URSetOrigin(0, 0);
    URClear(0);
    ZVMilliTick_SetTestTime(5000);
    MoveMouse(50, 50);
    Fill(screen);
    Fill(target);
    savedPrimary = gpPrimaryOffport;
    gpPrimaryOffport = &screen;
    gNotices.clear();
    gNotifyAnswer = 0;
    cursor = new SpyCursor;
    ZVCursor::SetInstance(cursor);
  }
  void TearDown() override {
    ZVCursor::SetInstance(nullptr);
    image->Release(true);
    gpPrimaryOffport = savedPrimary;
    ZVInput_SetTestState(nullptr);
    ZVMilliTick_UseRealTime();
    URClear(0);
    ZVFontState::ShutdownManager();
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    TempHomeTest::TearDown();
  }
  void MoveMouse(int32_t x, int32_t y) {
    input.x = x, input.y = y;
    ZVInput_SetTestState(&input);
  }
  static void Fill(ZVOffport& o) {
    for (int32_t y = 0; y < o.GetHeight(); ++y)
      for (int32_t x = 0; x < o.GetWidth(); ++x) std::memcpy(o.GetSurfacePtr(x, y), &kScreen, 2);
  }
  static uint16_t At(ZVOffport& o, int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
    return v;
  }
  std::vector<Copy> ToScreen() const {
    std::vector<Copy> out;
    for (const Copy& c : cursor->copies)
      if (c.to == &screen) out.push_back(c);
    return out;
  }
  // Active on the offport (null: the screen) with the image's subset,
  // shown, moved to the mouse and drawn there.
  void Start(ZVOffport* on, int32_t subset) {
    cursor->Activate(on, on == nullptr);
    cursor->SetIMAG(image);
    cursor->SetImageSet(kSet, subset);
    cursor->SetCallback(Record, 77);
    cursor->Show(true);
    ZVCursor::Update();
    cursor->Draw(false, false);
    gNotices.clear();
    cursor->copies.clear();
  }

  ZVImage* image = nullptr;
  SpyCursor* cursor = nullptr;
  ZVOffport screen{200, 200, 3};
  ZVOffport target{200, 200, 3};
  ZVOffport* savedPrimary = nullptr;
  ZVInputTestState input;
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

}  // namespace

TEST_F(CursorTest, ShowCountAndRemoval) {
  EXPECT_EQ(cursor->Show(true), 0);  // not active yet
  cursor->Activate(&target, false);
  cursor->SetIMAG(image);
  cursor->SetImageSet(kSet, kBig);
  cursor->SetCallback(Record, 77);
  gNotices.clear();
  EXPECT_EQ(cursor->Show(true), 1);
  EXPECT_EQ(cursor->Show(true), 2);
  EXPECT_EQ(cursor->Show(false), 1);
  EXPECT_TRUE(gNotices.empty());
  EXPECT_EQ(ZVCursor::IsVisible(), 1);
  EXPECT_EQ(cursor->Show(false), 0);
  ASSERT_EQ(gNotices.size(), 1u);
  EXPECT_EQ(gNotices[0].code, kZVCursorNotifyRemove);

  // The dirty rectangles get the area only when the owner answers 0.
  cursor->Show(true);
  for (int32_t answer : {1, 0}) {
    gNotices.clear();
    gNotifyAnswer = answer;
    URClear(0);
    cursor->Remove();
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(V(gNotices[0].rect), V(cursor->GetEraseRect()));
    EXPECT_EQ(URCount(0), answer ? 0 : 1) << answer;
  }
  EXPECT_TRUE(ZVCursor::IsActive());
  cursor->Deactivate();
  EXPECT_FALSE(ZVCursor::IsActive());
  EXPECT_EQ(ZVCursor::IsVisible(), 0);
}

// Shown on an offport that is not the screen, the cursor leaves the pixels
// alone: nothing would take it out of them again, and its owner composes
// it into the screen update. On the screen it is drawn at once.
TEST_F(CursorTest, ShowingDrawsOnlyOnTheScreen) {
  const struct {
    ZVOffport* on;
    bool drawn;
  } cases[] = {{&target, false}, {nullptr, true}};
  for (const auto& c : cases) {
    ZVOffport& port = c.on != nullptr ? *c.on : screen;
    cursor->Activate(c.on, c.on == nullptr);
    cursor->SetIMAG(image);
    cursor->SetImageSet(kSet, kBig);
    Fill(port);
    EXPECT_EQ(cursor->Show(true), 1);
    EXPECT_EQ(At(port, 0, 0) != kScreen, c.drawn) << c.drawn;
    cursor->Show(false);
    cursor->Deactivate();
  }
}

TEST_F(CursorTest, AnimationAdvancesAtMostOncePerInterval) {
  Start(&target, kAnimated);
  ASSERT_EQ(cursor->GetFrameCount(), 4);
  ASSERT_EQ(cursor->GetFrameInterval(), 100);
  // The first update (in Start) advanced to frame 1 and set the clock.
  const int32_t start = cursor->GetFrame();
  ASSERT_EQ(start, 1);
  const struct {
    uint32_t advance;
    int32_t result;
    int32_t frame;  // frames after the start; 3 wraps to 0
  } steps[] = {{100, 0, 0}, {1, 1, 1}, {50, 0, 1}, {51, 1, 2}, {101, 1, 3}, {101, 1, 4}};
  for (const auto& s : steps) {
    ZVMilliTick_AdvanceTestTime(s.advance);
    EXPECT_EQ(ZVCursor::Update(), s.result) << s.advance;
    EXPECT_EQ(cursor->GetFrame(), (start + s.frame) % 4) << s.advance;
  }
  // A move redraws without advancing, and does not restart the clock.
  gNotices.clear();
  ZVMilliTick_AdvanceTestTime(10);
  MoveMouse(60, 55);
  EXPECT_EQ(ZVCursor::Update(), 1);
  ASSERT_EQ(gNotices.size(), 2u);
  EXPECT_EQ(gNotices[1].code, kZVCursorNotifyMoved);
  EXPECT_EQ(gNotices[1].x, 60);
  EXPECT_EQ(gNotices[1].y, 55);
  ZVMilliTick_AdvanceTestTime(10);
  EXPECT_EQ(ZVCursor::Update(), 0);
  EXPECT_EQ(cursor->GetFrame(), (start + 4) % 4);
}

TEST_F(CursorTest, CaptionCentredUnderTheReferenceRectangle) {
  Start(&target, kCaptioned);
  const ZVLRect rect{0, 0, 10, 6};
  cursor->SetText("hi", 0, 0, &rect);
  ASSERT_NE(cursor->GetCaption(), nullptr);
  EXPECT_EQ(V(cursor->GetCaption()->GetRect()), (std::vector<int32_t>{11, 21, 21, 27}));
  EXPECT_EQ(V(cursor->GetBoundsRect()), (std::vector<int32_t>{0, 0, 33, 27}));
  cursor->SetText(nullptr, 0, 0, nullptr);
  EXPECT_EQ(cursor->GetCaption(), nullptr);
  EXPECT_EQ(V(cursor->GetBoundsRect()), (std::vector<int32_t>{0, 0, 33, 20}));
}

TEST_F(CursorTest, SettingTheCurrentSetChangesNothing) {
  Start(&target, kBig);
  EXPECT_EQ(cursor->SetImageSet(kSet, kBig), kSet);
  EXPECT_TRUE(gNotices.empty());
  EXPECT_EQ(cursor->SetImageSet(kSet, kAnimated), kSet);
  EXPECT_EQ(cursor->GetSubset(), kAnimated);
  EXPECT_EQ(gNotices.size(), 2u);  // the old area and the new one
}

TEST_F(CursorTest, DrawsOnItsOffportTarget) {
  Start(&target, kBig);
  // Shown: drawn at the mouse position.
  EXPECT_EQ(At(target, 50, 50), ColourOf(10));
  EXPECT_EQ(At(target, 81, 81), ColourOf(10));
  EXPECT_EQ(At(target, 82, 50), kScreen);
  // Drawn into a frame being composed, the area beneath saved first.
  Fill(target);
  ZVOffport* saved = nullptr;
  ZVLRect savedRect;
  cursor->DrawToOffport(&target, nullptr, &saved, &savedRect);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(At(*saved, 0, 0), kScreen);
  EXPECT_EQ(V(savedRect), (std::vector<int32_t>{50, 50, 82, 82}));
  EXPECT_EQ(At(target, 60, 60), ColourOf(10));
  const ZVLRect away{0, 0, 10, 10};
  cursor->DrawToOffport(&target, &away, &saved, nullptr);
  EXPECT_EQ(saved, nullptr);
  // From pre-rendered bits, colour-keyed.
  Fill(target);
  cursor->UseImageBits(true);
  ASSERT_NE(cursor->GetImageBits(), nullptr);
  EXPECT_TRUE(cursor->ImageBitsAvaialble());
  cursor->Draw(false, false);
  EXPECT_EQ(At(target, 81, 81), ColourOf(10));
  EXPECT_EQ(At(target, 49, 50), kScreen);
}

TEST_F(CursorTest, PrimaryDrawComposesSmallMovesInOneCopy) {
  Start(nullptr, kBig);
  ASSERT_EQ(cursor->GetTarget(), &screen);
  EXPECT_EQ(At(screen, 50, 50), ColourOf(10));

  // 10 pixels right: one 64 × 64 area from the old left edge, read once
  // and written once.
  cursor->copies.clear();
  MoveMouse(60, 50);
  ASSERT_EQ(ZVCursor::Update(), 1);
  cursor->Draw(false, false);
  std::vector<Copy> writes = ToScreen();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(V(writes[0].toRect), (std::vector<int32_t>{50, 50, 114, 114}));
  int32_t reads = 0;
  for (const Copy& c : cursor->copies) reads += c.from == &screen;
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(At(screen, 55, 60), kScreen);  // the old place, restored
  EXPECT_EQ(At(screen, 60, 60), ColourOf(10));
  EXPECT_EQ(At(screen, 91, 81), ColourOf(10));
  EXPECT_EQ(At(screen, 92, 60), kScreen);

  // 40 pixels right: the old area restored and the new one drawn apart.
  cursor->copies.clear();
  MoveMouse(100, 50);
  ASSERT_EQ(ZVCursor::Update(), 1);
  cursor->Draw(false, false);
  writes = ToScreen();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(V(writes[0].toRect), (std::vector<int32_t>{60, 50, 92, 82}));
  EXPECT_EQ(V(writes[1].toRect), (std::vector<int32_t>{100, 50, 132, 82}));
  EXPECT_EQ(At(screen, 70, 60), kScreen);
  EXPECT_EQ(At(screen, 100, 60), ColourOf(10));
  EXPECT_NE(cursor->GetWorkBits(), nullptr);
  EXPECT_GE(cursor->GetWorkBits()->GetWidth(), 64);
  EXPECT_TRUE(cursor->IsEraseValid());
}
