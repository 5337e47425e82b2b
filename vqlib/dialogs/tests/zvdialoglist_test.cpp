// List boxes: rows and their values, the view and a linked scroll bar,
// selection modes, keys, mouse drags, copies and the selected-row
// background on a 16-bit offport.

#include <array>
#include <cstring>

#include "dialog_fixture.h"
#include "smnu_writer.h"
#include "test_screen.h"
#include "zvdialoglist.h"
#include "zvdialogscroll.h"
#include "zvdialogstream.h"
#include "zvevents.h"
#include "zvraster.h"

namespace dlgtest {
namespace {

// Remembers which rows were invalidated.
class RecordingList : public ZVDialogListboxItem {
 public:
  // Row indices in call order, duplicates kept. Building a list and selecting rows may add entries
  // too, so a test clears this just before the step it measures.
  std::vector<int32_t> invalidated;
  // Notes the row first and then calls the base, so the list still invalidates as usual and a call
  // is counted whatever the base does with it.
  void InvalidateSubItem(int32_t index) override {
    invalidated.push_back(index);
    ZVDialogListboxItem::InvalidateSubItem(index);
  }
};

// A message procedure that answers 0 to the question asked before a row's selection changes, which
// refuses the change. The other messages go on to the item, so the list otherwise works as if no
// procedure were set.
int32_t RefuseSelecting(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_SUBITEM_SELECTING) return 0;
  return item->ProcessMessage(message, p1, p2);
}

// Builds lists and scroll bars inside one shared dialog. Tests that loop over cases build a new
// list for each case and delete it at the end of the round, so selection and view never carry
// over.
class ListTest : public DialogTest {
 protected:
  // A list of rows 10 px high, 100 × height at the origin of the dialog.
  RecordingList* List(const std::vector<const char*>& rows, int32_t height = 95) {
    // Made on the first call only; later calls in the same test add their list to the same dialog.
    if (!dialog) MakeDialog(0, 0, 200, 200);
    auto* list = new RecordingList;
    const ZVLRect r{0, 0, 100, height};
    list->_SetRect(&r);
    list->SetSubItemFixedHeight(10);
    // The scroll bar test finds the list by this 7.
    list->SetID(7);
    list->SetExplicitID(true);
    dialog->AddItem(list, nullptr);
    // Index -1 appends, so rows keep the order of the vector.
    for (const char* text : rows) list->InsertListSubItem(-1, text);
    return list;
  }
  // Each row's text is its own index, "0" to n - 1.
  RecordingList* Numbered(int32_t n, int32_t height = 95) {
    auto* list = List({}, height);
    for (int32_t i = 0; i < n; ++i) list->InsertListSubItem(-1, std::to_string(i).c_str());
    return list;
  }
  // GetSubItemSelected answers the first selected row at or after its argument, or -1. Going on
  // from i + 1 steps past the row just found; asking from i again would never end. The result is
  // in ascending order.
  static std::vector<int32_t> Selected(ZVDialogListboxItem* list) {
    std::vector<int32_t> on;
    for (int32_t i = list->GetSubItemSelected(0); i != -1; i = list->GetSubItemSelected(i + 1)) on.push_back(i);
    return on;
  }
  // Stands flush against the right edge of the default list: x from 100 to 116, the same 95 px of
  // height.
  ZVDialogScrollbarItem* Bar() {
    auto* bar = new ZVDialogScrollbarItem;
    const ZVLRect r{100, 0, 116, 95};
    bar->_SetRect(&r);
    dialog->AddItem(bar, nullptr);
    return bar;
  }
};

// A height of 95 with rows of 10 px shows nine whole rows and 5 px of a tenth, and the view size
// counts that tenth. With 50 rows the last top row is therefore 50 - 10 = 40, which is why asking
// for row 45 on top gives 40.
TEST_F(ListTest, ViewFollowsRowsAndKeys) {
  auto* list = Numbered(50);
  EXPECT_EQ(list->GetViewSize(0), 10);
  EXPECT_EQ(list->ViewSubItem(45, 0), 40);
  EXPECT_EQ(list->GetViewIndex(), 40);
  const std::pair<int32_t, int32_t> keys[] = {{kZVKeyHome, 0}, {kZVKeyEnd, 40}, {kZVKeyHome, 0}};
  for (const auto& k : keys) {
    EXPECT_EQ(list->KeyHandler(k.first), 1);
    EXPECT_EQ(list->GetViewIndex(), k.second) << k.first;
  }
  // Page moves make their target row visible with the least movement.
  EXPECT_EQ(list->ViewSubItem(3, 3), 21);
  // Pages count from the current top in steps of ten rows. From top 0, three pages on is row 30,
  // which comes into view as the last of rows 21 to 30, hence 21. One page back from there is row
  // 11, above the view, so it becomes the top itself.
  EXPECT_EQ(list->ViewSubItem(-1, 3), 11);
  EXPECT_EQ(list->ViewSubItem(9, 3), 40);  // past the end: the last page
  EXPECT_EQ(list->SetViewIndex(30), 30);
  ZVLRect r;
  EXPECT_EQ(list->GetSubItemRect(31, &r), 1);
  // With row 30 on top, row 31 is the second one down, so it spans y 10 to 20 across the full
  // width.
  EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}), (std::array<int32_t, 4>{0, 10, 100, 20}));
  // Row 29 lies just above the view and has no rectangle.
  EXPECT_EQ(list->GetSubItemRect(29, &r), 0);
  // 94 / 10 is 9, and 30 + 9 = 39: the partly visible row can be hit. At y 100 the point is below
  // the list's 95 px and the answer is -1.
  EXPECT_EQ(list->FindSubItemByPos(50, 94, nullptr, nullptr), 39);
  EXPECT_EQ(list->FindSubItemByPos(50, 100, nullptr, nullptr), -1);
}

