// The selection, mini-map and reward-flag cursor modes: which unit under
// the pointer may be selected, highlighted or flagged, and what a press,
// a double-click or a drag in each mode does, with presses queued as the
// player makes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cursormodes_fixture.h"
#include "game_misc_globals.h"
#include "gameview_fixture.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_cursormodes.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_seamlog.h"
#include "log_capture.h"
#include "obj_container.h"
#include "zvfourcc.h"

namespace cursorselect {
namespace {

// The mode ids do double duty here: the tests compare them with the cursor's current template id
// and with the cursor type stored on a view, so one constant serves both checks.
const uint32_t kSele = ZVMakeID("Sele");
const uint32_t kFl00 = ZVMakeID("Fl00");
const uint32_t kFl01 = ZVMakeID("Fl01");
const uint32_t kHero = ZVMakeID("AVh1");
const uint32_t kOtherHero = ZVMakeID("BVh1");
const uint32_t kServant = ZVMakeID("ARs1");
const uint32_t kCastle = ZVMakeID("ABc1");
const uint32_t kAttackFlag = ZVMakeID("ARA2");
const uint32_t kExploreFlag = ZVMakeID("ARA1");
// Only the top bit is set, which makes this the most negative int32_t. The tests compare the whole
// tracking state with it, so a further bit set in that state would fail them as well.
const int32_t kTracking = static_cast<int32_t>(0x80000000u);
const int32_t kRewardFlagKind = 4;

// What a command names: its type and its unit (0 for none).
struct Command {
  int32_t type;
  uint32_t unit;
  bool operator==(const Command& o) const { return type == o.type && unit == o.unit; }
};

// Adds to the base fixture what flag placing needs: two flag descriptions, two prices and helpers
// for units and display points. The prices are globals that outlive a test, so TearDown puts them
// back to 0 before the base fixture goes.
class CursorSelectTest : public CursorModesTest {
 protected:
  void SetUp() override {
    CursorModesTest::SetUp();
    // Flags are created by description name, and an unknown name places nothing (see the flag
    // creation test), so both names must be registered before any press.
    AddTestUnitDesc(kAttackFlag, "Flag_Attack", GEDESC_UNIT, 0, kSpriteImage);
    AddTestUnitDesc(kExploreFlag, "Flag_Explore", GEDESC_UNIT, 0, kSpriteImage);
    // The two prices differ so that a flag sent with the wrong one is noticed. The gold rows of
    // DoubleClicks depend on the 100: 100 gold is enough, 99 is not.
    gAttackReward = 100;
    gExploreReward = 40;
    // Emptied last, so that nothing the setup above has logged counts in a test.
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    gAttackReward = 0;
    gExploreReward = 0;
    CursorModesTest::TearDown();
  }
  // A unit the views find; buildings stand (they have a script agent).
  GSUnit* Make(int32_t kind, uint32_t type, int32_t player, ZVPoint at = {320, 320}, int32_t descFlags = 0) {
    GSUnit* unit = Unit(kind, type, player, at, descFlags);
    // The agent number only has to be non-zero; adding the unit's id keeps it different for each
    // building. A building whose agent is later set to 0 counts as dead, which FlaggableUnits
    // uses.
    if (kind == GEUNIT_KIND_BUILDING)
      unit->Attributes().Insert(ATTRIB_AgentID, 7000 + static_cast<int32_t>(unit->GetID()));
    return unit;
  }
  std::vector<Command> Commands() {
    std::vector<Command> out;
    for (Message* m : Sent()) {
      const auto* unit = dynamic_cast<ManipulateObjectMessage*>(m);
      out.push_back({m->GetMessageTypeID(), unit != nullptr ? unit->GetUnitID() : 0});
    }
    return out;
  }
  // The main view in a flag mode at that price.
  void FlagMode(uint32_t mode, int32_t cost) {
    // The price goes in twice, to the views along with the mode and to the cursor directly. The
    // tests expect it back as the flag's cost, and a price above the treasury changes the cursor
    // state.
    views->SetRegularViewsCursorType(mode, cost);
    cursor->SetCost(cost);
  }
  // View 0 is the main view. A flag mode that has ended reads back here as kSele.
  uint32_t MainMode() { return views->FindID(0)->GetCursorType(); }
  // A display point in the main view over open ground: the view is centred
  // on a corner of the map where no test puts a unit.
  ZVPoint Ground() {
    // This moves the main view, so a main-view display point worked out earlier covers other
    // ground afterwards. Call it before taking the point of a unit, or once that point is no
    // longer needed.
    views->Center(ZVPoint{520, 120}, GameviewController::GAMEVIEW_MAIN);
    return InView(0, 124, 84);
  }
  // The 2D world point under a display point of the main view, clamped.
  ZVPoint GroundAt(ZVPoint p) {
    ZVPoint w;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(Iso(0)->DisplayToWorld2D(p.x, p.y, &w));
    level->GetMap()->ClipToWorld2D(&w);
    return w;
  }
};

// ---- the unit rules

TEST_F(CursorSelectTest, SelectionHighlightAndVehicleRules) {
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t type;
    int32_t descFlags;  // the game description's flags
    bool dead;
    bool selection, highlight, vehicle;
  };
  // The three answers are independent. CVh1 may be selected but is no valid vehicle, while AVh and
  // BVh types are both. A servant is refused even when its description is highlightable, so the
  // type outranks the flag. Death takes selection from a building but not from a hero.
  const Case cases[] = {
      {"hero", GEUNIT_KIND_VEHICLE, kHero, 0, false, true, false, true},
      {"highlighted hero", GEUNIT_KIND_VEHICLE, ZVMakeID("AVh2"), VehicleDesc::kHighlightable, false, true, true, true},
      {"second kind of hero", GEUNIT_KIND_VEHICLE, kOtherHero, 0, false, true, false, true},
      {"dead hero", GEUNIT_KIND_VEHICLE, ZVMakeID("AVh3"), 0, true, true, false, true},
      {"other mobile unit", GEUNIT_KIND_VEHICLE, ZVMakeID("CVh1"), 0, false, true, false, false},
      {"servant R", GEUNIT_KIND_VEHICLE, kServant, VehicleDesc::kHighlightable, false, false, false, false},
      {"servant P", GEUNIT_KIND_VEHICLE, ZVMakeID("APs1"), 0, false, false, false, false},
      {"servant L", GEUNIT_KIND_VEHICLE, ZVMakeID("ALs1"), 0, false, false, false, false},
      {"building", GEUNIT_KIND_BUILDING, kCastle, BuildingDesc::kHighlightable, false, true, true, false},
      {"dead building", GEUNIT_KIND_BUILDING, ZVMakeID("ABc2"), BuildingDesc::kHighlightable, true, false, false,
       false},
      {"reward flag", kRewardFlagKind, ZVMakeID("AVf2"), 0, false, true, false, false},
      {"event flag", kMessageKind, ZVMakeID("AVm2"), 0, false, true, false, false},
      {"ground object", GEUNIT_KIND_TERRAIN_FEATURE, ZVMakeID("AGg2"), VehicleDesc::kHighlightable, false, false,
       false, false},
  };
  // Null is a legal argument to these rules and answers false. It is checked apart from the table
  // because the loop needs a real unit.
  EXPECT_FALSE(CursorTemplate_IsThisUnitAValidSelection(nullptr));
  EXPECT_FALSE(CursorTemplate_CanHighlight(nullptr));
  EXPECT_FALSE(CursorTemplate_IsThisAValidVehicle(nullptr));
  for (const Case& c : cases) {
    // Puts the row's name into any failure message below; without it a failed check would not tell
    // which row it came from.
    SCOPED_TRACE(c.what);
    GSUnit* unit = Make(c.kind, c.type, 0, ZVPoint{320, 320}, c.descFlags);
    ASSERT_NE(unit, nullptr);
    // The dead building still has the agent number Make gave it, so this flag alone must make it
    // unselectable.
    if (c.dead) unit->Object().mFlags |= GEUNIT_DEAD;
    EXPECT_EQ(CursorTemplate_IsThisUnitAValidSelection(unit), c.selection);
    EXPECT_EQ(CursorTemplate_CanHighlight(unit), c.highlight);
    EXPECT_EQ(CursorTemplate_IsThisAValidVehicle(unit), c.vehicle);
  }
}

TEST_F(CursorSelectTest, FlaggableUnits) {
  GSUnit* hero = Make(GEUNIT_KIND_VEHICLE, kHero, 1);
  GSUnit* castle = Make(GEUNIT_KIND_BUILDING, kCastle, 1);
  GSUnit* ruin = Make(GEUNIT_KIND_BUILDING, ZVMakeID("ABc3"), 1);
  // Replaces the number from Make. With agent 0 the building counts as dead although GEUNIT_DEAD
  // is not set.
  ruin->Attributes().Insert(ATTRIB_AgentID, 0);
  // Made with the same kind as the hero, so the refusal has to come from the type.
  GSUnit* groundObject = Make(GEUNIT_KIND_VEHICLE, ZVMakeID("AVk1"), 1);
  GSUnit* refusing = Make(GEUNIT_KIND_VEHICLE, ZVMakeID("AVh4"), 1);
  refusing->Attributes().Insert(ATTRIB_NotFlaggable, 1);
  GSUnit* servant = Make(GEUNIT_KIND_VEHICLE, kServant, 1);
  GSUnit* flag = Make(kRewardFlagKind, ZVMakeID("AVf2"), 1);
  // Player 0's attack flag already on the hero.
  GSUnit* flagged = Make(GEUNIT_KIND_VEHICLE, ZVMakeID("AVh5"), 1);
  // Put straight into the level for player 0, without a cursor or a message.
  CreateRewardFlag(level.get(), static_cast<int32_t>(kAttackFlag), 0, flagged->GetPos2D(), 0, 0, flagged->GetID(),
                   10);
  // The last two rows of the table mean something only if this flag exists, so the test stops here
  // when it does not.
  ASSERT_EQ(AttackFlagPresent(level.get(), 0, flagged->GetID()), 1);

  struct Case {
    const char* what;
    GenUnit* unit;
    int32_t player;
    bool flaggable;
  };
  // The last two rows ask about the same unit for different players: player 0's flag blocks a
  // second one from player 0 but leaves player 1 free to place one.
  const Case cases[] = {
      {"none", nullptr, 0, false},
      {"hero", hero, 0, true},
      {"building", castle, 0, true},
      {"dead building", ruin, 0, false},
      {"mobile ground object", groundObject, 0, false},
      {"not flaggable", refusing, 0, false},
      {"servant", servant, 0, false},
      {"a flag", flag, 0, false},
      {"carries the player's attack flag", flagged, 0, false},
      {"carries another player's attack flag", flagged, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rule answers with the unit itself when it may be flagged and with null when not, so the
    // unit is compared and not a bool.
    EXPECT_EQ(IsUnitFlaggable(c.player, c.unit), c.flaggable ? c.unit : nullptr);
  }
}

// A view whose search answers a fixed code and unit, and keeps the view
// point it was asked about.
class AnsweringView : public gvtest::RecordingView {
 public:
  using RecordingView::RecordingView;
  // Writes the found unit even when it is null, so whatever the caller held there before is
  // overwritten.
  int32_t FindUnitAtViewPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin) override {
    asked = {x, y};
    askedFlags = flags;
    askedMargin = margin;
    *found = unit;
    return code;
  }
  GenUnit* unit = nullptr;
  int32_t code = 0;
  ZVPoint asked;
  uint32_t askedFlags = 0;
  int32_t askedMargin = 0;
};

TEST_F(CursorSelectTest, TheUnitUnderAPointStandsForItsParentOrItsCloneParent) {
  GSUnit* parent = Make(GEUNIT_KIND_VEHICLE, kHero, 1);
  GSUnit* clone = Make(GEUNIT_KIND_VEHICLE, kHero, 1);
  // A clone names its parent by an attribute, while the child below uses the object's own
  // mParentID. The lookup has to follow both links.
  clone->Attributes().Insert(ATTRIB_CloneParentID, static_cast<int32_t>(parent->GetID()));
  GSUnit* orphan = Make(GEUNIT_KIND_VEHICLE, kHero, 1);
  orphan->Attributes().Insert(ATTRIB_CloneParentID, 0x7000);  // no such unit
  GSUnit* child = Make(GEUNIT_KIND_VEHICLE, kOtherHero, 1);
  child->Object().mParentID = parent->GetID();
  GSUnit* flag = Make(kRewardFlagKind, ZVMakeID("AVf2"), 1);
  // The two flag kinds also have a parent, the unit they stand on, yet they must be found as
  // themselves. Otherwise a click on a flag would reach the unit beneath it.
  flag->Object().mParentID = parent->GetID();
  GSUnit* message = Make(kMessageKind, ZVMakeID("AVm2"), -1);
  message->Object().mParentID = parent->GetID();

  const ZVLRect rect{100, 50, 300, 250};
  AnsweringView view(5, &rect, level.get());
  // Display points become view points by taking off the rectangle's corner and adding this
  // position: (110, 70) less (100, 50) is (10, 20), which gives (1010, 2020) as the point asked
  // about.
  view.ForceViewPos(1000, 2000);
  struct Case {
    const char* what;
    GenUnit* hit;
    int32_t code;
    GenUnit* found;
  };
  const Case cases[] = {
      {"nothing", nullptr, 0, nullptr},
      {"a unit", parent, 0x38, parent},
      {"a clone", clone, 0x38, parent},
      {"a clone whose parent is gone", orphan, 0x38, nullptr},
      {"a child", child, 0x18, parent},
      {"a reward flag on a unit", flag, 0x38, flag},
      {"an event flag on a unit", message, 0x38, message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view.unit = c.hit;
    view.code = c.code;
    // Starts out non-null so that the rows expecting null prove the lookup clears it and does not
    // merely leave it alone.
    GenUnit* found = parent;
    // The search code comes back unchanged even when the unit is dropped: the orphaned clone gives
    // 0x38 together with a null unit. A caller must therefore test the unit and not only the code.
    EXPECT_EQ(GS_FindUnitAtDisplayPt(&view, 110, 70, &found, 0x80000030u, 4), c.code);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(view.asked, (ZVPoint{1010, 2020}));
    EXPECT_EQ(view.askedFlags, 0x80000030u);
    EXPECT_EQ(view.askedMargin, 4);
  }
}

// ---- creating a flag

TEST_F(CursorSelectTest, AFlagNeedsItsTypeAndAPointOnThePathGrid) {
  GSUnit* hero = Make(GEUNIT_KIND_VEHICLE, kHero, 1);
  struct Case {
    const char* what;
    const char* type;
    ZVPoint point;
    bool sent;
  };
  // The grid's edge lies between the rows: y 639 is accepted and 640 refused, x 0 is accepted and
  // -1 refused. The INT32 extremes must be refused too, not wrapped into range.
  const Case cases[] = {
      {"attack flag", "Flag_Attack", {320, 330}, true},
      {"type by any case", "flag_explore", {0, 639}, true},
      {"unknown type", "Flag_Nowhere", {320, 330}, false},
      {"left of the grid", "Flag_Explore", {-1, 320}, false},
      {"below the grid", "Flag_Explore", {320, 640}, false},
      {"far out", "Flag_Explore", {INT32_MAX, INT32_MIN}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages pile up over the rows, so each row is judged by how far the count grows.
    const size_t before = Sent().size();
    LogCapture log;
    DoCreateRewardFlag(c.type, hero, c.point, 55, 1);
    const auto flags = SentOf<CreateRewardFlagMessage>();
    ASSERT_EQ(Sent().size(), before + (c.sent ? 1 : 0));
    // The log line must appear exactly when nothing was sent, so a refusal is never silent and a
    // placed flag leaves no complaint.
    EXPECT_EQ(log.Text().find("Reward flag not placed") == std::string::npos, c.sent) << log.Text();
    if (!c.sent) continue;
    const CreateRewardFlagMessage* m = flags.back();
    EXPECT_EQ(m->GetUnitType(), gpUnitTypeList->FindName(c.type)->GetID());
    EXPECT_EQ(m->GetImageSet(), 0u);
    EXPECT_EQ(m->GetPos(), c.point);
    // No player is passed in. The message carries the local player 0 although the hero belongs to
    // player 1.
    EXPECT_EQ(m->GetPlayer(), 0);
    EXPECT_EQ(m->GetFlags(), 1);
    EXPECT_EQ(m->GetParentID(), hero->GetID());
    EXPECT_EQ(m->GetCost(), 55);
  }
}

// ---- "Sele"

TEST_F(CursorSelectTest, SelectionPressSelectsAndHoldsTheMouseUntilRelease) {
  // Needs a highlightable description; a plain AVh1 could be selected but hovering would not
  // highlight it.
  GSUnit* hero = Make(GEUNIT_KIND_VEHICLE, ZVMakeID("AVh2"), 0, ZVPoint{320, 320}, VehicleDesc::kHighlightable);
  GameController* game = GameController::Instance();
  const ZVPoint on = At(hero);

  // Hovering highlights and shows the selection state.
  MoveTo(on);
  Pass();
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
  EXPECT_EQ(cursor->GetCursorState(), 2);
  EXPECT_EQ(cursor->GetOverUnit(), hero);
  EXPECT_EQ(game->mHighlightedUnit, hero);

  // Press only queues the event; the cursor acts on it in the following Pass. Checks therefore
  // come after a Pass.
  Press(on);
  Pass();
  EXPECT_EQ(game->mSelectedUnit, hero);
  EXPECT_EQ(cursor->GetTrackingState(), kTracking);
  // Held: another view gets nothing, the press is not seen twice.
  MoveTo(InView(2, 10, 10));
  Pass();
  // With the mouse free, a pointer over view 2 would bring up the "Mini" template, as the mini-map
  // test shows. The hold keeps the selection template in charge until the release.
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
  EXPECT_EQ(cursor->GetTrackingState(), kTracking);
  Release(on);
  Pass();
  EXPECT_EQ(cursor->GetTrackingState(), 0);

  // Off the unit: nothing highlighted; a left press takes nothing up.
  const ZVPoint ground = Ground();
  MoveTo(ground);
  Pass();
  EXPECT_EQ(cursor->GetCursorState(), 0);
  EXPECT_EQ(game->mHighlightedUnit, nullptr);
  Press(ground);
  Pass();
  EXPECT_EQ(game->mSelectedUnit, hero);
  EXPECT_EQ(cursor->GetTrackingState(), 0);
  EXPECT_EQ(ZVMouse_QueuedCount(), 0) << "the press is taken";
  // The right button deselects.
  Press(ground, true);
  Pass();
  EXPECT_EQ(game->mSelectedUnit, nullptr);
  EXPECT_EQ(cursor->GetTrackingState(), 0);
  // Selecting and deselecting change only the local game state; no command message goes out for
  // either.
  EXPECT_TRUE(Sent().empty());
}

// Beside its pixels (within the search margin) a unit counts only when
// its description is picked by the rectangle: the mobile units'.
TEST_F(CursorSelectTest, BesideItsSpriteOnlyAMobileUnitIsPicked) {
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t type;
    int32_t stateBeside;
  };
  const Case cases[] = {
      {"hero", GEUNIT_KIND_VEHICLE, kHero, 2},
      {"building", GEUNIT_KIND_BUILDING, kCastle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 0 stands at x 160 and row 1 at x 400, far enough apart that the first unit, which stays
    // on the map, does not get in the second one's way.
    GSUnit* unit = Make(c.kind, c.type, 0, ZVPoint{160 + 240 * static_cast<int32_t>(&c - cases), 320});
    MoveTo(At(unit));
    Pass();
    EXPECT_EQ(cursor->GetCursorState(), 2);
    MoveTo(Beside(unit));
    Pass();
    EXPECT_EQ(cursor->GetOverUnit(), unit) << "found by its rectangle";
    // Both units are reported as the one under the pointer, so only the state tells them apart: 2
    // for the hero, which can be picked here, and 0 for the building.
    EXPECT_EQ(cursor->GetCursorState(), c.stateBeside);
  }
}

TEST_F(CursorSelectTest, ServantsAreNotPicked) {
  // Belongs to the local player, so it is the type and not the owner that refuses the selection.
  GSUnit* servant = Make(GEUNIT_KIND_VEHICLE, kServant, 0);
  Press(At(servant));
  Pass();
  EXPECT_EQ(GameController::Instance()->mSelectedUnit, nullptr);
  EXPECT_EQ(cursor->GetTrackingState(), 0);
}

TEST_F(CursorSelectTest, DoubleClicks) {
  enum Expect { kNothing, kCommand, kFlagRemoval, kAttackFlagOn, kExploreFlagThere };
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t type;
    int32_t player;
    bool dead;
    int32_t gold;  // the local player's treasury
    Expect expect;
    int32_t command;
  };
  // Gold matters only for the attack flag. The dead hero must be the player's own, and the
  // exploration flag goes out even with an empty treasury.
  const Case cases[] = {
      {"own dead hero", GEUNIT_KIND_VEHICLE, kHero, 0, true, 1000, kCommand, 1004},
      {"another player's dead hero", GEUNIT_KIND_VEHICLE, kHero, 1, true, 1000, kNothing, 0},
      {"event flag", kMessageKind, ZVMakeID("AVm2"), 0, false, 1000, kCommand, 1013},
      {"own reward flag", kRewardFlagKind, ZVMakeID("AVf2"), 0, false, 1000, kFlagRemoval, 1007},
      {"enemy hero", GEUNIT_KIND_VEHICLE, kHero, 1, false, 1000, kAttackFlagOn, 0},
      {"enemy hero, gold just enough", GEUNIT_KIND_VEHICLE, kHero, 1, false, 100, kAttackFlagOn, 0},
      {"enemy hero, too little gold", GEUNIT_KIND_VEHICLE, kHero, 1, false, 99, kNothing, 0},
      {"enemy building", GEUNIT_KIND_BUILDING, kCastle, 1, false, 1000, kAttackFlagOn, 0},
      {"unflaggable enemy", GEUNIT_KIND_VEHICLE, ZVMakeID("AVk1"), 1, false, 1000, kNothing, 0},
      {"open ground, no gold", -1, 0, 0, false, 0, kExploreFlagThere, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the treasury and then fills it to exactly the row's amount: after the row with 99
    // gold, 99 is spent and 1000 earned. Zero amounts are passed to neither call.
    if (const int32_t gold = players[0]->Balance(ATTRIB_TotalGold); gold > 0) players[0]->Spend(ATTRIB_TotalGold, gold);
    if (c.gold > 0) players[0]->Earn(ATTRIB_TotalGold, c.gold);
    GS_ClearSeamCallLog();
    const size_t before = Sent().size();
    GSUnit* unit = nullptr;
    // Worked out for each row, because it moves the view and so has to come before At(unit), not
    // after it.
    ZVPoint p = Ground();
    if (c.kind != -1) {
      const int32_t i = static_cast<int32_t>(&c - cases);
      // Units from earlier rows stay on the map, so each row gets its own place, four to a line
      // and 120 apart. Row 5 gives 64 + 120 * 1 and 260 + 120 * 1, that is (184, 380).
      unit = Make(c.kind, c.type, c.player, ZVPoint{64 + 120 * (i % 4), 260 + 120 * (i / 4)});
      if (c.dead) unit->Object().mFlags |= GEUNIT_DEAD;
      p = At(unit);
    }
    DoubleClick(p);
    const std::vector<Message*> all = Sent();
    // Keeps only what this row sent, by leaving out the messages counted before the double-click.
    const std::vector<Message*> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    switch (c.expect) {
      case kNothing: EXPECT_TRUE(sent.empty()); break;
      case kCommand:
      case kFlagRemoval:
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->GetMessageTypeID(), c.command);
        EXPECT_EQ(dynamic_cast<ManipulateObjectMessage*>(sent[0])->GetUnitID(), unit->GetID());
        break;
      case kAttackFlagOn:
      case kExploreFlagThere: {
        ASSERT_EQ(sent.size(), 1u);
        auto* m = dynamic_cast<CreateRewardFlagMessage*>(sent[0]);
        ASSERT_NE(m, nullptr);
        const bool attack = c.expect == kAttackFlagOn;
        EXPECT_EQ(m->GetUnitType(), attack ? kAttackFlag : kExploreFlag);
        EXPECT_EQ(m->GetParentID(), attack ? unit->GetID() : 0u);
        // An attack flag goes to the unit's own position, wherever on its sprite the click fell.
        // An exploration flag goes to the ground under the pointer.
        EXPECT_EQ(m->GetPos(), attack ? unit->GetPos2D() : GroundAt(p));
        EXPECT_EQ(m->GetCost(), attack ? gAttackReward : gExploreReward);
        // Flags placed by a double-click carry 1, those placed in the flag modes carry 0.
        EXPECT_EQ(m->GetFlags(), 1);
        EXPECT_EQ(m->GetPlayer(), 0);
        break;
      }
    }
  }
}

// ---- "Mini"

TEST_F(CursorSelectTest, TheMiniMapSteersTheMainViewLeftAndTheMiniViewRight) {
  GSUnit* hero = Make(GEUNIT_KIND_VEHICLE, kHero, 0);
  // The mini view follows the hero from the start, so that the test can see the left button leave
  // this alone and the right button end it.
  views->SetTrack(hero, GameviewController::GAMEVIEW_MINI);
  ASSERT_EQ(Iso(1)->GetTrack(), hero->GetID());
  GameView* map = views->FindID(2)->GetGameView();
  // The world point under a mini-map point lies in the middle of the
  // view moved to it.
  const auto centredOn = [map](GameView* view, ZVPoint p) {
    const LongPoint v = map->DisplayPtToViewPt(p.x, p.y);
    const ZVPoint world = map->ViewToWorld2D(v.x, v.y);
    const ZVLRect shown = view->Get2DWorldRect();
    const ZVPoint middle{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    // Up to 32 world units off on each axis still counts as centred.
    return std::abs(middle.x - world.x) <= 32 && std::abs(middle.y - world.y) <= 32;
  };
  const ZVPoint a = InView(2, 30, 30), b = InView(2, 36, 26), c = InView(2, 26, 36);
  // If the main view were already there, the check after the press would prove nothing.
  ASSERT_FALSE(centredOn(Iso(0), a));

  Press(a);
  Pass();
  EXPECT_EQ(cursor->GetCurrentTemplateID(), ZVMakeID("Mini"));
  EXPECT_EQ(cursor->GetTrackingState(), kTracking);
  EXPECT_TRUE(centredOn(Iso(0), a));
  // Dragging with the left button held: the main view follows, even when
  // the pointer crosses into another view and back.
  Hold(1);
  MoveTo(b);
  Pass();
  EXPECT_TRUE(centredOn(Iso(0), b));
  const LongPoint mainAt = Iso(0)->ViewPos();
  // This point lies in the main view itself. The drag still belongs to the mini-map, so the main
  // view must stay where the last mini-map point put it.
  MoveTo(InView(0, 10, 10));
  Pass();
  EXPECT_EQ(Iso(0)->ViewPos(), mainAt);
  // The button state is cleared before the release is queued, so the next Pass sees the drag as
  // over.
  Hold(0);
  Release(b);
  Pass();
  EXPECT_EQ(cursor->GetTrackingState(), 0);
  EXPECT_EQ(Iso(1)->GetTrack(), hero->GetID());

  const LongPoint mainBefore = Iso(0)->ViewPos();
  Press(c, true);
  Pass();
  EXPECT_TRUE(centredOn(Iso(1), c));
  EXPECT_EQ(Iso(1)->GetTrack(), 0u) << "the mini view stops following";
  EXPECT_EQ(Iso(0)->ViewPos(), mainBefore);
  Release(c, true);
  Pass();
  EXPECT_EQ(cursor->GetTrackingState(), 0);
  EXPECT_TRUE(Sent().empty());

  // A double-click puts an exploration flag there, treasury or not.
  players[0]->Spend(ATTRIB_TotalGold, kStartGold);
  DoubleClick(a);
  const auto flags = SentOf<CreateRewardFlagMessage>();
  ASSERT_EQ(flags.size(), 1u);
  // The same conversion as in centredOn, but clipped to the map afterwards, because the flag is
  // expected at a point on the map.
  const LongPoint v = map->DisplayPtToViewPt(a.x, a.y);
  ZVPoint world = map->ViewToWorld2D(v.x, v.y);
  level->GetMap()->ClipToWorld2D(&world);
  EXPECT_EQ(flags[0]->GetPos(), world);
  EXPECT_EQ(flags[0]->GetUnitType(), kExploreFlag);
  EXPECT_EQ(flags[0]->GetCost(), gExploreReward);
  EXPECT_EQ(flags[0]->GetFlags(), 1);
}

// ---- "Fl00" and "Fl01"

TEST_F(CursorSelectTest, AttackFlagModeEndsOnTheReleaseAfterAFlagOrAtOnceOnTheRightButton) {
  GSUnit* enemy = Make(GEUNIT_KIND_VEHICLE, kHero, 1, ZVPoint{320, 320});
  GSUnit* orphan = Make(GEUNIT_KIND_VEHICLE, kOtherHero, 1, ZVPoint{200, 420});
  orphan->Attributes().Insert(ATTRIB_CloneParentID, 0x7000);  // its parent is gone

  struct Step {
    const char* what;
    GenUnit* on;  // null: open ground
    bool right;
    bool flag;
    uint32_t modeAfter;
  };
  // A left press that places no flag leaves the mode on, so the player can try again. A placed
  // flag or the right button gives the view back to selection.
  const Step steps[] = {
      {"open ground", nullptr, false, false, kFl00},
      {"a clone whose parent is gone", orphan, false, false, kFl00},
      {"an enemy", enemy, false, true, kSele},
      {"the right button", nullptr, true, false, kSele},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Set again for each step, since a step may have ended the mode.
    FlagMode(kFl00, 60);
    const ZVPoint p = s.on != nullptr ? At(s.on) : Ground();
    MoveTo(p);
    Pass();
    EXPECT_EQ(cursor->GetCurrentTemplateID(), kFl00);
    // State 0 means a flag can go here, 1 that there is nothing to flag under the pointer. The
    // orphaned clone shows 1 like open ground, because the lookup yields no unit for it.
    EXPECT_EQ(cursor->GetCursorState(), s.flag ? 0 : 1);
    const size_t before = Sent().size();
    Press(p, s.right);
    Pass();
    // A left press holds the mouse whether or not it placed a flag; the right button ends the mode
    // without a hold.
    EXPECT_EQ(cursor->GetTrackingState(), s.right ? 0 : kTracking);
    if (!s.right) {
      EXPECT_EQ(MainMode(), kFl00) << "not before the release";
      Release(p);
      Pass();
    }
    EXPECT_EQ(cursor->GetTrackingState(), 0);
    EXPECT_EQ(MainMode(), s.modeAfter);
    const auto flags = SentOf<CreateRewardFlagMessage>();
    ASSERT_EQ(Sent().size(), before + (s.flag ? 1 : 0));
    if (!s.flag) continue;
    EXPECT_EQ(flags.back()->GetUnitType(), kAttackFlag);
    EXPECT_EQ(flags.back()->GetParentID(), enemy->GetID());
    EXPECT_EQ(flags.back()->GetPos(), enemy->GetPos2D());
    EXPECT_EQ(flags.back()->GetCost(), 60);
    EXPECT_EQ(flags.back()->GetFlags(), 0);
  }
  // A price above the treasury shows state 2.
  FlagMode(kFl00, kStartGold + 1);
  MoveTo(At(enemy));
  Pass();
  EXPECT_EQ(cursor->GetCursorState(), 2);
}

TEST_F(CursorSelectTest, ExplorationFlagModePlacesAtTheClampedPoint) {
  const ZVPoint ground = Ground();
  FlagMode(kFl01, 70);
  MoveTo(ground);
  Pass();
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kFl01);
  EXPECT_EQ(cursor->GetCursorState(), 0);
  Press(ground);
  Pass();
  EXPECT_EQ(cursor->GetTrackingState(), kTracking);
  EXPECT_EQ(MainMode(), kFl01);
  Release(ground);
  Pass();
  EXPECT_EQ(MainMode(), kSele);
  const auto flags = SentOf<CreateRewardFlagMessage>();
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0]->GetUnitType(), kExploreFlag);
  EXPECT_EQ(flags[0]->GetParentID(), 0u);
  // GroundAt reads the view's present position, so this comparison must come before the view is
  // centred elsewhere below.
  EXPECT_EQ(flags[0]->GetPos(), GroundAt(ground));
  EXPECT_EQ(flags[0]->GetCost(), 70);
  EXPECT_EQ(flags[0]->GetFlags(), 0);

