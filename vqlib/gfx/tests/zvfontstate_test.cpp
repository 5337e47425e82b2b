// The font drawing state: pixel-map glyphs on a 5-6-5 offport (background,
// shadow, the glyph buffer's limits), the glyph palette, measuring and the
// manager's buffer size.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvcolor.h"
#include "zvfontstate.h"
#include "zvlibmanager.h"
#include "zvoffport.h"

namespace {

constexpr uint16_t kBackground = 0x8410;  // mid grey, 5-6-5
constexpr uint32_t kRed = 0x80FF0000u, kBlue = 0x800000FFu;
constexpr uint16_t kRed565 = 0xF800, kBlue565 = 0x001F;

// 'A': 3 columns, advance 4; ascent 3, descent 1.
const std::vector<std::string> kA = {"#.#", ".#.", "#.#", "##."};

ZVTestFontLayout OneGlyph(uint16_t advance = 4, int16_t leftOffset = 0) {
  ZVTestFontLayout layout;
  layout.ascent = 3, layout.descent = 1;
  layout.glyphs = {{'A', advance, leftOffset, kA}, {' ', 3, 0, {}}, {'b', 5, 0, {"#"}}};
  return layout;
}

class FontDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVFontState::InitManager(16, 16, 1);
    font = ZVTestMakeFont(OneGlyph());
    Clear();
  }
  void TearDown() override {
    font->Release();
    ZVFontState::SetShadowForeColorBrightnessThreshold(0);
    ZVFontState::ShutdownManager();
    ZVLibManager::SetInstance(nullptr);
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
  }
  void Clear() {
    for (int32_t y = 0; y < screen.GetHeight(); ++y)
      for (int32_t x = 0; x < screen.GetWidth(); ++x) std::memcpy(screen.GetSurfacePtr(x, y), &kBackground, 2);
  }
  uint16_t At(int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, screen.GetSurfacePtr(x, y), 2);
    return v;
  }
  // Glyph 'A' drawn with the pen at (px, py): the expected pixel at (x, y)
  // for set bits, empty cell pixels (`empty`, or -1 for untouched) and
  // everything else.
  void ExpectGlyph(int32_t px, int32_t py, uint16_t set, int32_t empty) {
    for (int32_t y = 0; y < screen.GetHeight(); ++y)
      for (int32_t x = 0; x < screen.GetWidth(); ++x) {
        const int32_t cx = x - px, cy = y - (py - 3);
        const bool inCell = cx >= 0 && cx < 4 && cy >= 0 && cy < 4;
        const bool bit = inCell && cx < 3 && kA[static_cast<size_t>(cy)][static_cast<size_t>(cx)] == '#';
        const uint16_t want = bit ? set : inCell && empty >= 0 ? static_cast<uint16_t>(empty) : kBackground;
        ASSERT_EQ(At(x, y), want) << x << ", " << y;
      }
  }

  ZVOffport screen{24, 16, 3};
  ZVFontPixelmap* font = nullptr;
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

}  // namespace

TEST_F(FontDrawTest, BackgroundTwoFiftyFiveLeavesEmptyPixelsOthersFillTheCell) {
  ZVFontState state(font, 0);
  state.SetForeColor(kRed);
  state.SetBackColor(255);
  state.SetPen(5, 6);
  EXPECT_EQ(state.DrawChar('A', &screen), 4);
  EXPECT_EQ(state.GetPenX(), 9);
  ExpectGlyph(5, 6, kRed565, -1);

  Clear();
  state.SetBackColor(kBlue);
  state.SetPen(5, 6);
  state.DrawChar('A', &screen);
  ExpectGlyph(5, 6, kRed565, kBlue565);

  // The offport's clip rectangle cuts the cell.
  Clear();
  const ZVLRect clip{0, 0, 7, 16};
  screen.SetClipRect(&clip);
  state.SetPen(5, 6);
  state.DrawChar('A', &screen);
  EXPECT_EQ(At(6, 3), kBlue565);
  EXPECT_EQ(At(7, 3), kBackground);
}