// Linking works from both ends but gives different pages. Linked by the bar, the range is 0 to 50
// - 10 = 40 and the page is 9; linked by the list, the range is the same and the page is 2.
TEST_F(ListTest, ScrollBarLinksFromEitherSide) {
  auto* list = Numbered(50);
  auto* bar = Bar();
  SMScrollBarInfo info;
  // From the bar's side: the page is one row less than the view.
  ASSERT_EQ(bar->SendMessage(DLGMSG_LINK_TO_ID, 7, ZVDialog::kFindID), 1);
  bar->GetInfo(&info);
  EXPECT_EQ((std::array<int32_t, 3>{info.minimum, info.maximum, info.page}), (std::array<int32_t, 3>{0, 40, 9}));
  EXPECT_EQ(list->GetLink(), bar);
  // Moving the bar moves the list, and the list moves the bar.
  bar->SendMessage(DLGMSG_SCROLL_PAGE_FORWARD, 0, 0);
  // A page of 9 in a view of 10 keeps one row in common: row 9 was last in the old view and is
  // first in the new one.
  EXPECT_EQ(list->GetViewIndex(), 9);
  list->ViewSubItem(45, 0);
  // The bar gets the row really reached, 40, not the 45 asked for.
  EXPECT_EQ(bar->GetValue(), 40);
  // From the list's side the list asks for page 2.
  list->SetLink(nullptr);
  list->SetLink(bar);
  bar->GetInfo(&info);
  // The position reads 0 after the new link, although the bar stood at 40 before it.
  EXPECT_EQ((std::array<int32_t, 4>{info.position, info.minimum, info.maximum, info.page}),
            (std::array<int32_t, 4>{0, 0, 40, 2}));
}

