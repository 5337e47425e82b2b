// Dialog images, their animations and dialog fonts.

#include "dialog_fixture.h"
#include "zverror.h"
#include "zvfont.h"

using namespace dlgtest;

namespace {

// Covers the choice of an image's sub-set from an item's state, the measuring of loaded images,
// the animation clock and the loading of dialog fonts. A state with no sub-set of its own loses
// its hover or check part until it fits, and ends at 0 otherwise. An image takes its animation
// from the data of the part that SetPart selects, as long as kFollowImage is set; polls then step
// the frame whenever the delay has passed on the test clock.
TEST(DialogImage, VisualStateMapping) {
  const struct {
    int32_t state, subsets, expected;
  } cases[] = {
      {7, 3, 1},  // hover dropped
      {4, 3, 1},  // check dropped
      {5, 2, 0},  // neither left inside: state 0
      {8, 1, 0},  {2, 3, 2}, {11, 12, 11}, {0, 0, 0}, {-1, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZVDialogImage_MapVisualState(c.state, c.subsets), c.expected) << c.state << " of " << c.subsets;
}

TEST_F(DialogTest, ImageMeasuresAndMapsLoadedSets) {
  ZVDialogImage image(ZVDialogImage::kImageSet, kImage);
  // The part is chosen before loading, so this also checks that Load keeps to it.
  image.SetPart(11);
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_EQ(image.GetVisualState(4), 1);  // not loaded: the manager's base state
  ASSERT_EQ(image.Load(), 1);
  EXPECT_EQ(image.GetVisualState(7), 1);  // 2 sub-sets: 7 -> 1
  EXPECT_EQ(image.GetVisualState(5), 0);
  int32_t w = 0, h = 0;
  EXPECT_EQ(image.GetDimensions(1, &w, &h), 1);  // sub-set 1 is sprite 2
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(image.GetPartDimensions(0, 13, &w, &h), 0);  // no frames
  // The failed call still writes the width: the 5 from the call before is gone.
  EXPECT_EQ(w, 0);
  ZVDialogImage missing(ZVDialogImage::kImageSet, 4242);
  EXPECT_EQ(missing.Load(), 0);
  ZVLRect r;
  EXPECT_EQ(missing.GetRect(0, &r), 0);
  EXPECT_EQ(ZVDialogImage(ZVDialogImage::kImageSet, 0).Load(), 1);  // no image asked for
}

TEST_F(DialogTest, AnimationKindsFromImageData) {
  ZVDialogImage image(ZVDialogImage::kImageSet, kImage);
  ASSERT_EQ(image.Load(), 1);
  // The loop below changes this loaded set in place. The image reads it only in SetPart, which is
  // why that call is repeated after each change.
  ZVImageSet* set = image.GetImageSet()->FindSet(10);
  ASSERT_NE(set, nullptr);
  const struct {
    int32_t kind, flags, mode;
  } cases[] = {
      {1, 0, ANIMATE_NONE},          {2, 1, ANIMATE_LOOP_FORWARD}, {2, 0, ANIMATE_TO_END},
      {4, 1, ANIMATE_LOOP_BACKWARD}, {4, 0, ANIMATE_TO_START},     {7, 0, ANIMATE_LOOP_FORWARD},
  };
  for (const auto& c : cases) {
    set->GetFrameList(0)->SetAnimation(c.kind, c.flags, 30, 0, 0);
    image.SetPart(10);
    EXPECT_EQ(image.Animation().mode, c.mode) << c.kind << "/" << c.flags;
    EXPECT_EQ(image.Animation().delay, 30u);
  }
  // An explicit mode stops following the image until mode 0 is set again.
  image.Animation().flags &= ~ZVDialogAnimation::kFollowImage;
  image.SetAnimation(ANIMATE_LOOP_BACKWARD, false, 0);
  // Kind 1 gave ANIMATE_NONE in the table above; here the explicit mode has to survive it.
  set->GetFrameList(0)->SetAnimation(1, 0, 30, 0, 0);
  image.SetPart(10);
  EXPECT_EQ(image.Animation().mode, ANIMATE_LOOP_BACKWARD);
  image.SetAnimation(ANIMATE_DEFAULT, false, 0);
  image.SetPart(10);
  EXPECT_EQ(image.Animation().mode, ANIMATE_NONE);
}

TEST_F(DialogTest, ItemAnimationRunsToItsEnd) {
  ZVDialogItem* item = AddItem(0, 0, 20, 20);
  item->SetImageID(kImage, ZVDialogImage::kImageSet);
  item->SetImagePart(10);  // sub-set 0: three frames, "TO_END", 20 ms
  ZVDialogImage& image = item->Image();
  ASSERT_TRUE(image.IsLoaded());
  ASSERT_EQ(image.Animation().mode, ANIMATE_TO_END);
  std::vector<int32_t> frames;
  // Each round lets exactly one delay of 20 ms pass. The frame goes from 0 to 1 and 2, then stays
  // on the last one.
  for (int32_t i = 0; i < 6; ++i) {
    ZVMilliTick_AdvanceTestTime(20);
    item->SendMessage(DLGMSG_ADVANCE_ANIMATION, 0, 0);
    frames.push_back(image.GetFrame());
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 2, 2, 2, 2}));
  EXPECT_TRUE(image.Animation().flags & ZVDialogAnimation::kFinished);
  // Entering runs it again, a step per delay.
  item->SendMessage(DLGMSG_MOUSE_ENTER, 0, 0);
  EXPECT_FALSE(image.Animation().flags & ZVDialogAnimation::kFinished);
  image.SetFrame(0);
  // The clock has not moved since the pointer entered, yet the first step comes at once. The next
  // needs the whole delay: 19 ms are too few, one more is enough.
  item->SendMessage(DLGMSG_ADVANCE_ANIMATION, 0, 0);
  EXPECT_EQ(image.GetFrame(), 1);
  ZVMilliTick_AdvanceTestTime(19);
  item->SendMessage(DLGMSG_ADVANCE_ANIMATION, 0, 0);
  EXPECT_EQ(image.GetFrame(), 1);
  ZVMilliTick_AdvanceTestTime(1);
  item->SendMessage(DLGMSG_ADVANCE_ANIMATION, 0, 0);
  EXPECT_EQ(image.GetFrame(), 2);
}