// Over no background the set bits go straight to the surface, eight at a
// time where they fit: cells cut by the surface's right edge and glyphs
// wider than eight columns get exactly their bits.
TEST_F(FontDrawTest, GlyphsOverNoBackgroundDrawExactlyTheirBits) {
  ZVFontState state(font, 0);
  state.SetForeColor(kRed);
  state.SetBackColor(255);
  for (int32_t px : {0, 5, 21, 22, 23}) {
    Clear();
    state.SetPen(px, 6);
    state.DrawChar('A', &screen);
    ExpectGlyph(px, 6, kRed565, -1);
  }

  const std::vector<std::string> wide = {"#.##.#..###", ".#..##.#.#.", "###########", "#.........#"};
  ZVTestFontLayout layout;
  layout.ascent = 3, layout.descent = 1;
  layout.glyphs = {{'A', 4, 0, kA}, {'W', 12, 0, wide}};
  ZVFontPixelmap* wideFont = ZVTestMakeFont(layout);
  ZVFontState wideState(wideFont, 0);
  wideState.SetForeColor(kRed);
  wideState.SetBackColor(255);
  for (int32_t px : {0, 3, 9, 15}) {
    Clear();
    wideState.SetPen(px, 6);
    wideState.DrawChar('W', &screen);
    for (int32_t y = 0; y < screen.GetHeight(); ++y)
      for (int32_t x = 0; x < screen.GetWidth(); ++x) {
        const int32_t cx = x - px, cy = y - 3;
        const bool bit = cx >= 0 && cx < 11 && cy >= 0 && cy < 4 &&
                         wide[static_cast<size_t>(cy)][static_cast<size_t>(cx)] == '#';
        ASSERT_EQ(At(x, y), bit ? kRed565 : kBackground) << px << ": " << x << ", " << y;
      }
  }
  wideState.SetFont(nullptr);
  wideFont->Release();
}

TEST_F(FontDrawTest, ShadowOnlyUnderBrightEnoughForegrounds) {
  ZVFontState::SetShadowForeColorBrightnessThreshold(14);
  const struct {
    uint32_t fore;
    bool shadow;
  } cases[] = {{0x80FFFFFFu, true}, {0x80000000u, false}, {0x80303030u, false}};
  for (const auto& c : cases) {
    Clear();
    ZVFontState state(font, 0);
    state.SetShadow(true);  // offset (1, 1), colour 254
    state.SetForeColor(c.fore);
    state.SetBackColor(255);
    state.SetPen(5, 6);
    state.DrawChar('A', &screen);
    // Cell pixel (3, 1) is empty in the glyph and under bit (2, 0).
    EXPECT_EQ(At(8, 4) != kBackground, c.shadow) << std::hex << c.fore;
    // Cell pixel (3, 0) is under no bit: nothing changes.
    EXPECT_EQ(At(8, 3), kBackground);
  }
  // Below the threshold the brightness table says dark.
  EXPECT_LT(gRGB_HSVTable16[RGBToPixel(3, 0x80303030u)] & 63, 14);
}

TEST_F(FontDrawTest, GlyphBufferLimitsHold) {
  // A buffer of 4 × 4 bytes and a cell of 20 × 8: only the buffer's part
  // is drawn, nothing is written outside it (the sanitizer build checks).
  ZVFontState::InitManager(4, 4, 1);
  ZVTestFontLayout layout = OneGlyph(20, 2);
  layout.ascent = 6, layout.descent = 2;
  ZVFontPixelmap* big = ZVTestMakeFont(layout);
  {
    ZVFontState state(big, 0);
    state.SetForeColor(kRed);
    state.SetBackColor(255);
    state.SetShadow(true);
    state.SetShadowDelta(-3, -3);
    state.SetPen(2, 8);
    state.DrawChar('A', &screen);
    state.SetShadowDelta(300, 300);
    state.DrawChar('A', &screen);
  }
  big->Release();
  for (int32_t y = 0; y < screen.GetHeight(); ++y)
    for (int32_t x = 0; x < screen.GetWidth(); ++x) {
      const bool inBuffer = (x >= 2 && x < 6) || (x >= 22 && x < 26);
      if (!inBuffer || y < 2 || y >= 6) {
        ASSERT_EQ(At(x, y), kBackground) << x << ", " << y;
      }
    }
  // The left offset of 2 puts the glyph's first column at cell column 2;
  // the shadow at (-3, -3) keeps what lands in the cell: of glyph row 3
  // "##." the second column lands on cell (0, 0), nothing on (1, 0).
  EXPECT_EQ(At(4, 2), kRed565);
  EXPECT_NE(At(2, 2), kBackground);
  EXPECT_EQ(At(3, 2), kBackground);
}

