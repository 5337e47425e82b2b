/*
 * Drives dialog controllers directly, without a screen, to check which changes they pass on, how
 * they find their unit and level, and how a dialog item leads back to its controller. A change
 * enters through ObjectChanged, is matched against the controller's observed pairs of identifier
 * and kind, and comes out as an UpdateInterface call, which a test subclass writes to a shared
 * log. The fixture installs the global runtime data, dialog manager and game controller before
 * each test and takes them down afterwards, so no test sees another's state.
 */
#include "dialogcontroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blank_dialog_manager.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "interfacefactory.h"
#include "unit_fixture.h"
#include "zvfourcc.h"

namespace {

// A panel that notes every refresh it is asked for.
class NotingController : public DialogController {
 public:
  // The view is null because only notices matter here. The log is borrowed and may be shared by
  // several panels, so it must outlive them.
  NotingController(GenUnit* unit, std::vector<std::string>* log, const char* name)
      : DialogController(nullptr, unit), mLog(log), mName(name) {}
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override {
    // One line per notice: name, identifier, kind, code, value. Unit 17 changing to 9 gives "p17
    // 17 1 <code> 9", with the code in decimal.
    mLog->push_back(mName + " " + std::to_string(id) + " " + std::to_string(type) + " " + std::to_string(code) + " " +
                    std::to_string(value));
  }

