// Dirty-rectangle lists: merging, subtraction, scrolling, the process-wide
// lists and the tagged rectangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "dclip.h"
#include "urectlist.h"

namespace {

// Checks dirty-rectangle lists against literal rectangles and, for random input, against a
// per-pixel model of the covered area. Rects copies one page of a list into a sorted vector, Same
// and Show compare or print the result, and Covered paints it into a Coverage. Most tests build
// their own lists, but GLDClipRect and the UR functions are process-wide state, so the clip is
// read straight after the call that sets it and the UR test clears list 0 before and after use.
bool Same(const ZVLRect& a, const ZVLRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const ZVLRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Sorting by top, left, bottom, then right makes the result independent of storage order. Expected
// lists compared with it must be written in that same order.
std::vector<ZVLRect> Rects(const URectList& l, int32_t list = 0) {
  std::vector<ZVLRect> v;
  for (int32_t i = 0; i < l.GetCount(list); ++i) v.push_back(*l.GetRect(i, list));
  std::sort(v.begin(), v.end(), [](const ZVLRect& a, const ZVLRect& b) {
    return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
  });
  return v;
}

std::string Show(const std::vector<ZVLRect>& v) {
  std::string s;
  for (const ZVLRect& r : v) s += Show(r) + " ";
  return s;
}

// The area a list covers, one flag per pixel of its maximum.
struct Coverage {
  explicit Coverage(const ZVLRect& max) : max(max), on(static_cast<size_t>((max.right - max.left) * (max.bottom - max.top))) {}
  void Mark(ZVLRect r) {
    // The clip keeps at() inside the vector for rectangles that reach past the maximum. r is a
    // copy, so the caller's rectangle stays as it was.
    ZVRect_Clip(&r, &max);
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) at(x, y) = 1;
  }
  void Unmark(ZVLRect r) {
    ZVRect_Clip(&r, &max);
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) at(x, y) = 0;
  }
  // Row-major index relative to the corner of max: with a maximum of (0, 0, 64, 48), pixel (3, 2)
  // is flag 2 * 64 + 3 = 131.
  char& at(int32_t x, int32_t y) { return on[static_cast<size_t>((y - max.top) * (max.right - max.left) + x - max.left)]; }
  ZVLRect max;
  std::vector<char> on;
};

// Reads list 0 only. Stored rectangles and GetMax are both in screen coordinates, so no conversion
// is needed before marking.
Coverage Covered(const URectList& l) {
  Coverage c(l.GetMax());
  for (const ZVLRect& r : Rects(l)) c.Mark(r);
  return c;
}

}  // namespace

