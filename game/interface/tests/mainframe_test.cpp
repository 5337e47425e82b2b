// The main frame and the game message box on the real toolkit: opened the
// way a game start opens them, pressed through their controllers.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dialogcontroller.h"
#include "dialogview.h"
#include "feed_recorder.h"
#include "gameinterface_fixture.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "gs_pausemessage.h"
#include "gsnetworkdata.h"
#include "messagebundle.h"
#include "optionmenucontrollers.h"
#include "questdata.h"
#include "zvdialogdefs.h"
#include "zvdialoginfo.h"
#include "zvdialogscroll.h"

namespace {

// SetUp registers the templates under these identifiers, and the tests open their views with the
// same two. The box test relies on the frame being open first, because the box is placed from the
// frame's play area.
constexpr uint32_t kFrameID = ZVMakeID("KQMK");
constexpr uint32_t kBoxID = ZVMakeID("KQ75");

// The main frame's play area (item 2003) in a full-screen frame.
constexpr ZVLRect kPlayArea{20, 30, 620, 400};

// Items of the frame and the toolkit item type each one is.
struct FrameItem {
  int32_t id, type;
};
// The order here is the layout order in FrameTemplate. The Text, Shown, Disabled and ImageFrame
// helpers use an item without checking that it exists, so an item a test asks for has to be listed
// here.
constexpr FrameItem kFrameItems[] = {
    {18, DLGITEM_CHECK},     {19, DLGITEM_CHECK},     {21, DLGITEM_CHECK},     {23, DLGITEM_BUTTON},
    {36, DLGITEM_BUTTON},    {1009, DLGITEM_BUTTON},  {1012, DLGITEM_BUTTON},  {1013, DLGITEM_CHECK},
    {1014, DLGITEM_CHECK},   {1015, DLGITEM_CHECK},   {1016, DLGITEM_CHECK},   {1021, DLGITEM_CHECK},
    {1040, DLGITEM_BUTTON},  {2006, DLGITEM_TEXTBOX}, {2008, DLGITEM_TEXTBOX}, {2009, DLGITEM_BUTTON},
    {2020, DLGITEM_SCROLLBAR}, {4464, DLGITEM_PIC},   {4465, DLGITEM_PIC},     {4466, DLGITEM_PIC},
    {4467, DLGITEM_BUTTON},  {6002, DLGITEM_BUTTON},  {7021, DLGITEM_TEXTBOX}, {8734, DLGITEM_BUTTON},
    {9005, DLGITEM_BUTTON},
};
// The items EnableDropCoveredControls must switch together. 4467 is the exception at the start: it
// is hidden in a newly opened frame while the others are shown.
constexpr int32_t kCoveredItems[] = {1015, 1013, 1021, 1014, 1012, 1016, 1009, 1040, 4467};

// Gives the frame its play area as item 2003, then one record for each entry of kFrameItems. The
// items lie below the play area, which ends at y 400, so none of them overlaps it.
SmnuWriter FrameTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(0, 0, 640, 480);
  // Rect takes a width and a height, not a right and bottom edge, so the play area is written as
  // 20, 30, 600, 370.
  t.Record(DLGITEM_PIC)
      .Rect(kPlayArea.left, kPlayArea.top, kPlayArea.right - kPlayArea.left, kPlayArea.bottom - kPlayArea.top)
      .Part(SMNU_ID, {2003});
  int32_t i = 0;
  for (const FrameItem& item : kFrameItems) {
    // Items are 20 wide at a step of 24, with 25 to a row. The last of the 25 entries starts at 10
    // + 24 * 24 = 586 and ends at 606, inside the 640 wide frame; one more entry would start a
    // second row at y 424.
    t.Record(item.type).Rect(10 + 24 * (i % 25), 410 + 14 * (i / 25), 20, 10).Part(SMNU_ID, {item.id});
    ++i;
  }
  return t;
}

