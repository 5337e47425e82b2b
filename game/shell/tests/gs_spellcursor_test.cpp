// Spell aiming: what each spell mode may target, the cursor state and the
// cast or refusal on a press in the main view or from the unit panel, and
// the wizard ranges on the mini-map while a wizard spell is aimed.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cursormodes_fixture.h"
#include "feed_recorder.h"
#include "gameviews_fixture.h"
#include "gs_commandmessages.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_interfaceservices.h"
#include "gs_player.h"
#include "zvevents.h"

namespace spellcursor_test {

constexpr uint32_t Id(const char* s) { return ZVMakeID(s[0], s[1], s[2], s[3]); }

// Units beyond this x lie outside every wizard's range.
constexpr int32_t kRangeEdge = 320;
bool gRangeOn = true;  // false: nothing is in range

class SpellCursorTest : public GameViewsTest {
 protected:
  static constexpr int32_t kGold = 100;

  void SetUp() override {
    GameViewsTest::SetUp();
    ASSERT_NE(MakeViews(), nullptr);
    // A controller of the test's own, taken to the playing state.
    GameController::SetInstance(new GameController);
    gc = GameController::Instance();
    gc->SetLocalPlayer(0);
    for (auto s : {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING, GameController::STATE_PLAYING}) {
      gc->SetGameState(s);
      gc->EnterPendingState();
    }
    gc->mStrings[34] = ZVString("too poor");
    gc->mStrings[40] = ZVString("out of range");
    static_cast<GS_Player*>(level->GetPlayer(0))->Earn(ATTRIB_TotalGold, kGold);
    gRangeOn = true;
    SetSpellWithinBoundsStandIn([](ZVPoint p, int32_t player) { return gRangeOn && player == 0 && p.x < kRangeEdge; });
    cursor = GS_Cursor::Instance();
    main = gGameviewControllerInstance->FindID(0);
    ASSERT_NE(main, nullptr);
    MSFlush();
    feed = std::make_unique<FeedRecorder>(0);
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    feed.reset();
    SetSpellWithinBoundsStandIn(nullptr);
    ZVInput_SetTestState(nullptr);
    MSFlush();
    GameViewsTest::TearDown();
    GameController::DeleteInstance();
  }

  // The view aims the spell (the main view unless told), its price on the
  // cursor.
  void Aim(const char* spell, int32_t cost, GSGameView* view = nullptr) {
    if (view == nullptr) view = main;
    view->SetCursorType(Id(spell));
    cursor->SetCost(cost);
    cursor->SetToTemplate(Id(spell), false);
    cursor->Poll(view);
  }
  GSUnit* Vehicle(ZVPoint at = {96, 96}) {
    GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 0, at);
    unit->Attributes().Insert(ATTRIB_MaxHP, 10);
    unit->Attributes().Insert(ATTRIB_HP, 5);
    return unit;
  }
  // A standing building (one without a script agent is a ruin).
  GSUnit* Building() {
    GSUnit* unit = Alloc(GEUNIT_KIND_BUILDING, kBuilding, 0);
    unit->Attributes().Insert(ATTRIB_AgentID, 1);
    return unit;
  }
  // A display point of a view and the world point it shows.
  struct Spot {
    int32_t x, y;
    ZVPoint world;
  };
  // The first display point, scanning the view's rows, whose world point
  // passes the test; the main view unless told.
  template <typename Test>
  Spot FindSpot(Test test, GSGameView* in = nullptr) {
    GameView* view = (in != nullptr ? in : main)->GetGameView();
    const ZVLRect& r = view->ViewArea();
    for (int32_t y = r.top + 2; y < r.bottom - 2; y += 2)
      for (int32_t x = r.left + 2; x < r.right - 2; x += 2) {
        const LongPoint v = view->DisplayPtToViewPt(x, y);
        const ZVPoint w = view->ViewToWorld2D(v.x, v.y);
        if (test(w)) return {x, y, w};
      }
    ADD_FAILURE() << "no such point in the view";
    return {-1, -1, {}};
  }
  void RevealCellOf(ZVPoint w, bool on) {
    const ZVLRect cell{w.x / 32, w.y / 32, w.x / 32 + 1, w.y / 32 + 1};
    level->GetMap()->RevealRectCells(&cell, 1, on);
  }
  static void Press(int32_t kind, int32_t x, int32_t y) { ZVMouse_AddToBuffer(kind, 0, x, y); }
  // The spells sent: the caster's marks on the map, where they stand.
  std::vector<ZVPoint> Casts() {
    std::vector<ZVPoint> at;
    for (uint32_t id : Members(GE_Level::kAllUnitsListID)) {
      GenUnit* u = level->FindUnitID(id);
      if (u != nullptr && u->GetDescID() == kSpell) at.push_back(u->GetPos2D());
    }
    return at;
  }
  // The refusals shown in the message box, by their text.
  static std::vector<std::string> Told() {
    std::vector<std::string> told;
    for (const std::string& e : GS_SeamCallLog())
      if (e.rfind("FeedText", 0) == 0) told.push_back(e);
    return told;
  }
  static std::string Feed(const char* text) { return std::string("FeedText ") + text + "\r"; }

