// Tooltips under an injected mouse and the test clock: the rest wait,
// replacing, custom delays and presses, placement on the surface, the
// tooltip dialog's template and the default procedure of dialogs.

#include <string>

#include "dclip.h"
#include "dialog_fixture.h"
#include "gltextbox.h"
#include "zvevents.h"
#include "zvttipmanager.h"

namespace dlgtest {
namespace {

// A procedure whose tooltip covers the whole surface: its answers come
// from the fields below; what it is shown is recorded.
struct Scripted {
  int32_t delay = 0;
  int32_t keep = 0;
  intptr_t values[3] = {0, 0, 0};
  intptr_t shown[3] = {0, 0, 0};
  int32_t shows = 0;
};
Scripted* gScripted = nullptr;

int32_t ScriptedProc(ZVTTipProcEntry*, int32_t x, int32_t y, int32_t message, intptr_t v1, intptr_t v2,
                     intptr_t v3) {
  Scripted& s = *gScripted;
  switch (message) {
    case TTIP_HIT_TEST:
      *reinterpret_cast<intptr_t*>(v1) = s.values[0];
      *reinterpret_cast<intptr_t*>(v2) = s.values[1];
      *reinterpret_cast<intptr_t*>(v3) = s.values[2];
      return 1;
    case TTIP_SHOW:
      s.shown[0] = v1, s.shown[1] = v2, s.shown[2] = v3;
      ++s.shows;
      return ZVTTipManager::Instance()->CreateSimple("tip", x, y, nullptr, 0, 0) ? 1 : 0;
    case TTIP_DELAY:
      return s.delay;
    case TTIP_PRESS:
      return s.keep;
    default:
      return 0;
  }
}

// Lets a test hand out keys from any start.
struct KeyedManager : ZVTTipManager {
  KeyedManager() : ZVTTipManager(kFont) {}
  void SetNextKey(uint32_t key) { mNextKey = key; }
};

class TTipTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(ZVOffportManager::Push(&screen));
    ZVInput_SetTestState(&state);
    tips = new KeyedManager;
    ZVTTipManager::SetInstance(tips);
    gScripted = &scripted;
  }
  void TearDown() override {
    gScripted = nullptr;
    ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
    ZVInput_SetTestState(nullptr);
    ZVDialogManager::SetInstance(nullptr);
    ZVOffportManager::Pop();
    DialogTest::TearDown();
  }
  void Point(int32_t x, int32_t y, uint8_t buttons = 0) {
    state.x = x, state.y = y, state.buttons = buttons;
    ZVInput_SetTestState(&state);
  }
  // Polls after ms more of the test clock; whether a tooltip shows.
  bool PollAfter(uint32_t ms) {
    ZVMilliTick_AdvanceTestTime(ms);
    tips->Poll();
    return tips->GetDialog() != nullptr;
  }
  // The fixture's dialog at (100, 100) with the default procedure and two
  // items with help texts: "one" at local (10, 10), "two" at (50, 10).
  void MakeHelpDialog() {
    MakeDialog(100, 100, 200, 100)->SetOffport(&screen);
    one = AddItem(10, 10, 30, 20);
    two = AddItem(50, 10, 30, 20);
    one->SetFlags(FLAG_HAS_TOOLTIP);
    two->SetFlags(FLAG_HAS_TOOLTIP);
    one->SetHelpText("one");
    two->SetHelpText("two");
    dialog->SetToolTipID(tips->Register(ZVDialog::DefaultTTipProc, reinterpret_cast<intptr_t>(dialog.get()), 0));
  }
  // Clears, polls once to take the position, then once after the rest.
  bool Rest() {
    tips->Clear();
    PollAfter(0);
    return PollAfter(tips->GetPopupTime());
  }
  std::string TipText() {
    ZVDialog* tip = tips->GetDialog();
    if (!tip || !tip->FindID(128)) return "";
    char text[32] = {};
    tip->FindID(128)->GetText(text, sizeof text);
    return text;
  }
  void TextSize(const char* text, int32_t* w, int32_t* h) {
    ZVString s(text);
    GLTextBox box(&s);
    box.SetFont(tips->GetFont().GetFont());
    box.GetPixelDimensions(w, h, 0);
  }

