// The game view wrapper on a small game level with real isometric and
// overhead views: the pair's construction and destruction, tracking and
// its replacement rules, cycling and the saved tracking state.
#include "gs_gameview.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gslevel_fixture.h"
#include "blank_dialogs.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "gplagent.h"
#include "gs_cursor.h"
#include "gs_interfaceservices.h"
#include "gs_isogameview.h"
#include "gs_overheadgameview.h"
#include "projectfunctions.h"
#include "resource_env.h"
#include "unitdesc_builder.h"
#include "zvclock.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvttipmanager.h"

namespace {

using GVPair = GSGameView::ObservedPair;
using GVObservedList = std::vector<GVPair>;

// "IsValidMiniViewTarget" answers 0 for the agents in this set, else 1.
std::set<int32_t> sGVRejectedAgents;

void GVMiniViewAnswer(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t agent = cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : 0;
  GE_SetResultInt(cells, sGVRejectedAgents.count(agent) != 0 ? 0 : 1);
}

const char* const kGVScripts =
    "script IsValidMiniViewTarget(u: agentref) : integer\n"
    "  r = call $GVMiniViewAnswer(u)\n"
    "  opReturnValue r\n"
    "end\n";

constexpr uint32_t kGVNone = ZVMakeID("none");
constexpr int32_t kGVRewardFlagKind = 4;

// The eleven saved tracking words.
struct GVTracking {
  uint32_t tracked = 0, previous = 0;
  int32_t kind = 0;
  bool cycling = false;
  uint32_t defaultTracking = 0, flags = 0, start = 0, lastBuilding = 0, lastHero = 0, lastHenchman = 0,
           lastFlag = 0;
  bool operator==(const GVTracking&) const = default;
};

GVTracking SaveTracking(GSGameView* view) {
  GVTracking t;
  view->SerializeTracking(t.tracked, t.previous, t.kind, t.cycling, t.defaultTracking, t.flags, t.start,
                          t.lastBuilding, t.lastHero, t.lastHenchman, t.lastFlag);
  return t;
}

void RestoreTracking(GSGameView* view, const GVTracking& t) {
  view->UnserializeTracking(t.tracked, t.previous, t.kind, t.cycling, t.defaultTracking, t.flags, t.start,
                            t.lastBuilding, t.lastHero, t.lastHenchman, t.lastFlag);
}

// A level of 20 x 20 cells whose local player is 0, with unit types for
// each kind the views care about; the main frame is a plain dialog view.
class GameViewTest : public GSLevelTest {
 protected:
  static constexpr uint32_t kHero = ZVMakeID("AVh9");
  static constexpr uint32_t kHench = ZVMakeID("AVe9");
  static constexpr uint32_t kPlain = ZVMakeID("AVp9");  // no script agent
  static constexpr uint32_t kBldg = ZVMakeID("ABg9");
  static constexpr uint32_t kPalace = ZVMakeID("ABJ9");
  static constexpr uint32_t kRewardFlag = ZVMakeID("ARf9");

  std::string LevelSource() const override {
    Functions().RegisterFunction(ZVString("GVMiniViewAnswer"), GVMiniViewAnswer, INTEGER, nullptr, nullptr);
    return std::string(kLevelSource) + kGVScripts;
  }
  void SetUp() override {
    GSLevelTest::SetUp();
    sGVRejectedAgents.clear();
    AddTestUnitDesc(kHero, "Hero", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kHench, "Henchman", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kPlain, "unit", GEDESC_UNIT_ALT);
    AddTestUnitDesc(kBldg, "Building", GEDESC_UNIT);
    AddTestUnitDesc(kPalace, "Building", GEDESC_UNIT);
    AddTestUnitDesc(kRewardFlag, "Nothing");
    for (int32_t p : {0, 1})
      if (level->GetPlayer(p) == nullptr) level->CreatePlayer(p);
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    GameController::Instance()->SetLocalPlayer(0);
    mainFrame = std::make_unique<DialogView>(ZVMakeID("KQ01"));
    gMainFrameDialogView = mainFrame.get();
    gfZoomMessageFlags = false;
    ZVMilliTick_SetTestTime(5000);
  }
  void TearDown() override {
    views.clear();
    gMainFrameDialogView = nullptr;
    mainFrame.reset();
    gfZoomMessageFlags = false;
    ZVMilliTick_UseRealTime();
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
    GSLevelTest::TearDown();
  }

