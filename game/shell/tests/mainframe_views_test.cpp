// The main frame's controls of the game views: the mini view's target
// kinds and cycling, and the main view's zoom.

#include <gtest/gtest.h>

#include <vector>

#include "dialogcontroller.h"
#include "gameviews_fixture.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"

namespace {

constexpr ZVLRect kButton{0, 200, 10, 210};

class MainFrameViewsTest : public GameViewsTest {
 protected:
  void SetUp() override {
    GameViewsTest::SetUp();
    if (HasFatalFailure()) return;
    Frame({{2003, kMainRect}, {2002, kMiniRect}, {2001, kMapRect}, {1009, kButton}, {1012, kButton}, {1013, kButton},
           {1014, kButton}, {1015, kButton}, {1016, kButton}, {1021, kButton}, {8734, kButton}});
    ASSERT_NE(MakeViews(), nullptr);
    mini = gGameviewControllerInstance->FindID(1);
    ASSERT_NE(mini, nullptr);
  }
  void TearDown() override {
    sgMiniviewCycleRate = 0;
    GameViewsTest::TearDown();
  }
  DialogView& View() { return frame->Frame(); }
  bool Disabled(int32_t item) { return View().FindID(item)->IsDisabled(); }
  void Press(MainFrameController& c, int32_t item, bool checked) {
    View().SendItemMessage(item, DLGMSG_SET_CHECK, checked ? 1 : 0, 0);
    EXPECT_EQ(c.ButtonPressed(item), 0);
  }

  GSGameView* mini = nullptr;
};

// Next, previous and cycling can be used while any target kind is on.
TEST_F(MainFrameViewsTest, TargetKindsSetTheModeBitsAndEnableCycling) {
  mini->SetCycleFlags(0);
  MainFrameController c(&View(), nullptr);
  struct Step {
    int32_t item;
    bool checked;
    uint32_t bits;
  };
  const Step steps[] = {{1013, true, 1}, {1014, true, 3}, {1013, false, 2}, {1014, false, 0},
                        {1015, true, 4}, {1021, true, 12}, {1015, false, 8}, {1021, false, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.item << " " << s.checked);
    Press(c, s.item, s.checked);
    EXPECT_EQ(mini->GetCycleFlags(), s.bits);
    for (int32_t item : {1016, 1009, 1012}) EXPECT_EQ(Disabled(item), s.bits == 0) << item;
  }
  Press(c, 1016, true);
  EXPECT_TRUE(mini->IsCycling());
  Press(c, 1016, false);
  EXPECT_FALSE(mini->IsCycling());
}

// A new game's mini view follows no kind yet: its buttons start disabled.
TEST_F(MainFrameViewsTest, NewViewsWithoutTargetKindsStartWithCyclingDisabled) {
  MainFrameController c(&View(), nullptr);
  c.InitGameViewControls();
  GSGameView* fresh = gGameviewControllerInstance->FindID(1);
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->GetCycleFlags(), 0u);
  for (int32_t item : {1013, 1014, 1015}) EXPECT_EQ(View().SendItemMessage(item, DLGMSG_GET_CHECK, 0, 0), 0) << item;
  for (int32_t item : {1016, 1009, 1012}) EXPECT_TRUE(Disabled(item)) << item;
}

TEST_F(MainFrameViewsTest, ZoomSwitchesTheMainViewBetweenFullAndHalfScale) {
  MainFrameController c(&View(), nullptr);
  ASSERT_EQ(Iso(0)->GetViewScale(), 1.0f);
  c.ButtonPressed(8734);
  EXPECT_EQ(Iso(0)->GetViewScale(), 0.5f);
  c.ButtonPressed(8734);
  EXPECT_EQ(Iso(0)->GetViewScale(), 1.0f);
}

// A cycle rate of 0 means no automatic cycling: ticks go by without a
// step (nor a division by zero).
TEST_F(MainFrameViewsTest, CycleRateZeroNeverCycles) {
  mini->SetCycleFlags(GSGameView::kCycleHeroes);
  mini->StartCycling();
  MainFrameController c(&View(), nullptr);
  sgMiniviewCycleRate = 0;
  const uint32_t tracked = mini->GetTrackedUnit();
  for (uint32_t tick : {50u, 100u, 5000u}) c.ObjectChanged(0, STATE_CHANGE_PLAYER, ATTRIB_SC_FRAME_TICK, tick);
  EXPECT_EQ(mini->GetTrackedUnit(), tracked);
  EXPECT_TRUE(mini->IsCycling());
}

}  // namespace