// The box is 100 by 40 here and its info box item fills it. The box test expects 580 by 60 for
// both, so it passes only if opening the box resizes the dialog and its item.
SmnuWriter BoxTemplate() {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(0, 0, 100, 40);
  t.Record(DLGITEM_INFOBOX).Rect(0, 0, 100, 40).Part(SMNU_ID, {1});
  return t;
}

// Registers both templates and the strings the frame reads, and gives the tests short readers for
// item states. A test calls OpenFrame first, since the readers go through the frame it stores.
class MainFrameTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before the setup goes on.
    if (HasFatalFailure()) return;
    ASSERT_NE(AddTemplates({{kFrameID, FrameTemplate()}, {kBoxID, BoxTemplate()}}), nullptr);
    SetLocalPlayer(0);
    // String 24 is the play time pattern and 25 the plural ending put into its %s: 2 gives "2
    // minutes", and 1 leaves the ending out. String 345 is the title's waiting text.
    SetInGameString(24, "%d minute%s");
    SetInGameString(25, "s");
    SetInGameString(345, "Waiting");
    // The feed test expects an empty call log at its start, so calls logged during the setup are
    // dropped.
    GS_ClearSeamCallLog();
  }
  // These globals and statics outlive the fixture. Without the reset, a debug frame display or a
  // visible fastbook left by one test would change what the next one sees.
  void TearDown() override {
    sgMiniviewCycleRate = 0;
    sgUseDebugFrames = 0;
    sgShowGameFPS = 0;
    SpellFastbookController::_isVisible = 0;
    SpellFastbookController::_visibleBank = 0;
    GameInterfaceTest::TearDown();
    DeleteQuestData();
  }

  // Returns null when the view could not be made or its controller is of another type, so callers
  // assert the result before using it. It also stores the view in frame for the helpers.
  MainFrameController* OpenFrame() {
    DialogView* view = Controller()->CreateDialogView(kFrameID, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
    if (view == nullptr) return nullptr;
    frame = view;
    return dynamic_cast<MainFrameController*>(Controller()->GetDialogController(view));
  }
  // The buffer has one char more than the text and is filled with zeros, so the result is
  // terminated even for an empty text.
  std::string Text(int32_t item) const {
    ZVString text;
    frame->GetItemText(item, &text);
    std::vector<char> chars(static_cast<size_t>(text.length()) + 1, '\0');
    text.copyTo(chars.data(), static_cast<int32_t>(chars.size()));
    return chars.data();
  }
  bool Shown(int32_t item) const { return frame->FindID(item)->IsVisible() > 0; }
  bool Disabled(int32_t item) const { return frame->FindID(item)->IsDisabled(); }
  int32_t ImageFrame(int32_t item) const { return frame->FindID(item)->Image().GetFrame(); }
  // The scroll bar fills the structure whose address is passed as the message's integer parameter,
  // so the position is read from the item itself and not from the controller.
  int32_t GaugePosition() const {
    SMScrollBarInfo info;
    frame->SendItemMessage(2020, DLGMSG_GET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
    return info.position;
  }
  // Sets the level's timer before telling the controller, so that the timer and the tick in the
  // notification agree when the controller handles it.
  void Tick(MainFrameController* c, uint32_t tick) {
    level->GetTimer().Update(tick);
    c->ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, tick);
  }

  // Null until OpenFrame succeeds; the item helpers dereference it without a check.
  DialogView* frame = nullptr;
};

// Checks the text and the gauge value on both sides of a minute's end and at the largest 32-bit
// tick count.
TEST_F(MainFrameTest, PlayTimeCountsWholeMinutesWithTheSingularForOne) {
  struct Case {
    uint32_t ticks;
    const char* text;
    int32_t dayPercent;
  };
  // A minute is 60000 ticks, and the percentages match whole seconds * 100 / 60 rounded down:
  // 59999 is 59 seconds, which gives 98. The largest count is 71582 minutes and 47295 ticks, so 47
  // seconds, which gives 78.
  const Case cases[] = {{0, "0 minutes", 0},           {59999, "0 minutes", 98}, {60000, "1 minute", 0},
                        {119999, "1 minute", 98},      {120000, "2 minutes", 0}, {90000, "1 minute", 50},
                        {4294967295u, "71582 minutes", 78}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    ZVString text;
    MainFrameController::GetPlaytimeString(c.ticks, text, 0);
    EXPECT_TRUE(text == reinterpret_cast<const unsigned char*>(c.text));
    EXPECT_EQ(MainFrameController::GetPlaytimeDayPercent(c.ticks), c.dayPercent);
  }
}

