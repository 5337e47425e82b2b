// The dialog object and the manager defaults items use: the item list,
// sounds, hover, placement, visibility, tab stops, radio families, default
// and activated items, and messages to items by identifier.

#include <tuple>

#include "dialog_fixture.h"

using namespace dlgtest;

namespace {

// Checks dialogs, their items and the shared manager by calling them and comparing the results
// with literal values. The fixture tests work on a dialog held by the fixture, and AddItem puts
// items at the end of its list, so the order of those calls decides indexes, tab order and which
// match is found first. Steps within a test build on the state left by earlier ones, so reordering
// them changes the expected values. Edges turns a rectangle into a tuple so that one EXPECT_EQ
// covers all four sides.
std::tuple<int32_t, int32_t, int32_t, int32_t> Edges(const ZVLRect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST_F(DialogTest, ItemListLookups) {
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  ZVDialogItem* a = AddItem(0, 0, 5, 5);
  ZVDialogItem* b = AddItem(0, 0, 5, 5);
  auto* first = new ZVDialogItem;
  // The order is now first, a, b, so valid indexes run from 0 to 2 and 3 is one past the end.
  d->AddItem(first, a);  // in front of a
  EXPECT_EQ(d->FindIndexed(0), first);
  EXPECT_EQ(d->FindIndexed(-1), nullptr);
  EXPECT_EQ(d->FindIndexed(3), nullptr);
  EXPECT_EQ(d->NextItem(a), b);
  EXPECT_EQ(d->PrevItem(first), nullptr);
  a->SetID(4), b->SetID(4);
  EXPECT_EQ(d->FindID(4), a);
  // The result says that something was removed, not how many: two items go, yet it is 1.
  EXPECT_EQ(d->RemoveItem(4, ZVDialog::kFindID), 1);  // both
  EXPECT_EQ(d->CountItems(), 1);
  EXPECT_EQ(d->RemoveItem(4, ZVDialog::kFindID), 0);
  ZVDialogItem stranger;
  EXPECT_EQ(d->RemoveItem(reinterpret_cast<intptr_t>(&stranger), ZVDialog::kFindPointer), 0);
  // Detaching unlinks the item and clears its parent but does not destroy it, so the test has to
  // delete it.
  d->DetachItem(first);
  EXPECT_FALSE(d->HasItems());
  EXPECT_EQ(first->GetParentDialog(), nullptr);
  delete first;
}

TEST_F(DialogTest, DialogAndManagerSounds) {
  ZVDialogManager* m = ZVDialogManager::Instance();
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  int32_t sound = 0;
  // A sound of -1 stores nothing, so the lookup reports failure.
  d->SetSound(ZVDialogSoundKey(1, 5, 3), -1);
  EXPECT_FALSE(d->GetSound(ZVDialogSoundKey(1, 5, 3), &sound));
  // The entry for all item types is the fallback. It answers 77 only until an exact key exists,
  // first in the manager (66) and then in the dialog (55), which wins over both.
  d->SetSoundForAllItemTypes(5, 77);
  EXPECT_EQ(d->GetGlobalSound(ZVDialogSoundKey(1, 5, 3)), 77);
  m->SetSound(1, 5, 66, 3);
  EXPECT_EQ(d->GetGlobalSound(ZVDialogSoundKey(1, 5, 3)), 66);  // the manager's exact key first
  d->SetSound(1, 5, 55, 3);
  EXPECT_EQ(d->GetGlobalSound(ZVDialogSoundKey(1, 5, 3)), 55);
  m->SetSoundForAllItemTypes(9, 44);
  EXPECT_EQ(m->GetSound(ZVDialogSoundKey(12, 9, 0)), 44);
  // The manager's setting for all types reaches type 12 but not 13, and an unset key reads as 0.
  EXPECT_EQ(m->GetSound(ZVDialogSoundKey(13, 9, 0)), 0);
  // Here -1 takes away the sound that the call for all types had given to this one key.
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
  // Only the sign of the state shows in these results, not its size.
  EXPECT_EQ(m->GetBaseState(-7), -1);
  EXPECT_EQ(m->SetCursor(), 1);
  ZVDialogSndStatus s;
  EXPECT_EQ(m->GetSoundStatus(&s), 1);
  EXPECT_EQ(s.value2, 7);
  ZVLRect r{0, 0, 10, 10};
  // A result of 0 must leave r untouched, because the same r is used again: the sunken border then
  // takes 2 from each side, giving left 2 and bottom 8.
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
  // The manager hands out a plain pointer to the hover item, so removal has to reset it or it
  // would dangle.
  dialog->RemoveItem(0, ZVDialog::kFindIndexed);
  EXPECT_EQ(m->GetHoverItem(), nullptr);
}

TEST(DialogPlacement, PosRectInRectByCode) {
  const ZVLRect outer{0, 0, 640, 480};
  // The odd size of 101 by 51 shows the rounding: (640 - 101) / 2 is 269.5 and becomes 269, (480 -
  // 51) / 2 becomes 214. The far edges are 640 - 101 = 539 and 480 - 51 = 429. Codes 10 and -1
  // leave the rectangle at its start, as POS_DEFAULT does.
  struct Case {
    long code;
    int32_t left, top;
  } const cases[] = {
      {POS_DEFAULT, 5, 7},
      {POS_TOP_LEFT, 0, 0},
      {POS_TOP_CENTER, 269, 0},
      {POS_TOP_RIGHT, 539, 0},
      {POS_CENTER_RIGHT, 539, 214},
      {POS_BOTTOM_RIGHT, 539, 429},
      {POS_BOTTOM_CENTER, 269, 429},
      {POS_BOTTOM_LEFT, 0, 429},
      {POS_CENTER_LEFT, 0, 214},
      {POS_CENTER, 269, 214},
      {10, 5, 7},
      {-1, 5, 7},
  };
  for (const Case& c : cases) {
    ZVLRect r{5, 7, 5 + 101, 7 + 51};
    PosRectInRect(&outer, &r, c.code);
    EXPECT_EQ(r.left, c.left) << c.code;
    EXPECT_EQ(r.top, c.top) << c.code;
    EXPECT_EQ(r.right - r.left, 101) << c.code;
    EXPECT_EQ(r.bottom - r.top, 51) << c.code;
  }
}

TEST_F(DialogTest, FrameStylesAndFindByPointer) {
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  d->SetStyle(STYLE_BEVELED | STYLE_SHADOWED);
  d->SetFrameStyle(FRAME_NONE);
  // No frame does not mean zero flags: 0x100000 is still set, and GetFrameStyle reads that as
  // FRAME_NONE.
  EXPECT_EQ(d->GetFrameStyleFlags(), 0x100000u);
  EXPECT_EQ(d->GetFrameStyle(), FRAME_NONE);

  // Keys are pointer-wide: mode 2 finds the item itself; message 49 has
  // only a 32-bit p1, so its mode 2 is refused and keeps the link.
  ZVDialogItem* a = AddItem(0, 0, 5, 5);
  ZVDialogItem* b = AddItem(0, 0, 5, 5);
  EXPECT_EQ(d->Find(reinterpret_cast<intptr_t>(b), ZVDialog::kFindPointer), b);
  // Mode 3 finds nothing, even with key 0, which would name a as an index.
  EXPECT_EQ(d->Find(0, 3), nullptr);
  a->SetLink(b);
  EXPECT_EQ(a->SendMessage(DLGMSG_LINK_TO_ID, 0, ZVDialog::kFindPointer), 0);
  EXPECT_EQ(a->GetLink(), b);
  EXPECT_EQ(d->RemoveItem(reinterpret_cast<intptr_t>(b), ZVDialog::kFindPointer), 1);
  EXPECT_EQ(d->CountItems(), 1);
}

TEST_F(DialogTest, TabStopsRadiosAndDefaults) {
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  EXPECT_EQ(d->GetNextTabStop(nullptr, false), nullptr);
  ZVDialogItem* i1 = AddItem(0, 0, 5, 5);
  ZVDialogItem* i2 = AddItem(0, 0, 5, 5);
  ZVDialogItem* i3 = AddItem(0, 0, 5, 5);
  EXPECT_EQ(d->GetNextTabStop(nullptr, false), nullptr);
  i2->SetFlags(FLAG_TAB_STOP), i3->SetFlags(FLAG_TAB_STOP);
  // Only i2 and i3 are stops. A null start searches from the matching end, the search wraps round,
  // and i1 can be a start without being a stop itself.
  struct Case {
    ZVDialogItem* from;
    bool backwards;
    ZVDialogItem* next;
  } const cases[] = {{nullptr, false, i2}, {i3, false, i2}, {i2, false, i3},
                     {nullptr, true, i3},  {i2, true, i3},  {i1, true, i3}};
  for (const Case& c : cases) EXPECT_EQ(d->GetNextTabStop(c.from, c.backwards), c.next);
  i3->ClearFlags(FLAG_TAB_STOP);
  EXPECT_EQ(d->GetNextTabStop(i2, false), i2);  // the start is the last candidate

  // Radio families: only the family's checked radios are unchecked.
  for (ZVDialogItem* i : {i1, i2, i3}) i->SetType(DLGITEM_RADIO), i->SetCheck(1);
  i1->SetSubType(1), i2->SetSubType(1), i3->SetSubType(2);
  // SetCheck left all three checked, so family 1 has two checked radios here and the first in list
  // order is returned.
  EXPECT_EQ(d->GetSelectedRadio(1), i1);
  d->SetRadio(1, i2);
  EXPECT_EQ(d->GetSelectedRadio(1), i2);
  EXPECT_FALSE(i1->IsChecked());
  EXPECT_TRUE(i3->IsChecked());
  // With no item to check, the family ends up with none selected.
  d->SetRadio(2, nullptr);
  EXPECT_EQ(d->GetSelectedRadio(2), nullptr);

  i3->SetID(30);
  d->SetDefaultItem(30);
  EXPECT_EQ(d->FindDefaultItem(), i3);
  d->ClearDefaultItem();
  EXPECT_EQ(d->FindDefaultItem(), nullptr);
  i2->Activate();
  EXPECT_EQ(d->FindActivatedItem(), i2);
  EXPECT_EQ(d->SendMessage(DLGMSG_HIT, 5, 0), 5);  // a press on the background
  EXPECT_EQ(d->FindActivatedItem(), nullptr);
}

TEST_F(DialogTest, MessagesToItemsByIdentifier) {
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  ZVDialogItem* item = AddItem(0, 0, 5, 5);
  item->SetID(8);
  struct Seen {
    int32_t message = 0, p1 = 0;
    uintptr_t p2 = 0;
  };
  // The lambda below captures nothing, so it can write here only because this variable is static.
  static Seen seen;
  item->SetUserMessageProc([](ZVDialogItem* i, int32_t m, int32_t p1, uintptr_t p2) {
    seen = Seen{m, p1, p2};
    // The procedure sees messages before the item does. Without this forwarding, the check and
    // text calls further down would never take effect.
    return i->ProcessMessage(m, p1, p2);
  });
  EXPECT_EQ(d->SubItemSelectRange(8, 3, 7, 1), 0);
  EXPECT_EQ(seen.message, DLGMSG_SELECT_SUBITEM_RANGE);
  EXPECT_EQ(seen.p1, 1);
  // The range travels in one value, with the start in the low 16 bits and the end above: 7 * 65536
  // + 3 = 458755.
  EXPECT_EQ(seen.p2, (7u << 16) | 3u);
  EXPECT_TRUE(d->SetItemCheck(8, 1));
  EXPECT_TRUE(d->IsItemChecked(8));
  d->SetItemText(8, "text");
  char buffer[8] = {};
  EXPECT_EQ(d->GetItemText(8, sizeof buffer, buffer), 1);
  EXPECT_STREQ(buffer, "text");
  EXPECT_EQ(d->SendItemMessage(99, DLGMSG_GET_CHECK, 0, 0), 0);
  EXPECT_EQ(d->SendItemMessage(static_cast<ZVDialogItem*>(nullptr), DLGMSG_GET_CHECK, 0, 0), 0);
}

TEST_F(DialogTest, PlacementVisibilityAndInvalidation) {
  URectList* updates = ZVDialogManager::Instance()->GetUpdateRectList();
  ZVDialog* d = MakeDialog(10, 20, 100, 50);
  const ZVLRect start{10, 20, 110, 70};
  // Flag 1 keeps the position and flag 2 keeps the size. With 2, the dialog moves to (1, 2) and
  // stays 100 by 50, ending at (101, 52); with 3 nothing changes.
  struct Case {
    int32_t flags;
    ZVLRect rect;
  } const cases[] = {{0, {1, 2, 31, 42}}, {1, {10, 20, 40, 60}}, {2, {1, 2, 101, 52}}, {3, start}};
  for (const Case& c : cases) {
    d->SetRect(&start);
    // Emptied after SetRect, so that only SetPos is measured. It adds an update even for flags 3,
    // where the rectangle stays the same.
    updates->SetCount(0, 0);
    d->SetPos(1, 2, 30, 40, c.flags);
    ZVLRect r{};
    d->GetRect(&r);
    EXPECT_EQ(Edges(r), Edges(c.rect)) << c.flags;
    EXPECT_GT(updates->GetCount(0), 0) << c.flags;
  }

  d->SetRect(&start);
  EXPECT_TRUE(d->PtInDialog(10, 20));
  // The right and bottom edges are exclusive: x 110 and y 70 are already outside.
  EXPECT_FALSE(d->PtInDialog(110, 20));
  EXPECT_FALSE(d->PtInDialog(10, 70));
  d->AcceptsInput(false);
  EXPECT_FALSE(d->PtInDialog(10, 20));
  d->AcceptsInput(true);

  // Hidden, a dialog adds nothing; disabling twice invalidates once.
  struct Change {
    void (*apply)(ZVDialog*);
    bool adds;
  } const changes[] = {
      {[](ZVDialog* x) { x->Hide(true); }, false},    {[](ZVDialog* x) { x->Hide(false); }, true},
      {[](ZVDialog* x) { x->_Disable(true); }, true}, {[](ZVDialog* x) { x->_Disable(true); }, false},
      {[](ZVDialog* x) { x->Disable(false); }, true}, {[](ZVDialog* x) { x->_Disable(false); }, false},
  };
  // The changes run in order on one dialog, each starting from the state the last one left, and
  // they end with it visible and enabled again.
  for (const Change& c : changes) {
    updates->SetCount(0, 0);
    c.apply(d);
    EXPECT_EQ(updates->GetCount(0) > 0, c.adds) << &c - changes;
  }
  EXPECT_TRUE(d->IsVisible());
  EXPECT_FALSE(d->IsDisabled());

  // Fitting the dialog to its items keeps them where they are.
  ZVDialogItem* a = AddItem(5, 6, 10, 10);
  ZVDialogItem* b = AddItem(20, 30, 5, 5);
  ZVLRect before{}, after{};
  b->GetGlobalRect(&before);
  d->ReadjustRect();
  b->GetGlobalRect(&after);
  EXPECT_EQ(Edges(after), Edges(before));
  d->GetRect(&after);
  // With the dialog at (10, 20), a covers (15, 26)-(25, 36) and b covers (30, 50)-(35, 55), and
  // the new rectangle is their union. The origin moved by (5, 6), so a's own position drops from
  // (5, 6) to (0, 0).
  EXPECT_EQ(Edges(after), Edges(ZVLRect{15, 26, 35, 55}));
  EXPECT_EQ(a->GetX(), 0);
  EXPECT_EQ(a->GetY(), 0);
}

}  // namespace
