// The item base: state, visibility, value, links, presses, hit-testing,
// tab stops, copies, sounds, text and geometry.

#include "dialog_fixture.h"
#include "zvtextattrib.h"

using namespace dlgtest;

namespace {

// Fixture for tests that check which messages an item gets. The log lives in the fixture while
// LogMessages reaches it through the global gLog, so the two must be tied together and untied
// within one test.
class ItemTest : public DialogTest {
 protected:
  // gLog points at this fixture's log member. It is reset before the base tears down, so the
  // pointer never outlasts the log into the next test.
  void TearDown() override {
    gLog = nullptr;
    DialogTest::TearDown();
  }
  // Logs every message the item is sent from now on.
  void Watch(ZVDialogItem* item) {
    gLog = &log;
    item->SetUserMessageProc(LogMessages);
    // Cleared last, so that messages caused by installing the procedure do not count.
    log.messages.clear();
  }
  MessageLog log;
};

TEST_F(ItemTest, StateAndVisibility) {
  ZVDialogItem* item = AddItem(10, 10, 20, 20);
  item->SetFlags(FLAG_DISABLED | FLAG_HIGHLIGHTED);
  // With both flags set, disabled wins over highlighted.
  EXPECT_EQ(item->GetState(), 2);
  EXPECT_EQ(item->SetState(1), 1);
  EXPECT_EQ(item->GetFlags() & (FLAG_DISABLED | FLAG_HIGHLIGHTED), FLAG_HIGHLIGHTED);
  // 5 is out of range: the call answers 0 and the state stays 1.
  EXPECT_EQ(item->SetState(5), 0);
  EXPECT_EQ(item->GetState(), 1);

  // Invalidated only when the visibility changes.
  Watch(item);
  // ShowHide answers a running counter, and the item is visible while it is above 0. It starts at
  // 1, so the first hide gives 0 and invalidates, and the second gives -1 silently. Two shows are
  // then needed to get back to 1, and only the one that crosses from 0 to 1 invalidates.
  const struct {
    int32_t show, count, invalidations;
  } steps[] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 2, 0}};
  for (const auto& s : steps) {
    log.messages.clear();
    EXPECT_EQ(item->ShowHide(s.show, 0), s.count);
    EXPECT_EQ(log.Count(DLGMSG_INVALIDATE), s.invalidations) << "to " << s.count;
  }
  // The invalidation of a hide still reaches the update list.
  URectList* updates = ZVDialogManager::Instance()->GetUpdateRectList();
  // Emptied so that the count below comes from the two hides alone. The counter stands at 2 here:
  // the first hide only lowers it to 1, and the second reaches 0 and adds the rectangle.
  updates->SetCount(0, 0);
  item->ShowHide(0, 0);
  item->ShowHide(0, 0);
  EXPECT_EQ(updates->GetCount(0), 1);
}

TEST_F(ItemTest, ValueChangesAndUserVeto) {
  ZVDialogItem* item = AddItem(0, 0, 10, 10);
  Watch(item);
  item->SetValue(0);  // the current value: nothing is sent
  EXPECT_EQ(log.messages, std::vector<int32_t>{DLGMSG_SET_VALUE});
  log.messages.clear();
  item->SetValue(4);
  EXPECT_EQ(log.messages, (std::vector<int32_t>{DLGMSG_SET_VALUE, DLGMSG_VALUE_CHANGING, DLGMSG_VALUE_CHANGED}));
  EXPECT_EQ(item->GetValue(), 4);
  // A procedure that writes the current value back vetoes the change.
  item->SetUserMessageProc([](ZVDialogItem* i, int32_t m, int32_t p1, uintptr_t p2) {
    // p2 holds the address of the proposed value, and GetValue still answers the old one at this
    // point. Writing 4 over the proposed 9 leaves no change to make, so DLGMSG_VALUE_CHANGED must
    // not follow.
    if (m == DLGMSG_VALUE_CHANGING) *reinterpret_cast<int32_t*>(p2) = i->GetValue();
    EXPECT_NE(m, DLGMSG_VALUE_CHANGED);
    return i->ProcessMessage(m, p1, p2);
  });
  item->SetValue(9);
  EXPECT_EQ(item->GetValue(), 4);
}