// The clock beside the play time runs once when the minute text changes,
// not at every refresh; the gauge follows the day at every refresh.
TEST_F(MainFrameTest, PlayTimeAnimationRestartsOnlyWhenTheTextChanges) {
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Text(7021), "0 minutes");
  // Frame 5 is a marker: it stays while the animation is left alone and becomes 0 when the
  // animation restarts.
  frame->FindID(4465)->Image().SetFrame(5);
  Tick(c, 30000);
  EXPECT_EQ(ImageFrame(4465), 5);
  EXPECT_EQ(GaugePosition(), 50);
  Tick(c, 30001);  // between refreshes nothing is read
  EXPECT_EQ(GaugePosition(), 50);
  // The first tick of a new minute changes the text, so the marker is replaced by frame 0 and the
  // gauge falls back to 0.
  Tick(c, 60000);
  EXPECT_EQ(Text(7021), "1 minute");
  EXPECT_EQ(ImageFrame(4465), 0);
  EXPECT_EQ(GaugePosition(), 0);
  // The marker is set again to show that a later refresh within the same minute, here 5 seconds
  // in, does not restart the animation.
  frame->FindID(4465)->Image().SetFrame(5);
  Tick(c, 65000);
  EXPECT_EQ(ImageFrame(4465), 5);
}

// The mini view's controls are usable from the start; the image under them
// and the bank button start hidden.
TEST_F(MainFrameTest, OpeningLeavesTheMiniViewControlsAndHidesTheBankButton) {
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(gMainFrameDialogView, frame);
  for (int32_t item : kCoveredItems) EXPECT_EQ(Shown(item), item != 4467) << item;
  EXPECT_FALSE(Shown(23));
  EXPECT_TRUE(Shown(36));
  EXPECT_EQ(ImageFrame(4466), 8);

  // Shown again when the statistics windows close; the bank button only
  // with a visible fastbook.
  for (int32_t visible : {0, 1}) {
    SCOPED_TRACE(visible);
    SpellFastbookController::_isVisible = visible;
    // Enabling shows 4467 as well, unlike the opening state. Button 23 follows the fastbook's flag
    // when enabling and is hidden in either case when disabling.
    c->EnableDropCoveredControls(true);
    for (int32_t item : kCoveredItems) EXPECT_TRUE(Shown(item)) << item;
    EXPECT_EQ(Shown(23), visible == 1);
    c->EnableDropCoveredControls(false);
    for (int32_t item : kCoveredItems) EXPECT_FALSE(Shown(item)) << item;
    EXPECT_FALSE(Shown(23));
  }

  // Deleting the dialog must also clear the global pointer, or it would still point to the deleted
  // view.
  Controller()->DeleteDialog(frame);
  EXPECT_EQ(gMainFrameDialogView, nullptr);
}