 private:
  std::vector<std::string>* mLog;
  std::string mName;
};

// A view that counts the times it is invalidated.
class CountingView : public DialogView {
 public:
  using DialogView::DialogView;
  // Counts only and does not call the base, so nothing is redrawn.
  void Invalidate() override { ++invalidations; }
  int32_t invalidations = 0;
};

class DialogControllerTest : public UnitLevelTest {
 protected:
  // The runtime data must exist before the client level is set through gpRuntimeData; controllers
  // made without a unit take their level from there.
  void SetUp() override {
    UnitLevelTest::SetUp();
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    ZVDialogManager::SetInstance(new BlankDialogManager<ZVDialogManager>(0, nullptr));
    GameController::SetInstance(new GameController());
  }
  // The game controller goes first, while the managers and runtime data set up before it still
  // exist. The maker is cleared because the factory outlives the test.
  void TearDown() override {
    GameController::DeleteInstance();
    DialogViewManager::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    ZVDialogManager::SetInstance(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);  // the world's level
    GE_RuntimeData::DeleteInstance();
    UnitLevelTest::TearDown();
  }
  // Attaches the unit under a fixed identifier, so that tests can write expected pairs and log
  // lines with plain numbers.
  GenUnit* UnitWithID(uint32_t id) {
    auto* unit = new TestUnit(level.get(), GEUNIT_KIND_VEHICLE);
    EXPECT_TRUE(level->AttachUnit(unit, GE_Level::GLOBAL_ID, id));
    EXPECT_EQ(unit->GetID(), id);
    return unit;
  }
};

using Pairs = std::vector<DialogController::ObservedChange>;
Pairs ObservedOf(const DialogController& c) { return Pairs(c.ObservedBegin(), c.ObservedEnd()); }

// A unit's panel hears every change of its own unit and nothing else until
// it subscribes; subscriptions are a set (twice in, once out: gone).
TEST_F(DialogControllerTest, NoticesReachOnlyTheObservedPairs) {
  std::vector<std::string> log;
  NotingController panel17(UnitWithID(17), &log, "p17");
  NotingController panel18(UnitWithID(18), &log, "p18");
  NotingController loose(nullptr, &log, "loose");
  EXPECT_EQ(ObservedOf(panel17), (Pairs{{17, STATE_CHANGE_UNIT}}));
  EXPECT_EQ(ObservedOf(loose), Pairs{});

  // Offers one change to all three panels and returns a copy of what they logged. Clearing first
  // keeps earlier notices out of the result.
  const auto tell = [&](uint32_t id, STATE_CHANGE_OBJECT_TYPE type) {
    log.clear();
    for (DialogController* c : std::initializer_list<DialogController*>{&panel17, &panel18, &loose})
      c->ObjectChanged(id, type, ZVMakeID("HP  "), 9);
    return log;
  };
  const std::string hp = std::to_string(ZVMakeID("HP  "));
  using Log = std::vector<std::string>;
  EXPECT_EQ(tell(17, STATE_CHANGE_UNIT), (Log{"p17 17 1 " + hp + " 9"}));
  // Same identifier, other kind: both halves of the pair must match, so player 17 is not unit 17.
  EXPECT_EQ(tell(17, STATE_CHANGE_PLAYER), Log{});

  loose.StartObserve({17, STATE_CHANGE_PLAYER});
  loose.StartObserve({17, STATE_CHANGE_PLAYER});
  loose.StartObserve({3, STATE_CHANGE_UNIT});
  EXPECT_EQ(tell(17, STATE_CHANGE_PLAYER), (Log{"loose 17 0 " + hp + " 9"}));
  // Ordered by identifier, then kind.
  loose.StartObserve({3, STATE_CHANGE_PLAYER});
  // Player is kind 0 and unit is kind 1, so {3, player} sorts ahead of {3, unit} although it was
  // added later.
  EXPECT_EQ(ObservedOf(loose), (Pairs{{3, STATE_CHANGE_PLAYER}, {3, STATE_CHANGE_UNIT}, {17, STATE_CHANGE_PLAYER}}));
  loose.StopObserve({17, STATE_CHANGE_PLAYER});
  EXPECT_EQ(tell(17, STATE_CHANGE_PLAYER), Log{});
  loose.StopObserve({99, STATE_CHANGE_UNIT});  // never observed
  EXPECT_EQ(ObservedOf(loose), (Pairs{{3, STATE_CHANGE_PLAYER}, {3, STATE_CHANGE_UNIT}}));

  // The pair a panel starts with can be removed like any other, and panel18 keeps its own.
  panel17.StopObserve({17, STATE_CHANGE_UNIT});
  EXPECT_EQ(tell(17, STATE_CHANGE_UNIT), Log{});
  EXPECT_EQ(tell(18, STATE_CHANGE_UNIT), (Log{"p18 18 1 " + hp + " 9"}));
}

// The unit is looked up each time on the level the panel was made on.
TEST_F(DialogControllerTest, GetUnitIsNullOnceTheUnitIsGone) {
  GenUnit* unit = UnitWithID(17);
  DialogController panel(nullptr, unit);
  DialogController loose(nullptr, nullptr);
  EXPECT_EQ(panel.GetLevel(), level.get());
  EXPECT_EQ(panel.GetUnit(), unit);
  EXPECT_EQ(loose.GetUnit(), nullptr);
  // The panel must not hold on to the old pointer: after this the lookup of 17 finds nothing and
  // gives null.
  unit->Dealloc();
  EXPECT_EQ(panel.GetUnit(), nullptr);

  // With no client level, a controller made without a unit has no level either. The level is put
  // back afterwards for the teardown.
  gpRuntimeData->SetClientLevel(nullptr);
  EXPECT_EQ(DialogController(nullptr, nullptr).GetLevel(), nullptr);
  gpRuntimeData->SetClientLevel(level.get());
}

TEST_F(DialogControllerTest, TheDestructorInvalidatesTheView) {
  CountingView view(ZVMakeID("KQ01"));
  auto controller = std::make_unique<DialogController>(&view, nullptr);
  EXPECT_EQ(controller->GetDialogView(), &view);
  EXPECT_EQ(controller->ZVDialog_Linux(), view.ZVDialog_Linux());
  EXPECT_EQ(view.invalidations, 0);
  // The view is still alive here, as it must be, since the controller's destructor calls it.
  controller.reset();
  EXPECT_EQ(view.invalidations, 1);
}

// An item finds the controller registered for its dialog's view; an item
// of a dialog no view wraps, or of a view without a controller, none.
TEST_F(DialogControllerTest, AnItemFindsItsDialogsController) {
  // The maker supplies the controller that CreateDialogView registers for the new view.
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [](uint32_t, DialogView* view, GenUnit* unit, uint32_t) { return new DialogController(view, unit); });
  GameController* game = GameController::Instance();
  DialogView* view = game->CreateDialogView(ZVMakeID("KQ01"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  ASSERT_NE(view, nullptr);
  ZVDialogItem* item = AddTestItem(view->ZVDialog_Linux(), 5, {0, 0, 10, 10});
  EXPECT_EQ(GS_GetItemDialogController(item), game->GetDialogController(view));
  ASSERT_NE(GS_GetItemDialogController(item), nullptr);

  // This view is built directly, not through the game controller, so it wraps a dialog but has no
  // controller registered.
  DialogView unregistered(ZVMakeID("KQ02"));
  EXPECT_EQ(GS_GetItemDialogController(AddTestItem(unregistered.ZVDialog_Linux(), 5, {0, 0, 10, 10})), nullptr);
  ZVDialog bare(0, 0, 10, 10, 0, 0, 0, nullptr);
  EXPECT_EQ(GS_GetItemDialogController(AddTestItem(&bare, 5, {0, 0, 10, 10})), nullptr);
  EXPECT_EQ(GS_GetItemDialogController(nullptr), nullptr);
  game->DeleteAllDialogs();
}

}  // namespace