TEST_F(ItemTest, LinksAreMutual) {
  ZVDialogItem* a = AddItem(0, 0, 10, 10);
  ZVDialogItem* b = AddItem(0, 0, 10, 10);
  ZVDialogItem* c = AddItem(0, 0, 10, 10);
  b->SetID(7);
  // The second parameter says how to read the first: here 7 is an ID, not a pointer. Linking one
  // side sets both ends.
  a->SendMessage(DLGMSG_LINK_TO_ID, 7, ZVDialog::kFindID);
  EXPECT_EQ(a->GetLink(), b);
  EXPECT_EQ(b->GetLink(), a);
  // An item has one partner at a time, so taking b must also clear the end that a still holds.
  c->SetLink(b);  // b leaves a
  EXPECT_EQ(a->GetLink(), nullptr);
  EXPECT_EQ(b->GetLink(), c);
  // Removing b must clear c's end of the link, or c would keep a pointer to an item that has left
  // the dialog.
  dialog->RemoveItem(7, ZVDialog::kFindID);
  EXPECT_EQ(c->GetLink(), nullptr);
  EXPECT_EQ(dialog->CountItems(), 2);
  a->SendMessage(DLGMSG_LINK_TO_ID, 0, ZVDialog::kFindPointer);  // no pointer in 32 bits
  EXPECT_EQ(a->GetLink(), nullptr);
}

TEST_F(ItemTest, ClickOnAnswersOnlyForEnabledVisibleItems) {
  ZVDialogItem* item = AddItem(0, 0, 10, 10);
  item->SetFlags(FLAG_LEAVE);
  EXPECT_EQ(item->ClickOn(1), 1);
  item->Disable(true);
  // Still visible, so the 0 that follows is due to the disabling alone.
  EXPECT_EQ(item->IsVisible(), 1);
  EXPECT_EQ(item->ClickOn(1), 0);
  // Enabled again before hiding, so that the last check depends on visibility only.
  item->Disable(false);
  item->ShowHide(0, 0);
  EXPECT_EQ(item->ClickOn(1), 0);
}

TEST_F(ItemTest, HeldPressRepeats) {
  // A delay of 0 falls back to the manager's: the first repeat comes at 250 ms, then one every 10
  // ms. With 100 and 50 the repeats come at 100, 150, 200 and 250; the next would be at 300, but
  // the loop ends at 299.
  const struct {
    const char* what;
    bool repeating;
    uint32_t startup, delay;
    std::vector<uint32_t> hits;  // ms after the press
  } cases[] = {
      {"no repeat flag", false, 0, 0, {0}},
      {"manager delays", true, 0, 0, {0, 250, 260, 270, 280, 290}},
      {"own delays", true, 100, 50, {0, 100, 150, 200, 250}},
  };
  for (const auto& c : cases) {
    ZVDialogItem* item = AddItem(0, 0, 10, 10);
    item->AcceptRepeatingButtons(c.repeating);
    item->SetRepeatStartupDelay(c.startup);
    item->SetRepeatDelay(c.delay);
    // The message procedure is a lambda without captures, so it can reach the test's data only
    // through statics. Both are set again for each case.
    static std::vector<uint32_t>* hits;
    static uint32_t start;
    std::vector<uint32_t> seen;
    hits = &seen;
    ZVMilliTick_SetTestTime(5000);
    start = 5000;
    item->SetUserMessageProc([](ZVDialogItem* i, int32_t m, int32_t p1, uintptr_t p2) {
      if (m == DLGMSG_HIT) hits->push_back(ZVMilliTick() - start);
      return i->ProcessMessage(m, p1, p2);
    });
    ZVDialogPressInfo info;
    info.buttons = 1;
    info.hoverItem = item;
    item->SendHitMessage(&info);
    // The first call, without this flag, is the press itself. With it, the later calls continue
    // the same press and hit only when a repeat is due.
    info.buttons |= ZVDialogPressInfo::kHeld;
    // Steps of 1 ms make each repeat show up at the exact time it falls due.
    for (int32_t t = 1; t < 300; ++t) {
      ZVMilliTick_AdvanceTestTime(1);
      item->SendHitMessage(&info);
    }
    EXPECT_EQ(seen, c.hits) << c.what;
    EXPECT_TRUE(item->IsActivated()) << c.what;
    EXPECT_TRUE(item->IsHighlighted()) << c.what;
    // Removed before seen goes out of scope, since the item's procedure writes to it through hits.
    dialog->RemoveItem(reinterpret_cast<intptr_t>(item), ZVDialog::kFindPointer);
  }
}