// Overlap size decides between keeping and merging. The corner case shares 5 x 5 = 25 pixels of a
// 400-pixel rectangle and both stay; the union case shares 20 x 10 = 200 of 400 and becomes one
// rectangle.
TEST(URectList, AddingMergesTrimsAndCollapses) {
  const struct {
    const char* what;
    std::vector<ZVLRect> add;  // local coordinates, area (0, 0, 100, 100)
    std::vector<ZVLRect> expect;
  } cases[] = {
      {"the same rectangle twice is stored once", {{10, 10, 20, 20}, {10, 10, 20, 20}}, {{10, 10, 20, 20}}},
      {"one inside a stored one adds nothing", {{10, 10, 50, 50}, {20, 20, 30, 30}}, {{10, 10, 50, 50}}},
      {"an edge neighbour is appended", {{10, 10, 20, 20}, {20, 10, 30, 20}}, {{10, 10, 20, 20}, {20, 10, 30, 20}}},
      {"a small corner overlap keeps both, overlapping",
       {{0, 0, 20, 20}, {15, 15, 40, 40}},
       {{0, 0, 20, 20}, {15, 15, 40, 40}}},
      {"two left corners inside are cut back to the stored right edge",
       {{0, 0, 30, 40}, {20, 10, 80, 20}},
       {{0, 0, 30, 40}, {30, 10, 80, 20}}},
      {"a rectangle covering stored ones replaces them",
       {{10, 10, 12, 12}, {40, 40, 45, 45}, {0, 0, 60, 60}},
       {{0, 0, 60, 60}}},
      {"half an area's overlap merges into the union", {{0, 0, 20, 20}, {0, 10, 20, 30}}, {{0, 0, 20, 30}}},
      {"outside but touching the edge is accepted, then empty", {{100, 0, 120, 10}}, {}},
      {"clipped to the area", {{-10, 90, 10, 110}}, {{0, 90, 10, 100}}},
      {"null marks the whole area", {{10, 10, 20, 20}, {}}, {{0, 0, 100, 100}}},
  };
  for (const auto& c : cases) {
    URectList l(0, 0, 100, 100);
    // A {} entry in the table is all zeros and stands for a null pointer here, which asks for the
    // whole area.
    for (const ZVLRect& r : c.add) l.Add(ZVRect_IsEmpty(r) && r.left == 0 && r.right == 0 ? nullptr : &r, 0);
    const std::vector<ZVLRect> got = Rects(l);
    // Must stop the test on a mismatch, because the loop below indexes both vectors by the size of
    // one.
    ASSERT_EQ(got.size(), c.expect.size()) << c.what << ": " << Show(got);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], c.expect[i])) << c.what << ": " << Show(got);
    EXPECT_EQ(l.GetCount(1), 0) << c.what;  // the other page is untouched
  }
}

TEST(URectList, TheFirstRectangleBeyondCapacityCollapsesToTheMaximum) {
  URectList l(0, 0, 1000, 10);
  for (int32_t i = 0; i < URectList::kDefaultRects; ++i) {
    // The 15-pixel gaps prevent merging, so each rectangle takes a slot; the last one spans 980 to
    // 985.
    const ZVLRect r{i * 20, 0, i * 20 + 5, 5};
    l.Add(&r, 0);
  }
  EXPECT_EQ(l.GetCount(0), 50);
  // Touches no stored rectangle, so only the full list can explain the collapse.
  const ZVLRect more{995, 0, 999, 5};
  l.Add(&more, 0);
  ASSERT_EQ(l.GetCount(0), 1);
  EXPECT_TRUE(Same(*l.GetRect(0, 0), {0, 0, 1000, 10}));
}

TEST(URectList, OriginAndMaximumConvertLocalToScreen) {
  URectList l;
  l.SetMax(100, 50, 200, 150);
  l.SetOrigin(10, 20);
  // Screen = local - origin + the maximum's corner. The local rectangle below therefore starts at
  // 15 - 10 + 100 = 105 and 25 - 20 + 50 = 55.
  EXPECT_TRUE(Same(l.GetLocalMax(), {10, 20, 110, 120}));
  const ZVLRect local{15, 25, 30, 40};
  l.Add(&local, 1);
  ASSERT_EQ(l.GetCount(1), 1);
  EXPECT_TRUE(Same(*l.GetRect(0, 1), {105, 55, 120, 70}));
  // Lands at 590 and beyond on screen, outside the maximum, so the count must not change.
  const ZVLRect far{500, 500, 600, 600};
  l.Add(&far, 1);
  EXPECT_EQ(l.GetCount(1), 1);

  // SetDClipRect clips to the maximum; an index out of range gives an empty clip.
  l.SetDClipRect(0, 1);
  EXPECT_TRUE(Same(GLDClipRect, {105, 55, 120, 70}));
  l.SetDClipRect(3, 1);
  EXPECT_TRUE(Same(GLDClipRect, {0, 0, 0, 0}));

  URectList copy(l);
  EXPECT_EQ(Show(Rects(copy, 1)), Show(Rects(l, 1)));
  copy.SetMaxRects(1);  // fewer than stored never reads past the arrays
  copy.SetMaxRects(0);  // refused: the capacity stays
  EXPECT_EQ(copy.GetCapacity(), 1);
  // Only an upper bound: whether the stored rectangle survives the smaller capacity is left open.
  EXPECT_LE(copy.GetCount(1), 1);
}

