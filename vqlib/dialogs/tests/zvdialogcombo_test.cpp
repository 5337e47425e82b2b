// Combo boxes: the children's layout, opening and cutting the drop-down,
// choosing a row with the mouse, keys and selection by message.

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "dialog_fixture.h"
#include "zvdialogcombo.h"
#include "zvdialoglist.h"
#include "zvdialogscroll.h"
#include "zvdialogstream.h"
#include "smnu_writer.h"

namespace dlgtest {
namespace {

using Rect = std::array<int32_t, 4>;

class ComboTest : public DialogTest {
 protected:
  // A 100 × 20 combo box at (0, y) in a 200 × 200 dialog with rows of 12 px.
  ZVDialogComboboxItem* Combo(int32_t rows, int32_t y = 0, uint32_t style = 0) {
    if (!dialog) MakeDialog(0, 0, 200, 200);
    auto* combo = new ZVDialogComboboxItem;
    if (style) combo->TranslateStyleChange(style);
    const ZVLRect r{0, y, 100, y + 20};
    combo->_SetRect(&r);
    dialog->AddItem(combo, nullptr);
    List(combo)->SetSubItemFixedHeight(12);
    for (int32_t i = 0; i < rows; ++i) combo->InsertSubItem(-1, ("row " + std::to_string(i)).c_str());
    return combo;
  }
  static ZVDialogListboxItem* List(ZVDialogComboboxItem* c) {
    return static_cast<ZVDialogListboxItem*>(c->Child(ZVDialogComboboxItem::kListPart));
  }
  // A child's rectangle relative to the combo box.
  static Rect Local(ZVDialogComboboxItem* c, int32_t part) {
    ZVLRect r, own;
    c->Child(part)->GetGlobalRect(&r);
    c->GetGlobalRect(&own);
    return {r.left - own.left, r.top - own.top, r.right - own.left, r.bottom - own.top};
  }
  static void Press(ZVDialogComboboxItem* c, int32_t part, bool held = false, int32_t under = -2) {
    ZVDialogPressInfo info;
    info.pressPart = part;
    info.partUnderMouse = under == -2 ? part : under;
    info.buttons = held ? 1 | ZVDialogPressInfo::kHeld : 1;
    c->SendHitMessage(&info);
  }
  static std::string EditText(ZVDialogComboboxItem* c) {
    ZVString s;
    c->Child(ZVDialogComboboxItem::kEditPart)->GetText(&s);
    return s.data() ? std::string(s.data()) : std::string();
  }
};

TEST_F(ComboTest, ButtonOpensTheListBelowTheField) {
  // (border style, list bottom); a sunken border adds two pixels a side.
  const std::pair<uint32_t, int32_t> cases[] = {{0, 56}, {STYLE_SUNKEN, 60}};
  for (const auto& [style, bottom] : cases) {
    auto* combo = Combo(3, 0, style);
    EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kButtonPart), (Rect{80, 0, 100, 20}));
    EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kEditPart), (Rect{0, 0, 80, 20}));
    Press(combo, ZVDialogComboboxItem::kButtonPart);
    EXPECT_TRUE(List(combo)->IsVisible());
    EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kListPart), (Rect{0, 20, 100, bottom})) << style;
    EXPECT_FALSE(combo->Child(ZVDialogComboboxItem::kBarPart)->IsVisible());
    // A second press on the button closes it.
    Press(combo, ZVDialogComboboxItem::kButtonPart);
    EXPECT_FALSE(List(combo)->IsVisible());
    dialog->DetachItem(combo);
    delete combo;
  }
}

TEST_F(ComboTest, ListNearTheDialogBottomIsCutToWholeRowsBesideItsBar) {
  // Tops of the combo box: whole rows fit, a part row is cut, none fits.
  for (const int32_t top : {100, 150, 190}) {
    auto* combo = Combo(30, top);
    Press(combo, ZVDialogComboboxItem::kButtonPart);
    const Rect list = Local(combo, ZVDialogComboboxItem::kListPart);
    const int32_t rows = std::max((200 - top - 20) / 12, 1);
    EXPECT_EQ(list, (Rect{0, 20, 80, 20 + rows * 12})) << top;
    auto* bar = combo->Child(ZVDialogComboboxItem::kBarPart);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kBarPart), (Rect{80, 20, 100, 20 + rows * 12}));
    dialog->DetachItem(combo);
    delete combo;
  }
}