TEST_F(ItemTest, FloatingChildWinsTheHitTest) {
  MakeDialog(100, 50, 200, 100);
  ZVDialogItem* parent = AddItem(10, 10, 100, 60);
  auto* plain = new ZVDialogItem;
  auto* floating = new ZVDialogItem;
  auto* later = new ZVDialogItem;
  // All three share one rectangle, so only list order, flags and style can decide the hit.
  for (ZVDialogItem* c : {floating, plain, later}) {
    ZVLRect r{5, 5, 25, 25};
    c->_SetRect(&r);
    parent->AddChildItem(c, nullptr);
  }
  // As the last one listed it would win over plain; being unselectable, it is passed over.
  later->SetFlags(FLAG_UNSELECTABLE);
  floating->Style().SetStyleFlag(STYLE_FLOATING);
  // Global rectangle: dialog (100, 50) + parent (10, 10) + child (5, 5).
  ZVLRect g;
  floating->GetGlobalRect(&g);
  EXPECT_EQ(g.left, 115);
  EXPECT_EQ(g.top, 65);
  int32_t part = -9, dx = -1, dy = -1;
  // The point is given in global coordinates and the offsets come back relative to the item found:
  // 118 - 115 = 3 and 69 - 65 = 4.
  EXPECT_EQ(parent->FindItemByPos(118, 69, &part, &dx, &dy), floating);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(dx, 3);
  EXPECT_EQ(dy, 4);
  floating->Style().ClearStyleFlag(STYLE_FLOATING);
  EXPECT_EQ(parent->FindItemByPos(118, 69, &part, &dx, &dy), plain);  // the last one listed
  // x = 160 is right of the children, which end at 135, but inside the parent, which spans 110 to
  // 210.
  EXPECT_EQ(parent->FindItemByPos(160, 69, &part, &dx, &dy), parent);
  EXPECT_EQ(parent->FindItemByPos(300, 69, &part, &dx, &dy), nullptr);
}

TEST_F(ItemTest, TabStopsAndCopies) {
  ZVDialogItem* item = AddItem(3, 4, 30, 40);
  EXPECT_EQ(item->GetDefaultTabStop(), ZVTabStopList::GetGlobalTabStop());
  // The first stop becomes the default distance and leaves the list empty; the next one is stored
  // as the list's first entry.
  item->SetTabStop(40);
  EXPECT_EQ(item->GetDefaultTabStop(), 40);
  EXPECT_EQ(item->GetTabStops()->GetCount(), 0);
  item->SetTabStop(80);
  EXPECT_EQ(item->GetTabStops()->GetCount(), 1);
  EXPECT_EQ(item->GetTabStops()->Get(0), 80);

  ZVDialogItem* partner = AddItem(0, 0, 5, 5);
  item->SetLink(partner);
  item->AddChildItem(new ZVDialogItem, nullptr);
  item->HotKey().Add('X', 0);
  item->SetType(DLGITEM_BUTTON), item->SetSubType(2);
  item->SetID(12), item->SetFlags(FLAG_LEAVE);
  item->SetText("copy me");
  item->SetColor(3, 0, 0x80102030u);
  item->SetSound(0, 77, 0);
  ZVDialogItem copy;
  // Set to values that differ from the source, to show that Copy keeps the target's own type and
  // subtype.
  copy.SetType(DLGITEM_PIC), copy.SetSubType(9);
  copy.Copy(*item);
  EXPECT_EQ(copy.GetType(), DLGITEM_PIC);
  EXPECT_EQ(copy.GetSubType(), 9);
  // Links, children, tab stops and hot keys stay behind. ID, flags, rectangle, text, colours and
  // sounds are carried over, as the checks below show.
  EXPECT_EQ(copy.GetLink(), nullptr);
  EXPECT_EQ(copy.CountChildItems(), 0);
  EXPECT_EQ(copy.GetTabStops(), nullptr);
  EXPECT_EQ(copy.HotKey().GetKey(), 0u);
  EXPECT_EQ(copy.GetID(), 12);
  EXPECT_EQ(copy.GetFlags(), FLAG_LEAVE);
  EXPECT_EQ(copy.GetX(), 3);
  EXPECT_EQ(copy.GetHeight(), 40);
  EXPECT_EQ(std::string(copy._GetTextPtr()->data()), "copy me");
  EXPECT_EQ(copy.ColorList().Find(3, 0), 0x80102030u);
  int32_t sound = 0;
  EXPECT_EQ(copy.GetSound(0, &sound, 0), 1);
  EXPECT_EQ(sound, 77);
}

