// Dialog input through the real input queues: presses and releases, the
// result identifier, hover, keys with TAB and Return, and the modal loop.

#include <SDL.h>

#include <utility>

#include "dialog_fixture.h"
#include "smnu_writer.h"
#include "zvcdaudio.h"
#include "zvdialogstream.h"
#include "zvevents.h"

namespace dlgtest {
namespace {

// The sample template on a 640 × 480 surface: the dialog at (170, 140),
// 300 × 200; its items in surface coordinates:
constexpr int32_t kButtonX = 200, kButtonY = 160;  // BUTTON 9000, FLAG_LEAVE
constexpr int32_t kCheckX = 185, kCheckY = 185;    // CHECK 1
constexpr int32_t kBlankX = 400, kBlankY = 300;    // inside, on no item
constexpr int32_t kOutX = 20, kOutY = 20;          // outside the dialog

// Puts the sample dialog before the real mouse and key queues, with the pointer and modifiers
// supplied through state. A test moves the pointer, queues events and calls Poll, then looks at
// the answer, the polling data and what is left in the queues. Pointer and queue are separate: an
// event carries its own position, while hover and the held press follow state, so Press and
// Release set both.
class InputTest : public DialogTest {
 protected:
  // The surface has to be pushed before MakeSample, because the dialog is centred on it: (640 -
  // 300) / 2 = 170 and (480 - 200) / 2 = 140. The system event pump is turned off so that the
  // queues hold only what a test puts there; its old value is kept for TearDown.
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(ZVOffportManager::Push(&screen));
    mPump = glProcessSystemEvents;
    glProcessSystemEvents = 0;
    KFlush();
    MSFlush();
    ZVInput_SetTestState(&state);
    gZVDialogNoTABToItems = 1;
    MakeSample(nullptr);
  }
  // The sample dialog on a new manager (the default kind for null) and
  // empty input queues.
  void MakeSample(ZVDialogManager* manager) {
    // A new instance replaces the old manager, so d, button and check are all looked up afresh
    // below; pointers kept from an earlier sample must not be used.
    ZVDialogManager::SetInstance(manager);
    KFlush();
    MSFlush();
    ZVDialogStream stream(SmnuSampleDialog().ToWords());
    d = ZVDialogManager::Instance()->CreateFromTemplate(stream, nullptr, 0xFFFFFFFFu, true, true);
    ASSERT_NE(d, nullptr);
    button = d->FindID(9000);
    check = d->FindID(1);
  }
  // gLog may point to a log on a test's stack, so it is cleared first. The manager goes while the
  // surface is still pushed, and the surface is popped after that.
  void TearDown() override {
    gLog = nullptr;
    gZVDialogNoTABToItems = 1;
    ZVInput_SetTestState(nullptr);
    KFlush();
    MSFlush();
    glProcessSystemEvents = mPump;
    ZVDialogManager::SetInstance(nullptr);
    ZVOffportManager::Pop();
    DialogTest::TearDown();
  }

  // Moves the pointer only; no event is queued, so a poll sees a hover or a held press that moved.
  void Point(int32_t x, int32_t y) {
    state.x = x, state.y = y;
    ZVInput_SetTestState(&state);
  }
  // A left press at the point, with the pointer there.
  void Press(int32_t x, int32_t y) {
    Point(x, y);
    ZVMouse_AddToBuffer(kZVMouseLeftPress, 0, x, y);
  }
  void Release(int32_t x, int32_t y) {
    Point(x, y);
    ZVMouse_AddToBuffer(kZVMouseLeftRelease, 0, x, y);
  }
  // The polling data is marked uninitialised again once a result has been delivered, which
  // separates that from a poll answering 0 with nothing to report.
  bool Delivered() { return d->PollingData().initialised == 0; }