// Both buttons send one begin-pause command and differ in its flags: 1 from the title, 0 from the
// pause button.
TEST_F(MainFrameTest, TitleAndPauseButtonsSendTheBeginPauseWithTheCurrentSpeed) {
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  // The two speeds differ on purpose of the check: gGameSpeedNew can only become 80 if the press
  // copies the current time per frame into it.
  Sent()->SetTimePerFrame(80);
  gGameSpeedNew = 50;
  struct Case {
    int32_t item;
    uint32_t selector;
    bool pauseDisabled;
  };
  // The title comes first because pressing 9005 disables that button, and the title's case expects
  // it still enabled.
  for (const Case& k : {Case{2008, 1, false}, Case{9005, 0, true}}) {
    SCOPED_TRACE(k.item);
    Sent()->Clear();
    EXPECT_EQ(c->ButtonPressed(k.item), 0);
    EXPECT_EQ(gGameSpeedNew, 80);
    const std::vector<GSSentCommand> sent = Sent()->Commands();
    ASSERT_EQ(sent.size(), 1u);
    auto* pause = dynamic_cast<PauseGameMessage*>(sent[0].message.get());
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->GetAction(), PAUSEGAME_BEGIN);
    EXPECT_EQ(pause->GetFlags(), k.selector);
    EXPECT_EQ(pause->GetSenderID(), Sent()->GetLocalID());
    EXPECT_EQ(Disabled(9005), k.pauseDisabled);
  }
  // TearDown does not reset this global, so the test puts it back to 50 itself.
  gGameSpeedNew = 50;
}

// The pause button's command, run by the game's executor as the local
// player's bundle, pauses the game and opens the first option page.
TEST_F(MainFrameTest, PauseButtonsCommandOpensTheOptionPage) {
  // The option page can only open if its template is registered, so it is added before the command
  // runs.
  ASSERT_NE(AddTemplates({{ZVMakeID("KQ36"), ButtonsTemplate(100, 100, 300, 100, {5000, 5001, 5002, 5003})}}),
            nullptr);
  const int32_t savedNoRecorder = gNoRecorder;
  gNoRecorder = 1;  // no recorder file for the game start below
  GSRecordingMessageManager& m = Sent().Manager();
  m.InitMessageManager();
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  c->ButtonPressed(9005);
  const std::vector<GSSentCommand> sent = m.Commands();
  ASSERT_EQ(sent.size(), 1u);

  // The bundle carries the local player's identifier and the manager's current frame number, so
  // that ProcessBundles runs it as this player's command for this frame.
  UseCountedHandle<MessageBundle> bundle(new MessageBundle(m.GetLocalID(), m.GetFrameNum(), 0));
  bundle->PushMessage(sent[0].message);
  m.SendBundle(bundle);
  m.ProcessBundles();
  // Running the command leaves the paused state pending; this test does not enter it.
  EXPECT_EQ(Controller()->GetPendingGameState(), GameController::STATE_PAUSED);
  DialogView* page = DialogView::FromDialog(ZVDialogManager::Instance()->GetTop());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetDialogID(), ZVMakeID("KQ36"));
  EXPECT_NE(dynamic_cast<OptionMenuController*>(Controller()->GetDialogController(page)), nullptr);
  m.CleanUpMessageManager();
  gNoRecorder = savedNoRecorder;
}

// The fastbook button shows and hides the fastbook; the bank button only
// works on a visible one, and bank 1 counts as visible without a dialog.
TEST_F(MainFrameTest, FastbookButtonsOpenTheFastbookOfBankZeroOnly) {
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  // Requests are counted from here, so that those made while opening the frame do not matter.
  const size_t before = OpenRequests().size();
  c->ButtonPressed(6002);
  EXPECT_EQ(SpellFastbookController::_isVisible, 1);
  ASSERT_EQ(OpenRequests().size(), before + 1);
  EXPECT_EQ(OpenRequests().back().dialogID, ZVMakeID("KQ92"));
  // With the fastbook visible, the bank button changes the bank from 0 to 1 without a new dialog
  // request.
  c->ButtonPressed(23);
  EXPECT_EQ(SpellFastbookController::_visibleBank, 1);
  EXPECT_EQ(SpellFastbookController::_isVisible, 1);
  EXPECT_EQ(OpenRequests().size(), before + 1);
  c->ButtonPressed(6002);
  EXPECT_EQ(SpellFastbookController::_isVisible, 0);
  // The fastbook is hidden now, so the press changes neither the bank nor the visibility.
  c->ButtonPressed(23);
  EXPECT_EQ(SpellFastbookController::_visibleBank, 1);
  EXPECT_EQ(SpellFastbookController::_isVisible, 0);
}

