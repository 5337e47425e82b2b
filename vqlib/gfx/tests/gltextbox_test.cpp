// Text boxes: inline colour codes, line layout and its queries, editing
// with colour runs, and drawing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font_writer.h"
#include "gltextbox.h"
#include "tempfolder_fixture.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zverror.h"
#include "zvfontstate.h"
#include "zvlibmanager.h"
#include "zvoffport.h"

namespace {

// The pattern font: visible characters advance 6 (5 columns), the space
// 5; ascent 6, descent 2, no leading: lines are 8 pixels apart.
constexpr int32_t kAdvance = 6, kSpace = 5, kAscent = 6, kDescent = 2;
constexpr uint16_t kBackground = 0x8410;

bool GlyphBit(uint16_t c, int32_t x, int32_t y) { return x < 5 && ((c * 7 + x * 3 + y * 5) % 4) != 0; }

std::string Text(const GLTextBox& box) {
  std::string s;
  for (int32_t i = 0; i < box.GetTextCharCount(); ++i) s.push_back(static_cast<char>(box.GetChar(i)));
  return s;
}

struct Span {
  int32_t pos;
  uint32_t fore, back;
  bool operator==(const Span& o) const { return pos == o.pos && fore == o.fore && back == o.back; }
};
std::ostream& operator<<(std::ostream& os, const Span& r) {
  return os << "{" << r.pos << ", " << std::hex << r.fore << ", " << r.back << std::dec << "}";
}

std::vector<Span> Runs(const GLTextBox& box) {
  std::vector<Span> out;
  const ZVTextStreamAttribList& runs = box.GetAttribList();
  for (int32_t i = 0; i < runs.GetCount(); ++i)
    out.push_back({runs.Get(i)->pos, runs.Get(i)->foreColor, runs.Get(i)->backColor});
  return out;
}

class TextBoxTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVFontState::InitManager(16, 16, 1);
    font = ZVTestMakeFont(ZVTestPatternFontLayout(5, kAscent, kDescent));
    for (int32_t y = 0; y < screen.GetHeight(); ++y)
      for (int32_t x = 0; x < screen.GetWidth(); ++x) std::memcpy(screen.GetSurfacePtr(x, y), &kBackground, 2);
  }
  void TearDown() override {
    font->Release();
    GLErrLogLevel = 0;
    ZVFontState::ShutdownManager();
    ZVLibManager::SetInstance(nullptr);
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    TempHomeTest::TearDown();
  }
  // A box with the font, the text and a frame at (0, 0) of that width.
  GLTextBox& Box(const char* text, int32_t width, int32_t height = 100) {
    box.SetFont(font);
    box.SetText(text);
    box.SetRect(ZVLRect{0, 0, width, height});
    return box;
  }
  uint16_t At(int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, screen.GetSurfacePtr(x, y), 2);
    return v;
  }
  std::string Log() {
    const std::vector<uint8_t> log = ReadBytes("err.log");
    return std::string(log.begin(), log.end());
  }

  ZVFontPixelmap* font = nullptr;
  GLTextBox box;
  ZVOffport screen{120, 40, 3};
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

}  // namespace

TEST_F(TextBoxTest, ColourCodesBecomeRuns) {
  const struct {
    const char* what;
    const char* text;
    std::string stored;
    std::vector<Span> runs;
  } cases[] = {
      {"foreground at the start", "\x01" "FF0000abc", "abc", {{0, 0x80FF0000u, 255}}},
      {"background inside, lower case", "ab\x02" "00ff00cd", "abcd", {{2, 0x80FFFFFFu, 0x8000FF00u}}},
      {"each code keeps the other colour in force",
       "\x01" "FF0000a\x02" "0000FFb\x01" "00FF00c",
       "abc",
       {{0, 0x80FF0000u, 255}, {1, 0x80FF0000u, 0x800000FFu}, {2, 0x8000FF00u, 0x800000FFu}}},
      {"a code cut short by the end", "ab\x01" "FF", "ab", {{2, 0x800000FFu, 255}}},
      {"two codes in order", "\x01" "FF0000ab\x01" "0000FFc", "abc", {{0, 0x80FF0000u, 255}, {2, 0x800000FFu, 255}}},
  };
  for (const auto& c : cases) {
    GLTextBox b(c.text);
    EXPECT_EQ(Text(b), c.stored) << c.what;
    EXPECT_EQ(Runs(b), c.runs) << c.what;
    EXPECT_TRUE(b.IsOwnText());
  }
  // 16-bit text stays 16-bit.
  const uint16_t wide[] = {1, '0', '0', '0', '0', 'F', 'F', 0x263A, 'y', 0};
  const ZVString text(wide);
  GLTextBox w(&text);
  ASSERT_NE(w.GetText(), nullptr);
  EXPECT_TRUE(w.GetText()->isWide());
  EXPECT_EQ(w.GetTextCharCount(), 2);
  EXPECT_EQ(w.GetChar(0), 0x263A);
  EXPECT_EQ(Runs(w), (std::vector<Span>{{0, 0x800000FFu, 255}}));
  // A borrowed text keeps its codes as characters.
  GLTextBox borrowed("\x01" "FF0000abc", true);
  EXPECT_EQ(borrowed.GetTextCharCount(), 10);
  EXPECT_TRUE(Runs(borrowed).empty());
  EXPECT_FALSE(borrowed.IsOwnText());
}