  ZVOffport screen{640, 480, 3};
  ZVInputTestState state;
  ZVDialog* d = nullptr;
  ZVDialogItem* button = nullptr;
  ZVDialogItem* check = nullptr;
  int32_t mPump = 1;
};

TEST_F(InputTest, ReleaseOverThePressedButtonDeliversItsResult) {
  struct Case {
    const char* name;
    int32_t releaseX, releaseY;
    int32_t result;
  } const cases[] = {
      {"released over the button", kButtonX, kButtonY, 9000},
      {"released elsewhere", kBlankX, kBlankY, 0},
  };
  for (const Case& c : cases) {
    // Drops what the case before left in the polling data, so that each case starts with a new
    // press.
    d->PollingData().Clear();
    // Neither case expects -1, so a result that was never written shows up.
    int32_t result = -1;
    Press(kButtonX, kButtonY);
    EXPECT_EQ(d->Poll(&result), 1) << c.name;  // the press is held
    EXPECT_EQ(ZVMouse_QueuedCount(), 0) << c.name;
    EXPECT_FALSE(Delivered()) << c.name;
    Release(c.releaseX, c.releaseY);
    EXPECT_EQ(d->Poll(&result), 0) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(Delivered(), c.result != 0) << c.name;
    EXPECT_EQ(d->PollingData().leaveNow, c.result != 0) << c.name;  // the click asks to leave
  }
}

TEST_F(InputTest, LeaveWithImmediateDeliversOnThePress) {
  button->SetFlags(FLAG_IMMEDIATE);
  int32_t result = 0;
  // No release is queued: with FLAG_IMMEDIATE the press alone must set the result and ask to
  // leave. The button already has FLAG_LEAVE from the template.
  Press(kButtonX, kButtonY);
  EXPECT_EQ(d->Poll(&result), 1);
  EXPECT_EQ(d->PollingData().resultID, 9000);
  EXPECT_EQ(d->PollingData().leaveNow, 1);
}

// Three ends of a press are told apart. An item that takes it gets DLGMSG_HIT and becomes the
// active one. A press that reaches the dialog itself leaves the queue but deactivates the items,
// as over a disabled item or with the wrong button. A press nobody takes stays queued with the
// activation untouched, as outside the dialog or on an item whose button mask is 0.
TEST_F(InputTest, WherePressesGo) {
  struct Case {
    const char* name;
    void (*prepare)(ZVDialogItem* check);
    int32_t x, y;
    int32_t kind;     // the queued event
    int32_t buttons;  // handed to the poll; 0: as the queue gives them
    int32_t queuedAfter;
    bool checkHit;
    bool itemsActive;  // else the press reached the dialog, which deactivates them
  } const cases[] = {
      {"on the check box", [](ZVDialogItem*) {}, kCheckX, kCheckY, kZVMouseLeftPress, 0, 0, true, true},
      {"on a disabled item", [](ZVDialogItem* c) { c->Disable(true); }, kCheckX, kCheckY, kZVMouseLeftPress, 0, 0,
       false, false},
      {"inside, on no item", [](ZVDialogItem*) {}, kBlankX, kBlankY, kZVMouseLeftPress, 0, 0, false, false},
      {"outside the dialog", [](ZVDialogItem*) {}, kOutX, kOutY, kZVMouseLeftPress, 0, 1, false, true},
      {"button mask 0", [](ZVDialogItem* c) { c->SetButtonMask(0); }, kCheckX, kCheckY, kZVMouseLeftPress, 0, 1, false,
       true},
      {"right press on a left-only item", [](ZVDialogItem*) {}, kCheckX, kCheckY, kZVMouseRightPress, 0, 0, false,
       false},
      {"left and right together", [](ZVDialogItem*) {}, kCheckX, kCheckY, kZVMouseLeftPress, 3, 0, true, true},
  };
  for (const Case& c : cases) {
    // The prepare step changes the check box, so each case works on a new sample.
    MakeSample(nullptr);
    MessageLog log;
    gLog = &log;
    check->SetUserMessageProc(LogMessages);
    c.prepare(check);
    Point(c.x, c.y);
    ZVMouse_AddToBuffer(c.kind, 0, c.x, c.y);
    // The longer call hands the poll a button mask directly. For 3, left and right together, the
    // press is held as 1, the left button alone.
    const int32_t held = c.buttons ? d->Poll(nullptr, c.buttons, 0, 0, 0) : d->Poll(nullptr);
    EXPECT_EQ(ZVMouse_QueuedCount(), c.queuedAfter) << c.name;
    EXPECT_EQ(log.Count(DLGMSG_HIT) != 0, c.checkHit) << c.name;
    EXPECT_EQ(held != 0, c.checkHit) << c.name;
    if (c.checkHit) {
      EXPECT_EQ(d->PollingData().pressButtons, 1) << c.name;
      EXPECT_EQ(d->FindActivatedItem(), check) << c.name;
    } else {
      EXPECT_EQ(d->FindActivatedItem() != nullptr, c.itemsActive) << c.name;
    }
    // The log ends with this round, and the check box still has the procedure that writes to it.
    gLog = nullptr;
  }
}

TEST_F(InputTest, ResultNamesTheItemUnderThePointer) {
  // A number of its own for the check box, so that its result cannot be mistaken for another value
  // in the table.
  check->SetID(12);
  struct Case {
    int32_t x, y, result;
  } const cases[] = {{kCheckX, kCheckY, 12}, {kBlankX, kBlankY, 0}, {kOutX, kOutY, 0}, {kButtonX, kButtonY, 9000}};
  for (const Case& c : cases) {
    Point(c.x, c.y);
    int32_t result = -1;
    // No press is queued: the poll answers 0, as nothing is held, but still writes the identifier
    // of the item under the pointer.
    EXPECT_EQ(d->Poll(&result), 0);
    EXPECT_EQ(result, c.result) << c.x << "," << c.y;
  }
}

TEST_F(InputTest, HiddenDisabledAndInputlessDialogsTakeNothing) {
  struct Case {
    const char* name;
    uint32_t flags;
  } const cases[] = {{"hidden", FLAG_DLG_HIDDEN}, {"disabled", FLAG_DLG_DISABLED}, {"no input", FLAG_DLG_NO_INPUT}};
  for (const Case& c : cases) {
    // Such a dialog must leave both events where they are, for others to read, and must not even
    // write the result, which stays at -1.
    d->SetFlags(c.flags);
    Press(kButtonX, kButtonY);
    KAdd('A', 0);  // the button's hot key
    int32_t result = -1;
    EXPECT_EQ(d->Poll(&result), 0) << c.name;
    EXPECT_EQ(ZVMouse_QueuedCount(), 1) << c.name;
    EXPECT_EQ(KPeekEx(), static_cast<uint32_t>('A')) << c.name;
    EXPECT_EQ(result, -1) << c.name;
    // The dialog is shared by the cases, so flags and queues are reset before the next one.
    d->ClearFlags(c.flags);
    KFlush();
    MSFlush();
  }
}

TEST_F(InputTest, HeldPressHighlightsOnlyOverItsPart) {
  Press(kButtonX, kButtonY);
  EXPECT_EQ(d->Poll(nullptr), 1);
  EXPECT_TRUE(button->IsHighlighted());
  Point(kBlankX, kBlankY);
  // Without a release the press stays held even off the button; only the highlight and the part
  // under the pointer change.
  EXPECT_EQ(d->Poll(nullptr), 1);
  EXPECT_FALSE(button->IsHighlighted());
  EXPECT_EQ(d->PollingData().partUnderMouse, -1);
  Point(kButtonX, kButtonY);
  EXPECT_EQ(d->Poll(nullptr), 1);
  EXPECT_TRUE(button->IsHighlighted());
  Release(kButtonX, kButtonY);
  EXPECT_EQ(d->Poll(nullptr), 0);
  EXPECT_FALSE(button->IsHighlighted());
}

TEST_F(InputTest, HoverEntersAndLeavesItems) {
  MessageLog log;
  gLog = &log;
  check->SetUserMessageProc(LogMessages);
  ZVDialogManager* m = ZVDialogManager::Instance();
  Point(kCheckX, kCheckY);
  d->Poll(nullptr);
  EXPECT_EQ(log.Count(DLGMSG_MOUSE_ENTER), 1);
  EXPECT_EQ(log.Count(DLGMSG_SET_CURSOR), 1);
  EXPECT_EQ(m->GetHoverItem(), check);
  d->Poll(nullptr);
  EXPECT_EQ(log.Count(DLGMSG_MOUSE_ENTER), 1);  // once, while the pointer stays
  Point(kButtonX, kButtonY);
  d->Poll(nullptr);
  EXPECT_EQ(log.Count(DLGMSG_MOUSE_LEAVE), 1);
  EXPECT_EQ(m->GetHoverItem(), button);
  // Off every item, and out of the dialog: nothing is under the pointer
  // (a hover look would otherwise stay on the button).
  for (const auto& [x, y] : {std::pair{kBlankX, kBlankY}, std::pair{kOutX, kOutY}}) {
    // Each round has to hover the button again, because the round before ended with no hover item.
    Point(kButtonX, kButtonY);
    d->Poll(nullptr);
    ASSERT_EQ(m->GetHoverItem(), button);
    Point(x, y);
    d->Poll(nullptr);
    EXPECT_EQ(m->GetHoverItem(), nullptr) << x << "," << y;
  }
  // The hover another dialog took meanwhile stays.
  Point(kButtonX, kButtonY);
  d->Poll(nullptr);
  // The dialog last hovered the button. On leaving it finds another item registered with the
  // manager and must not clear that one.
  m->SetHoverItem(check);
  Point(kBlankX, kBlankY);
  d->Poll(nullptr);
  EXPECT_EQ(m->GetHoverItem(), check);
}

// Stand-ins that count the housekeeping every poll does.
struct CountingCD : ZVCDAudio {
  int32_t polls = 0;
  void Poll() override { ++polls; }
};
struct CountingSnd : RecordingSndManager {
  int32_t frees = 0;
  void DeallocFreeStopped() override { ++frees; }
};

TEST_F(InputTest, EveryPollDoesTheHousekeeping) {
  // Handed over to SetInstance and not deleted here. The sound manager below lives on the stack
  // instead, so its global pointer is cleared before the test returns.
  auto* cd = new CountingCD;
  ZVCDAudio::SetInstance(cd);
  CountingSnd snd;
  gpZVSndManager = &snd;
  MessageLog log;
  gLog = &log;
  check->SetUserMessageProc(LogMessages);
  struct Case {
    const char* name;
    uint32_t flags;
    uint32_t options;
    int32_t cdPolls;
    bool animates;
  } const cases[] = {
      {"plain", 0, 0, 0, true},
      {"polling the CD", 0, MGR_OPT_POLL_CD_AUDIO, 1, true},
      {"hidden", FLAG_DLG_HIDDEN, MGR_OPT_POLL_CD_AUDIO, 1, false},
      {"no input", FLAG_DLG_NO_INPUT, 0, 0, true},
  };
  for (const Case& c : cases) {
    cd->polls = snd.frees = 0;
    log.messages.clear();
    d->SetFlags(c.flags);
    ZVDialogManager::Instance()->SetOptions(c.options);
    d->Poll(nullptr);
    EXPECT_EQ(snd.frees, 1) << c.name;
    EXPECT_EQ(cd->polls, c.cdPolls) << c.name;
    // A hidden dialog stops its animations, but the sound and CD work goes on; a dialog without
    // input still animates.
    EXPECT_EQ(log.Count(DLGMSG_ADVANCE_ANIMATION), c.animates ? 1 : 0) << c.name;
    d->ClearFlags(c.flags);
    ZVDialogManager::Instance()->ClearOptions(c.options);
  }
  gpZVSndManager = nullptr;
  ZVCDAudio::SetInstance(nullptr);
}

TEST_F(DialogTest, HitSearchesTakeTheTopmostUnlessALowerPartFloats) {
  // In surface coordinates the lower item covers 100 to 140 by 50 to 90 and the upper one 120 to
  // 160 by 70 to 110. The point (125, 75) lies in both, at (25, 25) in the lower and (5, 5) in the
  // upper. At x = 160 the upper one has already ended.
  MakeDialog(100, 50, 200, 100);
  ZVDialogItem* low = AddItem(0, 0, 40, 40);
  ZVDialogItem* high = AddItem(20, 20, 40, 40);
  ZVDialogItem* hidden = AddItem(0, 0, 80, 80);
  hidden->ShowHide(0, 0);
  struct Case {
    const char* name;
    uint32_t lowStyle;
    int32_t x, y;
    ZVDialogItem* found;
    int32_t dx, dy;
  } const cases[] = {
      {"overlap: the upper one", 0, 125, 75, high, 5, 5},
      {"overlap: a floating lower one", STYLE_FLOATING, 125, 75, low, 25, 25},
      {"only the lower one", 0, 105, 55, low, 5, 5},
      {"right edge excluded", 0, 160, 75, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    low->Style().SetStyle(c.lowStyle);
    int32_t part = -1, dx = -1, dy = -1;
    // The offsets start at -1 and are expected as 0 when no item is found, so the search has to
    // write them even then.
    EXPECT_EQ(dialog->FindItemByPos(c.x, c.y, &part, &dx, &dy), c.found) << c.name;
    EXPECT_EQ(dx, c.dx) << c.name;
    EXPECT_EQ(dy, c.dy) << c.name;
    if (c.found) {
      EXPECT_EQ(part, 0) << c.name;
    }
  }
  // The plain search sees hidden items and starts where it is told.
  EXPECT_EQ(dialog->FindItemByPos(125, 75, nullptr), hidden);
  EXPECT_EQ(dialog->FindItemByPos(125, 75, high), high);
  EXPECT_EQ(dialog->FindItemByPos(105, 55, high), low);
  // The filter accepts an item by answering true; here it refuses the one passed as data. Starting
  // at the refused upper item, the search goes on down to the lower one.
  auto notHigh = [](ZVDialogItem* item, void* data) { return item != data; };
  EXPECT_EQ(dialog->FindItemByPos(125, 75, hidden, notHigh, high), hidden);
  EXPECT_EQ(dialog->FindItemByPos(125, 75, high, notHigh, high), low);
  // A null start finds nothing instead of starting at the top. The cast picks the overload that
  // takes an item.
  EXPECT_EQ(dialog->FindItemByPos(125, 75, static_cast<ZVDialogItem*>(nullptr), nullptr, nullptr), nullptr);
}

// ---- the modal loop

// What happens to the dialog of a modal loop while it runs: done by the
// dialog's message procedure when the poll asks for a key, or by the
// manager's Update after a poll (where the dialog may also be deleted), or
// a quit request the pump takes meanwhile.
enum class Sabotage { kNone, kHide, kDisable, kRemove, kDelete, kQuit };
Sabotage gSabotage = Sabotage::kNone;

// The exchange resets the request before it is carried out, so it happens once only: a later pass
// cannot touch a dialog that is already deleted. It also lets the test see that the request was
// used.
void Wreck(ZVDialog* dialog) {
  switch (std::exchange(gSabotage, Sabotage::kNone)) {
    case Sabotage::kNone: break;
    case Sabotage::kHide: dialog->Hide(true); break;
    case Sabotage::kDisable: dialog->_Disable(true); break;
    case Sabotage::kRemove: ZVDialogManager::Instance()->Remove(dialog); break;
    case Sabotage::kDelete: delete dialog; break;
    case Sabotage::kQuit: {
      // The event goes straight to the input handler, because the fixture has turned the pump off.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      ZVInput_HandleEvent(quit);
      break;
    }
  }
}

int32_t SabotagingProc(ZVDialog* dialog, int32_t message, int32_t p1, uintptr_t p2) {
  // The dialog is still used on the next line, so this way may hide, disable or remove it but not
  // delete it.
  if (message == DLGMSG_GET_KEY) Wreck(dialog);
  return dialog->ProcessMessage(message, p1, p2);
}

class SabotagingManager : public ZVDialogManager {
 public:
  SabotagingManager() : ZVDialogManager(0, nullptr) {}
  ZVDialog* target = nullptr;
  ZVDialog* rescue = nullptr;  // the dialog when it is not deleted
  int32_t passes = 0;
  void Update() override {
    // In the cases done by the procedure target is null. That works because the poll before this
    // call has asked for a key and so used up the request.
    Wreck(target);
    // A loop that does not end by itself is ended through the button, so
    // the test fails on the answer instead of hanging.
    if (++passes != 50 || !rescue) return;
    // Undoes hiding, disabling and removal, any of which would keep the button from answering.
    rescue->Hide(false);
    rescue->_Disable(false);
    if (!Contains(rescue)) Add(rescue);
    // Static, since its address is handed to the input code and has to outlive this call.
    static ZVInputTestState onButton;
    onButton.x = kButtonX, onButton.y = kButtonY;
    ZVInput_SetTestState(&onButton);
    ZVMouse_AddToBuffer(kZVMouseLeftPress, 0, kButtonX, kButtonY);
    ZVMouse_AddToBuffer(kZVMouseLeftRelease, 0, kButtonX, kButtonY);
  }
};

TEST_F(InputTest, ModalLoopAnswersTheResultAndRestoresTheFlags) {
  d->SetFlags(FLAG_DLG_KEEP_KEYS);
  const uint32_t flags = d->GetFlags();
  // Process returns only when the loop ends, so the whole click has to be queued before it starts.
  Press(kButtonX, kButtonY);
  Release(kButtonX, kButtonY);
  EXPECT_EQ(ZVDialogManager::Instance()->Process(nullptr), 9000);
  // The loop works with flags of its own, such as FLAG_DLG_IN_MODAL_LOOP, and has to leave the
  // caller's as they were, including the one set above.
  EXPECT_EQ(d->GetFlags(), flags);
  EXPECT_EQ(ZVDialogManager::Instance()->GetTop(), d);

  // Keys come from the last key field in the loop: the hot key of the
  // button ends it in the poll after the one that read the key.
  KAdd('a', 0);
  EXPECT_EQ(ZVDialogManager::Instance()->Process(d), 9000);
  EXPECT_EQ(KPeekEx(), 0u);

  // Instance makes a new manager without dialogs, and with none on top Process answers 0 at once.
  // From here on d is no longer valid.
  ZVDialogManager::SetInstance(nullptr);
  EXPECT_EQ(ZVDialogManager::Instance()->Process(nullptr), 0);
}

TEST_F(InputTest, ModalLoopEndsWhenTheDialogCanNoLongerAnswer) {
  struct Case {
    const char* name;
    Sabotage sabotage;
    bool byProcedure;
    bool onStack;
  } const cases[] = {
      {"hidden by its procedure", Sabotage::kHide, true, true},
      {"disabled by its procedure", Sabotage::kDisable, true, true},
      {"taken off the stack by its procedure", Sabotage::kRemove, true, false},
      {"hidden", Sabotage::kHide, false, true},
      {"deleted", Sabotage::kDelete, false, false},
      {"quit request while it asks for a key", Sabotage::kQuit, true, true},
      {"quit request after a poll", Sabotage::kQuit, false, true},
  };
  for (const Case& c : cases) {
    auto* manager = new SabotagingManager;
    MakeSample(manager);
    if (c.byProcedure)
      d->SetUserMessageProc(SabotagingProc);
    else
      manager->target = d;
    // A deleted dialog must not be revived by the pass counter, so rescue stays null in that case.
    if (c.sabotage != Sabotage::kDelete) manager->rescue = d;
    // Set after the sample is built, so that nothing done while creating the dialog can use it up.
    gSabotage = c.sabotage;
    EXPECT_EQ(manager->Process(d), 0) << c.name;
    // A quit request left standing would end the loop of the next case before its own sabotage
    // ran.
    ZVClearQuitRequest();
    EXPECT_EQ(gSabotage, Sabotage::kNone) << c.name;
    EXPECT_EQ(manager->Count(), c.onStack ? 1 : 0) << c.name;
    // From here d is read again, which a deleted dialog does not allow.
    if (c.sabotage == Sabotage::kDelete) continue;
    EXPECT_FALSE(d->TestFlags(FLAG_DLG_IN_MODAL_LOOP)) << c.name;
    // Once off the stack the dialog no longer belongs to a manager, so the test frees it.
    if (!c.onStack) delete d;
  }
}

// ---- keys

TEST_F(InputTest, ReturnClicksTheDefaultItemInTheNextPoll) {
  button->SetDefault();
  KAdd(13, 0);
  int32_t result = 0;
  Point(kBlankX, kBlankY);
  // The first poll takes Return out of the queue but delivers nothing yet; the click on the
  // default item comes with the second.
  d->Poll(&result);
  EXPECT_EQ(KPeekEx(), 0u);
  EXPECT_FALSE(Delivered());
  d->Poll(&result);
  EXPECT_TRUE(Delivered());
  EXPECT_EQ(result, 9000);

  // Return with a modifier is no plain Return.
  d->PollingData().Clear();
  KAdd(13, kZVModCtrl);
  // Two polls again, as many as a plain Return needs, so a click that merely came late would be
  // caught.
  d->Poll(&result), d->Poll(&result);
  EXPECT_FALSE(Delivered());
}

TEST_F(InputTest, TabMovesBetweenTabStopsWrapping) {
  // The fixture sets this switch to 1, which stops TAB from moving between items.
  gZVDialogNoTABToItems = 0;
  d->FindID(1)->SetFlags(FLAG_TAB_STOP);
  d->FindID(3)->SetFlags(FLAG_TAB_STOP);
  Point(kBlankX, kBlankY);
  d->Poll(nullptr);  // activates the first item
  ASSERT_EQ(d->FindActivatedItem(), button);
  struct Step {
    uint16_t modifiers;
    int32_t activated;
  } const steps[] = {{0, 1}, {0, 3}, {0, 1}, {kZVModShift, 3}, {kZVModShift, 1}, {kZVModShift, 3}};
  for (const Step& s : steps) {
    KAdd(9, s.modifiers);
    d->Poll(nullptr);
    ASSERT_NE(d->FindActivatedItem(), nullptr);
    EXPECT_EQ(d->FindActivatedItem()->GetID(), s.activated) << s.modifiers;
    EXPECT_EQ(KPeekEx(), 0u);
  }

  // An item's own TAB hot key wins over the move, and so does the switch.
  d->FindID(4)->HotKey().Add(9, 0);
  // An answer of 0 means the dialog does not use TAB to move, since item 4 has it as a hot key.
  // Once item 4 is disabled its hot key no longer counts and the answer is 1.
  EXPECT_EQ(d->SendMessage(DLGMSG_KEY_DOWN, 9, 0), 0);
  KAdd(9, 0);
  d->Poll(nullptr);
  EXPECT_EQ(d->FindActivatedItem()->GetID(), 4);
  d->FindID(4)->Disable(true);
  EXPECT_EQ(d->SendMessage(DLGMSG_KEY_DOWN, 9, 0), 1);
  gZVDialogNoTABToItems = 1;
  EXPECT_EQ(d->SendMessage(DLGMSG_KEY_DOWN, 9, 0), 0);
}

TEST_F(InputTest, KeysNobodyTakesAreDroppedUnlessKept) {
  struct Case {
    uint32_t flags;
    uint32_t queued;
  } const cases[] = {{0, 0}, {FLAG_DLG_KEEP_KEYS, 'Z'}};
  // The pointer rests on no item, so only the key is left for the poll to deal with.
  Point(kBlankX, kBlankY);
  for (const Case& c : cases) {
    d->SetFlags(c.flags);
    KAdd('Z', 0);
    d->Poll(nullptr);
    // Without the flag the unused key is gone and the peek gives 0; with FLAG_DLG_KEEP_KEYS 'Z'
    // can still be read by others.
    EXPECT_EQ(KPeekEx(), c.queued) << c.flags;
    KFlush();
  }
}

// ---- the manager's input helpers

TEST_F(InputTest, PeekButtonsLeavesThePressQueued) {
  struct Case {
    int32_t kind;
    int32_t buttons;
  } const cases[] = {
      {kZVMouseLeftPress, 1}, {kZVMouseRightPress, 2}, {kZVMouseLeftDouble, 0x11}, {kZVMouseLeftRelease, 0}};
  ZVDialogManager* m = ZVDialogManager::Instance();
  for (const Case& c : cases) {
    MSFlush();
    Point(7, 8);
    ZVMouse_AddToBuffer(c.kind, kZVModShift, 30, 40);
    int32_t x = 0, y = 0, mods = -1;
    // For a press, position and modifiers come from the queued event, 30 and shift. A release
    // counts as no button, so the pointer's own x, 7, and no modifiers are given. Peeking leaves
    // the event in the queue in either case.
    EXPECT_EQ(m->PeekButtons(&x, &y, &mods), c.buttons) << c.kind;
    EXPECT_EQ(x, c.buttons ? 30 : 7) << c.kind;
    EXPECT_EQ(mods, c.buttons ? kZVModShift : 0) << c.kind;
    EXPECT_EQ(ZVMouse_QueuedCount(), 1) << c.kind;
  }
}

TEST_F(InputTest, TextBuffers) {
  ZVDialogManager* m = ZVDialogManager::Instance();
  EXPECT_EQ(m->AllocTextBuffer(nullptr, 0), nullptr);
  EXPECT_EQ(m->AllocTextBuffer("x", -1), nullptr);
  // Without a text the buffer has the size asked for and is filled with zeros.
  char* zeros = m->AllocTextBuffer(nullptr, 16);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(std::string(zeros, 16), std::string(16, '\0'));
  // Size 0 lets the text decide the length, and the two characters backslash and t become one tab.
  char* copy = m->AllocTextBuffer("a\\tb", 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "a\tb");
  // The size includes the closing zero, so 4 leaves room for three characters.
  char* cut = m->AllocTextBuffer("abcdef", 4);  // never past its size
  ASSERT_NE(cut, nullptr);
  EXPECT_STREQ(cut, "abc");
  // Freeing takes the address of the pointer and sets it to null, which is what makes the second
  // call below harmless.
  for (char** p : {&zeros, &copy, &cut}) {
    m->DeallocTextBuffer(p);
    EXPECT_EQ(*p, nullptr);
  }
  m->DeallocTextBuffer(&zeros);  // already freed: nothing
}

}  // namespace
}  // namespace dlgtest
