// The item base's drawing helpers on a 16-bit 5-6-5 memory offport,
// checked pixel by pixel.

#include "dclip.h"
#include "dialog_fixture.h"

using namespace dlgtest;

namespace {

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

class DrawTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Clear();
    ASSERT_TRUE(ZVOffportManager::Push(&screen));
    const ZVLRect all{0, 0, screen.GetWidth(), screen.GetHeight()};
    SetDClip(&all);
    item = AddItem(0, 0, 60, 20);
  }
  void TearDown() override {
    ZVOffportManager::Pop();
    DialogTest::TearDown();
  }
  void Clear() {
    for (int32_t y = 0; y < screen.GetHeight(); ++y)
      for (int32_t x = 0; x < screen.GetWidth(); ++x) std::memset(screen.GetSurfacePtr(x, y), 0, 2);
  }
  uint16_t At(int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, screen.GetSurfacePtr(x, y), 2);
    return v;
  }
  // Every pixel that is not 0, as (x, y, value).
  std::vector<std::vector<int32_t>> Drawn() {
    std::vector<std::vector<int32_t>> out;
    for (int32_t y = 0; y < screen.GetHeight(); ++y)
      for (int32_t x = 0; x < screen.GetWidth(); ++x)
        if (At(x, y)) out.push_back({x, y, At(x, y)});
    return out;
  }

  ZVOffport screen{64, 24, 3};
  ZVDialogItem* item = nullptr;
};

TEST_F(DrawTest, PlainArrows) {
  item->SetColor(13, 0, 0x80FFFFFFu);
  const ZVLRect r{0, 0, 8, 2};
  const struct {
    int32_t direction;
    std::vector<std::vector<int32_t>> pixels;
  } cases[] = {
      {0, {}},
      {2, {}},
      {1, {{4, 0, kWhite}, {4, 1, kWhite}}},
      {3, {{3, 0, kWhite}, {3, 1, kWhite}}},
  };
  for (const auto& c : cases) {
    Clear();
    item->DrawPlainArrow(c.direction, 0, &r);
    EXPECT_EQ(Drawn(), c.pixels) << "direction " << c.direction;
  }
  // Up in a 5 × 6 box: two rows, widening downwards from the centre.
  Clear();
  const ZVLRect tall{10, 10, 15, 16};
  item->DrawPlainArrow(0, 0, &tall);
  EXPECT_EQ(Drawn(), (std::vector<std::vector<int32_t>>{
                         {12, 12, kWhite}, {11, 13, kWhite}, {12, 13, kWhite}, {13, 13, kWhite}}));
  // A template's rectangle as large as it gets: only the rows on the
  // surface are visited; there the arrow is wider than the surface.
  Clear();
  const ZVLRect huge{0, INT32_MIN, 8, INT32_MAX};
  item->DrawPlainArrow(2, 0, &huge);
  EXPECT_EQ(Drawn().size(), 64u * 24u);
}

TEST_F(DrawTest, PlainButtonFace) {
  item->SetColor(0, 1, 0x80FF0000u);
  item->SetColor(1, 1, 0x8000FF00u);
  item->SetColor(2, 1, 0x800000FFu);
  const ZVLRect r{10, 10, 20, 16};
  item->DrawPlainButtonFace(1, &r);
  for (int32_t y = 8; y < 18; ++y)
    for (int32_t x = 8; x < 22; ++x) {
      uint16_t want = 0;
      if (x >= 10 && x < 20 && y >= 10 && y < 16) {
        if (y == 10 || (x == 10 && y < 15))
          want = kGreen;  // top row, then left column
        else if (y == 15 || x == 19)
          want = kBlue;  // bottom row and the right column under the top row
        else
          want = kRed;
      }
      ASSERT_EQ(At(x, y), want) << x << ", " << y;
    }
  Clear();
  item->Style().SetBaseStyle(STYLE_TRANSPARENT);
  item->DrawPlainButtonFace(1, &r);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(DrawTest, TextWithHotKeys) {
  ZVDialogManager::Instance()->SetKeyStringTable(kKeys);
  ASSERT_EQ(item->SetFontID(kFont), 1);
  item->SetColor(3, 0, 0x80FFFFFFu);
  item->SetColor(4, 0, 0x80FF0000u);
  item->SetHotkeyHighlighting(HOTKEY_HIGHLIGHT_MATCH_OR_APPEND_TEXT);
  item->SetTextRect(ZVLRect{0, 0, -1, -1});  // left-aligned from the corner
  const ZVLRect r{0, 0, 60, 6};
  auto column = [&](int32_t glyph) { return At(glyph * kGlyphAdvance + 1, 2); };

  // The hot key's letter found in the text takes colour type 4.
  item->SetText("Save");
  item->HotKey().Add('A', 0);
  item->DrawText(&r);
  EXPECT_EQ(column(0), kWhite);
  EXPECT_EQ(column(1), kRed);
  EXPECT_EQ(column(2), kWhite);
  EXPECT_EQ(At(3, 2), 0);  // between glyphs

  // An absent letter appends " (", its name and ")": "Go (K)".
  Clear();
  ZVDialogItem* other = AddItem(0, 0, 60, 20);
  other->SetFontID(kFont);
  other->SetColor(3, 0, 0x80FFFFFFu);
  other->SetHotkeyHighlighting(HOTKEY_HIGHLIGHT_MATCH_OR_APPEND_TEXT);
  other->SetTextRect(ZVLRect{0, 0, -1, -1});
  other->SetText("Go");
  other->HotKey().Add('K', 0);
  other->DrawText(&r);
  const std::vector<uint16_t> want{kWhite, kWhite, 0, kWhite, kWhite, kWhite, 0};
  std::vector<uint16_t> got;
  for (int32_t g = 0; g < 7; ++g) got.push_back(column(g));
  EXPECT_EQ(got, want);

  // A key without a name appends nothing.
  Clear();
  other->HotKey().Add('Q', 1);
  ZVDialogManager::SetDefaultLanguage(1);
  other->DrawText(&r);
  EXPECT_EQ(column(2), 0);
  EXPECT_EQ(column(1), kWhite);
  ZVDialogManager::SetDefaultLanguage(0);

  // Nothing outside the clip, or without a font anywhere.
  Clear();
  const ZVLRect outside{70, 0, 90, 6};
  other->DrawText(&outside);
  ZVDialogItem bare;
  bare.SetText("x");
  bare.DrawText(&r);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(DrawTest, DrawSendsOnlyWhenVisible) {
  static int draws;
  draws = 0;
  item->SetUserMessageProc([](ZVDialogItem* i, int32_t m, int32_t p1, uintptr_t p2) {
    if (m == DLGMSG_DRAW) ++draws;
    return i->ProcessMessage(m, p1, p2);
  });
  item->Draw(0);
  item->ShowHide(0, 0);
  item->Draw(1);
  EXPECT_EQ(draws, 1);
}

TEST_F(DrawTest, TiledImageFace) {
  item->Style().SetBaseStyle(STYLE_IMAG_BUTTON);
  item->Style().SetStyleFlag(STYLE_TILED);
  item->Image().Style().SetStyleFlag(STYLE_TILED);
  item->SetImageID(kImage, ZVDialogImage::kImageSet);
  item->SetImagePart(12);  // sprite 4: 4 × 4
  const ZVLRect r{2, 3, 12, 9};
  item->DrawPlainButtonFace(0, &r);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 14; ++x) {
      const bool inside = x >= 2 && x < 12 && y >= 3 && y < 9;
      ASSERT_EQ(At(x, y), inside ? TileColour(4) : 0) << x << ", " << y;
    }
}

}  // namespace