// Disabled mini-view buttons say why; enabled ones show their own text.
TEST_F(MainFrameTest, DisabledCycleButtonsExplainThemselves) {
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  // The texts belong to strings 273, 274 and 275 in this order, one for each button.
  const std::pair<int32_t, const char*> cases[] = {{1016, "No kind"}, {1009, "No next"}, {1012, "No previous"}};
  SetInGameString(273, "No kind");
  SetInGameString(274, "No next");
  SetInGameString(275, "No previous");
  for (const auto& [item, why] : cases) {
    SCOPED_TRACE(item);
    frame->SetItemText(item, "Own");
    ZVString text;
    // The message's first parameter disables with 1 and enables with 0. GetTooltip returns 1 both
    // times, so only the text tells the two states apart.
    frame->SendItemMessage(item, DLGMSG_DISABLE, 1, 0);
    EXPECT_EQ(c->GetTooltip(item, -1, text), 1);
    EXPECT_TRUE(text == reinterpret_cast<const unsigned char*>(why));
    frame->SendItemMessage(item, DLGMSG_DISABLE, 0, 0);
    EXPECT_EQ(c->GetTooltip(item, -1, text), 1);
    EXPECT_TRUE(text == reinterpret_cast<const unsigned char*>("Own"));
  }
}

// With sgUseDebugFrames at 0 a press on the play time changes nothing; with it set, each press
// switches between the play time and the frame rate.
TEST_F(MainFrameTest, FrameRateButtonWorksOnlyWithDebugFrames) {
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  c->ButtonPressed(7021);
  EXPECT_EQ(sgShowGameFPS, 0);
  EXPECT_EQ(Text(7021), "0 minutes");

  sgUseDebugFrames = 1;
  c->ButtonPressed(7021);
  EXPECT_EQ(sgShowGameFPS, 1);
  Tick(c, 1000);
  // Two decimals put the point three characters from the end: in "12.50" it is at 2, which is 5 -
  // 3.
  EXPECT_EQ(Text(7021).find('.'), Text(7021).size() - 3);  // "%.2f"
  // Switching off empties the text at once; the play time comes back only with the next refresh,
  // at tick 5000 below.
  c->ButtonPressed(7021);
  EXPECT_EQ(sgShowGameFPS, 0);
  EXPECT_EQ(Text(7021), "");
  Tick(c, 5000);
  EXPECT_EQ(Text(7021), "0 minutes");
}

// A cycle rate of 0 from the scripts means no automatic cycling, never a
// division by zero at the next tick.
TEST_F(MainFrameTest, CycleRateZeroCyclesNothing) {
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(sgMiniviewCycleRate, 0u);  // the test has no scripts
  // The ticks reach the controller with a rate of 0; getting to the text check shows that each was
  // handled.
  for (uint32_t tick : {50u, 100u, 5000u}) Tick(c, tick);
  EXPECT_EQ(Text(7021), "0 minutes");
}

TEST_F(MainFrameTest, TitleShowsTheWaitingTextOnlyInTheFirstFramesOfANetworkSession) {
  MainFrameController* c = OpenFrame();
  ASSERT_NE(c, nullptr);
  // The title outside the waiting time is the current quest's name, read here in the same way as
  // Text reads an item.
  const std::string quest = [] {
    const ZVString& name = GetQuestData()->GetQuestName(ZVMakeID("CURR"));
    std::vector<char> chars(static_cast<size_t>(name.length()) + 1, '\0');
    name.copyTo(chars.data(), static_cast<int32_t>(chars.size()));
    return std::string(chars.data());
  }();
  // A delay of 3 and a bundle factor of 2 give a limit of 3 * 2 = 6 frames. The cases include the
  // limit: frame 6 still waits and frame 7 does not.
  Sent()->SetExecutionDelay(3);
  Sent()->SetBundleFactor(2);
  struct Case {
    int32_t networked, frame;
    bool waiting;
  };
  const Case cases[] = {{0, 0, false}, {1, 0, true}, {1, 6, true}, {1, 7, false}, {0, 6, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.networked << " " << k.frame);
    GSNetworkData::Instance()->SetNetworked(k.networked);
    Sent()->SetFrameNum(k.frame);
    // The placeholder shows that RefreshTitleBar writes the title in each case and that no text is
    // left from the case before.
    frame->SetItemText(2008, "-");
    c->RefreshTitleBar();
    EXPECT_EQ(Text(2008), k.waiting ? "Waiting" : quest);
  }
  // The network data is a shared instance, so it is set back for the tests that follow.
  GSNetworkData::Instance()->SetNetworked(0);
}

