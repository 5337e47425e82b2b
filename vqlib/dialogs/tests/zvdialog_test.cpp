// What items use of the dialog and the dialog manager: the item list, the
// sound lookups, the hover item and the manager's defaults.

#include "dialog_fixture.h"

using namespace dlgtest;

namespace {

TEST_F(DialogTest, ItemListLookups) {
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  ZVDialogItem* a = AddItem(0, 0, 5, 5);
  ZVDialogItem* b = AddItem(0, 0, 5, 5);
  auto* first = new ZVDialogItem;
  d->AddItem(first, a);  // in front of a
  EXPECT_EQ(d->FindIndexed(0), first);
  EXPECT_EQ(d->FindIndexed(-1), nullptr);
  EXPECT_EQ(d->FindIndexed(3), nullptr);
  EXPECT_EQ(d->NextItem(a), b);
  EXPECT_EQ(d->PrevItem(first), nullptr);
  a->SetID(4), b->SetID(4);
  EXPECT_EQ(d->FindID(4), a);
  EXPECT_EQ(d->RemoveItem(4, ZVDialog::kFindID), 1);  // both
  EXPECT_EQ(d->CountItems(), 1);
  EXPECT_EQ(d->RemoveItem(4, ZVDialog::kFindID), 0);
  ZVDialogItem stranger;
  EXPECT_EQ(d->RemoveItem(reinterpret_cast<intptr_t>(&stranger), ZVDialog::kFindPointer), 0);
  d->DetachItem(first);
  EXPECT_FALSE(d->HasItems());
  EXPECT_EQ(first->GetParentDialog(), nullptr);
  delete first;
}

TEST_F(DialogTest, DialogAndManagerSounds) {
  ZVDialogManager* m = ZVDialogManager::Instance();
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  int32_t sound = 0;
  d->SetSound(ZVDialogSoundKey(1, 5, 3), -1);
  EXPECT_FALSE(d->GetSound(ZVDialogSoundKey(1, 5, 3), &sound));
  d->SetSoundForAllItemTypes(5, 77);
  EXPECT_EQ(d->GetGlobalSound(ZVDialogSoundKey(1, 5, 3)), 77);
  m->SetSound(1, 5, 66, 3);
  EXPECT_EQ(d->GetGlobalSound(ZVDialogSoundKey(1, 5, 3)), 66);  // the manager's exact key first
  d->SetSound(1, 5, 55, 3);
  EXPECT_EQ(d->GetGlobalSound(ZVDialogSoundKey(1, 5, 3)), 55);
  m->SetSoundForAllItemTypes(9, 44);
  EXPECT_EQ(m->GetSound(ZVDialogSoundKey(12, 9, 0)), 44);
  EXPECT_EQ(m->GetSound(ZVDialogSoundKey(13, 9, 0)), 0);
  m->SetSound(ZVDialogSoundKey(12, 9, 0), -1);
  EXPECT_EQ(m->GetSound(ZVDialogSoundKey(12, 9, 0)), 0);
}

TEST_F(DialogTest, ManagerDefaultsAndHover) {
  ZVDialogManager* m = ZVDialogManager::Instance();
  EXPECT_EQ(m->GetScrollDelay(), 10u);
  EXPECT_EQ(m->GetScrollStartupDelay(), 250u);
  EXPECT_EQ(m->GetRepeatDelay(), 10u);
  EXPECT_EQ(m->GetRepeatStartupDelay(), 250u);
  EXPECT_EQ(m->GetBaseState(7), 1);
  EXPECT_EQ(m->GetBaseState(-7), -1);
  EXPECT_EQ(m->SetCursor(), 1);
  ZVDialogSndStatus s;
  EXPECT_EQ(m->GetSoundStatus(&s), 1);
  EXPECT_EQ(s.value2, 7);
  ZVLRect r{0, 0, 10, 10};
  EXPECT_EQ(m->GetBorderStyleInsetRect(STYLE_SHADOWED, &r), 0);
  EXPECT_EQ(m->GetBorderStyleInsetRect(STYLE_SUNKEN, &r), 1);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 8);

  // The hover item counts 6 in the image state and is forgotten when it
  // goes.
  ZVDialogItem* item = AddItem(0, 0, 5, 5);
  item->SetType(DLGITEM_CHECK);
  item->SetCheck(1);
  item->Highlight(0, 1);
  EXPECT_EQ(item->GetImageState(), 4);
  m->SetHoverItem(item);
  EXPECT_EQ(item->GetImageState(), 10);
  dialog->RemoveItem(0, ZVDialog::kFindIndexed);
  EXPECT_EQ(m->GetHoverItem(), nullptr);
}

}  // namespace
