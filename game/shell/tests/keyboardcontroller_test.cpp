// The in-game keys: game speed, the attack flag on Space, the message flag
// removal, scrolling, the view jump to the last sound heard everywhere,
// the chat line, leaving a cursor mode, and the hand-over of every other
// key to the hot keys while playing; and the dialogs' hot-key map.

#include "keyboardcontroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gsnetworkdata.h"
#include "keys_fixture.h"
#include "obj_container.h"
#include "zvevents.h"

// Named: the shell tests build in batches.
namespace keyboardtest {

using GC = GameController;

TEST(KeyboardControllerMap, LaterValueWinsAndUnknownKeysMapToNothing) {
  KeyboardControllerIMP map;
  EXPECT_EQ(map.MapHotkey(kZVKeyHome), 0);
  map.AddHotkey(kZVKeyHome, 8000);
  map.AddHotkey(kZVKeyHome, 8004);
  map.AddHotkey(kZVKeyEnd, 8001);
  EXPECT_EQ(map.MapHotkey(kZVKeyHome), 8004);
  map.RemoveHotkey(kZVKeyHome);
  map.RemoveHotkey('x');
  EXPECT_EQ(map.MapHotkey(kZVKeyHome), 0);
  EXPECT_EQ(map.MapHotkey(kZVKeyEnd), 8001);
}

class KeyboardKeysTest : public KeysTest {
 protected:
  void TearDown() override {
    manager->SetTimePerFrame(gTimePerFrame);
    GSNetworkData::Instance()->SetPlayMode(0);
    ClearLastGlobalUnitSoundID();
    gScrollSpeedCurrent = 32;
    gAttackReward = 0;
    KeysTest::TearDown();
  }
  // The attack flags on the unit, by owner.
  std::vector<int32_t> AttackFlagOwners(GenUnit* unit) {
    std::vector<int32_t> owners;
    RWTValOrderedVector<uint32_t> ids;
    unit->UnitContainers().FindObjType(ZVMakeID("ARA2"), 1, &ids);
    for (size_t i = 0; i < ids.entries(); ++i) owners.push_back(level->FindUnitID(ids[i])->GetPlayer());
    return owners;
  }
};

TEST_F(KeyboardKeysTest, NoKeyDoesNothing) {
  Keyboard::Instance()->SetKey(0, Keyboard::kShift);
  KeyboardController::Instance()->ProcessTacticalKeys(gpRuntimeData);
  EXPECT_EQ(Keyboard::Instance()->GetModifiers(), Keyboard::kShift);
}

// The speed keys step through the frame times and stop at either end; a
// time off the table becomes 50; a replay keeps its pace.
TEST_F(KeyboardKeysTest, SpeedKeys) {
  struct Case {
    int32_t key, before, playMode, after;
  };
  const Case cases[] = {
      {'<', 250, 0, 250}, {'>', 10, 0, 10},  {'<', 60, 0, 50},  {'>', 60, 0, 50},
      {'<', 50, 0, 85},   {'>', 50, 0, 40},  {'<', 10, 0, 20},  {'<', 50, 2, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<char>(c.key) << " at " << c.before << " mode " << c.playMode);
    GSNetworkData::Instance()->SetPlayMode(c.playMode);
    manager->SetTimePerFrame(c.before);
    EXPECT_TRUE(Press(c.key));
    EXPECT_EQ(manager->GetTimePerFrame(), c.after);
  }
}

TEST_F(KeyboardKeysTest, ArrowsScrollTheMainViewByTheScrollSpeed) {
  gScrollSpeedCurrent = 24;
  struct Case {
    int32_t key, dx, dy;
  };
  for (const Case& c : {Case{kZVKeyRight, 24, 0}, Case{kZVKeyLeft, -24, 0}, Case{kZVKeyDown, 0, 24},
                        Case{kZVKeyUp, 0, -24}}) {
    SCOPED_TRACE(c.key);
    gGameviewControllerInstance->Center(ZVPoint{320, 320}, GameviewController::GAMEVIEW_MAIN);
    const LongPoint before = MainPos(), mini = Iso(1)->ViewPos();
    EXPECT_TRUE(Press(c.key));
    EXPECT_EQ(MainPos().x - before.x, c.dx);
    EXPECT_EQ(MainPos().y - before.y, c.dy);
    EXPECT_EQ(Iso(1)->ViewPos(), mini);
  }
}

// Backspace brings the main view to the unit last heard everywhere; when
// that unit is gone the view stays.
TEST_F(KeyboardKeysTest, BackspaceCentresOnTheLastGlobalSound) {
  GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 1, {400, 352});
  SetLastGlobalUnitSoundID(unit->GetID());
  const LongPoint centred = MainCentredOn({400, 352});
  ASSERT_NE(MainPos(), centred);
  EXPECT_TRUE(Press(8));
  EXPECT_EQ(MainPos(), centred);