 public:
  // A wrapper the fixture deletes.
  GSGameView* MakeView(uint32_t id, GameView::TYPE type = GameView::TYPE_ISO) {
    const ZVLRect rect{0, 0, 320, 240};
    views.push_back(std::make_unique<GSGameView>(type, id, &rect, 0, level.get(), false));
    return views.back().get();
  }
  // A unit of the local player by default; kind from the type's second
  // character.
  GenUnit* Unit(uint32_t type, ZVPoint at, int32_t player = 0) {
    const char second = static_cast<char>((type >> 8) & 0xFF);
    int32_t kind = GEUNIT_KIND_VEHICLE;
    if (second == 'B') kind = GEUNIT_KIND_BUILDING;
    if (second == 'R') kind = kGVRewardFlagKind;
    GenUnit* unit = Alloc(kind, type, player, at);
    EXPECT_NE(unit, nullptr);
    return unit;
  }
  GenUnit* MessageFlag(ZVPoint at) { return Alloc(kMessageKind, kMessage, -1, at); }
  static int32_t AgentOf(GenUnit* unit) { return unit->GetAttribDef(ATTRIB_AgentID, 0); }
  static GVObservedList Observed(const GSGameView& view) { return {view.ObservedBegin(), view.ObservedEnd()}; }
  // Deletes the unit as the game does; the notice reaches only the view
  // given (no view controller exists here).
  static void Delete(GSGameView* view, GenUnit* unit) {
    const uint32_t id = unit->GetID();
    static_cast<GSUnit*>(unit)->Dealloc();
    view->ObjectChanged(id, STATE_CHANGE_UNIT, ATTRIB_SC_UNIT_DELETED, 0);
  }
  // Moves the view (kept on the map) so that its position shows the world
  // point or the nearest it can; answers the world point it shows.
  static ZVPoint LookAt(GSGameView* view, ZVPoint world) {
    GameView* engine = view->GetGameView();
    const ZVPoint at = engine->World2DToView(world.x, world.y);
    engine->ViewPos(at.x, at.y, 0);
    const LongPoint now = engine->ViewPos();
    return engine->ViewToWorld2D(now.x, now.y);
  }

  std::unique_ptr<DialogView> mainFrame;
  std::vector<std::unique_ptr<GSGameView>> views;
};

// ---- the pair

TEST_F(GameViewTest, ConstructionMakesTheEngineViewOfTheTypeAndRegistersTheTooltip) {
  gpIsoCamera->SetViewAngle(40);
  struct Case {
    GameView::TYPE type;
    uint32_t id;
    bool iso;
    GVObservedList observed;
  };
  GameController::Instance()->SetLocalPlayer(1);
  const Case cases[] = {
      {GameView::TYPE_ISO, 0, true, {}},
      {GameView::TYPE_ISO, 1, true, {{1u, STATE_CHANGE_PLAYER}}},
      {GameView::TYPE_OVERHEAD, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    GSGameView* view = MakeView(c.id, c.type);
    GameView* engine = view->GetGameView();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetOwner(), view);
    EXPECT_EQ(engine->GetID(), c.id);
    EXPECT_EQ(view->GetCursorType(), ZVMakeID("NONE"));
    auto* iso = dynamic_cast<GSIsoGameView*>(engine);
    EXPECT_EQ(iso != nullptr, c.iso);
    EXPECT_EQ(dynamic_cast<GSOverheadGameView*>(engine) != nullptr, !c.iso);
    if (iso != nullptr) {
      EXPECT_EQ(iso->GetViewAngle(), 40);
    }
    // The wrapper rides in the pointer-sized word; the other word is 0.
    ZVTTipProcEntry* tip = ZVTTipManager::Instance()->Find(view->GetTooltipNumber());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->proc, &GameViewMessageBarTTipProc);
    EXPECT_EQ(tip->a, reinterpret_cast<intptr_t>(view));
    EXPECT_EQ(tip->b, 0);
    EXPECT_EQ(Observed(*view), c.observed);
  }
}

// Whichever side goes first takes the other with it, once (a second
// delete would show under the address sanitizer, a missed one as a leak).
TEST_F(GameViewTest, DeletingEitherSideDeletesTheOther) {
  for (GameView::TYPE type : {GameView::TYPE_ISO, GameView::TYPE_OVERHEAD}) {
    SCOPED_TRACE(type);
    {
      // The wrapper first: its engine view leaves the list it was in.
      GameViewMasterList list;
      auto* view = new GSGameView(type, 0, nullptr, 0, level.get(), false);
      const uint32_t tip = view->GetTooltipNumber();
      list.Attach(view->GetGameView());
      delete view;
      EXPECT_TRUE(list.IsEmpty());
      EXPECT_EQ(ZVTTipManager::Instance()->Find(tip), nullptr);
    }
    {
      // The engine view first, as the controller's list deletes them.
      GameViewMasterList list;
      auto* view = new GSGameView(type, 0, nullptr, 0, level.get(), false);
      const uint32_t tip = view->GetTooltipNumber();
      list.Attach(view->GetGameView());
      list.DeallocAll();
      EXPECT_EQ(ZVTTipManager::Instance()->Find(tip), nullptr);
    }
  }
}

