/*
 * Exercises DialogView and SimpleMenu against a small in-memory dialog template, checking
 * visibility counts, scroll bar linking, hit testing, polling, modal runs and darkening. The
 * fixture registers the template before a test builds its view, empties the key and mouse queues
 * on both sides of the test, and lends its input state to the toolkit meanwhile. Plain callback
 * functions stand between the toolkit and its default handling; they record or answer messages
 * through file-level variables, so a test resets those it reads.
 */
#include "dialogview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blank_dialogs.h"
#include "ge_interface.h"
#include "ge_playdata.h"
#include "smnu_writer.h"
#include "urectlist.h"
#include "zvdialogmanager.h"
#include "zvdialogscroll.h"
#include "zvevents.h"
#include "zvfourcc.h"

namespace {

const uint32_t kView = ZVMakeID("KQt1");

// The test template: a 300 × 200 dialog at (100, 100) holding, in dialog
// coordinates, a button 5001 (mask 1) at (10, 10), items of masks 0 and 8
// stacked at (100, 10), a scroll bar 5003 and a plain item 5004 that plays
// the list.
std::vector<int32_t> TestTemplate() {
  SmnuWriter w;
  w.Record(SMNU_DIALOG).Rect(100, 100, 300, 200).Part(SMNU_STYLE, {0});
  w.Record(DLGITEM_BUTTON).Rect(10, 10, 60, 20).Part(SMNU_ID, {5001}).Part(SMNU_BUTTONMASK, {1});
  w.Record(DLGITEM_PIC).Rect(100, 10, 60, 20).Part(SMNU_ID, {5010}).Part(SMNU_BUTTONMASK, {0});
  w.Record(DLGITEM_PIC).Rect(100, 10, 60, 20).Part(SMNU_ID, {5011}).Part(SMNU_BUTTONMASK, {8});
  w.Record(DLGITEM_SCROLLBAR).Rect(200, 10, 16, 100).Part(SMNU_ID, {5003});
  w.Record(DLGITEM_PIC).Rect(220, 10, 60, 100).Part(SMNU_ID, {5004}).Part(SMNU_BUTTONMASK, {0});
  return w.ToWords();
}
// These repeat the origin in the template's SMNU_DIALOG rectangle and must change with it. Tests
// add them to dialog coordinates: the button at (10, 10) begins at (110, 110).
constexpr int32_t kLeft = 100, kTop = 100;

// The list item's answers: 8 visible lines and sListEntries entries.
int32_t sListEntries = 0;
int32_t FakeList(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_GET_VIEW_SIZE) return 8;
  if (message == DLGMSG_GET_SUBITEM_COUNT) return sListEntries;
  return item->ProcessMessage(message, p1, p2);
}

// The dialog messages a view's dialog received.
std::vector<int32_t> sDialogMessages;
// Records first and then forwards, so the dialog behaves as it would without the hook.
int32_t RecordDialog(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2) {
  sDialogMessages.push_back(message);
  return dialog->ProcessMessage(message, p1, p2);
}

// The callbacks are plain functions without a context pointer, so their counts live at file level
// and outlast a test.
int32_t sInits = 0;
int32_t CountInits(ZVDialogItem* item, int32_t message, int32_t p1, uintptr_t p2) {
  if (message == DLGMSG_INIT_DONE) ++sInits;
  return item->ProcessMessage(message, p1, p2);
}

class DialogViewTest : public testing::Test {
 protected:
  void SetUp() override {
    BlankDialogs::Current()->templates[kView] = TestTemplate();
    KFlush();
    MSFlush();
    ZVInput_SetTestState(&state);
    sDialogMessages.clear();
  }
  void TearDown() override {
    // The state is a member of the fixture, so the toolkit must drop its pointer before the
    // fixture is destroyed.
    ZVInput_SetTestState(nullptr);
    KFlush();
    MSFlush();
  }
  // The value is a signed count, not a flag: the tests drive it to 3 and to -2.
  int32_t ShowCount(DialogView& view, int32_t item) { return view.FindID(item)->IsVisible(); }
  // Moves the count one step per message and reads it back each time. Going from 1 to -2 sends
  // three hides; a count already equal sends nothing.
  void SetShowCount(DialogView& view, int32_t item, int32_t count) {
    while (ShowCount(view, item) < count) view.ZVDialog_Linux()->SendItemMessage(item, DLGMSG_SHOW_HIDE, 1, 0);
    while (ShowCount(view, item) > count) view.ZVDialog_Linux()->SendItemMessage(item, DLGMSG_SHOW_HIDE, 0, 0);
  }

