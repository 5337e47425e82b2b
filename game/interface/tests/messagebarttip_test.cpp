#include "messagebarttip.h"

#include <gtest/gtest.h>

#include <memory>

#include "../../../vqlib/dialogs/tests/dialog_fixture.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "gs_interfaceservices.h"
#include "gslevel_fixture.h"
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
  for (Proc proc : {&GameViewMessageBarTTipProc}) {
    ZVTTipProcEntry entry;
    EXPECT_EQ(proc(&entry, 0, 0, TTIP_DELAY, 0, 0, 0), 1);
    EXPECT_EQ(proc(&entry, 0, 0, TTIP_PRESS, 0, 0, 0), 1);
    EXPECT_EQ(proc(&entry, 0, 0, 5, 0, 0, 0), 0);
  }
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
