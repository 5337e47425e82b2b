// The hot keys: F1 through the local player's palaces, the number keys
// entering the spells bound to them, and F2 to F8 recalling a unit or a
// view position, each with its modifier rules.

#include "hotkeys.h"

#include <gtest/gtest.h>

#include "keys_fixture.h"
#include "spellscontroller.h"
#include "zvevents.h"

// Named: the shell tests build in batches.
namespace hotkeystest {

constexpr int32_t kF1 = kZVKeyF1, kF2 = kZVKeyF1 + 1, kF3 = kZVKeyF1 + 2, kF4 = kZVKeyF1 + 3;
constexpr int32_t kShift = Keyboard::kShift, kControl = Keyboard::kControl, kAlt = Keyboard::kAlt;
const uint32_t kFl00 = ZVMakeID("Fl00");

class HotKeysTest : public KeysTest {
 protected:
  void TearDown() override {
    SpellsController::ClearSpellTable();
    KeysTest::TearDown();
  }
  static uint32_t ViewMode() { return gGameviewControllerInstance->FindID(0)->GetCursorType(); }
  static void EnterMode(uint32_t mode, int32_t cost) {
    gGameviewControllerInstance->SetRegularViewsCursorType(mode, cost);
  }
  static uint32_t MiniTrack() { return Iso(1)->GetTrack(); }
};

// F1 steps through the player's standing palaces in list order and wraps;
// without a palace selected it goes back to the one it reached last, or
// to the first when that one is gone.
TEST_F(HotKeysTest, F1StepsThroughOwnPalacesAndRemembersTheLast) {
  GSUnit* a = Palace(0, {100, 100});
  GSUnit* enemy = Palace(1, {200, 100});
  GSUnit* b = Palace(0, {300, 100});
  GSUnit* ruin = Palace(0, {400, 100});
  ruin->MarkAsDead();
  Alloc(GEUNIT_KIND_BUILDING, kBuilding, 0, {500, 100});
  GSUnit* c = Palace(0, {500, 300});

  EnterMode(kFl00, 30);
  EXPECT_TRUE(Press(kF1));
  EXPECT_EQ(Selected(), a);
  EXPECT_EQ(ViewMode(), kSele);
  for (GSUnit* next : {b, c, a, b}) {
    EXPECT_TRUE(Press(kF1));
    EXPECT_EQ(Selected(), next);
  }
  Game()->UnitDeselected();
  EXPECT_TRUE(Press(kF1));
  EXPECT_EQ(Selected(), b) << "the one reached last";

  Game()->UnitSelected(enemy, false);
  EXPECT_TRUE(Press(kF1));
  EXPECT_EQ(Selected(), b) << "the next own palace after a selected one of the kind";

  Game()->UnitDeselected();
  b->Dealloc();
  EXPECT_TRUE(Press(kF1));
  EXPECT_EQ(Selected(), a);
}

// Shift also centres the main view, alt lets the mini view follow; other
// modifiers use the key and do nothing.
TEST_F(HotKeysTest, F1Modifiers) {
  GSUnit* palace = Palace(0, {420, 380});
  GSUnit* other = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {100, 100});
  struct Case {
    int32_t modifiers;
    bool selects, centres, tracks;
  };
  const Case cases[] = {
      {0, true, false, false},        {kShift, true, true, false}, {kAlt, true, false, true},
      {kControl, false, false, false}, {kShift | kAlt, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifiers);
    Game()->UnitDeselected();
    const LongPoint centred = MainCentredOn({420, 380});
    gGameviewControllerInstance->SetTrack(other, GameviewController::GAMEVIEW_MINI);
    EXPECT_TRUE(Press(kF1, c.modifiers));
    EXPECT_EQ(Selected() == palace, c.selects);
    EXPECT_EQ(MainPos() == centred, c.centres);
    EXPECT_EQ(MiniTrack() == palace->GetID(), c.tracks);
  }
}

// Control and a number key binds the spell being aimed; the key alone then
// enters it with the table's price when the player can cast it. Other
// bindings and modifiers use the key without effect.
TEST_F(HotKeysTest, NumberKeysBindAndEnterSpells) {
  SpellsController::SetSpellEntry({ZVMakeID("Sp12"), ZVMakeID("ABw "), 0, 75});
  SpellsController::SetSpellEntry({ZVMakeID("Sp13"), ZVMakeID("ABw "), 9, 60});
  GS_Cursor* cursor = GS_Cursor::Instance();
  auto bind = [&](uint32_t mode, int32_t key) {
    cursor->SetToTemplate(mode, false);
    EXPECT_TRUE(Press(key, kControl));
    cursor->SetToTemplate(kSele, false);
  };
  bind(ZVMakeID("Sp12"), '1');
  bind(ZVMakeID("Sp13"), '3');
  bind(kSele, '2');  // no spell being aimed: "2" keeps its placeholder

  struct Case {
    int32_t key, modifiers;
    uint32_t mode;
    int32_t cost;
  };
  const Case cases[] = {
      {'0', 0, kSele, 0},    // a placeholder
      {'2', 0, kSele, 0},    // still its placeholder
      {'3', 0, kSele, 0},    // cannot be cast yet
      {'1', kShift, kSele, 0},
      {'1', 0, ZVMakeID("Sp12"), 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<char>(c.key) << " " << c.modifiers);
    EnterMode(kSele, 0);
    EXPECT_TRUE(Press(c.key, c.modifiers));
    EXPECT_EQ(ViewMode(), c.mode);
    EXPECT_EQ(cursor->GetCost(), c.cost);
  }
}

