// Scroll bars: part geometry, value and thumb, dragging, the held-button
// repeat on the test clock, SetInfo and the thermometer.

#include <array>

#include "dialog_fixture.h"
#include "zvdialogscroll.h"

namespace dlgtest {
namespace {

using Quad = std::array<int32_t, 4>;
// An array lets one comparison check all four edges and print them together on failure.
Quad Edges(const ZVLRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Builds bars with default arrows and thumb of 20 px each, which leaves a 60 px track and 40 px
// for the thumb to travel. The expected offsets in these tests follow from those numbers.
class ScrollTest : public DialogTest {
 protected:
  // A vertical bar 16 × 100 at the dialog's origin.
  ZVDialogScrollbarItem* Bar(int32_t low, int32_t high, int32_t value, uint32_t style = 0) {
    if (!dialog) MakeDialog(0, 0, 200, 200);
    auto* bar = new ZVDialogScrollbarItem;
    const ZVLRect r{0, 0, 16, 100};
    bar->_SetRect(&r);
    // The style comes before the value, because it decides whether arrows and thumb take up room
    // and so where the thumb lands.
    bar->Style().SetStyle(style);
    bar->SetRangeLow(low);
    bar->SetRangeHigh(high);
    dialog->AddItem(bar, nullptr);
    bar->SetValue(value);
    return bar;
  }
  // Describes a mouse event with the mouse still over the pressed part. A first press has `held`
  // false, the repeats have it true. Tests that drag fill in pressX and pressY themselves.
  static ZVDialogPressInfo Press(ZVDialogItem* item, int32_t part, int32_t x, int32_t y, bool held) {
    ZVDialogPressInfo info;
    info.x = x, info.y = y;
    info.pressPart = part;
    info.buttons = 1 | (held ? ZVDialogPressInfo::kHeld : 0);
    info.hoverItem = item;
    info.partUnderMouse = part;
    return info;
  }
};

// At value 50 of 0 to 100 the offset is 50 × 40 / 100 = 20, counted from the top of the track. The
// track starts at y 20, so the thumb covers 40 to 60.
TEST_F(ScrollTest, PartsThumbAndDrag) {
  auto* bar = Bar(0, 100, 50);
  ZVLRect r;
  ASSERT_EQ(bar->GetPartRect(4, &r), 1);
  EXPECT_EQ(Edges(r), (Quad{0, 20, 16, 80}));
  ASSERT_EQ(bar->GetPartRect(3, &r), 1);
  EXPECT_EQ(Edges(r), (Quad{0, 40, 16, 60}));
  EXPECT_EQ(bar->GetThumbOffset(), 20);
  // From the top: the arrow (1), the track above the thumb (5), the thumb (3), the track below it
  // (6) and the other arrow (2).
  const std::pair<int32_t, int32_t> hits[] = {{10, 1}, {90, 2}, {45, 3}, {30, 5}, {70, 6}};
  for (const auto& h : hits) EXPECT_EQ(bar->GetPartCode(8, h.first), h.second) << h.first;
  // x 20 is beyond the 16 px of width.
  EXPECT_EQ(bar->GetPartCode(20, 50), -1);

  // Grab the thumb 5 px below its top, drag it to offset 10, then far off
  // to the side: the value and thumb go back to where the press began.
  ZVDialogPressInfo info = Press(bar, 3, 8, 45, false);
  // Counted from the corner of the thumb: 45 - 40 = 5. The drag keeps this distance between mouse
  // and thumb.
  info.pressX = 8, info.pressY = 5;
  bar->SendHitMessage(&info);
  info = Press(bar, 3, 8, 35, true);
  info.pressX = 8, info.pressY = 5;
  bar->SendHitMessage(&info);
  EXPECT_EQ(bar->GetThumbOffset(), 10);
  // The thumb's top goes to 35 - 5 = 30, which is 10 px into the track, and 10 × 100 / 40 = 25.
  EXPECT_EQ(bar->GetValue(), 25);
  // The mouse may stray 20 px to the side, with the grab position added: x 44 still counts as over
  // the thumb, 45 does not.
  EXPECT_EQ(bar->IsXYOverPart(16 + 20 + 8, 35, 3), 1);
  EXPECT_EQ(bar->IsXYOverPart(16 + 21 + 8, 35, 3), 0);
  info.x = 16 + 21 + 8;
  bar->SendHitMessage(&info);
  EXPECT_EQ(bar->GetValue(), 50);
  EXPECT_EQ(bar->GetThumbOffset(), 20);
}

TEST_F(ScrollTest, ThumbPlacesOverRanges) {
  struct Case {
    int32_t low, high, value;
    uint32_t style;
    int32_t offset;
  };
  // The offset is (value - low) × travel / (high - low). An empty range such as 5 to 5 has nothing
  // to divide by and gives 0. From INT32_MIN to INT32_MAX the range itself no longer fits 32
  // signed bits. Without arrows the travel is 100 - 20 = 80, so 50 lands at 40; without a thumb
  // the whole 60 px track is travel.
  const Case cases[] = {
      {0, 100, 0, 0, 0},
      {0, 100, 100, 0, 40},
      {5, 5, 5, 0, 0},
      {0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 40},  // travel × range needs 64 bits
      {0, 0x7FFFFFFF, 0x40000000, 0, 20},
      {INT32_MIN, INT32_MAX, INT32_MAX, 0, 40},
      {0, 100, 50, STYLE_NO_ARROWS, 40},
      {0, 100, 100, STYLE_NO_THUMB, 60},
  };
  for (const auto& c : cases) {
    auto* bar = Bar(c.low, c.high, c.value, c.style);
    EXPECT_EQ(bar->GetThumbOffset(), c.offset) << c.high << " " << c.value;
    delete bar;
  }
}

TEST_F(ScrollTest, WithoutArrowsTheTrackIsTheBar) {
  auto* bar = Bar(5, 5, 5, STYLE_NO_ARROWS);
  ZVLRect r;
  EXPECT_EQ(bar->GetPartRect(1, &r), 0);
  EXPECT_EQ(bar->GetPartRect(2, &r), 0);
  ASSERT_EQ(bar->GetPartRect(4, &r), 1);
  EXPECT_EQ(Edges(r), (Quad{0, 0, 16, 100}));
  // The thumb covers y 0 to 20 here, so 5 hits it and 50 is in the track below.
  EXPECT_EQ(bar->GetPartCode(8, 5), 3);
  EXPECT_EQ(bar->GetPartCode(8, 50), 6);
  // Range 5-5: dragging anywhere answers 5 and the thumb snaps back.
  bar->TrackThumb(8, 60);
  EXPECT_EQ(bar->GetValue(), 5);
  // The thumb may stand away from its value while it is dragged; the release puts it where the
  // value belongs.
  bar->SendReleaseMessage(8, 60, 3, 0, 0, 1);
  EXPECT_EQ(bar->GetThumbOffset(), 0);
}

TEST_F(ScrollTest, HeldArrowRepeatsOnTheScrollDelays) {
  auto* bar = Bar(0, 100, 0);
  ZVDialogPressInfo info = Press(bar, 2, 8, 90, false);
  bar->SendHitMessage(&info);
  // The press itself moves one line at once, before any delay.
  EXPECT_EQ(bar->GetValue(), 1);
  EXPECT_TRUE(bar->IsHighlighted());
  info = Press(bar, 2, 8, 90, true);
  info.partUnderMouse = -1;  // the mouse left the arrow: only the highlight follows
  // Pairs of milliseconds added and value after them. The first repeat comes at 249 + 1 = 250 ms,
  // later ones every 10 ms: 9 more do nothing, the tenth moves on.
  const std::pair<uint32_t, int32_t> steps[] = {{249, 1}, {1, 2}, {9, 2}, {1, 3}, {10, 4}};
  for (const auto& s : steps) {
    ZVMilliTick_AdvanceTestTime(s.first);
    bar->SendHitMessage(&info);
    EXPECT_EQ(bar->GetValue(), s.second) << s.first;
  }
  // The highlight went out when the mouse left, while the repeat kept running.
  EXPECT_FALSE(bar->IsHighlighted());
}

TEST_F(ScrollTest, SetInfoClampsAndUpdatesLinks) {
  auto* bar = Bar(10, 20, 15);
  MessageLog log;
  // LogMessages writes through this global. It points at a local, so it is set back to null before
  // the test ends.
  gLog = &log;
  bar->SetUserMessageProc(&LogMessages);
  SMScrollBarInfo info;
  // Only the fields named in the mask are taken; the zero limits in `info` leave the range 10 to
  // 20 as it was.
  info.mask = SMScrollBarInfo::kPosition;
  info.position = 3;
  EXPECT_EQ(bar->SendMessage(DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info)), 1);
  EXPECT_EQ(bar->GetValue(), 10);
  // One message for one change, even though the value asked for was clamped from 3 to 10.
  EXPECT_EQ(log.Count(DLGMSG_UPDATE_LINKS), 1);
  // Line and page steps clamp too.
  info = SMScrollBarInfo{SMScrollBarInfo::kPage, 0, 0, 0, 4};
  bar->SendMessage(DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
  // With a page of 4 from 10: 14, a line to 15, 19, then 23 clamped to 20, a line back to 19, and
  // a page back to 15.
  const std::pair<int32_t, int32_t> moves[] = {{DLGMSG_SCROLL_PAGE_FORWARD, 14}, {DLGMSG_SCROLL_LINE_FORWARD, 15},
                                               {DLGMSG_SCROLL_PAGE_FORWARD, 19}, {DLGMSG_SCROLL_PAGE_FORWARD, 20},
                                               {DLGMSG_SCROLL_LINE_BACK, 19},    {DLGMSG_SCROLL_PAGE_BACK, 15}};
  for (const auto& m : moves) {
    bar->SendMessage(m.first, 0, 0);
    EXPECT_EQ(bar->GetValue(), m.second) << m.first;
  }
  gLog = nullptr;
  EXPECT_EQ(bar->GetInfo(nullptr), 0);
  EXPECT_EQ(bar->SetInfo(nullptr), 0);
}

TEST_F(ScrollTest, ThermometerPressMovesTheThumbToTheMouse) {
  auto* bar = Bar(0, 100, 100, STYLE_THERMOMETER);
  // At value 100 the thumb covers 60 to 80, so y 30 is in the track above it.
  ASSERT_EQ(bar->GetPartCode(8, 30), 5);
  ZVDialogPressInfo info = Press(bar, 5, 8, 30, false);
  bar->SendHitMessage(&info);
  // The thumb's top jumps to the mouse, 30 - 20 = 10, which makes the value 25; an ordinary page
  // step would not depend on where the track was pressed.
  EXPECT_EQ(bar->GetThumbOffset(), 10);
  EXPECT_EQ(bar->GetValue(), 25);
  EXPECT_FALSE(bar->IsHighlighted());
}

TEST_F(ScrollTest, CopyKeepsRangeValueAndThumb) {
  auto* bar = Bar(0, 100, 50);
  // The copy belongs to no dialog, so the test has to free it.
  std::unique_ptr<ZVDialogItem> copy(bar->Copy());
  auto* same = dynamic_cast<ZVDialogScrollbarItem*>(copy.get());
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->GetType(), DLGITEM_SCROLLBAR);
  EXPECT_EQ(same->GetValue(), 50);
  EXPECT_EQ(same->GetThumbOffset(), 20);
}

}  // namespace
}  // namespace dlgtest