  GameController* gc = nullptr;
  GS_Cursor* cursor = nullptr;
  GSGameView* main = nullptr;
  std::unique_ptr<FeedRecorder> feed;
};

// Every spell's unit rule over the kinds of unit that tell the rules apart.
TEST_F(SpellCursorTest, UnitRulesOfEverySpell) {
  GSUnit* wounded = Vehicle();
  GSUnit* whole = Vehicle();
  whole->Attributes().Insert(ATTRIB_HP, 10);
  GSUnit* dead = Vehicle();
  dead->Object().mFlags |= GEUNIT_DEAD;
  GSUnit* far = Vehicle({480, 96});
  GSUnit* building = Building();
  GSUnit* child = Vehicle();
  child->SetParentID(building->GetID());
  GSUnit* barred = Vehicle();
  barred->Attributes().Insert(ATTRIB_NotSpellTarget, 1);
  GSUnit* invisible = Vehicle();
  invisible->Attributes().Insert(ATTRIB_HasEffectInvisibility, 1);
  GSUnit* blessed = Vehicle();
  blessed->Attributes().Insert(ATTRIB_HasEffectBlessing, 1);
  GSUnit* warded = Building();
  warded->Attributes().Insert(ATTRIB_HasEffectAntiMagic, 1);
  GSUnit* flag = Alloc(4, kFlag, 0);
  GSUnit* unseen = Alloc(GEUNIT_KIND_VEHICLE, kVehicle, 1, {480, 480});
  unseen->UpdateState();
  ASSERT_EQ(unseen->GetVisibilityPercentage(0), 0);
  ASSERT_NE(wounded->GetVisibilityPercentage(0), 0);

  struct Case {
    const char* spell;
    GenUnit* unit;
    bool valid;
  };
  const Case cases[] = {
      {"Sp10", wounded, false},  // a point spell that takes no unit
      {"Sp14", wounded, true},    {"Sp14", invisible, true}, {"Sp14", far, false},    {"Sp14", unseen, false},
      {"Sp29", building, true},   {"Sp31", far, false},
      {"Sp11", wounded, true},    {"Sp11", far, false},      {"Sp11", building, false}, {"Sp11", invisible, false},
      {"Sp12", building, true},   {"Sp12", flag, false},     {"Sp12", invisible, false}, {"Sp12", far, false},
      {"Sp12", warded, true},     {"Sp13", warded, false},   {"Sp13", building, true},
      {"Sp16", wounded, true},    {"Sp16", whole, false},    {"Sp22", whole, false},    {"Sp22", dead, false},
      {"Sp16", far, true},  // the healing spells have no range
      {"Sp17", blessed, false},   {"Sp19", blessed, true},   {"Sp17", wounded, true},
      {"Sp18", dead, true},       {"Sp18", wounded, false},  {"Sp27", dead, true},      {"Sp27", building, false},
      {"Sp30", wounded, true},    {"Sp30", building, false}, {"Sp30", child, false},    {"Sp30", barred, false},
      {"Sp30", invisible, false}, {"Sp30", unseen, false},   {"Sp29", child, false},    {"Sp12", barred, false},
      {"Sp15", wounded, false},   {"Sele", wounded, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spell) + " on unit " + std::to_string(c.unit->GetID()));
    EXPECT_EQ(IsValidSpellTarget(Id(c.spell), c.unit), c.valid);
  }
  EXPECT_FALSE(IsValidSpellTarget(Id("Sp30"), nullptr));
}