// ---- tracking

TEST_F(GameViewTest, SetTrackedUnitKeepsThePreviousTargetAndSavedPosition) {
  GSGameView* view = MakeView(0);
  GameView* engine = view->GetGameView();
  GenUnit* a = Unit(kHero, {96, 96});
  GenUnit* b = Unit(kHero, {160, 96});
  GenUnit* flag = MessageFlag({200, 200});
  engine->ForceViewPos(40, 24);

  struct Step {
    const char* what;
    uint32_t track;
    uint32_t previous;
    int32_t savedX, savedY;
  };
  const Step steps[] = {
      {"the first unit after 0 changes nothing", a->GetID(), 0, -1, -1},
      {"another unit becomes the previous target", b->GetID(), b->GetID(), -1, -1},
      {"a message flag leaves both", flag->GetID(), b->GetID(), -1, -1},
      {"an identifier with no unit leaves both", 9999, b->GetID(), -1, -1},
      {"0 saves the view position", 0, kGVNone, 40, 24},
      {"the first unit after 0 keeps the saved position", a->GetID(), kGVNone, 40, 24},
      {"\"none\" saves the position too", kGVNone, kGVNone, 40, 24},
      {"a unit after \"none\" clears it", b->GetID(), b->GetID(), -1, -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    engine->SetTrack(s.track);
    EXPECT_EQ(view->GetTrackedUnit(), s.track);
    EXPECT_EQ(view->GetPreviousTarget(), s.previous);
    EXPECT_EQ(view->GetSavedX(), s.savedX);
    EXPECT_EQ(view->GetSavedY(), s.savedY);
    // Only the tracked unit is observed.
    const GVObservedList observed =
        (s.track == 0 || s.track == kGVNone) ? GVObservedList{} : GVObservedList{{s.track, STATE_CHANGE_UNIT}};
    EXPECT_EQ(Observed(*view), observed);
  }
}

TEST_F(GameViewTest, ATrackingChangeStopsCyclingUnlessItIsACycleStep) {
  GSGameView* view = MakeView(1);
  GenUnit* hero = Unit(kHero, {96, 96});
  Unit(kHero, {160, 96});
  view->SetCycleFlags(GSGameView::kCycleHeroes);
  view->StartCycling();
  view->CycleToNext();
  EXPECT_EQ(view->GetTrackedUnit(), hero->GetID());
  EXPECT_TRUE(view->IsCycling());
  // A name change of the tracked unit refreshes the tracking, which stops it.
  view->ObjectChanged(hero->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_NAME_CHANGED, 0);
  EXPECT_FALSE(view->IsCycling());
  EXPECT_EQ(view->GetTrackedUnit(), hero->GetID());
  // Also any other change.
  view->StartCycling();
  view->GetGameView()->SetTrack(0);
  EXPECT_FALSE(view->IsCycling());
}

// Which unit a view follows after its tracked unit was deleted. Units sit
// east of the point the view shows, at the distance given in cells.
TEST_F(GameViewTest, ReplacementAfterTheTrackedUnitIsDeleted) {
  struct World {
    GSGameView* view;
    GenUnit* tracked;   // deleted by the case
    GenUnit* palace;    // null when the case has none
    ZVPoint here;
  };
  struct Case {
    const char* what;
    bool zoomFlags;
    bool palace;
    // Builds the case's units and tracking; answers the unit expected to
    // be tracked (null: nothing) or, for "none", null with returnsToSaved.
    std::function<GenUnit*(GameViewTest&, World&)> build;
    bool returnsToSaved;
  };
  auto at = [](const World& w, int32_t cells) { return ZVPoint{w.here.x + cells * 32, w.here.y}; };
  const Case cases[] = {
      {"the nearest message flag when zooming to flags", true, true,
       [&](GameViewTest& t, World& w) {
         t.Unit(kHero, at(w, 1));  // nearer, but flags come first
         t.MessageFlag(at(w, 5));
         GenUnit* near = t.MessageFlag(at(w, 3));
         t.MessageFlag(at(w, 4));
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         return near;
       },
       false},
      {"flags are no candidates without zooming", false, true,
       [&](GameViewTest& t, World& w) {
         t.MessageFlag(at(w, 1));
         GenUnit* hero = t.Unit(kHero, at(w, 3));
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         return hero;
       },
       false},
      {"back to the saved position after following nothing", false, true,
       [&](GameViewTest& t, World& w) {
         t.Unit(kHero, at(w, 1));
         GenUnit* other = t.Unit(kHero, at(w, 2));
         w.view->GetGameView()->SetTrack(other->GetID());
         w.view->GetGameView()->SetTrack(0);  // saves the position
         LookAt(w.view, {w.here.x + 64, w.here.y + 32});
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         return static_cast<GenUnit*>(nullptr);
       },
       true},
      {"the previous target is taken back", false, true,
       [&](GameViewTest& t, World& w) {
         GenUnit* first = t.Unit(kHero, at(w, 1));
         GenUnit* previous = t.Unit(kHero, at(w, 5));
         // The tracked unit here is a message flag, which leaves the
         // previous target alone.
         static_cast<GSUnit*>(w.tracked)->Dealloc();
         w.tracked = t.MessageFlag(at(w, 2));
         w.view->GetGameView()->SetTrack(first->GetID());
         w.view->GetGameView()->SetTrack(previous->GetID());
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         return previous;
       },
       false},
      {"a previous target that is gone: the nearest own unit", false, true,
       [&](GameViewTest& t, World& w) {
         GenUnit* previous = t.Unit(kHero, at(w, 1));
         GenUnit* near = t.Unit(kHero, at(w, 3));
         t.Unit(kHero, at(w, 4));
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         w.view->GetGameView()->SetTrack(previous->GetID());
         static_cast<GSUnit*>(w.tracked)->Dealloc();
         w.tracked = t.MessageFlag(at(w, 2));
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         static_cast<GSUnit*>(previous)->Dealloc();
         return near;
       },
       false},
      {"a rejected nearer unit does not shorten the distance", false, true,
       [&](GameViewTest& t, World& w) {
         GenUnit* rejected = t.Unit(kHero, at(w, 1));
         sGVRejectedAgents.insert(AgentOf(rejected));
         GenUnit* accepted = t.Unit(kHero, at(w, 3));
         t.Unit(kHero, at(w, 4));
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         return accepted;
       },
       false},
      {"foreign, dead and unscripted units are no candidates", false, true,
       [&](GameViewTest& t, World& w) {
         t.Unit(kHero, at(w, 1), 1);
         t.Unit(kHero, at(w, 1))->MarkAsDead();
         t.Unit(kPlain, at(w, 1));
         GenUnit* own = t.Unit(kHench, at(w, 4));
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         return own;
       },
       false},
      {"no own unit: the palace", false, true,
       [&](GameViewTest& t, World& w) {
         GenUnit* rejected = t.Unit(kHero, at(w, 1));
         sGVRejectedAgents.insert(AgentOf(rejected));
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         return w.palace;
       },
       false},
      {"no own unit and no palace: nothing", false, false,
       [&](GameViewTest&, World& w) {
         w.view->GetGameView()->SetTrack(w.tracked->GetID());
         return static_cast<GenUnit*>(nullptr);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) {  // a fresh level for each case
      TearDown();
      SetUp();
    }
    gfZoomMessageFlags = c.zoomFlags;
    World w{};
    w.view = MakeView(1);
    w.here = LookAt(w.view, {160, 160});
    ASSERT_GE(w.here.x, 0);
    ASSERT_LT(w.here.x + 6 * 32, 640);
    ASSERT_GE(w.here.y, 0);
    ASSERT_LT(w.here.y, 640);
    w.palace = c.palace ? Unit(kPalace, {544, 544}) : nullptr;
    w.tracked = Unit(kHero, at(w, 2));
    GenUnit* expected = c.build(*this, w);
    const LongPoint before = w.view->GetGameView()->ViewPos();
    const uint32_t expectedID = expected != nullptr ? expected->GetID() : 0;
    Delete(w.view, w.tracked);

    if (c.returnsToSaved) {
      EXPECT_EQ(w.view->GetTrackedUnit(), kGVNone);
      EXPECT_EQ(w.view->GetGameView()->GetTrack(), kGVNone);
      const LongPoint after = w.view->GetGameView()->ViewPos();
      EXPECT_EQ(after.x, w.view->GetSavedX());
      EXPECT_EQ(after.y, w.view->GetSavedY());
    } else {
      EXPECT_EQ(w.view->GetTrackedUnit(), expectedID);
      if (expected != nullptr) {
        EXPECT_EQ(w.view->GetGameView()->GetTrack(), expectedID);
      }
      const LongPoint after = w.view->GetGameView()->ViewPos();
      EXPECT_EQ(after.x, before.x);
      EXPECT_EQ(after.y, before.y);
    }
    // The palace is followed by default; any other unit is not.
    EXPECT_EQ(SaveTracking(w.view).defaultTracking, expected != nullptr && expected == w.palace ? 1u : 0u);
    // Nothing but the new target is observed besides the local player.
    GVObservedList observed{{0u, STATE_CHANGE_PLAYER}};
    if (expectedID != 0) observed.push_back({expectedID, STATE_CHANGE_UNIT});
    EXPECT_EQ(Observed(*w.view), observed);
  }
}

// Units created for the local player draw a view that follows nothing or
// the palace by default; never one that stopped following ("none").
TEST_F(GameViewTest, CreatedUnitsAreFollowedByAViewWithNothingBetterToDo) {
  struct Case {
    const char* what;
    int32_t tracking;  // 0 nothing, 1 the palace by default, 2 the palace chosen, 3 "none", 4 another unit
    uint32_t type;
    int32_t noticePlayer;
    bool rejected;
    bool follows;
  };
  const Case cases[] = {
      {"nothing tracked", 0, kHero, 0, false, true},
      {"the script says no", 0, kHero, 0, true, false},
      {"a unit without a script agent", 0, kPlain, 0, false, false},
      {"another player's notice", 0, kHero, 1, false, false},
      {"the palace by default", 1, kHero, 0, false, true},
      {"the palace chosen", 2, kHero, 0, false, false},
      {"\"none\"", 3, kHero, 0, false, false},
      {"another unit", 4, kHero, 0, false, false},
  };
  GenUnit* palace = Unit(kPalace, {320, 320});
  GenUnit* other = Unit(kHero, {96, 96});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GSGameView* view = MakeView(1);
    GameView* engine = view->GetGameView();
    if (c.tracking == 1 || c.tracking == 2) engine->SetTrack(palace->GetID());
    if (c.tracking == 1) view->SetDefaultTracking(true);
    if (c.tracking == 3) {
      engine->SetTrack(other->GetID());
      engine->SetTrack(kGVNone);
    }
    if (c.tracking == 4) engine->SetTrack(other->GetID());
    const uint32_t before = view->GetTrackedUnit();
    GenUnit* born = Unit(c.type, {200, 200});
    if (c.rejected) sGVRejectedAgents.insert(AgentOf(born));
    view->ObjectChanged(static_cast<uint32_t>(c.noticePlayer), STATE_CHANGE_PLAYER, ATTRIB_SC_UNIT_CREATED,
                        born->GetID());
    EXPECT_EQ(view->GetTrackedUnit(), c.follows ? born->GetID() : before);
    views.clear();
    sGVRejectedAgents.clear();
  }
}

// ---- geometry

TEST_F(GameViewTest, ContainsPointGivesViewCoordinates) {
  const ZVLRect rect{100, 50, 300, 150};
  views.push_back(std::make_unique<GSGameView>(GameView::TYPE_ISO, 0, &rect, 0, level.get(), false));
  GSGameView* view = views.back().get();
  GameView* engine = view->GetGameView();
  struct Case {
    int32_t viewX, viewY, x, y;
    bool inside;
    int32_t outX, outY;
  };
  const Case cases[] = {
      {0, 0, 100, 50, true, 0, 0},        {0, 0, 299, 149, true, 199, 99},   {0, 0, 300, 100, false, 300, 100},
      {0, 0, 150, 150, false, 150, 150},  {0, 0, 99, 100, false, 99, 100},   {30, 40, 110, 60, true, 40, 50},
      {-20, -30, 110, 60, true, 0, 0},    {-5, 0, 110, 60, true, 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " at " + std::to_string(c.viewX));
    engine->ForceViewPos(c.viewX, c.viewY);
    int x = c.x;
    int y = c.y;
    EXPECT_EQ(view->ContainsPoint(x, y), c.inside);
    EXPECT_EQ(x, c.outX);
    EXPECT_EQ(y, c.outY);
  }
}

TEST_F(GameViewTest, OnlyIsometricViewsScroll) {
  GSGameView* iso = MakeView(0);
  GSGameView* overhead = MakeView(2, GameView::TYPE_OVERHEAD);
  iso->Scroll(-32, 16);
  overhead->Scroll(-32, 16);
  const LongPoint pending = static_cast<IsoGameView*>(iso->GetGameView())->PendingScroll();
  EXPECT_EQ(pending.x, -32);
  EXPECT_EQ(pending.y, 16);
  EXPECT_EQ(overhead->LandscapeBuffering(1), 0);
}

// ---- cycling

TEST_F(GameViewTest, KindOrder) {
  using V = GSGameView;
  struct Case {
    uint32_t bits;
    int32_t current;
    int32_t next, previous;
  };
  const Case cases[] = {
      {0, V::kKindBuildings, V::kKindHeroes, V::kKindHeroes},
      {V::kCycleHeroes, V::kKindHeroes, V::kKindHeroes, V::kKindHeroes},
      {0xF, V::kKindHeroes, V::kKindHenchmen, V::kKindFlags},
      {0xF, V::kKindHenchmen, V::kKindBuildings, V::kKindHeroes},
      {0xF, V::kKindBuildings, V::kKindFlags, V::kKindHenchmen},
      {0xF, V::kKindFlags, V::kKindHeroes, V::kKindBuildings},
      {V::kCycleBuildings, V::kKindBuildings, V::kKindBuildings, V::kKindBuildings},
      {V::kCycleHeroes | V::kCycleBuildings, V::kKindHeroes, V::kKindBuildings, V::kKindBuildings},
      {V::kCycleHeroes | V::kCycleBuildings, V::kKindBuildings, V::kKindHeroes, V::kKindHeroes},
      {V::kCycleFlags | V::kCycleHenchmen, V::kKindHeroes, V::kKindHenchmen, V::kKindFlags},
      // A kind word outside the four (from a saved game) counts as before heroes.
      {0xF, 7, V::kKindHeroes, V::kKindHeroes},
      {V::kCycleFlags, -3, V::kKindFlags, V::kKindFlags},
  };
  GSGameView* view = MakeView(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " from " + std::to_string(c.current));
    view->UnserializeTracking(0, 0, c.current, false, 0, c.bits, 0, 0, 0, 0, 0);
    EXPECT_EQ(view->GetNextType(), c.next);
    EXPECT_EQ(view->GetPreviousType(), c.previous);
  }
}