  unit->Dealloc();
  MoveMainAway();
  const LongPoint before = MainPos();
  EXPECT_TRUE(Press(8));
  EXPECT_EQ(MainPos(), before);
}

// Space puts the local player's attack flag on the selected enemy, a
// second Space takes it off again (also when another player's flag came
// first), and without the gold for the reward nothing happens.
TEST_F(KeyboardKeysTest, SpaceTogglesTheAttackFlagOnTheSelectedEnemy) {
  // A flag type with a panel, so the new flag can be selected.
  AddTestUnitDesc(ZVMakeID("ARA2"), "Flag_Attack", GEDESC_UNIT_ALT);
  auto* flagPart = new VehicleDesc;
  flagPart->dialogID = kPanel;
  gpUnitTypeList->Find(ZVMakeID("ARA2"))->SetGamePart(flagPart);
  gAttackReward = 200;
  GSUnit* enemy = Selectable(GEUNIT_KIND_VEHICLE, kVehicle, 1, {320, 320});
  GenUnit* strangers = level->AllocUnit(4, ZVMakeID("ARA2"), 0, 0, ZVPoint{320, 320}, 2, 0);
  enemy->UnitContainers().Add(strangers, enemy, 1);
  Game()->UnitSelected(enemy, false);

  RunFrame([] { EXPECT_TRUE(Press(' ')); });
  RunFrame();
  EXPECT_EQ(AttackFlagOwners(enemy), (std::vector<int32_t>{2, 0}));

  // The new flag is selected now: it stands for the unit it marks.
  GenUnit* own = Selected();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetType(), 4);
  // The flag carries its reward: taking it off asks first.
  Game()->mKeepChanges = true;
  RunFrame([] { EXPECT_TRUE(Press(' ')); });
  RunFrame();
  EXPECT_EQ(AttackFlagOwners(enemy), (std::vector<int32_t>{2, 0}));
  std::vector<GenUnit*> confirming;
  for (const GSDialogRequest& r : Game()->mOpenRequests)
    if (r.dialogID == ZVMakeID("KQ62")) confirming.push_back(r.unit);
  EXPECT_EQ(confirming, std::vector<GenUnit*>{own});
  // Without a reward it goes at once.
  own->Attributes().Insert(ATTRIB_RewardCost, 0);
  ASSERT_EQ(own->GetAttribDef(ATTRIB_RewardCost, -1), 0);
  Game()->UnitSelected(enemy, false);
  RunFrame([] { EXPECT_TRUE(Press(' ')); });
  RunFrame();
  EXPECT_EQ(AttackFlagOwners(enemy), std::vector<int32_t>{2});

  Player(0)->Spend(ATTRIB_TotalGold, Player(0)->Balance(ATTRIB_TotalGold) - 199);
  Game()->UnitSelected(enemy, false);
  RunFrame([] { EXPECT_TRUE(Press(' ')); });
  RunFrame();
  EXPECT_EQ(AttackFlagOwners(enemy), std::vector<int32_t>{2});

  // The player's own unit is no target; nothing selected, none either.
  Player(0)->Earn(ATTRIB_TotalGold, kGold);
  GenUnit* ownUnit = Selectable(GEUNIT_KIND_VEHICLE, kVehicle, 0);
  for (GenUnit* own : {ownUnit, static_cast<GenUnit*>(nullptr)}) {
    if (own != nullptr)
      Game()->UnitSelected(own, false);
    else
      Game()->UnitDeselected();
    RunFrame([] { EXPECT_TRUE(Press(' ')); });
    RunFrame();
    EXPECT_EQ(AttackFlagOwners(enemy), std::vector<int32_t>{2});
    if (own != nullptr) {
      EXPECT_EQ(AttackFlagOwners(own), std::vector<int32_t>{});
    }
  }
}