// The point spells in the main view: the reveal state of the cell under
// the point and the wizards' range decide.
TEST_F(SpellCursorTest, PointRulesFollowRevealAndRange) {
  const Spot spot = FindSpot([](ZVPoint w) { return w.x >= 64 && w.y >= 64 && w.x < 576 && w.y < 576; });
  struct Case {
    const char* spell;
    bool revealed;
    bool inRange;
    bool valid;
  };
  const Case cases[] = {
      {"Sp10", false, true, true},  {"Sp10", true, true, false},  {"Sp10", false, false, false},
      {"Sp14", true, true, true},   {"Sp14", false, true, false}, {"Sp14", true, false, false},
      {"Sp29", true, false, true},  {"Sp29", false, true, false}, {"Sp31", true, false, true},
      {"Sp31", false, true, false},
  };
  GSUnit* stale = Vehicle();  // what the out unit held before
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spell) + (c.revealed ? " revealed" : " hidden") + (c.inRange ? " in range" : ""));
    Aim(c.spell, 0);
    RevealCellOf(spot.world, c.revealed);
    gRangeOn = c.inRange;
    GenUnit* unit = stale;
    EXPECT_EQ(CheckSpellTargetAtPoint(spot.x, spot.y, *cursor, &unit), c.valid);
    EXPECT_EQ(unit, nullptr);  // point spells give no unit
  }
  // Outside the view, nothing is aimed at.
  EXPECT_FALSE(CheckSpellTargetAtPoint(kMainRect.right + 5, 10, *cursor, nullptr));
}

// A point of the view beyond the map's edge has no cell: not revealed,
// whatever the map holds, and never read from the map.
TEST_F(SpellCursorTest, APointOffTheMapIsNotRevealed) {
  level->GetMap()->RevealRectCells(nullptr, 0xFF, true);
  Aim("Sp29", 0);
  const Spot on = FindSpot([](ZVPoint w) { return w.x >= 0 && w.y >= 0 && w.x < 640 && w.y < 640; });
  EXPECT_TRUE(IsViewPointRevealed(main->GetGameView(), on.x, on.y));
  // Past each edge of the map.
  const LongPoint beyond[] = {{-4000, -4000}, {4000, 4000}, {-4000, 4000}, {4000, -4000}};
  for (const LongPoint& at : beyond) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    main->GetGameView()->ForceViewPos(at.x, at.y);
    const Spot off = FindSpot([](ZVPoint w) { return w.x < 0 || w.y < 0 || w.x >= 640 || w.y >= 640; });
    EXPECT_FALSE(IsViewPointRevealed(main->GetGameView(), off.x, off.y));
    EXPECT_FALSE(CheckSpellTargetAtPoint(off.x, off.y, *cursor, nullptr));
  }
}

// A left press casts at the point and the mode stays; presses that are
// refused send nothing and explain only what the player can change.
TEST_F(SpellCursorTest, PressCastsOrRefuses) {
  // The mini-map converts every point of it; the main view of this level
  // has no landscape to pick.
  GSGameView* view = gGameviewControllerInstance->FindID(2);
  const Spot spot =
      FindSpot([](ZVPoint w) { return w.x >= 64 && w.y >= 64 && w.x < kRangeEdge && w.y < 576; }, view);
  RevealCellOf(spot.world, true);
  struct Case {
    const char* spell;
    int32_t cost;
    bool inRange;
    bool casts;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"Sp29", 10, true, true, {}},
      {"Sp14", 10, true, true, {}},
      {"Sp29", kGold + 1, true, false, {Feed("too poor")}},
      {"Sp14", 10, false, false, {Feed("out of range")}},
      {"Sp10", 10, false, false, {Feed("out of range")}},
      {"Sp10", 10, true, false, {}},  // revealed ground: refused without a word
      {"Sp29", 10, false, true, {}},  // no range for the other spells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spell) + " cost " + std::to_string(c.cost) + (c.inRange ? " in range" : ""));
    Aim(c.spell, c.cost, view);
    gRangeOn = c.inRange;
    const size_t before = Casts().size();
    GS_ClearSeamCallLog();
    Press(kZVMouseLeftPress, spot.x, spot.y);
    EXPECT_FALSE(SpellCursorAction(*cursor, false));
    EXPECT_EQ(ZVMouse_QueuedCount(), 0);  // the press was taken
    EXPECT_EQ(Told(), c.told);
    const std::vector<ZVPoint> casts = Casts();
    ASSERT_EQ(casts.size(), before + (c.casts ? 1 : 0));
    if (c.casts) {
      EXPECT_EQ(casts.back(), spot.world);
    }
    EXPECT_EQ(cursor->GetCurrentTemplateID(), Id(c.spell));
  }
  // Nothing pending, or a press outside the view: nothing happens and the
  // press stays for the view it belongs to.
  EXPECT_FALSE(SpellCursorAction(*cursor, false));
  Press(kZVMouseLeftPress, kMapRect.left - 5, kMapRect.top + 5);
  EXPECT_FALSE(SpellCursorAction(*cursor, false));
  EXPECT_EQ(ZVMouse_QueuedCount(), 1);
  MSFlush();
  // The right button ends the mode.
  Press(kZVMouseRightPress, spot.x, spot.y);
  EXPECT_TRUE(SpellCursorAction(*cursor, false));
}