// The expected pieces are full-width bands above and below the cut, with left and right pieces
// only as high as the cut itself. Origin and maximum both start at 0, so local and global
// coordinates coincide.
TEST(URectList, RemoveLeavesThePartsOutside) {
  const struct {
    const char* what;
    ZVLRect cut;
    std::vector<ZVLRect> expect;
  } cases[] = {
      {"a horizontal band leaves above and below", {0, 40, 100, 60}, {{20, 20, 80, 40}, {20, 60, 80, 80}}},
      {"a centred square leaves four parts",
       {40, 40, 60, 60},
       {{20, 20, 80, 40}, {20, 40, 40, 60}, {60, 40, 80, 60}, {20, 60, 80, 80}}},
      {"a covering rectangle leaves nothing", {0, 0, 100, 100}, {}},
      {"a disjoint one changes nothing", {0, 0, 10, 10}, {{20, 20, 80, 80}}},
  };
  for (const auto& c : cases) {
    URectList l(0, 0, 100, 100);
    const ZVLRect stored{20, 20, 80, 80};
    l.Add(&stored, 0);
    l.Remove_Global(&c.cut, 0);
    EXPECT_EQ(Show(Rects(l)), Show(c.expect)) << c.what;
    EXPECT_EQ(l.GetMode(), URectList::kMerge) << c.what;
  }
}

TEST(URectList, ScrollMovesClipsAndDrops) {
  URectList l(0, 0, 100, 100);
  const ZVLRect a{10, 10, 30, 30}, b{80, 80, 95, 95};
  l.Add(&a, 0);
  l.Add(&b, 0);
  l.Scroll(0, 10, 0);
  // The second rectangle moves to 90..105 and is clipped at 100.
  EXPECT_EQ(Show(Rects(l)), Show({{20, 10, 40, 30}, {90, 80, 100, 95}}));
  l.Scroll(0, 60, 0);  // the second one now starts past the edge
  EXPECT_EQ(Show(Rects(l)), Show({{80, 10, 100, 30}}));
  l.Scroll(0, -300, 0);
  EXPECT_EQ(l.GetCount(0), 0);
}

// Whatever is added stays covered, and whatever is removed is gone while
// the rest stays: an update must never miss a changed pixel.
TEST(URectList, RandomAddsAndRemovesNeverLoseArea) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  std::mt19937 rng(18);
  // Coordinates run past the 64 x 48 area on each side, so clipping and complete misses occur too.
  // Sizes start at 1, so no rectangle is empty.
  std::uniform_int_distribution<int32_t> coord(-8, 72), size(1, 30);
  for (int round = 0; round < 40; ++round) {
    URectList l(0, 0, 64, 48);
    // Odd rounds use a capacity of 8 to make collapsing to the maximum likely.
    l.SetMaxRects(round % 2 ? 8 : 50);
    Coverage want(l.GetMax());
    for (int step = 0; step < 40; ++step) {
      const ZVLRect r{coord(rng), coord(rng), 0, 0};
      const ZVLRect rect{r.left, r.top, r.left + size(rng), r.top + size(rng)};
      // Steps 3, 7, ... 39 remove, giving 10 removals among 30 additions per round.
      if (step % 4 == 3) {
        l.Remove_Global(&rect, 0);
        want.Unmark(rect);
        for (const ZVLRect& e : Rects(l)) {
          // The clip changes its first argument, so it works on a copy; a true result means some
          // overlap is left.
          ZVLRect overlap = e;
          ASSERT_FALSE(ZVRect_Clip(&overlap, &rect)) << Show(e) << " survived removing " << Show(rect);
        }
      } else {
        l.Add(&rect, 0);
        want.Mark(rect);
      }
      ASSERT_LE(l.GetCount(0), l.GetCapacity());
      const Coverage got = Covered(l);
      // One-sided on purpose: merging and collapsing may cover more than was added, so only a
      // wanted pixel that is missing fails.
      for (size_t i = 0; i < want.on.size(); ++i) ASSERT_TRUE(!want.on[i] || got.on[i]) << "round " << round;
    }
  }
}

