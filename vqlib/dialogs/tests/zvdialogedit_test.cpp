// Text and edit boxes: keys, selection, the cursor's blink and bar, lines,
// the view and the scroll-bar link, and the template maker.

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "gltextbox.h"
#include "smnu_writer.h"
#include "test_screen.h"
#include "zvdialogedit.h"
#include "zvdialogscroll.h"
#include "zvdialogstream.h"
#include "zvevents.h"

namespace dlgtest {
namespace {

// Feeds a text box with keys, messages, clock steps and presses, then checks its text, selection,
// first visible line and the pixels it draws. Most tests get their box from MakeBox, which creates
// the dialog on first use, adds the box to it and activates it. A key reaches the box by
// KeyHandler, while the shift state comes from the fixture's shared input state and so has to be
// set beforehand. The blink follows the test clock and only changes when the box is polled or
// drawn after the clock moved.
constexpr int32_t kLineHeight = 6;  // the fixture font: ascent 5, descent 1

class EditTest : public DialogTest {
 protected:
  // Shift passes the address of the fixture's own member to the input code, so it is withdrawn
  // here before that member is destroyed.
  void TearDown() override {
    ZVInput_SetTestState(nullptr);
    DialogTest::TearDown();
  }
  // An editable, active box at (10, 10) in a dialog, with the fixture font.
  ZVDialogTextboxItem* MakeBox(const char* text, int32_t w = 100, int32_t h = 30, bool editable = true) {
    if (!dialog) MakeDialog(0, 0, 200, 100);
    auto* box = new ZVDialogTextboxItem;
    const ZVLRect r{10, 10, 10 + w, 10 + h};
    box->_SetRect(&r);
    if (editable) box->Style().SetStyleFlag(STYLE_EDITABLE);
    // Room for 100 characters, so only a test that sets its own limit runs into it.
    box->SetRangeHigh(100);
    box->SetFontID(kFont);
    dialog->AddItem(box, nullptr);
    box->SetText(text);
    // The cursor and its blink need an active box; an inactive one draws no cursor.
    box->ForceActivate(1);
    return box;
  }
  static std::string Text(ZVDialogItem* item) {
    ZVString s;
    if (!item->GetText(&s)) return "<none>";
    return std::string(s.data());
  }
  // KeyHandler receives only a key code, so the modifier has to be in the input state before the
  // key is sent.
  void Shift(bool on) {
    state.keyMod = on ? KMOD_LSHIFT : KMOD_NONE;
    ZVInput_SetTestState(&state);
  }
  ZVInputTestState state;
};

TEST_F(EditTest, KeysEditTheTextWithinTheMaximumLength) {
  // A marker, not a key code: the loop below turns it into kZVKeyRight with the shift key down.
  constexpr int32_t kShiftRight = -1;
  struct Case {
    const char* name;
    int32_t rangeHigh, anchor, end;
    std::vector<int32_t> keys;
    const char* text;
    int32_t wantAnchor, wantEnd;
  };
  // In the third row Ctrl-A goes to 0, two shifted rights stretch the selection to 0..2, and key 8
  // deletes "ab". In the sixth, key 4 removes 'a', 5 goes to the end at 4, 2 steps back to 3, and
  // 'z' goes in there: "bcdze" with the cursor at 4.
  const Case cases[] = {
      {"full box ignores a character", 5, 5, 5, {'x'}, "abcde", 5, 5},
      {"full box replaces a selection", 5, 1, 3, {'x'}, "axde", 2, 2},
      {"ctrl-A, shift-right twice, backspace", 10, 5, 5, {1, kShiftRight, kShiftRight, 8}, "cde", 0, 0},
      {"ctrl-K deletes the rest", 10, 2, 2, {11}, "ab", 2, 2},
      {"ctrl-U empties", 10, 2, 2, {21}, "", 0, 0},
      {"ctrl-D deletes forward, ctrl-E and ctrl-B move", 10, 0, 0, {4, 5, 2, 'z'}, "bcdze", 4, 4},
      {"range high 0 takes nothing", 0, 5, 5, {'x'}, "abcde", 5, 5},
      {"left and right stop at the ends", 10, 0, 0, {kZVKeyLeft, kZVKeyEnd, kZVKeyRight, 'y'}, "abcdey", 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZVDialogTextboxItem* box = MakeBox("abcde");
    box->SetRangeHigh(c.rangeHigh);
    // The second argument packs the anchor in the low 16 bits and the end above them: 1 and 3 give
    // 0x30001.
    box->SelectRange(0, static_cast<uintptr_t>(c.anchor | c.end << 16));
    for (int32_t key : c.keys) {
      Shift(key == kShiftRight);
      // An editable box answers 1 even for a key that changes nothing, such as 'x' when the text
      // is full.
      EXPECT_EQ(box->KeyHandler(key == kShiftRight ? kZVKeyRight : key), 1);
    }
    Shift(false);
    EXPECT_EQ(Text(box), c.text);
    EXPECT_EQ(box->PeekTextBox()->GetSelectionAnchor(), c.wantAnchor);
    EXPECT_EQ(box->PeekTextBox()->GetSelectionEnd(), c.wantEnd);
    // The dialog lives on between cases, so without this the boxes would pile up at the same
    // place.
    delete box;
  }
}

TEST_F(EditTest, KeyAcceptTranslatesControlKeysAndRefusesDialogKeys) {
  ZVDialogTextboxItem* box = MakeBox("a");
  // The answer is the code the box will work with, and 0 refuses the key. Return, Escape and Tab
  // (13, 27, 9) are refused, as are up and page down; 0x263A passes, but 0x10000 no longer fits in
  // 16 bits.
  const std::pair<int32_t, int32_t> cases[] = {
      {1, kZVKeyHome}, {5, kZVKeyEnd}, {2, kZVKeyLeft}, {6, kZVKeyRight}, {4, 0xE00A}, {11, 11}, {21, 21},
      {8, 8}, {'a', 'a'}, {0xE9, 0xE9}, {0x263A, 0x263A}, {13, 0}, {27, 0}, {9, 0}, {0xE010, 0},
      {kZVKeyUp, 0}, {kZVKeyPageDown, 0}, {0x10000, 0}};
  for (const auto& [in, out] : cases) EXPECT_EQ(box->SendMessage(DLGMSG_KEY, in, 0), out) << in;
}

TEST_F(EditTest, ReadOnlyBoxTakesNoKeysShowsNoCursorAndMayBeUnselectable) {
  TestScreen screen(200, 100);
  ZVDialogTextboxItem* box = MakeBox("abc", 100, 30, false);
  // The casts give the list one element type; a braced list that mixes char and int32_t would not
  // compile in this loop.
  for (int32_t key : {int32_t{'x'}, 8, 1, int32_t{kZVKeyLeft}, 21}) EXPECT_EQ(box->KeyHandler(key), 0) << key;
  EXPECT_EQ(Text(box), "abc");
  EXPECT_FALSE(box->IsUnselectable());
  box->Draw(0);
  // Bounds covers the pixels of the given colour, here the cursor's white; its right edge is 0
  // when there are none.
  EXPECT_EQ(screen.Bounds(0xFFFF).right, 0) << "no cursor";

  // With the manager's option, only boxes without STYLE_EDITABLE become
  // unselectable.
  ZVDialogManager::Instance()->SetOptions(MGR_OPT_STATIC_TEXT_UNSELECTABLE);
  for (const uint32_t style : {0u, static_cast<uint32_t>(STYLE_EDITABLE)}) {
    SmnuWriter w;
    w.Record(DLGITEM_TEXTBOX).Part(SMNU_STYLE, {static_cast<int32_t>(style)});
    ZVDialogStream stream(w.ToWords());
    std::unique_ptr<ZVDialogItem> item(ZVDialog_MakeItem(DLGITEM_TEXTBOX, &stream, nullptr));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->IsUnselectable(), style == 0) << style;
  }
  // A box constructed directly has no STYLE_EDITABLE either, so the option reaches it without a
  // template.
  EXPECT_TRUE(ZVDialogTextboxItem().IsUnselectable());
}

TEST_F(EditTest, CursorShowsForASecondAndHidesForHalfOne) {
  ZVDialogTextboxItem* box = MakeBox("abc");
  const uint32_t start = ZVMilliTick();
  // A phase ends only once its time is exceeded: 1000 still shows, 1001 does not. Counted from the
  // switch at 1001, 1500 is 499 ms and stays dark, while 1502 is 501 ms and lights up; from there
  // 2501 is 999 ms and 2503 is 1001 ms.
  const std::pair<uint32_t, bool> steps[] = {{999, true},   {1000, true},  {1001, false}, {1500, false},
                                             {1502, true},  {2501, true},  {2503, false}};
  for (const auto& [at, shows] : steps) {
    ZVMilliTick_SetTestTime(start + at);
    box->AdvanceAnimation();
    EXPECT_EQ((box->GetCursorState() & (ZVDialogTextboxItem::kCursorOff | ZVDialogTextboxItem::kCursorDark)) == 0,
              shows)
        << at;
  }
  box->ForceActivate(0);
  EXPECT_TRUE(box->GetCursorState() & ZVDialogTextboxItem::kCursorOff);
}

TEST_F(EditTest, LinesViewAndTheLinkedBarKeepInStep) {
  // Twelve lines in a 30 px data rectangle: five visible.
  ZVDialogTextboxItem* box = MakeBox("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", 100, 5 * kLineHeight + 3);
  auto* bar = new ZVDialogScrollbarItem;
  const ZVLRect r{120, 10, 136, 40};
  bar->_SetRect(&r);
  dialog->AddItem(bar, nullptr);
  EXPECT_EQ(box->GetSubItemCount(), 12);
  EXPECT_EQ(box->GetSubItemHeight(), kLineHeight);
  // The height passed is 5 * 6 + 3 = 33, and the 3 pixels left over do not count as a line.
  EXPECT_EQ(box->GetViewSize(0), 5);

  SMScrollBarInfo info;
  const auto bar_state = [&] {
    bar->GetInfo(&info);
    return std::array<int32_t, 4>{info.position, info.minimum, info.maximum, info.page};
  };
  // Linking sets the bar at once, without a scroll: 12 lines less 5 visible give the maximum 7. It
  // also links the bar back to the box.
  box->SetLink(bar);
  EXPECT_EQ(bar_state(), (std::array<int32_t, 4>{0, 0, 7, 5}));
  EXPECT_EQ(bar->GetLink(), box);
  // Scrolling the box three lines moves the bar to 3; moving the bar a
  // line back moves the box.
  EXPECT_EQ(box->ViewSubItem(3, 1), 3);
  EXPECT_EQ(bar->GetValue(), 3);
  bar->SendMessage(DLGMSG_SCROLL_LINE_BACK, 0, 0);
  EXPECT_EQ(box->PeekTextBox()->GetViewStartLine(), 2);
  box->ViewSubItem(0, 1);

  // (mode, n) and the first visible line: mode 1 puts line n first; the
  // others scroll least to show their line, clamped to the last page.
  // Each step starts where the one before left the view.
  const std::pair<std::pair<int32_t, int32_t>, int32_t> views[] = {{{1, 3}, 3}, {{2, 40}, 7}, {{0, 0}, 0},
                                                                   {{3, 1}, 1}, {{2, 3}, 1}};
  for (const auto& [arg, first] : views) {
    EXPECT_EQ(box->ViewSubItem(arg.second, static_cast<uintptr_t>(arg.first)), first);
    EXPECT_EQ(box->PeekTextBox()->GetViewStartLine(), first);
    EXPECT_EQ(bar_state(), (std::array<int32_t, 4>{first, 0, 7, 5})) << "the page is kept";
  }
  // A new text: cursor after its end, the view stays, the bar's range follows.
  box->ViewSubItem(2, 1);
  // Eight letters and seven line ends are 15 characters, hence the cursor at 15. Eight lines less
  // five give the maximum 3, so the view at 2 is still allowed.
  box->SetText("x\ny\nz\nw\nv\nu\nt\ns");
  EXPECT_EQ(box->PeekTextBox()->GetViewStartLine(), 2);
  EXPECT_EQ(box->PeekTextBox()->GetSelectionAnchor(), 15);
  EXPECT_EQ(box->PeekTextBox()->GetSelectionEnd(), 15);
  EXPECT_EQ(bar_state(), (std::array<int32_t, 4>{2, 0, 3, 5}));
}

TEST_F(EditTest, ViewSizeIsZeroForLinesOrColumnsWithoutSize) {
  // Only a glyph's code and advance are set here, which leaves a font with line height 0. The
  // number of visible lines must then be 0 and not a division by zero.
  ZVTestFontLayout flat;
  ZVTestGlyph g;
  g.code = 'a', g.advance = 4;
  flat.glyphs.push_back(g);
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("FONT"), 77, "flat", ZVTestFontBytes(flat));
  ASSERT_EQ(b.WriteFile("flat.vrk"), 0);
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("flat.vrk"), nullptr);