// The state while aiming: 2 when the price is above the treasury, else
// whether the target under the pointer (or the panel's unit) is valid.
TEST_F(SpellCursorTest, StateShowsPriceAndTarget) {
  const Spot spot = FindSpot([](ZVPoint w) { return w.x >= 64 && w.y >= 64 && w.x < kRangeEdge && w.y < 576; });
  RevealCellOf(spot.world, true);
  ZVInputTestState pointer;
  pointer.x = spot.x;
  pointer.y = spot.y;
  ZVInput_SetTestState(&pointer);
  GSUnit* wounded = Vehicle();
  GSUnit* whole = Vehicle();
  whole->Attributes().Insert(ATTRIB_HP, 10);

  struct Case {
    const char* spell;
    int32_t cost;
    uint32_t location;  // 1: over the unit panel
    GenUnit* panelUnit;
    int state;
  };
  const Case cases[] = {
      {"Sp29", 10, 0, nullptr, 0},      {"Sp29", kGold, 0, nullptr, 0}, {"Sp29", kGold + 1, 0, nullptr, 2},
      {"Sp10", 10, 0, nullptr, 1},      {"Sp16", 10, 1, wounded, 0},    {"Sp16", 10, 1, whole, 1},
      {"Sp16", kGold + 1, 1, wounded, 2}, {"Sp16", 10, 1, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spell) + " cost " + std::to_string(c.cost) + " location " +
                 std::to_string(c.location));
    Aim(c.spell, c.cost);
    cursor->SetLocationID(c.location);
    cursor->SetTargetUnitID(c.panelUnit != nullptr ? static_cast<int32_t>(c.panelUnit->GetID()) : 12345);
    EXPECT_EQ(GetSpellCursorState(*cursor), c.state);
  }
}

// The unit panel casts at its unit's position while it holds tracking
// state 1; an invalid unit is refused, out of range with a word for the
// wizard spells.
TEST_F(SpellCursorTest, PanelCastUsesTheUnitsPosition) {
  GSUnit* wounded = Vehicle({100, 200});
  GSUnit* whole = Vehicle();
  whole->Attributes().Insert(ATTRIB_HP, 10);
  GSUnit* far = Vehicle({480, 96});
  struct Case {
    const char* spell;
    GenUnit* unit;
    bool fromPanel;
    bool casts;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"Sp16", wounded, true, true, {}},
      {"Sp16", wounded, false, false, {}},
      {"Sp16", whole, true, false, {}},
      {"Sp11", far, true, false, {Feed("out of range")}},
      {"Sp11", wounded, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spell) + " on unit " + std::to_string(c.unit->GetID()));
    Aim(c.spell, 10);
    cursor->SetTargetUnitID(static_cast<int32_t>(c.unit->GetID()));
    cursor->SetTrackingState(1);
    const size_t before = Casts().size();
    GS_ClearSeamCallLog();
    EXPECT_FALSE(SpellCursorAction(*cursor, c.fromPanel));
    EXPECT_EQ(Told(), c.told);
    const std::vector<ZVPoint> casts = Casts();
    ASSERT_EQ(casts.size(), before + (c.casts ? 1 : 0));
    if (c.casts) {
      EXPECT_EQ(casts.back(), c.unit->GetPos2D());
    }
    EXPECT_EQ(cursor->GetCurrentTemplateID(), Id(c.spell));
  }
}