TEST_F(ListTest, RowValuesAndTexts) {
  auto* list = List({"a", "bb", "ccc"});
  // An index past the end appends, and the answer is the index the row really got: 3 after three
  // rows.
  EXPECT_EQ(list->SendMessage(DLGMSG_INSERT_SUBITEM, 100, reinterpret_cast<uintptr_t>("dddd")), 3);
  // Row 0 without a text goes in front and moves the others down by one. From here on the rows are
  // "", "a", "bb", "ccc", "dddd".
  EXPECT_EQ(list->SendMessage(DLGMSG_INSERT_SUBITEM, 0, 0), 0);
  EXPECT_EQ(list->GetSubItemCount(), 5);
  // A null buffer asks for the length alone: 4 for "dddd", 0 for the empty row.
  EXPECT_EQ(list->GetSubItemText(4, static_cast<char*>(nullptr)), 4);
  EXPECT_EQ(list->GetSubItemText(0, static_cast<char*>(nullptr)), 0);
  // A buffer of unknown size gets nothing.
  char buffer[8] = "xyz";
  EXPECT_EQ(list->GetSubItemText(3, buffer), 0);
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(list->GetSubItemHelpText(3, buffer), 0);
  ZVString text;
  // The ZVString form answers 1 for success, not the length.
  EXPECT_EQ(list->GetSubItemText(3, &text), 1);
  EXPECT_STREQ(text.data(), "ccc");
  EXPECT_EQ(list->SetSubItemHelpText(3, "help"), 1);
  EXPECT_EQ(list->GetSubItemHelpText(3, &text), 1);
  EXPECT_STREQ(text.data(), "help");
  EXPECT_EQ(list->AppendSubItemText(3, "!"), 1);
  // "ccc" and "!" make 4 characters, so the text was added to and not replaced.
  EXPECT_EQ(list->GetSubItemText(3, static_cast<char*>(nullptr)), 4);
  uint32_t user = 0;
  EXPECT_EQ(list->SetSubItemUserData(2, 77), 1);
  EXPECT_EQ(list->GetSubItemUserData(2, &user), 1);
  EXPECT_EQ(user, 77u);
  // No such row.
  EXPECT_EQ(list->SetSubItemUserData(5, 1), 0);
  // Index -1 means "append" when inserting, but it names no row when reading.
  EXPECT_EQ(list->GetSubItemText(-1, &text), 0);
  // Index 9 is past the end and still answers 1. Removing row 0 then takes away the empty row, so
  // "a" is in front again.
  EXPECT_EQ(list->SendMessage(DLGMSG_REMOVE_SUBITEM, 9, 0), 1);
  EXPECT_EQ(list->SendMessage(DLGMSG_REMOVE_SUBITEM, 0, 0), 1);
  EXPECT_EQ(list->GetSubItemText(0, &text), 1);
  EXPECT_STREQ(text.data(), "a");
}

// Each case starts with rows 0 and 3 selected out of ten. Besides the resulting selection it
// checks the order and number of invalidated rows, so a mode that redraws rows it has no need to
// change fails here.
TEST_F(ListTest, SelectModesInvalidateWhatTheyTry) {
  struct Case {
    int32_t first, last, mode;
    // `invalidated` is compared as a sequence, in the order of the calls.
    std::vector<int32_t> selected, invalidated;
  };
  // Mode 0 adds the range, 1 takes it away, 2 flips it, 3 clears the whole list, 4 selects the
  // whole list, and 5 leaves just the range selected. A row already in the wanted state is left
  // alone: mode 5 on 2 to 4 drops row 0, adds 2 and 4, and does not touch 3. A first row of -1, or
  // mode 9, changes nothing.
  const Case cases[] = {
      {2, 4, 5, {2, 3, 4}, {0, 2, 4}},
      {2, 4, 0, {0, 2, 3, 4}, {2, 4}},
      {0, 3, 1, {}, {0, 3}},
      {2, 3, 2, {0, 2}, {2, 3}},
      {-1, 3, 4, {0, 3}, {}},
      {5, 5, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 4, 5, 6, 7, 8, 9}},
      {5, 5, 3, {}, {0, 3}},
      {5, 5, 9, {0, 3}, {}},
  };
  for (const auto& c : cases) {
    auto* list = Numbered(10);
    list->Select(0, 0, 0);
    list->Select(3, 3, 0);
    // Selecting rows 0 and 3 has itself invalidated them; without this those two entries would
    // count for the case.
    list->invalidated.clear();
    list->Select(c.first, c.last, c.mode);
    EXPECT_EQ(Selected(list), c.selected) << c.mode;
    EXPECT_EQ(list->invalidated, c.invalidated) << c.mode;
    // A procedure that refuses every change keeps the rows as they are.
    list->SetUserMessageProc(&RefuseSelecting);
    const std::vector<int32_t> before = Selected(list);
    list->invalidated.clear();
    // Flipping is the mode in which all ten rows would change, whatever the case left selected.
    list->Select(0, 9, 2);
    EXPECT_EQ(Selected(list), before);
    // Ten entries although no row changed: a row is invalidated for the attempt, even when the
    // procedure refuses it.
    EXPECT_EQ(list->invalidated.size(), 10u);
    delete list;
  }
}