TEST_F(TextBoxTest, MalformedColourCodesStayTextAndAreLogged) {
  GLErrLogLevel = GLERRLOG_ON | GLERRLOG_WARNINGS;
  GLTextBox b("ab\x01" "12x456cd");
  EXPECT_EQ(Text(b), "ab12x456cd");
  EXPECT_TRUE(Runs(b).empty());
  const uint16_t wide[] = {'a', 2, 'F', 'F', 'g', 'b', 0};
  const ZVString text(wide);
  GLTextBox w(&text);
  EXPECT_EQ(Text(w), "aFFgb");
  const std::string log = Log();
  EXPECT_NE(log.find("Bad color code in string :ab\x01" "12x456cd"), std::string::npos) << log;
  EXPECT_NE(log.find("Bad color code in string :a\x02" "FFgb"), std::string::npos) << log;
}

TEST_F(TextBoxTest, LineLayoutTable) {
  const int32_t abcdef = 3 * kAdvance + kSpace + 3 * kAdvance;  // "abc def"
  const struct {
    const char* what;
    const char* text;
    int32_t width;
    int32_t lines;
    int32_t secondLine;  // where line 1 starts (-1: not checked)
  } cases[] = {
      {"two words one pixel too wide wrap", "abc def", abcdef - 1, 2, 4},
      {"two words that fit", "abc def", abcdef, 1, -1},
      {"an empty line between two breaks", "a\n\nb", 100, 3, 2},
      {"CR LF is one break", "a\r\nb", 100, 2, 3},
      {"LF CR is one break", "a\n\rb", 100, 2, 3},
      {"CR CR is two", "a\r\rb", 100, 3, 2},
      {"a word wider than the line is cut", "abcdef", 20, 2, 3},
      {"a character wider than the line still takes a line", "abc", 3, 3, 1},
      {"indentation after a wrap goes", "abc   def", 30, 2, 6},
      {"indentation after a break stays", "abc\n  def", 100, 2, 4},
      {"no width: no wrapping", "abc def ghi", 0, 1, -1},
      {"nothing", "", 100, 0, -1},
  };
  for (const auto& c : cases) {
    GLTextBox& b = Box(c.text, c.width);
    EXPECT_EQ(b.GetLineCount(), c.lines) << c.what;
    if (c.secondLine >= 0) {
      EXPECT_EQ(b.PointToLine(1), c.secondLine) << c.what;
    }
  }
  int32_t count = 0, width = 0, next = 0;
  EXPECT_EQ(Box("abcdef", 20).CalcLineInfo(0, 20, 2, &count, &width, &next), 2 * kAdvance);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(width, 3 * kAdvance);
  EXPECT_EQ(next, 3);
  // Trailing spaces do not count in the width; a tab goes to the next stop.
  Box("abc   def", 40).CalcLineInfo(0, 30, -1, &count, &width, &next);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(width, 3 * kAdvance);
  Box("ab\tc", 100).CalcLineInfo(0, 100, -1, &count, &width, &next);
  EXPECT_EQ(width, 16 + kAdvance);
  EXPECT_EQ(Box("a  \n", 100).SkipWS(1), 4);
  EXPECT_EQ(GLTextBox().GetLineCount(), 0);
}