TEST_F(FontDrawTest, UnchangedColoursKeepTheGlyphPalette) {
  ZVFontState state(font, 0);
  state.SetForeColor(kRed);
  state.SetBackColor(255);
  EXPECT_TRUE(state.ColorsChanged());
  state.DrawChar('A', &screen);
  EXPECT_FALSE(state.ColorsChanged());
  state.SetForeColor(kRed);
  state.SetBackColor(255);
  EXPECT_FALSE(state.ColorsChanged());
  state.SetBackColor(kBlue);
  EXPECT_TRUE(state.ColorsChanged());
}

TEST_F(FontDrawTest, Measuring) {
  ZVTestFontLayout layout = OneGlyph();
  layout.charExtra = 1;
  ZVFontPixelmap* f = ZVTestMakeFont(layout);
  ZVFontState state(f, 0);
  f->Release();
  state.SetCharExtra(2);
  state.SetSpaceExtra(5);
  // "A b": three widths (the font's extra for 'A' and 'b' only), two
  // character extras and one space extra.
  EXPECT_EQ(state.StringWidth("A b"), (4 + 1) + 3 + (5 + 1) + 2 * 2 + 5);
  const uint16_t wide[] = {'A', ' ', 'b', 0};
  EXPECT_EQ(state.StringWidth(wide), state.StringWidth("A b"));

  // The bounds grow by the shadow offsets (default (1, 1)) whether or not
  // the shadow is on.
  ZVLRect r;
  state.SetShadowDelta(0, 0);
  ASSERT_TRUE(state.CharBounds('A', &r));
  const ZVLRect plain = r;
  EXPECT_EQ(plain.right, 4);
  state.SetShadowDelta(2, -3);
  ASSERT_TRUE(state.CharBounds('A', &r));
  EXPECT_EQ(r.right, plain.right + 2);
  EXPECT_EQ(r.top, plain.top - 3);
  EXPECT_EQ(r.left, plain.left);
  EXPECT_EQ(r.bottom, plain.bottom);

  ZVLRect all;
  state.StringBounds("AA", &all);
  EXPECT_EQ(all.left, 1);
  EXPECT_EQ(all.right, 8);

  ZVFontState empty(nullptr, 0);
  EXPECT_EQ(empty.StringWidth("A b"), 0);
  EXPECT_FALSE(empty.CharBounds('A', &r));
  const ZVLRect frame{0, 0, 20, 10};
  EXPECT_EQ(empty.DrawTextBox("A b", &frame, 0, 0, &screen), 0);
  EXPECT_EQ(At(0, 0), kBackground);
}

TEST(ZVFontStateManager, BufferWidthIsWholeWords) {
  const struct {
    int32_t width, expect;
  } cases[] = {{10, 12}, {12, 12}, {1, 4}, {13, 16}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) {
    ZVFontState::InitManager(c.width, 8, 0);
    EXPECT_EQ(ZVFontState::GetMaxWidth(), c.expect) << c.width;
    EXPECT_EQ(ZVFontState::GetThreadCount(), 1);
    ZVFontState state(nullptr, 0);
    EXPECT_EQ(state.GetBufferWidth(), c.expect);
    EXPECT_EQ(state.GetPixelBufferPtr() != nullptr, c.expect > 0);
  }
  ZVFontState::InitManager(8, 8, 2);
  ZVFontState own(nullptr, -1);
  ZVFontState other(nullptr, 5);  // a slot the manager does not have
  EXPECT_NE(own.GetPixelBufferPtr(), ZVFontState(nullptr, 0).GetPixelBufferPtr());
  EXPECT_NE(ZVFontState(nullptr, 1).GetPixelBufferPtr(), nullptr);
  EXPECT_EQ(other.GetPixelBufferPtr(), nullptr);
  EXPECT_EQ(other.GetPalette(), nullptr);
  ZVFontState::ShutdownManager();
  EXPECT_EQ(ZVFontState(nullptr, 0).GetPixelBufferPtr(), nullptr);
  EXPECT_NE(own.GetPixelBufferPtr(), nullptr);
  ZVLibManager::SetInstance(nullptr);
}