// The grave accent (or tilde) takes the selected message flag off the map,
// else the one the mini view follows, with the removal sound for this
// machine only.
TEST_F(KeyboardKeysTest, GraveRemovesTheChosenMessageFlag) {
  struct Case {
    const char* what;
    int32_t key;
    bool select, track;
    bool removed;
  };
  const Case cases[] = {
      {"selected", '`', true, false, true},
      {"followed by the mini view", '~', false, true, true},
      {"neither", '`', false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GSUnit* flag = Alloc(kMessageKind, kMessage, -1, {320, 320});
    const uint32_t id = flag->GetID();
    Game()->UnitDeselected();
    if (c.select) flag->Select(true, true);
    GSUnit* other = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {200, 200});
    gGameviewControllerInstance->SetTrack(c.track ? static_cast<GenUnit*>(flag) : other,
                                          GameviewController::GAMEVIEW_MINI);
    sounds->played.clear();
    RunFrame([&] { EXPECT_TRUE(Press(c.key)); });
    RunFrame();
    EXPECT_EQ(level->FindUnitID(id) == nullptr, c.removed);
    EXPECT_EQ(sounds->played, c.removed ? std::vector<std::string>{"ME01 EBE0 local"} : std::vector<std::string>{});
    if (GenUnit* left = level->FindUnitID(id)) static_cast<GSUnit*>(left)->Dealloc();
  }
}

// The quotation mark: the voice of the first selected mobile unit, else of
// the first selected building, for this machine only.
TEST_F(KeyboardKeysTest, QuoteSpeaksForTheSelection) {
  AddTestUnitDesc(ZVMakeID("AVq1"), "unit", GEDESC_UNIT_ALT).mDefaultSoundID = ZVMakeID("SNDv");
  AddTestUnitDesc(ZVMakeID("ABq1"), "unit").mDefaultSoundID = ZVMakeID("SNDb");
  GSUnit* building = Alloc(GEUNIT_KIND_BUILDING, ZVMakeID("ABq1"), 0);
  GSUnit* vehicle = Alloc(GEUNIT_KIND_VEHICLE, ZVMakeID("AVq1"), 0);
  building->Select(true, true);
  EXPECT_TRUE(Press('"'));
  vehicle->Select(true, true);
  EXPECT_TRUE(Press('"'));
  EXPECT_EQ(sounds->played, (std::vector<std::string>{"SNDb EG01 local", "SNDv EG01 local"}));
}

// Return opens the chat line while playing and the cursor holds no mouse.
TEST_F(KeyboardKeysTest, ReturnOpensTheChatLine) {
  struct Case {
    GC::GAME_STATE state;
    int32_t tracking;
    bool opens;
  };
  for (const Case& c : {Case{GC::STATE_PLAYING, 0, true}, Case{GC::STATE_PLAYING, INT32_MIN, false},
                        Case{GC::STATE_PAUSED, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.tracking);
    Game()->SetGameState(c.state);
    Game()->EnterPendingState();
    GS_Cursor::Instance()->SetTrackingState(c.tracking);
    opened.clear();
    EXPECT_TRUE(Press(13));
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{"KQ65"} : std::vector<std::string>{});
    GS_Cursor::Instance()->SetTrackingState(0);
  }
}

// The keypad period leaves a priced mode for selection, but not while the
// mode holds the mouse.
TEST_F(KeyboardKeysTest, KeypadPeriodLeavesTheModeUnlessTracking) {
  for (int32_t tracking : {0, INT32_MIN}) {
    SCOPED_TRACE(tracking);
    gGameviewControllerInstance->SetRegularViewsCursorType(ZVMakeID("Fl00"), 40);
    GS_Cursor::Instance()->SetTrackingState(tracking);
    EXPECT_TRUE(Press(kZVKeyKPPeriod));
    const bool left = tracking == 0;
    EXPECT_EQ(gGameviewControllerInstance->FindID(0)->GetCursorType(), left ? kSele : ZVMakeID("Fl00"));
    EXPECT_EQ(GS_Cursor::Instance()->GetCost(), left ? 0 : 40);
    GS_Cursor::Instance()->SetTrackingState(0);
  }
}

// Every other key goes to the hot keys, and only while playing; a key they
// use is cleared, one they do not stays for later readers of the pass.
TEST_F(KeyboardKeysTest, OtherKeysGoToTheHotKeysOnlyWhilePlaying) {
  GSUnit* palace = Palace(0);
  struct Case {
    GC::GAME_STATE state;
    int32_t key;
    bool used, selects;
  };
  const Case cases[] = {
      {GC::STATE_PAUSED, kZVKeyF1, false, false},
      {GC::STATE_PLAYING, 'q', false, false},
      {GC::STATE_PLAYING, kZVKeyF1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.key);
    Game()->SetGameState(c.state);
    Game()->EnterPendingState();
    Game()->UnitDeselected();
    EXPECT_EQ(Press(c.key, Keyboard::kShift), c.used);
    if (!c.used) {
      EXPECT_EQ(Keyboard::Instance()->GetKey(), c.key);
      EXPECT_EQ(Keyboard::Instance()->GetModifiers(), Keyboard::kShift);
    }
    EXPECT_EQ(Selected() == palace, c.selects);
  }
}

}  // namespace keyboardtest