  ZVDialogTextboxItem* box = MakeBox("a\na");
  box->SetFontID(77);
  EXPECT_EQ(box->GetSubItemHeight(), 0);
  EXPECT_EQ(box->GetViewSize(0), 0);
  EXPECT_EQ(box->ViewSubItem(1, 1), 0);

  ZVDialogTextboxItem bare;
  const ZVLRect r{0, 0, 50, 20};
  bare._SetRect(&r);
  // Without a font a line counts as 1 pixel, so the height of 20 gives 20 lines.
  EXPECT_EQ(bare.GetSubItemHeight(), 1) << "no font";
  EXPECT_EQ(bare.GetViewSize(0), 20);
  EXPECT_EQ(bare.GetViewSize(1), 0) << "no block";
  EXPECT_EQ(bare.GetSubItemCount(), 0);
}

TEST_F(EditTest, CursorIsAWhiteBarAsTallAsTheFont) {
  TestScreen screen(200, 100);
  ZVDialogTextboxItem* box = MakeBox("ab");
  // None of these colours is white, so pixels of 0xFFFF can only come from the cursor.
  box->SetColor(3, 0, 0x800000FFu);
  box->SetColor(0, 0, 0x80000080u);
  box->SetColor(8, 0, 0x80FF0000u);
  box->SetColor(9, 0, 0x80008000u);
  box->Draw(0);
  const ZVLRect cursor = screen.Bounds(0xFFFF);
  EXPECT_EQ(cursor, (ZVLRect{10 + 2 * kGlyphAdvance, 10, 11 + 2 * kGlyphAdvance, 10 + kLineHeight}));

  // Selected text, a dark phase or an inactive box show none.
  box->SelectRange(0, 0 | 1 << 16);
  screen.Clear();
  box->Draw(0);
  EXPECT_EQ(screen.Bounds(0xFFFF).right, 0) << "something selected";
  // An empty selection at the end again, so that from here on only the dark phase or the lost
  // activation can hide the cursor.
  box->SelectRange(0, 2 | 2 << 16);
  for (const bool dark : {true, false}) {
    if (dark) {
      ZVMilliTick_SetTestTime(ZVMilliTick() + 1001);
      box->AdvanceAnimation();
    } else {
      box->ForceActivate(0);
    }
    screen.Clear();
    box->Draw(0);
    EXPECT_EQ(screen.Bounds(0xFFFF).right, 0) << dark;
    // Shows that Draw did run, since a box that drew nothing would pass the check above as well.
    EXPECT_NE(screen.CountDrawn(), 0) << "the text is drawn";
  }
}

