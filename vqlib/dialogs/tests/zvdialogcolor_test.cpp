// Colour states and their resolution through parent item and dialog.

#include "dialog_fixture.h"

using namespace dlgtest;

namespace {

TEST(DialogColorList, AddFindAndCopy) {
  ZVDialogColorList list;
  EXPECT_EQ(list.Find(3, 0), COLOR_INVALID);  // a type without state
  EXPECT_EQ(list.Find(3), nullptr);
  EXPECT_TRUE(list.Add(3, 1, 0x80123456u));
  EXPECT_EQ(list.Find(3, 0), COLOR_DEFAULT_BLACK);
  EXPECT_EQ(list.Find(3, 1), 0x80123456u);
  EXPECT_EQ(list.Find(3, 2), COLOR_DEFAULT_BLACK);
  // Index 3 lies outside the three states: nothing is written anywhere.
  EXPECT_FALSE(list.Add(3, 3, 0x80FFFFFFu));
  EXPECT_FALSE(list.Add(4, -1, 0x80FFFFFFu));
  EXPECT_EQ(list.Find(4), nullptr);
  EXPECT_EQ(list.Find(3, 1), 0x80123456u);
  EXPECT_EQ(list.Count(), 1);

  ZVDialogColorList other;
  other.Add(3, ZVDialogColorState(0x80000001u));
  other.Add(5, ZVDialogColorState(0, 0x80000002u));
  list.Add(7, ZVDialogColorState(0x80000007u));
  list.Copy(other);
  EXPECT_EQ(list.Find(3, 0), 0x80000001u);
  EXPECT_EQ(list.Find(3, 1), COLOR_DEFAULT_BLACK);
  EXPECT_EQ(list.Find(5, 0), 0x80000002u);
  EXPECT_EQ(list.Find(7, 0), 0x80000007u);  // kept: other has no type 7
  list.Remove(5);
  list.Remove(9);
  EXPECT_EQ(list.Find(5), nullptr);
}

TEST_F(DialogTest, ColourResolution) {
  ZVDialogItem lone;
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  ZVDialogItem* parent = AddItem(0, 0, 50, 50);
  auto* child = new ZVDialogItem;
  parent->AddChildItem(child, nullptr);
  parent->ColorList().Add(3, ZVDialogColorState(0x40000000u | 0x80ABCDEFu));  // flagged
  d->ColorList().Add(0, ZVDialogColorState(0x80010203u));

  struct Case {
    const char* what;
    ZVDialogItem* item;
    int32_t type, state;
    uint32_t expected;
  } cases[] = {
      // The three-value constructor stores normal, disabled, highlighted at
      // 0, 2, 1: the defaults read back in state order.
      {"text, normal", &lone, 3, 0, 0xC0000000u},
      {"text, highlighted", &lone, 3, 1, 0xC03F3F3Fu},
      {"text, disabled", &lone, 3, 2, 0xC0FFFFFFu},
      {"selection back, normal", &lone, 9, 0, 0x40FFFFFFu},
      {"selection back, highlighted", &lone, 9, 1, 0xC07F7F7Fu},
      {"selection back, disabled", &lone, 9, 2, 0x40FFFFFFu},
      {"no state anywhere", &lone, 0, 0, RGB_BLACK},
      // A COLOR_DEFAULT value stays unless a level above has a usable one.
      {"default kept over a flagged parent", child, 5, 0, 0xC0FFFFFFu},
      {"the dialog's usable colour wins", child, 0, 0, 0x80010203u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.item->GetColor(c.type, c.state), c.expected) << c.what;

  // COLOR_INVALID takes the parent's answer even when that one is flagged.
  child->SetColor(3, 0, COLOR_INVALID);
  EXPECT_EQ(child->GetColor(3, 0), 0xC0ABCDEFu);
  // A usable parent colour beats a COLOR_DEFAULT value.
  parent->SetColor(5, 1, 0x80112233u);
  EXPECT_EQ(child->GetColor(5, 1), 0x80112233u);
  // FindColorState: own, parent item, dialog.
  EXPECT_EQ(child->FindColorState(0), d->ColorList().Find(0));
  EXPECT_EQ(child->FindColorState(12), nullptr);
}

}  // namespace