TEST_F(ItemTest, SoundsResolveAndPlay) {
  InstallSounds();
  ZVDialog* d = MakeDialog(0, 0, 100, 100);
  ZVDialogItem* item = AddItem(0, 0, 10, 10);
  item->SetType(DLGITEM_CHECK);
  auto* child = new ZVDialogItem;
  item->AddChildItem(child, nullptr);
  ZVDialogItem lone;
  // With neither a parent item nor a dialog to ask, the answer is -1.
  EXPECT_EQ(lone.GetGlobalSound(0, 0), -1);
  d->SetSound(DLGITEM_CHECK, 1, 31, 0);
  d->SetSoundForAllItemTypes(0, 30);
  item->SetSound(0, 20, 0);
  EXPECT_EQ(item->GetGlobalSound(0, 0), 20);
  EXPECT_EQ(child->GetGlobalSound(0, 0), 20);  // the parent item's
  EXPECT_EQ(item->GetGlobalSound(1, 0), 31);
  // -1 counts as no sound of its own, so the search goes on to the dialog. It has no entry for
  // this type at index 0 and falls back to the one for all types.
  item->SetSound(0, -1, 0);
  EXPECT_EQ(item->GetGlobalSound(0, 0), 30);  // every item type

  item->SendMessage(DLGMSG_PLAY_SOUND, 1, 0);
  item->SendMessage(DLGMSG_PLAY_SOUND, 0, 0);  // lets go of the first
  ASSERT_EQ(sounds->buffers.size(), 2u);
  RecordingBuffer* first = sounds->buffers[0].get();
  RecordingBuffer* second = sounds->buffers[1].get();
  EXPECT_EQ(first->id, 31u);
  EXPECT_EQ(first->plays, 1);
  EXPECT_EQ(first->Category(), 1u);
  EXPECT_TRUE(first->TestFlags(kZVSndFreeRequested));
  EXPECT_EQ(item->GetPlayingSound(), second);
  d->SoundStop();
  EXPECT_EQ(second->stops, 1);
  item->SendMessage(DLGMSG_SOUND_DONE, 0, 0);
  EXPECT_EQ(item->GetPlayingSound(), nullptr);
  // With the sound switch off nothing plays.
  ZVDialogSndStatus off;
  off.mask = 1;
  ZVDialogManager::Instance()->SetSoundStatus(&off);
  item->SendMessage(DLGMSG_PLAY_SOUND, 0, 0);
  EXPECT_EQ(sounds->buffers.size(), 2u);
}

TEST_F(ItemTest, TextAsNumbers) {
  ZVDialogItem* item = AddItem(0, 0, 10, 10);
  // A minus sign appears whatever the bits are. Bit 0x4 gives 7 a plus but leaves 0 bare, while
  // 0x5 and 0x6 sign the zero too. INT32_MIN is included because its magnitude does not fit in an
  // int32_t.
  const struct {
    int32_t value;
    uint32_t bits;
    const char* text;
  } cases[] = {
      {0, 0x4, "0"},  {0, 0x5, "+0"}, {0, 0x6, "+0"},   {7, 0x4, "+7"},   {-3, 0x1, "-3"},
      {3, 0x1, "+3"}, {-3, 0x4, "-3"}, {-3, 0x0, "-3"}, {5, 0x0, "5"},
      {INT32_MIN, 0x4, "-2147483648"},
  };
  for (const auto& c : cases) {
    item->SetTextToInt(c.value, c.bits);
    char buffer[16] = {};
    EXPECT_EQ(item->GetText(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, c.text) << c.value << " with " << c.bits;
  }
}

TEST_F(ItemTest, TextCopiesNeverOverrun) {
  ZVDialogItem* item = AddItem(0, 0, 10, 10);
  char buffer[8];
  EXPECT_EQ(item->GetText(buffer, sizeof buffer), 0);  // no text
  item->SetText("abcde");
  std::memset(buffer, '#', sizeof buffer);
  // The size includes the terminator, so five letters need 6 bytes. A buffer that is too small is
  // refused whole, not filled with a shortened text; the '#' bytes prove that nothing was written.
  EXPECT_EQ(item->GetText(buffer, 5), 0);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "########");
  EXPECT_EQ(item->GetText(buffer, 6), 1);
  EXPECT_STREQ(buffer, "abcde");
  // A null buffer asks for the length, without the terminator.
  EXPECT_EQ(item->GetText(nullptr, 0), 5);
  ZVString out;
  EXPECT_EQ(item->GetText(&out), 1);
  EXPECT_EQ(out.length(), 5);
  item->SetHelpText("tip");
  EXPECT_EQ(item->GetHelpText(nullptr, 0), 3);
  item->SetText(static_cast<const char*>(nullptr));
  EXPECT_EQ(item->_GetTextPtr(), nullptr);
}