TEST_F(ListTest, LetterSearchWrapsAndUsesTheProjectMapping) {
  // The literal "\xC9" "cole" is split because c is a hexadecimal digit and would otherwise become
  // part of the escape. In "\xE9t" the t ends the escape by itself.
  auto* list = List({"apple", "Banana", "berry", "\xC9" "cole", "\xE9t\xE9"});
  list->SubItemSelect(1, 0);
  // The search starts after the selected row and wraps. From row 1, b finds "berry" (2), then
  // comes round to "Banana" (1); B finds the same rows as b. 0xE9 finds row 4 and not row 3, so
  // 0xC9 and 0xE9 do not count as one letter. The second 0xE9 comes all the way round to row 4
  // itself.
  const std::pair<int32_t, int32_t> presses[] = {{'b', 2}, {'b', 1}, {'B', 2}, {'a', 0}, {0xE9, 4}, {0xE9, 4}};
  for (const auto& p : presses) {
    EXPECT_EQ(list->KeyHandler(p.first), 1) << p.first;
    EXPECT_EQ(Selected(list), std::vector<int32_t>{p.second}) << p.first;
  }
  // No row begins with z, so the key is answered 0, as not used.
  EXPECT_EQ(list->KeyHandler('z'), 0);
  // Cut to 8 bits the value would be 0xE9 and would find row 4.
  EXPECT_EQ(list->KeyHandler(0x1E9), 0);  // beyond 8 bits: no classification
}

TEST_F(ListTest, ArrowKeys) {
  auto* list = Numbered(3);
  // With nothing selected, Down starts at row 0.
  EXPECT_EQ(list->KeyHandler(kZVKeyDown), 1);
  EXPECT_EQ(Selected(list), std::vector<int32_t>{0});
  list->invalidated.clear();
  EXPECT_EQ(list->KeyHandler(kZVKeyUp), 1);
  EXPECT_EQ(Selected(list), std::vector<int32_t>{0});
  // Up on the first row uses the key but changes nothing, so nothing is redrawn.
  EXPECT_TRUE(list->invalidated.empty());
  // From row 0 the three presses go to 1, to 2, and then stay at 2: arrows stop at the end where
  // the letter search wraps.
  list->KeyHandler(kZVKeyDown);
  list->KeyHandler(kZVKeyDown);
  list->KeyHandler(kZVKeyDown);
  EXPECT_EQ(Selected(list), std::vector<int32_t>{2});
  list->Disable(true);
  EXPECT_EQ(list->KeyHandler(kZVKeyUp), 0);
}

TEST_F(ListTest, DraggingSelectsOneRowOrAddsEach) {
  for (const bool adds : {false, true}) {
    auto* list = Numbered(10);
    if (adds) list->Style().SetStyleFlag(STYLE_RANGE_SELECT);
    ZVDialogPressInfo info;
    info.hoverItem = list;
    info.buttons = 1;
    // At 10 px a row these heights are rows 0, 1 and 3. The jump from 15 to 35 passes over row 2,
    // and the list with range selection does not fill it in.
    for (const int32_t y : {5, 15, 35}) {
      info.x = 20, info.y = y;
      list->SendHitMessage(&info);
      // Set after the first message, so that one is the press and the later ones are the drag.
      info.buttons = 1 | ZVDialogPressInfo::kHeld;
    }
    const std::vector<int32_t> want = adds ? std::vector<int32_t>{0, 1, 3} : std::vector<int32_t>{3};
    EXPECT_EQ(Selected(list), want);
    delete list;
  }
}

TEST_F(ListTest, CopiesOwnTheirRows) {
  auto* list = List({"one", "two"});
  list->SetSubItemHelpText(1, "help");
  list->SubItemSelect(1, 0);
  auto* copy = dynamic_cast<ZVDialogListboxItem*>(list->Copy());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetSubItemCount(), 2);
  // The copy has row objects of its own; sharing them would leave it with dead rows once the
  // source is deleted.
  EXPECT_NE(copy->FindSubItemByIndex(1), list->FindSubItemByIndex(1));
  EXPECT_EQ(Selected(copy), std::vector<int32_t>{1});
  delete list;  // the copy's rows outlive the source
  ZVString text;
  EXPECT_EQ(copy->GetSubItemHelpText(1, &text), 1);
  EXPECT_STREQ(text.data(), "help");
  delete copy;
}