  ZVOffport screen{640, 480, 3};
  ZVInputTestState state;
  KeyedManager* tips = nullptr;
  Scripted scripted;
  ZVDialogItem* one = nullptr;
  ZVDialogItem* two = nullptr;
};

TEST_F(TTipTest, ShowsAfterTheMouseRestsAndAMoveRestartsTheWait) {
  MakeHelpDialog();
  Point(115, 115);
  EXPECT_FALSE(PollAfter(0));
  EXPECT_FALSE(PollAfter(499));
  EXPECT_TRUE(PollAfter(1));
  EXPECT_EQ(TipText(), "one");
  tips->Clear();
  EXPECT_FALSE(PollAfter(400));
  Point(116, 115);  // one pixel
  EXPECT_FALSE(PollAfter(0));
  EXPECT_FALSE(PollAfter(499));
  EXPECT_TRUE(PollAfter(1));
  // Straight onto the next target: replaced at once, no new rest.
  Point(155, 115);
  EXPECT_TRUE(PollAfter(0));
  EXPECT_EQ(TipText(), "two");
  // Off every target: closed.
  Point(5, 5);
  EXPECT_FALSE(PollAfter(0));
  EXPECT_EQ(tips->GetShownKey(), 0u);
}

TEST_F(TTipTest, TheDialogManagerUpdatePollsTooltips) {
  tips->Register(ScriptedProc, 0, 0);
  ZVDialogManager* manager = ZVDialogManager::Instance();
  manager->SetOffport(&screen);
  Point(300, 300);
  manager->Update();
  ZVMilliTick_AdvanceTestTime(500);
  manager->Update();
  EXPECT_NE(tips->GetDialog(), nullptr);
  Point(300, 300, 1);  // a press the procedure does not keep
  manager->Update();
  EXPECT_EQ(tips->GetDialog(), nullptr);
}

TEST_F(TTipTest, APlainTooltipFrameIsFilledAndOutlinedInWhite) {
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) std::memcpy(screen.GetSurfacePtr(x, y), "\x34\x12", 2);
  ASSERT_TRUE(tips->CreateSimple("tip", 100, 100, &screen, TTIP_FLAG_BELOW, 0));
  const ZVDialog* tip = tips->GetDialog();
  // Drawn directly: an update would poll, and with no procedure under the
  // mouse the tooltip closes.
  const ZVLRect all{0, 0, 640, 480};
  PushDClip();
  SetDClip(&all);
  tips->Draw();
  PopDClip();
  auto at = [&](int32_t x, int32_t y) {
    uint16_t v;
    std::memcpy(&v, screen.GetSurfacePtr(x, y), 2);
    return v;
  };
  const int32_t right = tip->GetX() + tip->GetWidth(), bottom = tip->GetY() + tip->GetHeight();
  EXPECT_EQ(at(99, 99), 0x1234);  // outside
  EXPECT_EQ(at(100, 100), 0);     // the fill
  EXPECT_EQ(at(right - 1, bottom - 1), 0);
  EXPECT_EQ(at(101, 101), 0xFFFF);  // the outline
  EXPECT_EQ(at(right - 2, 110), 0xFFFF);
  EXPECT_EQ(at(102, 102), 0);
}

TEST_F(TTipTest, AProcedureDelayWinsOverThePopupTime) {
  tips->SetPopupTime(100);
  scripted.delay = 2000;
  tips->Register(ScriptedProc, 0, 0);
  Point(300, 300);
  EXPECT_FALSE(PollAfter(0));
  EXPECT_FALSE(PollAfter(1999));
  EXPECT_TRUE(PollAfter(1));
}

TEST_F(TTipTest, APressClosesTheTooltipUnlessItsProcedureKeepsIt) {
  struct Case {
    int32_t keep;
    bool stays;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    scripted.keep = c.keep;
    tips->Register(ScriptedProc, 0, 0);
    Point(300, 300);
    ASSERT_TRUE(Rest());
    Point(300, 300, 1);
    EXPECT_EQ(PollAfter(0), c.stays);
    tips->Close();
  }
  // The default procedure always lets a press close its tooltip.
  MakeHelpDialog();
  tips->Unregister(1);
  tips->Unregister(2);
  Point(115, 115);
  ASSERT_TRUE(Rest());
  Point(115, 115, 1);
  EXPECT_FALSE(PollAfter(0));
}