// Steps through the kinds' qualifying units: own, scripted, alive (flags:
// shown), wrapping at both ends.
TEST_F(GameViewTest, CycleStepsVisitEachKindsUnitsAndWrap) {
  GSGameView* view = MakeView(1);
  GenUnit* h1 = Unit(kHero, {64, 64});
  Unit(kHero, {64, 96}, 1);             // foreign
  Unit(kHero, {64, 128})->MarkAsDead();  // dead
  GenUnit* henchman = Unit(kHench, {64, 160});
  GenUnit* h2 = Unit(kHero, {64, 192});
  Unit(kPlain, {64, 224});  // no script agent
  GenUnit* h3 = Unit(kHero, {64, 256});
  GenUnit* b1 = Unit(kBldg, {256, 64});
  GenUnit* b2 = Unit(kBldg, {256, 256});
  GenUnit* f1 = Unit(kRewardFlag, {400, 64});
  GenUnit* hiddenFlag = Unit(kRewardFlag, {400, 128});
  hiddenFlag->Object().mFlags |= GEUNIT_HIDDEN;
  GenUnit* f2 = Unit(kRewardFlag, {400, 192});

  struct Step {
    uint32_t bits;
    bool forward;
    GenUnit* expected;
  };
  const Step steps[] = {
      {GSGameView::kCycleHeroes, true, h1},       {GSGameView::kCycleHeroes, true, h2},
      {GSGameView::kCycleHeroes, true, h3},       {GSGameView::kCycleHeroes, true, h1},
      {GSGameView::kCycleHeroes, false, h3},      {GSGameView::kCycleHeroes, false, h2},
      {GSGameView::kCycleHenchmen, true, henchman}, {GSGameView::kCycleFlags, true, f1},
      {GSGameView::kCycleFlags, true, f2},        {GSGameView::kCycleFlags, true, f1},
      {GSGameView::kCycleFlags, false, f2},
      // Heroes and buildings alternate, each kind going on from its last unit.
      {GSGameView::kCycleHeroes | GSGameView::kCycleBuildings, true, h3},
      {GSGameView::kCycleHeroes | GSGameView::kCycleBuildings, true, b1},
      {GSGameView::kCycleHeroes | GSGameView::kCycleBuildings, true, h1},
      {GSGameView::kCycleHeroes | GSGameView::kCycleBuildings, false, b2},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    view->SetCycleFlags(s.bits);
    const uint32_t result = s.forward ? view->CycleToNext() : view->CycleToPrevious();
    EXPECT_EQ(result, s.expected->GetID());
    EXPECT_EQ(view->GetGameView()->GetTrack(), s.expected->GetID());
  }
}

