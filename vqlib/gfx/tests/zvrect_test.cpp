// Rectangle helpers and the draw clip with its stack.

#include <gtest/gtest.h>

#include "dclip.h"
#include "tempfolder_fixture.h"
#include "zvrect.h"

namespace {

// Checks the rectangle helpers through a table of cases, then the global draw clip and the stack
// that saves and restores it. The clip is kept twice, as four separate edges and as one rectangle,
// and ExpectClip compares both copies with the expected value after a change. The stack tests need
// DClip_Init first and DClip_Shutdown afterwards, which their fixture does.
bool Same(const ZVLRect& a, const ZVLRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const ZVLRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

ZVLRect Clip() { return {_dcleft, _dctop, _dcright, _dcbottom}; }

// The two copies of the draw clip never differ.
void ExpectClip(const ZVLRect& expected) {
  EXPECT_TRUE(Same(Clip(), expected)) << Show(Clip());
  EXPECT_TRUE(Same(GLDClipRect, expected)) << Show(GLDClipRect);
}

}  // namespace

TEST(ZVRect, HelpersTable) {
  enum Op { kAdd, kClip, kSubtract, kNormalize };
  // Right and bottom edges are exclusive, so {10, 0, 10, 10} has no width and counts as empty. The
  // clip and subtract results are 1 when something is left of b and 0 when it is empty, and b is
  // changed in both cases.
  const struct {
    const char* what;
    Op op;
    ZVLRect a;       // the first argument (add, the cutter, the clip)
    ZVLRect b;       // changed in place
    ZVLRect expect;  // b afterwards
    int32_t result;  // -1: no result
  } cases[] = {
      {"add into empty copies", kAdd, {5, 6, 10, 12}, {0, 0, 0, 0}, {5, 6, 10, 12}, -1},
      {"add empty into empty copies it too", kAdd, {9, 9, 3, 3}, {4, 4, 4, 9}, {9, 9, 3, 3}, -1},
      {"add of the origin grows to it", kAdd, {0, 0, 0, 0}, {5, 5, 10, 10}, {0, 0, 10, 10}, -1},
      {"add of an inverted source still widens", kAdd, {20, 20, 15, 15}, {5, 5, 10, 10}, {5, 5, 15, 15}, -1},
      {"clip of edge-touching rectangles is empty", kClip, {10, 0, 20, 10}, {0, 0, 10, 10}, {10, 0, 10, 10}, 0},
      {"clip of overlapping ones", kClip, {5, 5, 20, 20}, {0, 0, 10, 10}, {5, 5, 10, 10}, 1},
      {"subtract clamps an overlapped b to empty", kSubtract, {2, 2, 4, 4}, {0, 0, 10, 10}, {4, 4, 2, 2}, 0},
      {"subtract leaves b below a alone", kSubtract, {0, 20, 10, 30}, {0, 0, 10, 10}, {0, 0, 10, 10}, 1},
      {"normalize swaps inverted edges", kNormalize, {}, {9, 8, 1, 2}, {1, 2, 9, 8}, -1},
  };
  for (const auto& c : cases) {
    ZVLRect b = c.b;
    // Stays -1 for add and normalize, whose rows expect that value because no result is stored for
    // them.
    int32_t result = -1;
    switch (c.op) {
      case kAdd: ZVRect_Add(&c.a, &b); break;
      // Clip takes the rectangle it changes first, while add and subtract take it second.
      case kClip: result = ZVRect_Clip(&b, &c.a); break;
      // Cutting {2, 2, 4, 4} out of the middle of b leaves {4, 4, 2, 2}. That is inverted and so
      // empty, hence the result 0.
      case kSubtract: result = ZVRect_Subtract(&c.a, &b); break;
      case kNormalize: EXPECT_EQ(ZVRect_Normalize(&b), &b); break;
    }
    EXPECT_TRUE(Same(b, c.expect)) << c.what << ": " << Show(b);
    EXPECT_EQ(result, c.result) << c.what;
  }
}

TEST(ZVDClip, SetKeepsWhatItIsGivenAndClipsAgainstIt) {
  EXPECT_EQ(SetDClip(nullptr), 0);
  ExpectClip({0, 0, 0, 0});

  const ZVLRect inverted{50, 50, 10, 10};
  // The return value says whether the clip has any area, not whether it was stored.
  EXPECT_EQ(SetDClip(&inverted), 0);
  ExpectClip(inverted);  // stored unchanged, not normalised
  // Nothing passes an inverted clip, not even {20, 20, 30, 30}, which lies between its edges. The
  // loop works on copies because ClipToDClip changes its argument.
  for (ZVLRect r : {ZVLRect{0, 0, 100, 100}, ZVLRect{20, 20, 30, 30}}) EXPECT_EQ(ClipToDClip(&r), 0);

  const ZVLRect area{10, 20, 110, 220};
  EXPECT_EQ(SetDClip(&area), 1);
  ZVLRect r{0, 0, 50, 50};
  EXPECT_EQ(ClipToDClip(&r), 1);
  EXPECT_TRUE(Same(r, {10, 20, 50, 50}));
  ExpectClip(area);

  // SetSubDClip only shrinks, and leaves its argument alone.
  const ZVLRect partly{100, 0, 200, 100};
  EXPECT_EQ(SetSubDClip(&partly), 1);
  // The overlap of the two: left 100 and bottom 100 come from the argument, top 20 and right 110
  // from the clip already set.
  ExpectClip({100, 20, 110, 100});
  EXPECT_TRUE(Same(partly, {100, 0, 200, 100}));
  const ZVLRect outside{0, 0, 5, 5};
  EXPECT_EQ(SetSubDClip(&outside), 0);
  // Only emptiness is checked here, because the edges left by a clip with no overlap may be
  // inverted.
  EXPECT_TRUE(ZVRect_IsEmpty(Clip()));
}

class ZVDClipStackTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ASSERT_EQ(DClip_Init(), 1);
  }
  void TearDown() override {
    DClip_Shutdown();
    TempHomeTest::TearDown();
  }
};