TEST_F(TextBoxTest, AlignmentAndPositions) {
  const struct {
    uint32_t flags;
    int32_t x;
  } cases[] = {{0, 0}, {GLTextBox::kRight, 100 - 18}, {GLTextBox::kCenter, (100 - 18) >> 1},
               {GLTextBox::kCenter | GLTextBox::kRight, (100 - 18) >> 1}};
  for (const auto& c : cases) {
    GLTextBox& b = Box("abc", 100);
    b.SetFlags(c.flags);
    int32_t x = -1, y = -1;
    b.FindCharPos(0, &x, &y);
    EXPECT_EQ(x, c.x) << c.flags;
    EXPECT_EQ(y, 0);
  }
  GLTextBox& b = Box("abc def", 40);
  b.SetFlags(0);
  const struct {
    int32_t index, x, y;
  } positions[] = {{0, 0, 0}, {2, 12, 0}, {3, 18, 0}, {4, 0, 8}, {6, 12, 8}, {100, 18, 8}};
  for (const auto& p : positions) {
    int32_t x = -1, y = -1;
    b.FindCharPos(p.index, &x, &y);
    EXPECT_EQ(x, p.x) << p.index;
    EXPECT_EQ(y, p.y) << p.index;
  }
  // The block centred in a frame 40 high: two lines of 8.
  b.SetRect(ZVLRect{0, 0, 40, 40});
  b.SetFlags(GLTextBox::kCenterVertical);
  int32_t x = -1, y = -1;
  b.FindCharPos(4, &x, &y);
  EXPECT_EQ(y, 12 + 8);
  int32_t w = 0, h = 0;
  b.GetPixelDimensions(&w, &h);
  EXPECT_EQ(w, 18);
  EXPECT_EQ(h, 2 * (kAscent + kDescent));
  b.SetFlags(GLTextBox::kShadow);
  b.GetPixelDimensions(&w, &h);
  EXPECT_EQ(h, 2 * (kAscent + kDescent) + 1);
}

TEST_F(TextBoxTest, TabsInAlignedLinesCountFromTheLineStart) {
  // "ab\tc": the tab goes from 12 to 16, the line is 22 wide. Drawn, found
  // under a point and placed by FindCharPos, the "c" is in one place.
  for (uint32_t flags : {uint32_t{0}, uint32_t{GLTextBox::kRight}, uint32_t{GLTextBox::kCenter}}) {
    GLTextBox& b = Box("ab\tc", 101, 8);
    b.SetFlags(flags);
    const int32_t lineLeft = flags == GLTextBox::kRight ? 101 - 22 : flags == GLTextBox::kCenter ? (101 - 22) >> 1 : 0;
    int32_t x = -1, y = -1;
    b.FindCharPos(3, &x, &y);
    EXPECT_EQ(x, lineLeft + 16) << flags;
    int32_t index = -1;
    EXPECT_TRUE(b.FindCharAtXY(x, 0, &index));
    EXPECT_EQ(index, 3) << flags;
    EXPECT_TRUE(b.FindCharAtXY(x - 1, 0, &index));
    EXPECT_EQ(index, 2) << flags;
    for (int32_t yy = 0; yy < 8; ++yy)
      for (int32_t xx = 0; xx < 120; ++xx) std::memcpy(screen.GetSurfacePtr(xx, yy), &kBackground, 2);
    b.Draw(0, 0, &screen);
    for (int32_t row = 0; row < kAscent + kDescent; ++row)
      for (int32_t col = 0; col < kAdvance; ++col)
        ASSERT_EQ(At(x + col, row), GlyphBit('c', col, row) ? 0xFFFF : kBackground) << flags << " " << col << " " << row;
  }
}

TEST_F(TextBoxTest, CharacterUnderAPoint) {
  GLTextBox& b = Box("abc def", 40, 30);
  b.SetRect(ZVLRect{10, 20, 50, 50});
  const struct {
    int32_t x, y;
    bool inside;
    int32_t index;
  } cases[] = {
      {11, 21, true, 0},   // left half of the first character
      {15, 21, true, 0},   // its last column
      {16, 21, true, 1},   // the next one
      {49, 21, true, 3},   // past the end of the first line
      {10, 29, true, 4},   // the second line
      {10, 45, true, 7},   // below the last line: the end of the text
      {9, 21, false, 0},   // left of the frame
      {10, 50, false, 0},  // below the frame
  };
  for (const auto& c : cases) {
    int32_t index = -1;
    EXPECT_EQ(b.FindCharAtXY(c.x, c.y, &index), c.inside) << c.x << ", " << c.y;
    if (c.inside) {
      EXPECT_EQ(index, c.index) << c.x << ", " << c.y;
    }
  }
  GLTextBox empty;
  empty.SetRect(ZVLRect{0, 0, 10, 10});
  int32_t index = -1;
  EXPECT_FALSE(empty.FindCharAtXY(1, 1, &index));  // no font
  empty.SetFont(font);
  EXPECT_TRUE(empty.FindCharAtXY(1, 1, &index));
  EXPECT_EQ(index, 0);
}