// A source list of exactly one object (whoever owns it) keeps the kind's
// last unit: with none yet the view stays where it is.
TEST_F(GameViewTest, ASourceListOfOneObjectKeepsTheLastUnit) {
  GSGameView* view = MakeView(1);
  GenUnit* building = Unit(kBldg, {256, 256});
  Unit(kHero, {64, 64}, 1);  // the mobile units' one object, foreign
  GVTracking saved;
  saved.lastBuilding = 0x77;
  RestoreTracking(view, saved);
  view->GetGameView()->SetTrack(building->GetID());
  view->SetCycleFlags(GSGameView::kCycleHeroes);
  EXPECT_EQ(view->CycleToNext(), building->GetID());
  EXPECT_EQ(view->GetGameView()->GetTrack(), building->GetID());
  // The one building qualifies, yet the last building is kept...
  EXPECT_EQ(view->CycleBuildings(true), 0x77u);
  // ... until the list holds two.
  Unit(kBldg, {400, 400}, 1);
  EXPECT_EQ(view->CycleBuildings(true), building->GetID());
}

TEST_F(GameViewTest, CyclingSwitchesTheMainFramesButton) {
  GSGameView* view = MakeView(1);
  ZVMilliTick_SetTestTime(7000);
  view->StartCycling();
  EXPECT_TRUE(view->IsCycling());
  EXPECT_TRUE(SaveTracking(view).cycling);
  EXPECT_EQ(SaveTracking(view).start, 7000u);
  view->StopCycling();
  EXPECT_FALSE(SaveTracking(view).cycling);
  EXPECT_EQ(SaveTracking(view).start, 0u);
  const std::vector<GSItemMessage> sent = {{1016, 0xb, 1, 0}, {1016, 0xb, 0, 0}};
  EXPECT_EQ(ItemMessagesOf(mainFrame.get()), sent);
}