TEST_F(EditTest, PressPlacesTheCursorAndDragSelects) {
  ZVDialogTextboxItem* box = MakeBox("abcdef");
  // MakeBox activates the box; this undoes it, so that the press itself has to activate it.
  box->ForceActivate(0);
  ZVDialogPressInfo press;
  // One pixel into the third character, which puts the cursor before it, at 2.
  press.x = 10 + 2 * kGlyphAdvance + 1, press.y = 12;
  box->SendHitMessage(&press);
  EXPECT_TRUE(box->IsActivated());
  EXPECT_EQ(box->PeekTextBox()->GetSelectionAnchor(), 2);
  EXPECT_EQ(box->PeekTextBox()->GetSelectionEnd(), 2);
  // With kHeld the same message continues the press: the end follows the pointer and the anchor
  // stays at 2.
  press.buttons = ZVDialogPressInfo::kHeld;
  press.x = 10 + 4 * kGlyphAdvance + 1;
  box->SendHitMessage(&press);
  EXPECT_EQ(box->PeekTextBox()->GetSelectionAnchor(), 2);
  EXPECT_EQ(box->PeekTextBox()->GetSelectionEnd(), 4);
}

TEST_F(EditTest, TemplateMakesEditBoxesWithTheirTextInTheBlock) {
  SmnuWriter w;
  // The text part holds the index of a text in the stream, and AddText below answers that index,
  // 0, for the first one.
  w.Record(DLGITEM_TEXTBOX).Rect(0, 0, 80, 20).Part(SMNU_STYLE, {STYLE_EDITABLE}).Part(SMNU_PTEXT, {0});
  ZVDialogStream stream(w.ToWords());
  ASSERT_EQ(stream.AddText("Hello"), 0);
  ZVDialog d(0, 0, 0, 0, 0, 0, 0, nullptr);
  ASSERT_EQ(d.AddItemList(stream), 1);
  auto* box = dynamic_cast<ZVDialogTextboxItem*>(d.FirstItem());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetType(), DLGITEM_TEXTBOX);
  EXPECT_EQ(Text(box), "Hello");
  // The qualified call goes past the override to the base class.
  EXPECT_EQ(box->ZVDialogItem::_GetTextPtr(), nullptr) << "the base keeps no text";
  // Without a buffer the answer is just the length, 5 for "Hello".
  EXPECT_EQ(box->GetText(nullptr, 0), 5);
  std::unique_ptr<ZVDialogItem> copy(box->Copy());
  EXPECT_EQ(Text(copy.get()), "Hello");
}

}  // namespace
}  // namespace dlgtest
