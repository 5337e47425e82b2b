#include "messagebarttip.h"

#include <gtest/gtest.h>

#include <memory>

#include "dialog_fixture.h"
#include "blank_dialogs.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "gs_interfaceservices.h"
#include "gslevel_fixture.h"
#include "interfacefactory.h"
#include "smnu_writer.h"
#include "zvdialogdefs.h"
#include "zvttipmanager.h"

namespace {

class MessageBarLayoutTest : public dlgtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ZVTTipManager::SetInstance(new ZVTTipManager(dlgtest::kFont));
  }
  void TearDown() override {
    ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
    DialogTest::TearDown();
  }
};

// The bar is 40 pixels wide (ten glyphs): a text that fits ends 3 pixels
// above the bar's top, a wrapped one at it. Either becomes the tooltip.
TEST_F(MessageBarLayoutTest, OneLineSitsThreePixelsHigherThanAWrappedText) {
  struct Case {
    const char* text;
    int32_t bottom;
  };
  const Case cases[] = {{"Gold 40", 197}, {"Gold forty and more", 200}};
  ZVTTipManager* tips = ZVTTipManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ZVString text(c.text);
    ZVDialog* tip = CreateMessageBarTTip(&text, 30, 200, nullptr, 0, 40);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetY() + tip->GetHeight(), c.bottom);
    EXPECT_EQ(tip->GetX(), 30);
    EXPECT_EQ(tip->GetFrameStyle(), FRAME_NONE);
    EXPECT_EQ(tips->GetDialog(), tip);
  }
  EXPECT_EQ(CreateMessageBarTTip(nullptr, 30, 200, nullptr, 0, 40), nullptr);
}

// Both procedures ask for the shortest delay and keep their tooltip on a
// press; other messages get 0.
TEST(MessageBarTTipProcs, ShowAtOnceAndKeepTheirTooltipOnAPress) {
  using Proc = decltype(&GameViewMessageBarTTipProc);
  for (Proc proc : {&MessageBarTTipProc, &GameViewMessageBarTTipProc}) {
    ZVTTipProcEntry entry;
    EXPECT_EQ(proc(&entry, 0, 0, TTIP_DELAY, 0, 0, 0), 1);
    EXPECT_EQ(proc(&entry, 0, 0, TTIP_PRESS, 0, 0, 0), 1);
    EXPECT_EQ(proc(&entry, 0, 0, 5, 0, 0, 0), 0);
  }
}

// A panel at (100, 100) whose item 7001 has a tooltip and 7002 none, and
// a cover at (100, 100) over the panel's left half with its own tooltip
// item 7003.
class DialogTooltipTest : public testing::Test {
 protected:
  static constexpr uint32_t kPanel = ZVMakeID("KQp1");
  static constexpr uint32_t kCover = ZVMakeID("KQc1");
  static constexpr uint32_t kFrame = ZVMakeID("KQf1");
  void SetUp() override {
    SmnuWriter panel;
    panel.Record(SMNU_DIALOG).Rect(100, 100, 200, 100).Part(SMNU_STYLE, {0});
    panel.Record(DLGITEM_PIC).Rect(10, 10, 40, 20).Part(SMNU_ID, {7001}).Part(SMNU_FLAG, {FLAG_HAS_TOOLTIP});
    panel.Record(DLGITEM_PIC).Rect(110, 10, 40, 20).Part(SMNU_ID, {7002});
    panel.Record(DLGITEM_PIC).Rect(110, 50, 40, 20).Part(SMNU_ID, {7004}).Part(SMNU_FLAG, {FLAG_HAS_TOOLTIP});
    SmnuWriter cover;
    cover.Record(SMNU_DIALOG).Rect(100, 100, 100, 100).Part(SMNU_STYLE, {0});
    cover.Record(DLGITEM_PIC).Rect(10, 50, 40, 20).Part(SMNU_ID, {7003}).Part(SMNU_FLAG, {FLAG_HAS_TOOLTIP});
    // A frame under the panel, as the main frame lies under the side
    // panels: item 7005 under the panel's right half, 7006 beside it.
    SmnuWriter frame;
    frame.Record(SMNU_DIALOG).Rect(0, 0, 400, 300).Part(SMNU_STYLE, {0});
    frame.Record(DLGITEM_PIC).Rect(200, 140, 60, 40).Part(SMNU_ID, {7005}).Part(SMNU_FLAG, {FLAG_HAS_TOOLTIP});
    frame.Record(DLGITEM_PIC).Rect(320, 140, 60, 40).Part(SMNU_ID, {7006}).Part(SMNU_FLAG, {FLAG_HAS_TOOLTIP});
    BlankDialogs::Current()->templates[kFrame] = frame.ToWords();
    BlankDialogs::Current()->templates[kPanel] = panel.ToWords();
    BlankDialogs::Current()->templates[kCover] = cover.ToWords();
  }
  void TearDown() override { gpTheCoverDialog = nullptr; }
  // The item identifier the view's procedure finds at the point, 0 for no
  // hit.
  static int32_t HitAt(DialogView& view, int32_t x, int32_t y) {
    ZVTTipProcEntry entry;
    entry.a = reinterpret_cast<intptr_t>(&view);
    intptr_t hit[3] = {0, 0, 0};
    if (MessageBarTTipProc(&entry, x, y, TTIP_HIT_TEST, reinterpret_cast<intptr_t>(&hit[0]),
                           reinterpret_cast<intptr_t>(&hit[1]), reinterpret_cast<intptr_t>(&hit[2])) == 0)
      return 0;
    EXPECT_EQ(hit[0], reinterpret_cast<intptr_t>(view.ZVDialog_Linux()));
    EXPECT_EQ(hit[2], -1);
    return reinterpret_cast<ZVDialogItem*>(hit[1])->GetID();
  }
};