TEST_F(ItemTest, Geometry) {
  MakeDialog(40, 30, 200, 100);
  ZVDialogItem* item = AddItem(1, 2, 30, 40);
  ZVLRect r{10, 20, 10, 20};
  EXPECT_EQ(item->SetRect(&r), 0);  // message 13 answers 0 in any case
  ZVLRect local;
  item->GetLocalRect(&local);
  // The rectangle passed in has no extent, so the item moves to (10, 20) and keeps its 30 × 40
  // size.
  EXPECT_EQ(std::vector<int32_t>({local.left, local.top, local.right, local.bottom}),
            std::vector<int32_t>({10, 20, 40, 60}));
  EXPECT_EQ(item->_SetRect(nullptr), 0);
  EXPECT_EQ(item->SendMessage(DLGMSG_GET_LOCAL_RECT, 0, 0), 0);

  // Sized to its image: a missing frame gives 10 × 10, a frame its size.
  const struct {
    int32_t part, w, h;
  } sizes[] = {{13, 10, 10}, {11, 12, 7}, {12, 4, 4}};
  for (const auto& s : sizes) {
    // The 99 × 99 start size must give way to the image's, while the position stays.
    ZVDialogItem* sized = AddItem(5, 6, 99, 99);
    sized->SetFlags(FLAG_SIZE_TO_IMAGE);
    sized->Image().SetType(ZVDialogImage::kImageSet);
    sized->Image().SetID(kImage);
    sized->Image().SetPart(s.part);
    EXPECT_EQ(sized->InitFromParent(), 1);
    EXPECT_EQ(sized->GetWidth(), s.w) << s.part;
    EXPECT_EQ(sized->GetHeight(), s.h) << s.part;
    EXPECT_EQ(sized->GetX(), 5);
  }
  ZVDialogItem detached;
  EXPECT_EQ(detached.InitFromParent(), 0);

  auto* child = new ZVDialogItem;
  ZVLRect c{3, 4, 13, 14};
  child->_SetRect(&c);
  item->AddChildItem(child, nullptr);
  ZVLRect g;
  child->GetGlobalRect(&g);
  // Dialog, item and child offsets add up: 40 + 10 + 3 = 53 across and 30 + 20 + 4 = 54 down.
  EXPECT_EQ(std::vector<int32_t>({g.left, g.top, g.right, g.bottom}), std::vector<int32_t>({53, 54, 63, 64}));
  ZVLRect sub{0, 0, 2, 2};
  child->GlobalizeRect(&sub);
  EXPECT_EQ(sub.left, 53);
  EXPECT_EQ(sub.top, 54);
  item->SetInset(3);
  item->Style().SetStyleFlag(STYLE_BEVELED);
  item->GetGlobalDataRect(&g);
  // The item spans (50, 50) to (80, 90) globally. Each side moves in by 5: the inset of 3 and 2
  // more for the bevel.
  EXPECT_EQ(std::vector<int32_t>({g.left, g.top, g.right, g.bottom}), std::vector<int32_t>({55, 55, 75, 85}));
  ZVLRect t{4, 2, 3, 1};
  item->SetTextRect(t);
  EXPECT_EQ(item->GetTextRect(&t), 0);  // negative sizes
}

}  // namespace