// ---- saved tracking

TEST_F(GameViewTest, SavedTrackingRoundTrips) {
  // A view tracking nothing keeps all eleven words; default tracking is
  // kept as 0 or 1.
  for (uint32_t tracked : {0u, kGVNone}) {
    SCOPED_TRACE(tracked);
    GSGameView* view = MakeView(1);
    const GVTracking saved{tracked, 0x51, 2, true, 7, 0xB, 1234, 0x61, 0x62, 0x63, 0x64};
    RestoreTracking(view, saved);
    GVTracking expected = saved;
    expected.defaultTracking = 1;
    EXPECT_EQ(SaveTracking(view), expected);
    MakeView(1);
    RestoreTracking(views.back().get(), SaveTracking(view));
    EXPECT_EQ(SaveTracking(views.back().get()), expected);
  }
}

// Restoring a tracked unit tracks it again, which (as any change of the
// tracked unit) stops cycling, clears default tracking and makes it the
// previous target.
TEST_F(GameViewTest, RestoredTrackingFollowsTheUnitAgain) {
  GSGameView* view = MakeView(1);
  GenUnit* hero = Unit(kHero, {96, 96});
  const GVTracking saved{hero->GetID(), 0x51, 3, true, 1, 0xB, 1234, 0x61, 0x62, 0x63, 0x64};
  RestoreTracking(view, saved);
  EXPECT_EQ(view->GetGameView()->GetTrack(), hero->GetID());
  GVTracking expected = saved;
  expected.cycling = false;
  expected.start = 0;
  expected.defaultTracking = 0;
  expected.previous = hero->GetID();
  EXPECT_EQ(SaveTracking(view), expected);
  EXPECT_EQ(Observed(*view), (GVObservedList{{0u, STATE_CHANGE_PLAYER}, {hero->GetID(), STATE_CHANGE_UNIT}}));
}

}  // namespace