TEST_F(TTipTest, PointerValuesReachTheProcedureWhole) {
  int marker[2];
  scripted.values[0] = reinterpret_cast<intptr_t>(&marker[0]);
  scripted.values[1] = reinterpret_cast<intptr_t>(&marker[1]);
  scripted.values[2] = -7;
  tips->Register(ScriptedProc, 0, 0);
  Point(300, 300);
  ASSERT_TRUE(Rest());
  EXPECT_EQ(scripted.shown[0], scripted.values[0]);
  EXPECT_EQ(scripted.shown[1], scripted.values[1]);
  EXPECT_EQ(scripted.shown[2], -7);
  // New values from the same procedure count as a new target.
  scripted.values[2] = 5;
  EXPECT_TRUE(PollAfter(0));
  EXPECT_EQ(scripted.shows, 2);

  // The default procedure hands out its dialog and item.
  MakeHelpDialog();
  ZVTTipProcEntry* entry = tips->Find(dialog->GetToolTipID());
  ASSERT_NE(entry, nullptr);
  intptr_t v[3] = {0, 0, 1};
  EXPECT_EQ(ZVDialog::DefaultTTipProc(entry, 155, 115, TTIP_HIT_TEST, reinterpret_cast<intptr_t>(&v[0]),
                                      reinterpret_cast<intptr_t>(&v[1]), reinterpret_cast<intptr_t>(&v[2])),
            1);
  EXPECT_EQ(reinterpret_cast<ZVDialog*>(v[0]), dialog.get());
  EXPECT_EQ(reinterpret_cast<ZVDialogItem*>(v[1]), two);
  EXPECT_EQ(v[2], 0);
}

TEST_F(TTipTest, TheTooltipIsPlacedByItsFlagsInsideTheSurface) {
  int32_t w = 0, h = 0;
  TextSize("tip", &w, &h);
  ASSERT_GT(w, 0);
  const int32_t W = w + 8, H = h + 8;
  struct Case {
    int32_t x, y, flags;
    int32_t left, top;
  } cases[] = {
      {100, 100, 0, 100, 100 - H},                // above the point
      {100, 100, TTIP_FLAG_BELOW, 100, 100},      // below it
      {100, 100, TTIP_FLAG_LEFT, 100 - W, 100 - H},  // its right edge at the point
      {635, 100, 0, 640 - W, 100 - H},            // kept off the right edge
      {100, 3, 0, 100, 0},                        // and off the top
      {-20, 478, TTIP_FLAG_BELOW, 0, 480 - H},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " flags " << c.flags);
    ASSERT_TRUE(tips->CreateSimple("tip", c.x, c.y, &screen, c.flags, 0));
    ZVDialog* tip = tips->GetDialog();
    EXPECT_EQ(tip->GetX(), c.left);
    EXPECT_EQ(tip->GetY(), c.top);
    EXPECT_EQ(tip->GetWidth(), W);
    EXPECT_EQ(tip->GetHeight(), H);
    EXPECT_TRUE(tip->IsVisible());
  }
}

TEST_F(TTipTest, TheTooltipDialogHoldsOneTextItemAndTakesNoInput) {
  ZVDialogManager* manager = ZVDialogManager::Instance();
  MakeHelpDialog();
  manager->SetHoverItem(one);
  const std::string text = "a tip";
  ASSERT_TRUE(tips->CreateSimple(text.c_str(), 50, 50, &screen, TTIP_FLAG_BELOW, 0));
  ZVDialog* tip = tips->GetDialog();
  EXPECT_EQ(manager->GetTop(), tip);
  EXPECT_FALSE(tip->AcceptsInput());
  EXPECT_EQ(manager->GetHoverItem(), one);
  ASSERT_EQ(tip->CountItems(), 1);
  ZVDialogItem* item = tip->FindID(128);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetType(), DLGITEM_TEXTBOX);
  EXPECT_TRUE(item->GetFlags() & FLAG_UNSELECTABLE);
  int32_t w = 0, h = 0;
  TextSize("a tip", &w, &h);
  ZVLRect local{};
  item->_GetLocalRect(&local);
  EXPECT_EQ(local.left, 4);
  EXPECT_EQ(local.top, 4);
  EXPECT_EQ(local.right, 4 + w);
  EXPECT_EQ(local.bottom, 4 + h);
  EXPECT_EQ(TipText(), "a tip");
  // Closing takes it off the stack.
  tips->Close();
  EXPECT_NE(manager->GetTop(), tip);
}