TEST_F(ListTest, SelectedRowBackground) {
  TestScreen screen(100, 40);
  auto* list = Numbered(3, 40);
  list->SubItemSelect(1, 0);
  // The rectangle of row 1, the selected one.
  ZVLRect cell{0, 10, 100, 20};
  struct Case {
    uint32_t base;
    std::vector<std::pair<int32_t, uint32_t>> colours;  // type 15 / 0 at state 1
    uint16_t before, after;
  };
  // Type 15 gives the background, and when it is COLOR_DEFAULT type 0 takes its place. In 5-6-5
  // pixels full red is 0xF800 and full blue 0x001F, so the 0x80 in the top byte does not thin the
  // colour. The two transparent cases alter what is already there, so they start from grey and ask
  // only for a change.
  const Case cases[] = {
      {0, {{15, 0x80FF0000u}, {0, 0x800000FFu}}, 0x0000, 0xF800},
      {0, {{15, COLOR_DEFAULT}, {0, 0x800000FFu}}, 0x0000, 0x001F},
      {STYLE_TRANSPARENT, {{15, 0x80FFFFFEu}}, 0x8410, 0x0000},
      {STYLE_TRANSPARENT, {{15, 0x80FFFFFDu}}, 0x8410, 0x0000},
  };
  for (const auto& c : cases) {
    list->Style().SetStyle(c.base);
    // Takes out the colours of the case before, since a case need not set both types.
    list->ColorList().Remove(15);
    list->ColorList().Remove(0);
    for (const auto& col : c.colours) list->SetColor(col.first, 1, col.second);
    // Repaints everything, so each case changes a known colour.
    DRect(0, 0, 100, 40, c.before);
    EXPECT_EQ(list->DrawSubItemBackground(1, &cell), 1);
    const uint16_t px = screen.At(50, 15);
    if (c.base == 0) {
      EXPECT_EQ(px, c.after);
    } else {
      EXPECT_NE(px, c.before);  // lightened or darkened
    }
    // y 25 is below the cell; drawing must stay inside it.
    EXPECT_EQ(screen.At(50, 25), c.before);
  }
  // Only a selected row of an enabled list gets a background.
  EXPECT_EQ(list->DrawSubItemBackground(0, &cell), 0);
}

TEST_F(ListTest, TemplatesBuildListsWithRowsAndScrollBars) {
  SmnuWriter w;
  // 30 px of height at 10 px a row makes three rows visible, as many as the template holds.
  w.Record(DLGITEM_LIST).Rect(0, 0, 100, 30).Part(SMNU_ID, {5}).Part(SMNU_SUB_HEIGHT, {10});
  // Each pair of ENTRY_START and ENTRY_END makes one row. The operand of PTEXT is an index into
  // the stream's text table, so the texts must be added before the items are built.
  w.Words({SMNU_ENTRY_START, SMNU_PTEXT, 0, SMNU_USERDATA, 11, SMNU_ENTRY_END});
  w.Words({SMNU_ENTRY_START, 99, SMNU_PTEXT, 1, SMNU_ENTRY_END});  // 99 takes no operand
  w.Words({SMNU_ENTRY_START, SMNU_TEXT, 4, SMNU_ENTRY_END});         // no string table: no text
  w.Record(DLGITEM_SCROLLBAR).Rect(100, 0, 16, 30).Part(SMNU_RANGE_HIGH, {8}).Part(SMNU_VALUE, {3});
  ZVDialogStream stream(w.ToWords());
  ASSERT_EQ(stream.AddText("first"), 0);
  ASSERT_EQ(stream.AddText("second"), 1);
  MakeDialog(0, 0, 200, 100);
  ASSERT_EQ(dialog->AddItemList(stream), 1);
  auto* list = dynamic_cast<ZVDialogListboxItem*>(dialog->FindIndexed(0));
  auto* bar = dynamic_cast<ZVDialogScrollbarItem*>(dialog->FindIndexed(1));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(list->GetType(), DLGITEM_LIST);
  ASSERT_EQ(list->GetSubItemCount(), 3);
  ZVString text;
  // The third row has no text to find and is kept as an empty row.
  const char* texts[] = {"first", "second", ""};
  for (int32_t i = 0; i < 3; ++i) {
    list->GetSubItemText(i, &text);
    EXPECT_STREQ(text.data(), texts[i]) << i;
  }
  uint32_t user = 0;
  list->GetSubItemUserData(0, &user);
  EXPECT_EQ(user, 11u);
  EXPECT_EQ((std::array<int32_t, 3>{bar->GetRangeHigh(), bar->GetValue(), bar->GetPage()}),
            (std::array<int32_t, 3>{8, 3, 1}));
  // Three rows, three visible: the bar has nowhere to go.
  ASSERT_EQ(bar->SendMessage(DLGMSG_LINK_TO_ID, 5, ZVDialog::kFindID), 1);
  SMScrollBarInfo info;
  bar->GetInfo(&info);
  // The highest position is 3 - 3 = 0, which pulls the value down from 3; the page is again one
  // less than the view, 2.
  EXPECT_EQ((std::array<int32_t, 3>{info.position, info.maximum, info.page}), (std::array<int32_t, 3>{0, 0, 2}));
}

}  // namespace
}  // namespace dlgtest