// Only visible items with a tooltip of a dialog that is shown and enabled
// give a hit; under the cover only the cover's own items do.
TEST_F(DialogTooltipTest, HitsOnlyWhereATooltipCanShow) {
  DialogView panel(kPanel);
  panel.Init();
  EXPECT_EQ(HitAt(panel, 115, 115), 7001);
  EXPECT_EQ(HitAt(panel, 215, 115), 0);  // an item without a tooltip
  EXPECT_EQ(HitAt(panel, 215, 175), 0);  // over no item
  EXPECT_EQ(HitAt(panel, 90, 115), 0);   // outside
  EXPECT_EQ(HitAt(panel, 215, 155), 7004);

  panel.ShowControl(7004, 0);
  EXPECT_EQ(HitAt(panel, 215, 155), 0);
  ZVDialog* dialog = panel.ZVDialog_Linux();
  for (uint32_t flag : {FLAG_DLG_HIDDEN, FLAG_DLG_DISABLED}) {
    SCOPED_TRACE(flag);
    dialog->SetFlags(flag);
    EXPECT_EQ(HitAt(panel, 115, 115), 0);
    dialog->ClearFlags(flag);
  }

  DialogView cover(kCover);
  cover.Init();
  gpTheCoverDialog = &cover;
  EXPECT_EQ(HitAt(panel, 115, 115), 0);
  EXPECT_EQ(HitAt(cover, 115, 155), 7003);
  panel.ShowControl(7004, 1);
  EXPECT_EQ(HitAt(panel, 215, 155), 7004);  // beside the cover
}

// The tooltip manager takes the first procedure that answers, and the
// frame's was registered first: where the panel opened later lies over the
// frame, the frame gives no hit and the panel's own item answers (its
// button or the message bar stays the panel's); beside the panel, and once
// it is hidden, the frame's items answer again.
TEST_F(DialogTooltipTest, ADialogUnderAPanelGivesNoHitWhereThePanelLies) {
  DialogView frame(kFrame);
  frame.Init();
  DialogView panel(kPanel);
  panel.Init();
  EXPECT_EQ(HitAt(frame, 230, 155), 0);
  EXPECT_EQ(HitAt(panel, 230, 155), 7004);
  EXPECT_EQ(HitAt(frame, 330, 155), 7006);
  EXPECT_EQ(HitAt(frame, 230, 175), 0);  // under the panel where it has no item

  // A dialog over the frame that takes no input (a tooltip, the message
  // pane) leaves the frame its tooltips.
  ZVDialog* over = panel.ZVDialog_Linux();
  over->AcceptsInput(false);
  EXPECT_EQ(HitAt(frame, 230, 155), 7005);
  over->AcceptsInput(true);
  over->SetFlags(FLAG_DLG_HIDDEN);
  EXPECT_EQ(HitAt(frame, 230, 155), 7005);
}

// A game in play on the fixture's level: units answer tooltips.
class UnitTooltipTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    GameController::SetInstance(new GameController());
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    GameController* game = GameController::Instance();
    for (auto s : {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING,
                   GameController::STATE_PLAYING}) {
      game->SetGameState(s);
      game->EnterPendingState();
    }
  }
  void TearDown() override {
    sgLastTTipUnit = 0;
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
  }
  // The game view's procedure shows the unit's tooltip, as after a hit.
  static bool Show(GenUnit* unit) {
    ZVTTipProcEntry entry;
    return GameViewMessageBarTTipProc(&entry, 0, 0, TTIP_SHOW, 0, reinterpret_cast<intptr_t>(unit), 0) == 1;
  }
};

// Only the unit shown drops the tooltip, once; a new unit made where the
// shown one was freed is another unit (the same memory, a new identifier).
TEST_F(UnitTooltipTest, OnlyTheUnitShownDropsItsTooltip) {
  GSUnit* shown = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  GSUnit* other = Alloc(GEUNIT_KIND_VEHICLE, kVehicle);
  ASSERT_TRUE(Show(shown));
  EXPECT_FALSE(InvalidateUnitMessageBar(other));
  EXPECT_FALSE(InvalidateUnitMessageBar(nullptr));

  const uint32_t id = shown->GetID();
  shown->Object().mUniqueID = other->GetID() + 1;
  EXPECT_FALSE(InvalidateUnitMessageBar(shown));
  shown->Object().mUniqueID = id;

  EXPECT_TRUE(InvalidateUnitMessageBar(shown));
  EXPECT_FALSE(InvalidateUnitMessageBar(shown));
}

}  // namespace