  // A press the view cannot convert to a map point (above the map's top
  // row, lowered away from the view's top edge) takes no hold of the mouse
  // and places nothing.
  Map* map = level->GetMap();
  // The loop includes CellXCount because a row of n cells has n + 1 vertices; stopping earlier
  // would leave the last corner at its old height.
  for (int32_t x = 0; x <= map->CellXCount(); ++x) {
    const LongPoint vertex{x, 0};
    zvFixed lowered;
    lowered = -2.0;
    map->SetVertexHeight(vertex, lowered);
  }
  views->Center(ZVPoint{520, 0}, GameviewController::GAMEVIEW_MAIN);
  FlagMode(kFl01, 70);
  ZVPoint off{}, unused;
  bool found = false;
  // Steps down from near the view's top edge until a display point fails to convert. The assertion
  // after the loop stops the test if none does, since the press would then land on real ground.
  for (int32_t dy = 2; dy < 40 && !found; ++dy) {
    off = InView(0, 20, dy);
    found = !Iso(0)->DisplayToWorld2D(off.x, off.y, &unused);
  }
  ASSERT_TRUE(found);
  Press(off);
  Pass();
  EXPECT_EQ(ZVMouse_QueuedCount(), 0) << "the press is taken";
  EXPECT_EQ(cursor->GetTrackingState(), 0);
  EXPECT_EQ(MainMode(), kFl01);
  // Still the one flag from the first press. The mode also stays on, as after a missed press in
  // the attack mode.
  EXPECT_EQ(SentOf<CreateRewardFlagMessage>().size(), 1u);

  FlagMode(kFl01, kStartGold + 1);
  MoveTo(ground);
  Pass();
  // Here 1 means the price is above the treasury; the attack mode shows 2 for that.
  EXPECT_EQ(cursor->GetCursorState(), 1);
  // The right button must end the mode even when the flag is too dear, or the player would be
  // stuck in it.
  Press(ground, true);
  Pass();
  EXPECT_EQ(MainMode(), kSele);
  EXPECT_EQ(SentOf<CreateRewardFlagMessage>().size(), 1u);
}

}  // namespace
}  // namespace cursorselect