// Aiming a wizard spell shows the casting ranges on the mini-map; leaving
// it, even for another spell, hides them.
TEST_F(SpellCursorTest, WizardSpellsShowTheRangesWhileAimed) {
  GSOverheadGameView* map = MiniMap();
  ASSERT_NE(map, nullptr);
  const std::pair<const char*, bool> steps[] = {
      {"Sp12", true}, {"Sp14", true}, {"Sp16", false}, {"Sp10", true}, {"Sele", false},
  };
  for (const auto& [mode, shown] : steps) {
    SCOPED_TRACE(mode);
    cursor->SetToTemplate(Id(mode), false);
    EXPECT_EQ(map->ShowWizardSpellRanges(), shown);
  }
}

// Aimed through the main view as the player aims: the unit the view's own
// search finds under the pointer (any hit, even beside the sprite) is
// judged by the spell's unit rule, and a left press sends the spell at it.
// Every point is within the wizards' range here.
class SpellAimTest : public CursorModesTest {
 protected:
  void SetUp() override {
    CursorModesTest::SetUp();
    SetSpellWithinBoundsStandIn([](ZVPoint, int32_t) { return true; });
  }
  void TearDown() override {
    SetSpellWithinBoundsStandIn(nullptr);
    CursorModesTest::TearDown();
  }
};

TEST_F(SpellAimTest, AUnitSpellTakesTheUnitTheViewFindsUnderThePointer) {
  constexpr uint32_t kEnemyHero = ZVMakeID("AVh1");
  constexpr uint32_t kEnemyTower = ZVMakeID("ABt1");
  GSUnit* living = Unit(GEUNIT_KIND_VEHICLE, kEnemyHero, 1, {160, 320});
  GSUnit* dead = Unit(GEUNIT_KIND_VEHICLE, kEnemyHero, 1, {320, 320});
  dead->Object().mFlags |= GEUNIT_DEAD;
  GSUnit* tower = Unit(GEUNIT_KIND_BUILDING, kEnemyTower, 1, {480, 320});
  tower->Attributes().Insert(ATTRIB_AgentID, 7001);  // standing
  struct Case {
    const char* spell;
    GenUnit* unit;
    bool beside;  // within the search margin, off the sprite
    int state;
  };
  const Case cases[] = {
      {"Sp11", living, false, 0}, {"Sp11", dead, false, 1},  {"Sp18", living, false, 1},
      {"Sp18", dead, false, 0},   {"Sp12", tower, true, 0}, {"Sp11", tower, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spell) + " on unit " + std::to_string(c.unit->GetID()) + (c.beside ? " beside" : ""));
    views->SetRegularViewsCursorType(Id(c.spell), 30);
    cursor->SetCost(30);
    // A little off the middle, where the press also converts to a map
    // point.
    ZVPoint p = c.beside ? Beside(c.unit) : At(c.unit);
    p.x += c.beside ? 0 : 3;
    p.y += 3;
    ZVPoint at;
    ASSERT_TRUE(Iso(0)->DisplayToWorld2D(p.x, p.y, &at));
    level->GetMap()->ClipToWorld2D(&at);
    MoveTo(p);
    Pass();
    EXPECT_EQ(cursor->GetCurrentTemplateID(), Id(c.spell));
    EXPECT_EQ(cursor->GetCursorState(), c.state);
    const size_t before = SentOf<PlayerSpellMessage>().size();
    Press(p);
    Pass();
    EXPECT_EQ(ZVMouse_QueuedCount(), 0);
    const std::vector<PlayerSpellMessage*> spells = SentOf<PlayerSpellMessage>();
    ASSERT_EQ(spells.size(), before + (c.state == 0 ? 1 : 0));
    EXPECT_EQ(views->FindID(0)->GetCursorType(), Id(c.spell)) << "the mode stays";
    if (c.state != 0) continue;
    EXPECT_EQ(spells.back()->GetID(), Id(c.spell));
    EXPECT_EQ(spells.back()->GetTargetID(), c.unit->GetID());
    EXPECT_EQ(spells.back()->GetPlayerID(), 0);
    EXPECT_EQ((ZVPoint{spells.back()->GetX(), spells.back()->GetY()}), at);
    EXPECT_EQ(spells.back()->GetCost(), 30);
  }
}

}  // namespace spellcursor_test