// ---- polling the cursor, on the main frame's three views

namespace {

// The test modes: the action answers sGVActionAnswer and, while
// sGVHoldMouse is set, makes the cursor track (hold the mouse).
bool sGVActionAnswer = false;
bool sGVHoldMouse = false;
int32_t sGVActions = 0;

bool GVTestAction(GE_Cursor& cursor, bool) {
  ++sGVActions;
  cursor.SetTrackingState(sGVHoldMouse ? static_cast<int32_t>(0x80000000u) : 0);
  return sGVActionAnswer;
}

constexpr uint32_t kGVModeA = ZVMakeID("TsA1");
constexpr uint32_t kGVModeB = ZVMakeID("TsB1");
constexpr uint32_t kGVSele = ZVMakeID("Sele");

// The main frame's views, made by its controller: the main view, the mini
// view and the mini-map at these rectangles.
class GameViewPollTest : public GameViewTest {
 protected:
  static constexpr ZVLRect kMainRect{0, 0, 240, 160};
  static constexpr ZVLRect kMiniRect{240, 0, 320, 60};
  static constexpr ZVLRect kMapRect{240, 60, 304, 124};

  void SetUp() override {
    GameViewTest::SetUp();
    env.Open();
    gpRuntimeData->SetServerLevel(level.get());
    AddTestItem(mainFrame->ZVDialog_Linux(), 2003, kMainRect);
    AddTestItem(mainFrame->ZVDialog_Linux(), 2002, kMiniRect);
    AddTestItem(mainFrame->ZVDialog_Linux(), 2001, kMapRect);
    sGVActionAnswer = false;
    sGVHoldMouse = false;
    sGVActions = 0;
    cursor = GS_Cursor::Instance();
    for (uint32_t id : {kGVModeA, kGVModeB})
      cursor->AddTemplate(new GS_CursorTemplate(id, 3, true, nullptr, GVTestAction, nullptr, nullptr));
    MainFrameController(mainFrame.get(), nullptr, 0).InitGameViewControls();
    gMainFrameDialogView = mainFrame.get();  // the frame outlives the controller that made the views
    ASSERT_NE(gGameviewControllerInstance, nullptr);
    for (uint32_t id : {0u, 1u, 2u}) {
      frameViews[id] = gGameviewControllerInstance->FindID(id);
      ASSERT_NE(frameViews[id], nullptr);
    }
  }
  void TearDown() override {
    ZVInput_SetTestState(nullptr);
    delete gGameviewControllerInstance;
    gGameviewControllerInstance = nullptr;
    GE_Cursor::DeleteInstance();
    gpRuntimeData->SetServerLevel(nullptr);
    env.Close();
    GameViewTest::TearDown();
  }
  static void MouseAt(int32_t x, int32_t y) {
    static ZVInputTestState state;
    state.x = x;
    state.y = y;
    ZVInput_SetTestState(&state);
  }
  std::vector<uint32_t> Modes() const {
    return {frameViews[0]->GetCursorType(), frameViews[1]->GetCursorType(), frameViews[2]->GetCursorType()};
  }