TEST_F(TextBoxTest, EditingKeepsRunsWithTheirText) {
  GLTextBox& b = Box("\x01" "FF0000abc\x01" "0000FFdef", 100);
  b.SetSelection(0, 0);
  b.DeleteTextAtSelection(false);
  EXPECT_EQ(Text(b), "abcdef");
  b.DeleteTextAtSelection(true);
  EXPECT_EQ(Text(b), "bcdef");
  EXPECT_EQ(Runs(b), (std::vector<Span>{{0, 0x80FF0000u, 255}, {2, 0x800000FFu, 255}}));
  // Removing the red text from the start leaves the blue text blue.
  b.SetSelection(2, 0);
  b.DeleteTextAtSelection(true);
  EXPECT_EQ(Text(b), "def");
  EXPECT_EQ(Runs(b), (std::vector<Span>{{0, 0x800000FFu, 255}}));
  EXPECT_EQ(b.GetSelectionAnchor(), 0);
  b.SetSelection(3, 3);
  b.DeleteTextAtSelection(true);
  EXPECT_EQ(Text(b), "def");

  // Insertion moves the runs after it and colours its own codes.
  b.InsertText("x\x01" "00FF00y", 1, 8);
  EXPECT_EQ(Text(b), "dxyef");
  EXPECT_GE(b.GetText()->capacity(), 5 + 8);
  b.AppendText("!");
  EXPECT_EQ(Text(b), "dxyef!");
  EXPECT_EQ(Runs(b).front(), (Span{0, 0x800000FFu, 255}));
  EXPECT_EQ(Runs(b)[1], (Span{2, 0x8000FF00u, 255}));

  // A borrowed text cannot be edited; insertion starts an own one.
  GLTextBox borrowed("abc", true);
  borrowed.SetSelection(0, 3);
  borrowed.DeleteTextAtSelection(true);
  EXPECT_EQ(Text(borrowed), "abc");
  borrowed.InsertText("z", 2, 0);
  EXPECT_EQ(Text(borrowed), "z");

  GLTextBox copy(borrowed);
  EXPECT_EQ(Text(copy), "z");
  EXPECT_EQ(copy.GetFontPtr(), nullptr);
  const GLTextBox source("\x01" "12", true);
  GLTextBox fromBorrowed(source);
  EXPECT_EQ(fromBorrowed.GetTextCharCount(), 3);
  EXPECT_TRUE(fromBorrowed.IsOwnText());

  int32_t at = -1;
  EXPECT_TRUE(Box("abcABC", 100).FindChar('B', &at, true, 0));
  EXPECT_EQ(at, 4);
  EXPECT_TRUE(box.FindChar('B', &at, false, 0));
  EXPECT_EQ(at, 1);
  EXPECT_FALSE(box.FindChar('q', &at, false, 0));
}

TEST_F(TextBoxTest, TabStops) {
  GLTextBox b;
  EXPECT_EQ(b.GetDefaultTabStop(), 8);
  EXPECT_EQ(b.NextTabStop(8), 16);
  b.SetTabStop(20);  // the first makes the list with that interval
  b.SetTabStop(30);
  EXPECT_EQ(b.GetDefaultTabStop(), 20);
  EXPECT_EQ(b.NextTabStop(5), 30);
  EXPECT_EQ(b.NextTabStop(30), 40);
  b.RemoveTabStop(30);
  EXPECT_EQ(b.NextTabStop(5), 20);
  b.RemoveAllTabStops();
  b.SetDefaultTabStop(-1);
  EXPECT_EQ(b.NextTabStop(5), 5);
}