TEST(DialogAnimation, ZeroDelayStepsOnEveryCheck) {
  ZVMilliTick_SetTestTime(500);
  ZVDialogAnimation a;
  EXPECT_EQ(a.mode, 0);
  EXPECT_EQ(a.flags, ZVDialogAnimation::kFollowImage);
  EXPECT_EQ(a.CheckTimer(), 1);
  EXPECT_EQ(a.CheckTimer(), 1);
  // The clock stands still, so with a delay of 10 no time has passed and no step is due.
  a.delay = 10;
  EXPECT_EQ(a.CheckTimer(), 0);
  // Across the clock's wrap the difference still counts.
  ZVMilliTick_SetTestTime(0xFFFFFFF0u);
  a.lastTick = 0xFFFFFFF0u;
  // In unsigned arithmetic 4 - 0xFFFFFFF0 is 20, which is past the delay of 10.
  ZVMilliTick_SetTestTime(4);
  EXPECT_EQ(a.CheckTimer(), 1);
  // This test has no fixture, so it has to give the real clock back itself.
  ZVMilliTick_UseRealTime();
}

TEST_F(DialogTest, DialogFontLoadsAndLogsAFailureOnce) {
  GLErrLog_On();
  ZVDialogFont font;
  EXPECT_EQ(font.Load(kFont), 1);
  ASSERT_NE(font.GetFont(), nullptr);
  EXPECT_EQ(font.Load(kFont), 1);
  const uint32_t missing = ZVMakeID("nope");
  EXPECT_EQ(font.Load(missing), 0);
  EXPECT_EQ(font.GetFont(), nullptr);
  EXPECT_EQ(font.Load(missing), 0);  // asked again: still no font
  const std::string log = Log();
  const std::string line = "Unable to load ZVDialog item font, nope\n";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // The search goes on one character after the first hit, so a second line for the same font would
  // be found.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
  // Identifier 0 counts as success and does not replace the stored one; only Unload resets that.
  EXPECT_EQ(font.Load(0), 1);  // releases, keeps the identifier
  EXPECT_EQ(font.GetID(), missing);
  font.Unload();
  EXPECT_EQ(font.GetID(), 0xFFFFFFFFu);
}

}  // namespace