  EngineResourceEnv env;
  GS_Cursor* cursor = nullptr;
  GSGameView* frameViews[3] = {};
};

TEST_F(GameViewPollTest, EnteringAViewSwitchesTheCursorToItsMode) {
  frameViews[0]->SetCursorType(kGVModeA);
  cursor->SetLocationID(0);
  MouseAt(kMainRect.left + 10, kMainRect.top + 10);
  EXPECT_FALSE(frameViews[0]->Poll());
  EXPECT_EQ(cursor->GetCursorType(), kGVModeA);
  EXPECT_EQ(cursor->GetLocationID(), 2u);
  EXPECT_EQ(cursor->GetGameView(), frameViews[0]);
  EXPECT_EQ(sGVActions, 1);
  // Outside the view nothing runs and the mode stays.
  MouseAt(kMiniRect.left + 5, kMiniRect.top + 5);
  cursor->SetLocationID(0);
  EXPECT_FALSE(frameViews[0]->Poll());
  EXPECT_EQ(cursor->GetCursorType(), kGVModeA);
  EXPECT_EQ(cursor->GetLocationID(), 0u);
  EXPECT_EQ(sGVActions, 1);
}

// While one view's mode holds the mouse, the others stand aside, and the
// holding view goes on polling even with the mouse outside it.
TEST_F(GameViewPollTest, AViewHoldingTheMouseKeepsItFromTheOthers) {
  frameViews[0]->SetCursorType(kGVModeA);
  frameViews[1]->SetCursorType(kGVModeB);
  sGVHoldMouse = true;
  MouseAt(kMiniRect.left + 5, kMiniRect.top + 5);
  EXPECT_TRUE(frameViews[1]->Poll());
  EXPECT_EQ(cursor->GetCursorType(), kGVModeB);

  MouseAt(kMainRect.left + 10, kMainRect.top + 10);
  EXPECT_FALSE(frameViews[0]->Poll());
  EXPECT_EQ(cursor->GetCursorType(), kGVModeB);
  EXPECT_EQ(sGVActions, 1);
  EXPECT_TRUE(frameViews[1]->Poll());
  EXPECT_EQ(sGVActions, 2);
  EXPECT_EQ(cursor->GetGameView(), frameViews[1]);
  // The controller stops at the view that holds the mouse.
  EXPECT_NE(gGameviewControllerInstance->Poll(), 0);
}

// A finished action sends the isometric views back to selection, the
// mini-map only itself; the cost goes back to 0 either way.
TEST_F(GameViewPollTest, AFinishedActionReturnsToSelection) {
  struct Case {
    const char* what;
    uint32_t view;
    ZVPoint mouse;
    std::vector<uint32_t> modes;
  };
  const Case cases[] = {
      {"main view", 0, {kMainRect.left + 10, kMainRect.top + 10}, {kGVSele, kGVSele, kGVModeB}},
      {"mini view", 1, {kMiniRect.left + 5, kMiniRect.top + 5}, {kGVSele, kGVSele, kGVModeB}},
      {"mini-map", 2, {kMapRect.left + 5, kMapRect.top + 5}, {kGVModeA, kGVModeA, kGVSele}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frameViews[0]->SetCursorType(kGVModeA);
    frameViews[1]->SetCursorType(kGVModeA);
    frameViews[2]->SetCursorType(kGVModeB);
    cursor->SetToTemplate(kGVSele, false);
    cursor->SetCost(75);
    sGVActionAnswer = true;
    MouseAt(c.mouse.x, c.mouse.y);
    EXPECT_FALSE(frameViews[c.view]->Poll());
    EXPECT_EQ(Modes(), c.modes);
    EXPECT_EQ(cursor->GetCost(), 0);
  }
}

}  // namespace