TEST_F(ComboTest, DraggingOntoARowAndReleasingChoosesIt) {
  auto* combo = Combo(5);
  List(combo)->Select(1, 1, 0);
  Press(combo, ZVDialogComboboxItem::kButtonPart);
  ZVDialogPressInfo held;
  held.pressPart = ZVDialogComboboxItem::kButtonPart;
  held.partUnderMouse = ZVDialogComboboxItem::kListPart;
  held.buttons = 1 | ZVDialogPressInfo::kHeld;
  held.hoverItem = combo;
  ZVLRect list;
  List(combo)->GetGlobalRect(&list);
  held.x = list.left + 5, held.y = list.top + 2 * 12 + 3;  // the third row
  combo->SendHitMessage(&held);
  EXPECT_EQ(held.pressPart, ZVDialogComboboxItem::kListPart);
  combo->SendReleaseMessage(held.x, held.y, ZVDialogComboboxItem::kListPart, 0, 0, 1);
  combo->SendMessage(DLGMSG_HIGHLIGHT, 0, ZVDialogComboboxItem::kListPart);  // as the dialog does after a release
  EXPECT_EQ(List(combo)->GetSubItemSelected(0), 2);
  EXPECT_EQ(List(combo)->GetSubItemSelected(3), -1);
  EXPECT_EQ(EditText(combo), "row 2");
  EXPECT_FALSE(List(combo)->IsVisible());
}

TEST_F(ComboTest, KeysEmptyListsSelectionAndNoButton) {
  auto* empty = Combo(0);
  Press(empty, ZVDialogComboboxItem::kButtonPart);
  EXPECT_FALSE(List(empty)->IsVisible());

  auto* combo = Combo(3, 40);
  EXPECT_EQ(combo->KeyHandler(27), 0) << "closed: the dialog may use ESC";
  Press(combo, ZVDialogComboboxItem::kButtonPart);
  ASSERT_TRUE(List(combo)->IsVisible());
  EXPECT_EQ(combo->KeyHandler(27), 1);
  EXPECT_FALSE(List(combo)->IsVisible());

  combo->SendMessage(DLGMSG_SELECT_SUBITEM, 1, 0);
  EXPECT_EQ(EditText(combo), "row 1");
  combo->SendMessage(DLGMSG_SELECT_SUBITEM, 9, 0);
  EXPECT_EQ(List(combo)->GetSubItemSelected(0), -1);
  EXPECT_EQ(EditText(combo), "");

  // Without arrows: no button, the field spans the width, no press opens.
  auto* bare = Combo(3, 80, STYLE_NO_ARROWS);
  EXPECT_EQ(bare->Child(ZVDialogComboboxItem::kButtonPart), nullptr);
  EXPECT_EQ(Local(bare, ZVDialogComboboxItem::kEditPart), (Rect{0, 0, 100, 20}));
  for (int32_t part : {ZVDialogComboboxItem::kButtonPart, ZVDialogComboboxItem::kEditPart}) Press(bare, part);
  EXPECT_FALSE(List(bare)->IsVisible());
}

TEST_F(ComboTest, TemplatesMakeComboBoxesWhoseSettingsReachTheChildren) {
  SmnuWriter w;
  w.Record(DLGITEM_COMBOBOX).Rect(10, 10, 100, 20).Part(SMNU_ID, {4}).Part(SMNU_STYLE, {STYLE_SUNKEN});
  ZVDialogStream stream(w.ToWords());
  MakeDialog(0, 0, 200, 100);
  ASSERT_EQ(dialog->AddItemList(stream), 1);
  auto* combo = dynamic_cast<ZVDialogComboboxItem*>(dialog->FindIndexed(0));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetType(), DLGITEM_COMBOBOX);
  EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kEditPart), (Rect{0, 0, 80, 20}));
  EXPECT_TRUE(List(combo)->Style().HasStyle(STYLE_SUNKEN));
  EXPECT_FALSE(combo->Child(ZVDialogComboboxItem::kButtonPart)->Style().HasStyle(STYLE_SUNKEN));
  EXPECT_FALSE(List(combo)->IsVisible());
  // A copy has children of its own.
  std::unique_ptr<ZVDialogItem> copy(combo->Copy());
  auto* twin = dynamic_cast<ZVDialogComboboxItem*>(copy.get());
  ASSERT_NE(twin, nullptr);
  EXPECT_NE(List(twin), nullptr);
  EXPECT_NE(List(twin), List(combo));

  SmnuWriter bare;
  bare.Record(DLGITEM_COMBOBOX).Rect(10, 40, 100, 20).Part(SMNU_STYLE, {static_cast<int32_t>(STYLE_NO_ARROWS)});
  ZVDialogStream bareStream(bare.ToWords());
  std::unique_ptr<ZVDialogItem> made(ZVDialog_MakeItem(DLGITEM_COMBOBOX, &bareStream, nullptr));
  auto* plain = dynamic_cast<ZVDialogComboboxItem*>(made.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Child(ZVDialogComboboxItem::kButtonPart), nullptr);
  EXPECT_EQ(plain->Child(ZVDialogComboboxItem::kEditPart)->GetWidth(), 100);
}