  ZVInputTestState state;
};

TEST_F(DialogViewTest, MissingTemplateThrowsAndLeavesTheStackAlone) {
  ZVDialogManager* manager = ZVDialogManager::Instance();
  BlankDialogs::Current()->missing.insert(ZVMakeID("KQzz"));
  // A view is already open when the load fails, so the test can see that both the dialog count and
  // the lookup from dialog to view survive the exception.
  DialogView present(kView);
  const int32_t before = manager->Count();
  try {
    SimpleMenu menu(ZVMakeID("KQzz"));
    FAIL() << "no exception";
  } catch (const DialogViewException& e) {
    EXPECT_STREQ(e.what(), "Couldn't load ZVDialog KQzz");
  }
  EXPECT_EQ(manager->Count(), before);
  EXPECT_EQ(DialogView::FromDialog(present.ZVDialog_Linux()), &present);
}

TEST_F(DialogViewTest, ShowControlEndsExactlyShownOrHidden) {
  DialogView view(kView);
  struct Case {
    int32_t before, show, after;
  } const cases[] = {{3, 1, 1}, {-2, 0, 0}, {0, 1, 1}, {1, 0, 0}};
  // One view serves all cases, so each starts from the count the last one left. A single message
  // would turn 3 into 4 or -2 into -3; ShowControl must land on 1 or 0.
  for (const Case& c : cases) {
    SetShowCount(view, 5001, c.before);
    view.ShowControl(5001, c.show);
    EXPECT_EQ(ShowCount(view, 5001), c.after) << c.before << " " << c.show;
  }
}

TEST_F(DialogViewTest, ShowControlStopsOnAValueAboveOne) {
  // The view is built inside the death statement, so it exists only in the child process. The
  // empty pattern accepts whatever the child prints.
  EXPECT_DEATH(
      {
        DialogView view(kView);
        view.ShowControl(5001, 2);
      },
      "");
}

TEST_F(DialogViewTest, AttachScrollBarHidesLinksAndScrolls) {
  DialogView view(kView);
  // Must be in place before attaching, because the choice between hiding and linking rests on
  // these answers: 5 entries fit in 8 lines, 9 do not.
  view.ZVDialog_Linux()->SetItemUserMessageProc(5004, FakeList);
  auto messagesTo = [&](int32_t item) {
    std::vector<GSItemMessage> out;
    // Leaves out the scroll info traffic, so the expected lists hold only link and show or hide
    // messages, in order.
    for (const GSItemMessage& m : ItemMessagesOf(&view))
      if (m.item == item && m.message != DLGMSG_GET_SCROLL_INFO && m.message != DLGMSG_SET_SCROLL_INFO)
        out.push_back(m);
    return out;
  };

  sListEntries = 5;
  view.AttachScrollBar(5003, 5004, true, false);
  EXPECT_EQ(ShowCount(view, 5003), 0) << "the lines fit";
  EXPECT_EQ(messagesTo(5003), std::vector<GSItemMessage>({{5003, DLGMSG_SHOW_HIDE, 0, 0}}));

  // Without this the hide from the first attachment would still head the list compared below.
  ItemMessageRecord().clear();
  sListEntries = 9;
  view.AttachScrollBar(5003, 5004, true, true);
  EXPECT_EQ(messagesTo(5003),
            std::vector<GSItemMessage>({{5003, DLGMSG_LINK_TO_ID, 5004, 1}, {5003, DLGMSG_SHOW_HIDE, 1, 0}}));
  EXPECT_EQ(ShowCount(view, 5003), 1);
  SMScrollBarInfo info;
  static_cast<ZVDialogScrollbarItem*>(view.FindID(5003))->GetInfo(&info);
  // With the last argument true, the bar ends at the bottom of its range.
  EXPECT_EQ(info.position, info.maximum);

  ItemMessageRecord().clear();
  view.AttachScrollBar(5003, 0, true, true);
  EXPECT_TRUE(ItemMessagesOf(&view).empty()) << "list 0";
}