// The box keeps 10 pixels from the play area's sides and bottom: x 30, y 400 - 70 = 330, width 610
// - 30 = 580 and height 60, so it ends at 390.
TEST_F(MainFrameTest, MessageBoxLiesOverTheBottomOfThePlayAreaAndTakesNoInput) {
  ASSERT_NE(OpenFrame(), nullptr);
  DialogView* box = Controller()->CreateDialogView(kBoxID, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(gMessageDisplayController, nullptr);
  EXPECT_EQ(gMessageDisplayController->GetView(), box);
  ZVDialog* d = box->ZVDialog_Linux();
  const int32_t width = (kPlayArea.right - 10) - (kPlayArea.left + 10);
  EXPECT_EQ((std::vector<int32_t>{d->GetX(), d->GetY(), d->GetWidth(), d->GetHeight()}),
            (std::vector<int32_t>{kPlayArea.left + 10, kPlayArea.bottom - 70, width, 60}));
  // The item's rectangle is relative to the dialog, so it starts at 0, 0 and has to cover the
  // whole resized box.
  ZVLRect pane{};
  box->SendItemMessage(1, DLGMSG_GET_LOCAL_RECT, 0, reinterpret_cast<uintptr_t>(&pane));
  EXPECT_EQ((std::vector<int32_t>{pane.left, pane.top, pane.right, pane.bottom}),
            (std::vector<int32_t>{0, 0, width, 60}));
  auto* info = dynamic_cast<ZVDialogInfoBoxItem*>(box->FindID(1));
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->TestExtendedStyleFlags(ZVDialogInfoBoxItem::kHighlight));
  EXPECT_TRUE(info->TestExtendedStyleFlags(ZVDialogInfoBoxItem::kIdleScroll));
  EXPECT_EQ(info->GetFontOptions(), 1u);
  EXPECT_FALSE(d->AcceptsInput());

  Controller()->DeleteDialog(box);
  EXPECT_EQ(gMessageDisplayController, nullptr);
}

// Player -1 stands for everybody; any other number reaches the box only if it is the local
// player's.
TEST_F(MainFrameTest, FeedsReachTheBoxForEverybodyOrTheLocalPlayer) {
  const ZVString text("Built");
  // No message box: dropped, nothing touched.
  GS_FeedText(&text, -1, true);
  GS_FeedColorChange(1, 0x8000FF00u, 0xFF);
  EXPECT_TRUE(GS_SeamCallLog().empty());

  // With player 1 as the local player, the cases for 0 and 2 are both foreign and must feed
  // nothing. A newline is fed as a carriage return after the text.
  SetLocalPlayer(1);
  FeedRecorder box(1);
  struct Case {
    int32_t player;
    bool newline;
    const char* fed;  // null: nothing
  };
  const Case cases[] = {{-1, true, "Built\r"}, {1, false, "Built"}, {0, true, nullptr}, {2, true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    GS_ClearSeamCallLog();
    GS_FeedText(&text, c.player, c.newline);
    EXPECT_EQ(FeedRecorder::Fed(), c.fed ? std::vector<std::string>{c.fed} : std::vector<std::string>{});
  }
  GS_ClearSeamCallLog();
  GS_FeedColorChange(1, 0x8000FF00u, 0xFF);
  EXPECT_EQ(GS_SeamCallLog(), std::vector<std::string>{"FeedColorChange 1 0x8000FF00 0xFF"});
}

}  // namespace