TEST_F(TTipTest, TheDefaultProcedurePlacesItsTooltipByTheItemFlags) {
  MakeHelpDialog();
  int32_t w = 0, h = 0;
  TextSize("one", &w, &h);
  struct Case {
    uint32_t flags;
    int32_t left, top;
  } cases[] = {
      {0, 115, 118 - (h + 8)},                            // above the mouse
      {FLAG_TOOLTIP_BELOW, 115, 100 + 30},                // below the item
      {FLAG_TOOLTIP_ABOVE, 115, 110 - (h + 8)},           // above the item
      {FLAG_TOOLTIP_LEFT, 110 - (w + 8), 118 - (h + 8)},  // left of the item
      {FLAG_TOOLTIP_RIGHT, 140, 118 - (h + 8)},           // from its right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    one->ClearFlags(FLAG_TOOLTIP_ABOVE | FLAG_TOOLTIP_BELOW | FLAG_TOOLTIP_LEFT | FLAG_TOOLTIP_RIGHT);
    one->SetFlags(c.flags);
    tips->Close();
    Point(115, 118);
    ASSERT_TRUE(Rest());
    EXPECT_EQ(tips->GetDialog()->GetX(), c.left);
    EXPECT_EQ(tips->GetDialog()->GetY(), c.top);
  }
  // A hidden item has no tooltip; nor does anything while tooltips are off.
  one->ShowHide(0, 0);
  Point(116, 118);
  EXPECT_FALSE(Rest());
  tips->Active(false);
  EXPECT_FALSE(tips->CreateSimple("tip", 10, 10, &screen, 0, 0));
}

TEST_F(TTipTest, TurningTooltipsOffClosesTheShownOne) {
  ASSERT_TRUE(tips->CreateSimple("tip", 10, 10, &screen, 0, 0));
  tips->Active(false);
  EXPECT_EQ(tips->GetDialog(), nullptr);
  EXPECT_FALSE(tips->CreateSimple("tip", 10, 10, &screen, 0, 0));
  tips->Active(true);
  EXPECT_TRUE(tips->CreateSimple("tip", 10, 10, &screen, 0, 0));
  // The dialog manager deleting the tooltip leaves nothing dangling.
  ZVDialogManager::Instance()->DeallocAll();
  EXPECT_EQ(tips->GetDialog(), nullptr);
  tips->Close();
}

TEST_F(TTipTest, KeysCountUpAndSkipZeroAndADeletedDialogUnregisters) {
  MakeHelpDialog();
  const uint32_t key = dialog->GetToolTipID();
  EXPECT_EQ(key, 1u);
  dialog.reset();
  EXPECT_EQ(tips->Find(key), nullptr);

  EXPECT_EQ(tips->Register(ScriptedProc, 0, 0), 2u);
  EXPECT_EQ(tips->Register(ScriptedProc, 0, 0), 3u);
  tips->SetNextKey(0xFFFFFFFFu);
  EXPECT_EQ(tips->Register(ScriptedProc, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(tips->Register(ScriptedProc, 0, 0), 1u);
  EXPECT_EQ(tips->Register(ScriptedProc, 7, 0), 2u);  // a second 2
  tips->Unregister(2);                                 // the first of them
  ASSERT_NE(tips->Find(2), nullptr);
  EXPECT_EQ(tips->Find(2)->a, 7);
  tips->Unregister(2);
  EXPECT_EQ(tips->Find(2), nullptr);
}

}  // namespace
}  // namespace dlgtest