TEST_F(ComboTest, ImageSideWidthsAndSettingsForwardedToTheChildren) {
  // Drawn from images: the button is as wide as its part (image part 11 + 1:
  // a 4 px sprite), the list's bar as the box's own part (11: 12 px).
  SmnuWriter w;
  w.Record(DLGITEM_COMBOBOX)
      .Rect(0, 0, 100, 20)
      .Part(SMNU_STYLE, {STYLE_IMAG_BUTTON})
      .Part(SMNU_ART_ID, {static_cast<int32_t>(kImage)})
      .Part(SMNU_PART, {11});
  ZVDialogStream stream(w.ToWords());
  MakeDialog(0, 0, 200, 40);
  ASSERT_EQ(dialog->AddItemList(stream), 1);
  auto* combo = dynamic_cast<ZVDialogComboboxItem*>(dialog->FindIndexed(0));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kButtonPart), (Rect{96, 0, 100, 20}));
  EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kEditPart), (Rect{0, 0, 96, 20}));
  EXPECT_EQ(combo->Child(ZVDialogComboboxItem::kBarPart)->GetWidth(), 12);
  // Near the bottom the list makes room for the 12 px bar.
  List(combo)->SetSubItemFixedHeight(5);
  for (int32_t i = 0; i < 9; ++i) List(combo)->InsertListSubItem(-1, "row");
  Press(combo, ZVDialogComboboxItem::kButtonPart);
  EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kListPart), (Rect{0, 20, 88, 40}));
  EXPECT_EQ(Local(combo, ZVDialogComboboxItem::kBarPart), (Rect{88, 20, 100, 40}));

  // Image parts go to the children one apart; flags, fonts and procedures
  // to all four.
  const int32_t parts[] = {ZVDialogComboboxItem::kButtonPart, ZVDialogComboboxItem::kEditPart,
                           ZVDialogComboboxItem::kListPart, ZVDialogComboboxItem::kBarPart};
  combo->_SetImagePart(20);
  combo->SetFlags(FLAG_DISABLED);
  for (int32_t i = 0; i < 4; ++i) {
    ZVDialogItem* child = combo->Child(parts[i]);
    EXPECT_EQ(child->Image().GetPart(), 21 + i) << parts[i];
    EXPECT_TRUE(child->GetFlags() & FLAG_DISABLED) << parts[i];
  }
}

TEST_F(ComboTest, PressOnTheListsBarIsPassedToTheBar) {
  auto* combo = Combo(30, 150);
  Press(combo, ZVDialogComboboxItem::kButtonPart);
  auto* bar = static_cast<ZVDialogScrollbarItem*>(combo->Child(ZVDialogComboboxItem::kBarPart));
  ASSERT_TRUE(bar->IsVisible());
  // Two rows fit: the bar's range follows the open list.
  SMScrollBarInfo range;
  bar->GetInfo(&range);
  EXPECT_EQ(range.maximum, 28);
  const int32_t before = bar->GetValue();
  // The combo box reported the bar's down arrow (part 2) under the press.
  ZVLRect arrow;
  ASSERT_TRUE(bar->GetPartRect(2, &arrow));
  ZVDialogPressInfo info;
  info.pressPart = ZVDialogComboboxItem::kBarPart;
  info.partUnderMouse = ZVDialogComboboxItem::kBarPart;
  info.childPart = 2;
  info.childX = 1, info.childY = 1;
  info.x = arrow.left + 1, info.y = arrow.top + 1;
  info.buttons = 1;
  combo->SendHitMessage(&info);
  EXPECT_EQ(bar->GetValue(), before + 1);
  EXPECT_EQ(List(combo)->GetViewIndex(), 1);
  EXPECT_TRUE(List(combo)->IsVisible()) << "the list stays open";
}

}  // namespace
}  // namespace dlgtest