// Control and F2 without a selection binds the main view's position; F2
// goes back there. Unbound, F2 is no key of the hot keys.
TEST_F(HotKeysTest, FastKeyBindsAndRecallsTheViewPosition) {
  EXPECT_FALSE(Press(kF2));
  Iso(0)->ForceViewPos(300, 100);
  const LongPoint bound = Iso(0)->ViewPos();
  EXPECT_TRUE(Press(kF2, kControl));
  Iso(0)->ForceViewPos(20, 10);
  ASSERT_NE(MainPos(), bound);
  EXPECT_TRUE(Press(kF2));
  EXPECT_EQ(MainPos(), bound);
}

// A key bound to a unit selects it again even dead, unless it is a
// destroyed building; the views go back to selection either way. Once the
// unit is gone the key is no hot key any more.
TEST_F(HotKeysTest, FastKeyRecallsUnits) {
  GSUnit* hero = Selectable(GEUNIT_KIND_VEHICLE, kVehicle, 0, {420, 380});
  GSUnit* tower = Palace(0, {200, 200});
  GSUnit* other = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, {100, 100});
  Game()->UnitSelected(hero, false);
  EXPECT_TRUE(Press(kF3, kControl));
  Game()->UnitSelected(tower, false);
  EXPECT_TRUE(Press(kF4, kControl));
  hero->MarkAsDead();
  tower->MarkAsDead();

  struct Case {
    int32_t key, modifiers;
    GenUnit* selected;
    bool centres, tracks;
    uint32_t mode;
  };
  const Case cases[] = {
      {kF3, 0, hero, false, false, kSele},
      {kF3, kShift, hero, true, false, kSele},
      {kF3, kAlt, hero, false, true, kSele},
      {kF3, kControl | kShift, nullptr, false, false, kFl00},
      {kF4, 0, nullptr, false, false, kSele},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
    Game()->UnitDeselected();
    EnterMode(kFl00, 30);
    const LongPoint centred = MainCentredOn({420, 380});
    gGameviewControllerInstance->SetTrack(other, GameviewController::GAMEVIEW_MINI);
    EXPECT_TRUE(Press(c.key, c.modifiers));
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(MainPos() == centred, c.centres);
    EXPECT_EQ(MiniTrack() == hero->GetID(), c.tracks);
    EXPECT_EQ(ViewMode(), c.mode);
  }

  hero->Dealloc();
  EXPECT_FALSE(Press(kF3));
  EXPECT_EQ(Keyboard::Instance()->GetKey(), kF3);
}

TEST_F(HotKeysTest, KeysOfNoListAnswerNothing) {
  for (int32_t key : {int32_t{'q'}, kZVKeyF1 + 8, int32_t{kZVKeyHome}, kF2, kZVKeyF1 + 7}) {
    EXPECT_EQ(HotKeyManager::Instance()->RouteKeyPress(key, 0, 0, 0), 0) << key;
  }
}

TEST(HotKeyList, EachBindingFormClearsTheOther) {
  FastHotKeyList list;
  EXPECT_EQ(list.DecodeKey(kF2), ZVMakeID("HK00"));
  EXPECT_EQ(list.DecodeKey(kZVKeyF1 + 7), ZVMakeID("HK06"));
  list.ModifyHotKey(kF2, LongPoint{5, 6});
  EXPECT_EQ(list.DecodeKey(kF2), 0u);
  EXPECT_EQ(list.DecodeKeyLocation(kF2), (LongPoint{5, 6}));
  list.ModifyHotKey(kF2, 77u);
  EXPECT_EQ(list.DecodeKey(kF2), 77u);
  EXPECT_EQ(list.DecodeKeyLocation(kF2), (LongPoint{-1, -1}));
  list.DeleteHotKey(kF2);
  EXPECT_EQ(list.DecodeKey(kF2), 0u);
  SpellHotKeyList spells;
  EXPECT_EQ(spells.DecodeKey('0'), 0x32464B48u);
  EXPECT_EQ(spells.DecodeKey('9'), ZVMakeID("HKFB"));
}

}  // namespace hotkeystest