TEST_F(ZVDClipStackTest, TwentyPushesAndPopsRestoreEveryClip) {
  const ZVLRect first{1, 2, 3, 4};
  SetDClip(&first);
  for (int32_t i = 0; i < kDClipStackDepth; ++i) {
    // Saves the clip of the previous round, or first in round 0, before the next one replaces it.
    PushDClip();
    // The width grows with i, so no two clips are alike and a pop that returned the wrong level
    // would be noticed.
    const ZVLRect next{i * 10, i * 10, i * 10 + 5 + i, i * 10 + 7};
    SetDClip(&next);
    if (i == 4) {
      EXPECT_EQ(DClip_Init(), 1);  // a second init keeps what was pushed
    }
  }
  // Each pop brings back the clip set one round earlier: at i = 3 that is {20, 20, 27, 27}. The
  // loop stops at 1 because the last pop returns first, which does not follow the formula.
  for (int32_t i = kDClipStackDepth - 1; i >= 1; --i) {
    EXPECT_EQ(PopDClip(), 1);
    ExpectClip({(i - 1) * 10, (i - 1) * 10, (i - 1) * 10 + 5 + (i - 1), (i - 1) * 10 + 7});
  }
  EXPECT_EQ(PopDClip(), 1);
  ExpectClip(first);
}

using ZVDClipStackDeathTest = ZVDClipStackTest;

TEST_F(ZVDClipStackDeathTest, OverflowAndUnderflowAreFatal) {
  EXPECT_EXIT(
      {
        for (int32_t i = 0; i <= kDClipStackDepth; ++i) PushDClip();
      },
      ::testing::ExitedWithCode(255), "debug_chk, line 70, file dclip");
  // The stack is still empty here, as SetUp left it, so the very first pop fails.
  EXPECT_EXIT(PopDClip(), ::testing::ExitedWithCode(255), "debug_chk, line 86, file dclip");
  // Balanced use leaves the stack empty again: the next pop is fatal too.
  PushDClip();
  PopDClip();
  EXPECT_EXIT(PopDClip(), ::testing::ExitedWithCode(255), "debug_chk, line 86, file dclip");
}