TEST_F(DialogViewTest, ContainedUnlessOnlyOverItemsThatTakeNoClick) {
  DialogView view(kView);
  struct Case {
    const char* where;
    int32_t x, y;
    bool contained;
  } const cases[] = {
      {"inside over no item", kLeft + 150, kTop + 150, true},
      {"over masks 0 and 8 only", kLeft + 110, kTop + 15, false},
      {"over the button", kLeft + 15, kTop + 15, true},
      {"outside", kLeft - 5, kTop + 15, false},
  };
  // Bare dialog background counts as contained. At (110, 15) in the dialog both stacked items are
  // hit, and since neither mask takes a click the point is let through.
  for (const Case& c : cases) EXPECT_EQ(view.IsXYContained(c.x, c.y), c.contained) << c.where;
}

TEST_F(DialogViewTest, RightPressOverTheViewIsSwallowedOnce) {
  DialogView view(kView);
  const int32_t x = kLeft + 150, y = kTop + 150;
  state.x = x, state.y = y;
  ZVInput_SetTestState(&state);
  ZVMouse_AddToBuffer(kZVMouseRightPress, 0, x, y);
  // Starts at a value the test never expects, so the 0 checked later must have been written by a
  // poll.
  int32_t result = -1;
  EXPECT_EQ(view.Poll(&result, 0, 2, x, y, 0), 1);
  EXPECT_EQ(ZVMouse_QueuedCount(), 0) << "the press left the queue";
  EXPECT_FALSE(view.PollActivated());
  EXPECT_EQ(view.Poll(&result, 0, 0, x, y, 0), 0);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(view.PollActivated());
}

TEST_F(DialogViewTest, AcceptedHotKeyIsDeliveredAtTheNextPoll) {
  DialogView view(kView);
  view.SetUserMessageProc(RecordDialog);
  int32_t result = 0;
  // The first poll only accepts the key and returns 1. The second, given no key, returns 0 but
  // hands out 5001 and reports activation, so callers must look at the result even when the return
  // is 0.
  EXPECT_EQ(view.Poll(&result, 5001, 0, 0, 0, 0), 1);
  EXPECT_EQ(std::count(sDialogMessages.begin(), sDialogMessages.end(), DLGMSG_KEY_DONE), 1) << "the key is used up";
  EXPECT_FALSE(view.PollActivated());
  EXPECT_EQ(view.Poll(&result, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(result, 5001);
  EXPECT_TRUE(view.PollActivated());

  view.ShowControl(5001, 0);
  EXPECT_EQ(view.Poll(&result, 5001, 0, 0, 0, 0), 0) << "a hidden item is no hot key";
}

// A quit request ends the menu's modal run with nothing chosen; the
// dialog is initialised at the first run only.
TEST_F(DialogViewTest, QuitRequestEndsTheMenuWhichInitialisesOnce) {
  SimpleMenu menu(kView);
  menu.ZVDialog_Linux()->SetItemUserMessageProc(5001, CountInits);
  // Reset after construction, so only initialisation during the runs is counted.
  sInits = 0;
  ZVRequestQuit();
  EXPECT_EQ(menu.Run(), 0);
  EXPECT_EQ(menu.Run(), 0);
  // The request stays pending across both runs; left set, it could end modal runs in later tests
  // too.
  ZVClearQuitRequest();
  EXPECT_EQ(sInits, 1);
}

// Level 0 draws nothing: the play area is only marked for redrawing and
// the dialog's darkening cleared.
TEST_F(DialogViewTest, DarkenZeroRedrawsThePlayAreaAndClearsTheAmount) {
  GE_Interface layer;
  BlankDialogsOverInterface();
  BlankDialogs::Current()->templates[kView] = TestTemplate();
  {
    DialogView view(kView);
    // A nonzero amount beforehand makes the 0 read back proof that Darken cleared it.
    view.ZVDialog_Linux()->SetBackgroundDarkenAmount(3);
    URectList* dirty = layer.GetUpdateRects();
    // Drops rectangles marked while the view was opened, so the single one found afterwards comes
    // from Darken.
    dirty->ClearAll();
    view.Darken(0);
    EXPECT_EQ(view.ZVDialog_Linux()->GetBackgroundDarkenAmount(), 0);
    ASSERT_EQ(dirty->GetCount(gDrawPage), 1);
    const ZVLRect* r = dirty->GetRect(0, gDrawPage);
    EXPECT_EQ((std::vector<int32_t>{r->left, r->top, r->right, r->bottom}),
              (std::vector<int32_t>{0, 0, gPlayWidth, gPlayHeight}));
  }
}

}  // namespace