TEST_F(TextBoxTest, DrawingWithRunsSelectionAndLimits) {
  GLTextBox& b = Box("\x01" "FF0000ab\x01" "0000FFc def", 30, 10);
  b.SetRect(ZVLRect{0, 0, 30, 10});  // room for one line of 8
  // Drawn at (4, 2); the second line does not fit.
  EXPECT_EQ(b.Draw(4, 2, &screen), 4);
  for (int32_t k = 0; k < 3; ++k) {
    const uint16_t c = static_cast<uint16_t>('a' + k);
    const uint16_t colour = k < 2 ? 0xF800 : 0x001F;
    for (int32_t y = 0; y < kAscent + kDescent; ++y)
      for (int32_t x = 0; x < kAdvance; ++x)
        ASSERT_EQ(At(4 + k * kAdvance + x, 2 + y), GlyphBit(c, x, y) ? colour : kBackground) << k << " " << x << " " << y;
  }
  EXPECT_EQ(At(4 + 3 * kAdvance + 2, 3), kBackground);

  // The selection band runs a pixel above the line to the character's
  // right bound (which the state's shadow offset, 1 by default, widens);
  // selected glyphs take the selection colours.
  b.SetFlags(GLTextBox::kShowSelection);
  b.SetSelection(2, 1);
  b.SetSelectionForeColor(0x80000000u);
  b.SetSelectionBackColor(0x80FFFFFFu);
  b.Draw(4, 20, &screen);
  EXPECT_EQ(At(4 + kAdvance - 1, 19), kBackground);
  EXPECT_EQ(At(4 + kAdvance, 19), 0xFFFF);
  EXPECT_EQ(At(4 + 2 * kAdvance, 19), 0xFFFF);
  EXPECT_EQ(At(4 + 2 * kAdvance + 1, 19), kBackground);
  for (int32_t y = 0; y < kAscent + kDescent; ++y)
    for (int32_t x = 0; x < kAdvance; ++x)
      ASSERT_EQ(At(4 + kAdvance + x, 20 + y), GlyphBit('b', x, y) ? 0x0000 : 0xFFFF) << x << " " << y;

  GLTextBox noFont("abc");
  EXPECT_EQ(noFont.Draw(0, 0, &screen), 0);
  GLTextBox noText;
  noText.SetFont(font);
  EXPECT_EQ(noText.Draw(0, 0, &screen), 0);
}

// Text after a background code keeps the foreground in force and is drawn
// over the new background, with and without the shadow, whatever the
// ground: glyph pixels of the foreground colour are counted where each
// part of the text falls.
TEST_F(TextBoxTest, TextAfterABackgroundCodeIsDrawn) {
  constexpr uint16_t kYellow = 0xFFE0;  // the foreground code's colour
  const auto glyphBits = [](const std::string& chars) {
    int32_t n = 0;
    for (char c : chars)
      for (int32_t y = 0; y < kAscent + kDescent; ++y)
        for (int32_t x = 0; x < kAdvance; ++x) n += GlyphBit(static_cast<uint8_t>(c), x, y);
    return n;
  };
  const struct {
    const char* name;
    uint16_t pixel;
  } grounds[] = {{"dark", 0x0000}, {"light", 0xFFFF}};
  for (const auto& ground : grounds) {
    for (bool shadow : {false, true}) {
      SCOPED_TRACE(::testing::Message() << ground.name << (shadow ? ", shadow" : ", no shadow"));
      ZVOffport out(200, 80, 3);
      const auto yellowIn = [&out](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        int32_t n = 0;
        for (int32_t y = top; y < bottom; ++y)
          for (int32_t x = left; x < right; ++x) {
            uint16_t p;
            std::memcpy(&p, out.GetSurfacePtr(x, y), 2);
            n += p == kYellow;
          }
        return n;
      };
      const auto draw = [&](const char* text) {
        out.FillRect(0, 0, 200, 80, ground.pixel);
        GLTextBox b;
        b.SetFont(font);
        b.SetText(text);
        b.SetRect(ZVLRect{0, 0, 200, 80});
        b.SetFlags(shadow ? static_cast<uint32_t>(GLTextBox::kShadow) : 0u);
        b.Draw(0, 0, &out);
        return b.GetLineCount(-1);
      };

      // One line: "ab", then "cd" over dark blue.
      draw("\x01" "FFFF00ab\x02" "000080cd");
      EXPECT_EQ(yellowIn(0, 0, 2 * kAdvance, 8), glyphBits("ab"));
      EXPECT_EQ(yellowIn(2 * kAdvance, 0, 4 * kAdvance, 8), glyphBits("cd"));

      // Nine lines, the background code on line 2: lines 3 to 9 are drawn.
      EXPECT_EQ(draw("\x01" "FFFF00l1\rl2 \x02" "000080x\rl3\rl4\rl5\rl6\rl7\rl8\rl9"), 9);
      for (int32_t line = 3; line <= 9; ++line) {
        const std::string chars = "l" + std::to_string(line);
        EXPECT_EQ(yellowIn(0, 8 * (line - 1), 2 * kAdvance, 8 * line), glyphBits(chars)) << "line " << line;
      }
    }
  }
}