TEST(URectList, AddAndRemoveAnotherList) {
  URectList a(0, 0, 100, 100), b(0, 0, 100, 100);
  const ZVLRect r1{0, 0, 10, 10}, r2{50, 50, 60, 60};
  a.Add(&r1, 0);
  a.Add(&r2, 0);
  // Source list 0 goes into destination list 1.
  b.Add(&a, 0, 1);
  EXPECT_EQ(Show(Rects(b, 1)), Show(Rects(a, 0)));
  b.Add(&b, 1, 1);  // onto itself: nothing new
  EXPECT_EQ(b.GetCount(1), 2);
  b.Remove(&a, 0);
  EXPECT_EQ(b.GetCount(1), 2);  // the same index only: list 0 of b is empty
  b.Add(&a, 0, 0);
  b.Remove(&a, 0);
  EXPECT_EQ(b.GetCount(0), 0);
}

TEST(URectList, ProcessWideLists) {
  URClear(0);
  URSetMax(0, 0, 640, 480);
  URSetOrigin(0, 0);
  const ZVLRect r{5, 0, 9, 10};
  URAdd(&r, 0);
  ASSERT_EQ(URCount(0), 1);
  URClipRect(0, 0);
  // The clip is expected to widen horizontally to multiples of 4, 5 down to 4 and 9 up to 12,
  // while top and bottom stay.
  EXPECT_TRUE(Same(GLDClipRect, {4, 0, 12, 10})) << Show(GLDClipRect);
  URClipRect(5, 0);  // out of range: an empty clip
  EXPECT_TRUE(Same(GLDClipRect, {0, 0, 0, 0}));

  // Twenty separate rectangles fill the list; the next collapses it.
  URClear(0);
  for (int32_t i = 0; i < kURListRects; ++i) {
    const ZVLRect s{i * 30, 0, i * 30 + 10, 10};
    URAdd(&s, 0);
  }
  EXPECT_EQ(URCount(0), kURListRects);
  // Lies below the row of stored rectangles, so it cannot merge with one and has to overflow the
  // list.
  const ZVLRect s{0, 100, 10, 110};
  URAdd(&s, 0);
  ASSERT_EQ(URCount(0), 1);
  ZVLRect out;
  URGetRect(0, 0, &out);
  EXPECT_TRUE(Same(out, {0, 0, 640, 480}));
  URScroll(0, 0, 470);
  URGetRect(0, 0, &out);
  // The full area moves down 470 rows and is clipped at 480, leaving 10 rows.
  EXPECT_TRUE(Same(out, {0, 470, 640, 480}));
  URClear(0);
}

TEST(TaggedUpdateRectList, SlotsPerDrawPage) {
  TaggedUpdateRectList t;
  const ZVLRect a{1, 2, 3, 4}, b{5, 6, 7, 8};
  t.Add(7, a, 0);
  // Find gives a pointer to two rectangles, one per draw page.
  ZVLRect* e = t.Find(7);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(Same(e[0], a) && Same(e[1], a));  // a new tag fills both
  t.Add(7, b, 1);
  // A tag above the signed 32-bit range must work like a small one.
  t.Add(0xFFFFFFF0u, b, 0);
  t.Clear(0);
  e = t.Find(7);
  EXPECT_TRUE(Same(e[0], {0, 0, 0, 0}));
  EXPECT_TRUE(Same(e[1], b));
  // This tag was added for page 0 only; slot 1 holds b because a new tag fills both slots and
  // Clear(0) empties just slot 0.
  EXPECT_TRUE(Same(t.Find(0xFFFFFFF0u)[1], b));
  t.Remove(7);
  // Tag 8 was never added; removing it must do no harm.
  t.Remove(8);
  EXPECT_EQ(t.Find(7), nullptr);
}
