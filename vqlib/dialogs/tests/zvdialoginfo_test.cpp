// The message pane: typing at the display speed, wrapping, new lines and
// the home entry, the glow's fade, idle scrolling, a full queue, colour
// groups split over feeds and panes without a font or cells.

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "test_screen.h"
#include "zvdialoginfo.h"
#include "zvdialogstream.h"

namespace dlgtest {
namespace {

using Box = ZVDialogInfoBoxItem;

class InfoBoxTest : public DialogTest {
 protected:
  // A pane of 10 columns by 3 rows (cells 4 × 6) in a dialog with the
  // test font, at the fixture's clock time.
  Box* AddBox(int32_t w = 40, int32_t h = 18, bool font = true) {
    MakeDialog(0, 0, 20000, 100);
    if (font) dialog->Font().Load(kFont);
    auto* box = new Box;
    const ZVLRect r{0, 0, w, h};
    box->_SetRect(&r);
    dialog->AddItem(box, nullptr);
    return box;
  }
  static void Poll(Box* box, uint32_t at) {
    ZVMilliTick_SetTestTime(at);
    box->AdvanceAnimation();
  }
  // The rows, '.' for an empty cell, trailing ones dropped, joined by '|'.
  static std::string Rows(const Box* box) {
    std::string out;
    for (int32_t r = 0; r < box->GetRows(); ++r) {
      std::string row;
      for (int32_t c = 0; c < box->GetColumns(); ++c) {
        const uint16_t ch = box->GetCell(c, r)->ch;
        row += ch ? static_cast<char>(ch) : '.';
      }
      row.erase(row.find_last_not_of('.') + 1);
      out += (r ? "|" : "") + row;
    }
    return out;
  }
};

TEST_F(InfoBoxTest, TypesOneCharacterPerIntervalAndCatchesUp) {
  auto* box = AddBox();
  ASSERT_EQ(box->GetColumns(), 10);
  ASSERT_EQ(box->GetRows(), 3);
  box->Feed(reinterpret_cast<const unsigned char*>("AB"));
  Poll(box, 1009);
  EXPECT_EQ(Rows(box), "||");
  Poll(box, 1010);
  EXPECT_EQ(Rows(box), "||A");
  Poll(box, 1020);
  EXPECT_EQ(Rows(box), "||AB");
  EXPECT_TRUE(box->IsQueueEmpty());

  box->ClearText();
  ZVMilliTick_SetTestTime(2000);
  box->Feed(reinterpret_cast<const unsigned char*>("CD"));
  Poll(box, 2025);  // one late poll types both
  EXPECT_EQ(Rows(box), "||CD");
}

TEST_F(InfoBoxTest, WrapsScrollsAndMovesHome) {
  const struct {
    const char* text;
    const char* rows;
  } cases[] = {
      {"HI", "||HI"},                                  // the bottom row first
      {"HI\rX", "|HI|X"},                              // a new line scrolls up
      {"HI\r\nX", "|HI|X"},                            // 10 is ignored
      {"ABCDEFGHIJ KL", "|ABCDEFGHIJ|KL"},             // no space starts a line
      {"ABCDEFG HIJ", "|ABCDEFG |HIJ"},                // the word moves whole
      {"ABCDEFGHIJ", "|ABCDEFGHIJ|"},                  // a full row returns
      // Longer than a row: a break before every character until the rest
      // of the word fits.
      {"ABCDEFGHIJKLM", "C|DEFGHIJKLM|"},
      {"AB\x11" "C", "C||AB"},                         // home keeps the text
      {"A\rB\rC\rD", "B|C|D"},                         // the top row leaves
  };
  for (const auto& c : cases) {
    auto* box = AddBox();
    ZVMilliTick_SetTestTime(1000);
    box->Feed(reinterpret_cast<const unsigned char*>(c.text));
    Poll(box, 2000);
    EXPECT_EQ(Rows(box), c.rows) << c.text;
  }
}

TEST_F(InfoBoxTest, NewCharactersGlowAndFadeWithinTheirRamp) {
  auto* box = AddBox();
  box->FeedColorChange(Box::kColorFore, 0x12, 0);
  box->Feed(reinterpret_cast<const unsigned char*>("A"));
  Poll(box, 1010);
  const ZVInfoBoxCell* cell = box->GetCell(0, 2);
  ASSERT_EQ(cell->ch, 'A');
  EXPECT_EQ(cell->fore, 0x12);
  EXPECT_EQ(Box::GlowIndex(cell->fore, cell->level), 0x1F);
  // One decay step per 100 ms poll.
  const struct {
    int32_t steps;
    uint8_t index;
  } cases[] = {{1, 0x1E}, {2, 0x1D}, {12, 0x13}, {13, 0x12}, {14, 0x12}, {20, 0x12}};
  int32_t done = 0;
  for (const auto& c : cases) {
    for (; done < c.steps; ++done) Poll(box, 1010 + 100 * static_cast<uint32_t>(done + 1));
    EXPECT_EQ(Box::GlowIndex(cell->fore, cell->level), c.index) << c.steps;
  }
  // Without the highlight flag a new character does not glow.
  box->ClearExtendedStyleFlags(Box::kHighlight);
  box->Feed(reinterpret_cast<const unsigned char*>("B"));
  Poll(box, 5000);
  EXPECT_EQ(box->GetCell(1, 2)->level, 0);
  EXPECT_EQ(Box::GlowIndex(0x30, 0), 0x30);  // a shade 0 stays
}

TEST_F(InfoBoxTest, IdleTextScrollsAwayOneLinePerIntervalUpToTheRows) {
  auto* box = AddBox();
  box->SetExtendedStyleFlags(Box::kIdleScroll);
  Poll(box, 1000);  // starts the interval
  box->Feed(reinterpret_cast<const unsigned char*>("A"));
  const struct {
    uint32_t at;
    const char* rows;
  } steps[] = {{1010, "||A"}, {1990, "||A"}, {2000, "|A|"}, {3000, "A||"}, {4000, "||"}};
  for (const auto& s : steps) {
    Poll(box, s.at);
    EXPECT_EQ(Rows(box), s.rows) << s.at;
  }
  // The count stops at the rows: after a home entry (no character) the
  // cursor stays on the top row.
  box->Feed(reinterpret_cast<const unsigned char*>("\x11"));
  Poll(box, 4500);
  Poll(box, 5000);
  Poll(box, 6000);
  EXPECT_EQ(box->GetCursorRow(), 0);
  // A typed character starts the count again.
  box->Feed(reinterpret_cast<const unsigned char*>("B"));
  Poll(box, 6010);
  EXPECT_EQ(Rows(box), "B||");
  // The cursor walks down to the last row before the text moves.
  Poll(box, 7000);
  Poll(box, 8000);
  EXPECT_EQ(Rows(box), "B||");
  EXPECT_EQ(box->GetCursorRow(), 2);
  Poll(box, 9000);
  EXPECT_EQ(Rows(box), "||");
}

TEST_F(InfoBoxTest, AFullQueueKeepsWhatItHoldsAndLogsTheCut) {
  GLErrLog_On();
  auto* box = AddBox(4 * Box::kQueueSize, 12);  // rows as long as the queue
  std::vector<uint16_t> feed;
  for (int32_t i = 0; i < 5000; ++i) feed.push_back(static_cast<uint16_t>('a' + i % 26));
  feed.push_back(0);
  box->Feed(feed.data());
  Poll(box, 1000 + 10 * 5000);
  EXPECT_TRUE(box->IsQueueEmpty());
  for (int32_t i = 0; i < Box::kQueueSize - 1; ++i) ASSERT_EQ(box->GetCell(i, 1)->ch, feed[i]) << i;
  EXPECT_EQ(box->GetCell(Box::kQueueSize - 1, 1)->ch, 0);
  EXPECT_NE(Log().find("queue full"), std::string::npos) << Log();
  // The queue works on after the cut.
  box->Feed(reinterpret_cast<const unsigned char*>("Z"));
  Poll(box, 60000);
  // The full row returns and moves up.
  EXPECT_EQ(box->GetCell(Box::kQueueSize - 1, 0)->ch, 'Z');
  EXPECT_EQ(box->GetCell(0, 0)->ch, 'a');

  // A colour group is never cut in two: with one place left it does not
  // go, and the feed after it takes that place.
  auto* small = AddBox();
  std::vector<uint16_t> fill(Box::kQueueSize - 2, 'x');
  const uint16_t group[] = {Box::kColorFore, 0x34, 0x56, 'Q', 0};
  fill.push_back(0);
  small->Feed(fill.data());
  small->Feed(group);
  small->Feed(reinterpret_cast<const unsigned char*>("YZ"));  // one fits
  Poll(small, 1000 + 10 * Box::kQueueSize);
  EXPECT_TRUE(small->IsQueueEmpty());
  const std::string rows = Rows(small);
  EXPECT_EQ(rows.substr(rows.size() - 12), "|xxxxxxxxxY|");
}

TEST_F(InfoBoxTest, AColourGroupSplitOverTwoFeedsWaitsForItsOperands) {
  auto* box = AddBox();
  const uint16_t first[] = {'A', Box::kColorFore, 0x34, 0};
  const uint16_t second[] = {0x56, 'B', 0};
  box->Feed(first);
  Poll(box, 1100);  // A typed; the group waits
  EXPECT_EQ(Rows(box), "||A");
  box->Feed(second);
  Poll(box, 1200);
  EXPECT_EQ(Rows(box), "||AB");
  const ZVInfoBoxCell* b = box->GetCell(1, 2);
  EXPECT_EQ(b->fore, 0x34);
  EXPECT_EQ(b->back, 0x56);
  EXPECT_NE(box->GetCell(0, 2)->fore, 0x34);
}

TEST_F(InfoBoxTest, PanesWithoutAFontOrCellsTakeFeedsQuietly) {
  const struct {
    const char* name;
    int32_t w, h;
    bool font;
  } cases[] = {{"no font", 40, 18, false}, {"too narrow", 3, 18, true}, {"too low", 40, 5, true}};
  for (const auto& c : cases) {
    auto* box = AddBox(c.w, c.h, c.font);
    EXPECT_EQ(box->GetColumns() * box->GetRows(), 0) << c.name;
    box->Feed(reinterpret_cast<const unsigned char*>("AB\rC"));
    box->FeedColorChange(Box::kColorFore, 0x80FF0000u, 0);
    box->ClearText();
    Poll(box, 5000);
    EXPECT_TRUE(box->IsQueueEmpty()) << c.name;
    ZVLRect r;
    EXPECT_FALSE(box->GetCharBounds(0, 0, &r)) << c.name;
  }
}

TEST_F(InfoBoxTest, DrawsTypedCellsOnItsLayerInsideItsRectangle) {
  TestScreen screen(64, 24);
  MakeDialog(0, 0, 64, 24);
  dialog->Font().Load(kFont);
  auto* box = new Box;
  const ZVLRect r{4, 2, 44, 20};
  box->_SetRect(&r);
  dialog->AddItem(box, nullptr);
  box->Feed(reinterpret_cast<const unsigned char*>("AB"));
  Poll(box, 2000);
  box->_DrawItem(1);  // not floating: layer 0 only
  EXPECT_EQ(screen.CountDrawn(), 0);
  box->_DrawItem(0);
  // Two glyphs on the bottom row (top 2 + 2 × 6), 4 pixels apart.
  EXPECT_EQ(screen.Bounds(), (ZVLRect{4, 14, 11, 20}));
  EXPECT_EQ(box->GetCell(0, 2)->flags & ZVInfoBoxCell::kChanged, 0);
  ZVLRect cell;
  ASSERT_TRUE(box->GetCharBounds(1, 2, &cell));
  EXPECT_EQ(cell, (ZVLRect{8, 14, 12, 20}));

  box->Style().SetStyleFlag(STYLE_FLOATING);
  screen.Clear();
  box->_DrawItem(0);
  EXPECT_EQ(screen.CountDrawn(), 0);
  box->_DrawItem(1);
  EXPECT_GT(screen.CountDrawn(), 0);
}

TEST_F(InfoBoxTest, TheFactoryMakesPanesForType12) {
  std::unique_ptr<ZVDialogItem> item(ZVDialog_MakeItem(DLGITEM_INFOBOX, nullptr, nullptr));
  auto* box = dynamic_cast<Box*>(item.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetType(), DLGITEM_INFOBOX);
  EXPECT_EQ(box->GetDisplaySpeed(), 10u);
  EXPECT_EQ(box->GetExtendedStyleFlags(), Box::kHighlight);
  box->SetStartHighlightLevel(7);
  EXPECT_EQ(box->GetStartHighlightLevel(), 7);
}

}  // namespace
}  // namespace dlgtest
