// Building placement and the rangers' camp move: the ghost following the
// mouse over the main view, the site test's refusals and their messages,
// what an accepted press sends and what the command then builds, and every
// way out of a placement.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "feed_recorder.h"
#include "../../commands/tests/gs_commandprobe.h"
#include "builddependencies.h"
#include "game_misc_globals.h"
#include "gameviews_fixture.h"
#include "ge_soundmanager.h"
#include "gplai_imp.h"
#include "gs_buildswitch.h"
#include "gs_cursor.h"
#include "gs_interfaceservices.h"
#include "gs_cursormodes.h"
#include "gs_descparts.h"
#include "gs_messagemanager.h"
#include "gs_player.h"
#include "gs_seamlog.h"
#include "gs_shellservices.h"
#include "gs_unitkinds.h"
#include "log_capture.h"
#include "map_support.h"
#include "projectfunctions.h"
#include "zvevents.h"
#include "zvstrtbl.h"

// Named: the shell tests build in batches, and others have a kSele too.
namespace constructiontest {

constexpr uint32_t kDrag = ZVMakeID("Drag");
constexpr uint32_t kMove = ZVMakeID("Move");
constexpr uint32_t kSele = ZVMakeID("Sele");
constexpr uint32_t kHouse = ZVMakeID("ABh7");   // 5 x 2 map cells, no prerequisites
constexpr uint32_t kTemple = ZVMakeID("ABt7");  // needs a house
constexpr uint32_t kCamp = ZVMakeID("ABr7");    // the rangers' camp, with a script agent
constexpr int32_t kHousePrice = 50;
constexpr int32_t kMoveCampPrice = 100;
constexpr int32_t kStartGold = 1000;

// What the site script was given on each run, and what it answers.
struct ScriptRun {
  int32_t ghostAgent;
  std::vector<int32_t> listed;  // the agents of the list
};
std::vector<ScriptRun> sRuns;
int32_t sScriptAnswer = 0;

void PlaceAnswer(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  ScriptRun run{(*cells.std()[1])->asGplAgentRef().GetID(), {}};
  GplValueList& list = GE_ArgList(cells, 2, "PlaceAnswer");
  for (size_t i = 0; i < list.entries(); ++i) run.listed.push_back(list[i]->asGplAgentRef().GetID());
  sRuns.push_back(run);
  GE_SetResultInt(cells, sScriptAnswer);
}

const char* const kPlacementScripts =
    "const #construction_minpercent_notblocked = 60\n"
    "const #MoveCampCost = 100\n"
    "script CanIBuildThisBuilding(u: agentref, l: list) : integer\n"
    "  r = call $PlaceAnswer(u, l)\n"
    "  opReturnValue r\n"
    "end\n";

// Keeps the sounds played; plays nothing.
class PlacementSounds : public GE_SoundManager {
 public:
  GE_Sound* PlayLocal(uint32_t sound, uint32_t phase, bool, gmVector3*) override {
    played.push_back({sound, phase});
    return nullptr;
  }
  GE_Sound* Play(uint32_t, uint32_t, bool, gmVector3*, bool) override { return nullptr; }
  std::vector<std::pair<uint32_t, uint32_t>> played;
};

class ConstructionTest : public GameViewsTest {
 protected:
  std::string LevelSource() const override {
    Functions().RegisterFunction(ZVString("PlaceAnswer"), PlaceAnswer, INTEGER, nullptr, nullptr);
    return std::string(kLevelSource) + kPlacementScripts;
  }
  void SetUp() override {
    sRuns.clear();
    sScriptAnswer = 0;
    PlayingController();
    GameViewsTest::SetUp();
    game = GameController::Instance();
    SetMoveCampCost();  // as the game start does
    for (int32_t p : {0, 1}) static_cast<GS_Player*>(level->GetPlayer(p))->Earn(ATTRIB_TotalGold, kStartGold);
    for (int32_t s = 63; s <= 70; ++s) game->mStrings[s] = ZVString(("string " + std::to_string(s)).c_str());
    // All of them stand on the ground and block it.
    const uint32_t ground = CommonUnitDesc_Engine::kBlockGroundUnits;
    AddTestUnitDesc(kHouse, "Building", GEDESC_UNIT, ground)
        .SetFootprint(ZVLRect{-64, -16, 64, 16}, ZVLRect{-4, -1, 4, 1});
    for (uint32_t type : {kTemple, kCamp})
      AddTestUnitDesc(type, "Building", GEDESC_UNIT, ground)
          .SetFootprint(ZVLRect{-16, -16, 16, 16}, ZVLRect{-1, -1, 1, 1});
    for (uint32_t type : {kHouse, kTemple, kCamp}) {
      auto* part = new BuildingDesc;
      part->cost = kHousePrice;
      part->costFactor = 1.0f;
      gpUnitTypeList->Find(type)->SetGamePart(part);
    }
    char line[] = "ABt7 : ABh7";
    ASSERT_EQ(BuildDependencies_GetTable()->Parse_Line(line), 0u);
    level->GetMap()->RevealRectCells(nullptr, 1, true);
    sounds = new PlacementSounds;
    GE_SoundManager::SetInstance(sounds);
    manager = GSMessageManager::Instance();
    manager->SetLevel(level.get());
    manager->InitMessageManager();
    InitMessageManagerInstance(manager);  // as a game start does
    MakeViews();
    cursor = GS_Cursor::Instance();
    gGameviewControllerInstance->Center(ZVPoint{320, 320}, GameviewController::GAMEVIEW_MAIN);
    feed = std::make_unique<FeedRecorder>(0);
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    feed.reset();
    CancelConstructDrag(level.get());
    ZVInput_SetTestState(nullptr);
    MSFlush();
    sgConstructBlockedReason = 0;
    sgAllBuildingsBuildable = false;
    GetGplAI_Imp()->SetAIStringTable(nullptr);
    manager->CleanUpMessageManager();
    manager->SetLevel(nullptr);
    gpMessageManagerInstance = nullptr;
    GE_SoundManager::Delete();
    BuildDependencies_DeleteTable();
    GameViewsTest::TearDown();
    GameController::DeleteInstance();
  }

  GSGameView* Main() { return gGameviewControllerInstance->FindID(0); }
  GenUnit* Ghost() { return level->GetDragUnit(); }
  int32_t Gold() { return static_cast<GS_Player*>(level->GetPlayer(0))->Balance(ATTRIB_TotalGold); }

  // As the build panel does it.
  void StartDrag(uint32_t type) {
    CancelConstructDrag(level.get());
    ASSERT_TRUE(StartConstructionDragUnit(level.get(), type));
    Main()->SetCursorType(kDrag);
  }
  // As the rangers' guild panel does it, without taking the price.
  GenUnit* StartMove() {
    GenUnit* camp = Alloc(GEUNIT_KIND_BUILDING, kCamp, 0, {160, 160});
    EXPECT_NE(camp, nullptr);
    Main()->SetCursorType(kMove);
    cursor->SetCost(kMoveCampPrice);
    CancelConstructDrag(level.get());
    EXPECT_TRUE(StartConstructionDragUnit(level.get(), kCamp));
    cursor->SetTargetUnitID(static_cast<int32_t>(camp->GetID()));
    return camp;
  }
  // One interface pass with the mouse at the display point.
  void Pass(int32_t x, int32_t y) {
    input.x = x, input.y = y;
    ZVInput_SetTestState(&input);
    gGameviewControllerInstance->Poll();
  }
  static void Press(int32_t kind, int32_t x, int32_t y) { ZVMouse_AddToBuffer(kind, 0, x, y); }
  // Where a display point of the main view puts the ghost.
  ZVPoint Snapped(int32_t x, int32_t y) {
    ZVPoint at;
    EXPECT_TRUE(Main()->GetGameView()->DisplayToWorld2D(x, y, &at));
    return {at.x / 16 * 16, at.y / 16 * 16};
  }
  static bool Fed(const std::string& text) {
    const auto& log = GS_SeamCallLog();
    return std::find(log.begin(), log.end(), "FeedText " + text + "\r") != log.end();
  }
  static int FeedCount() {
    const auto& log = GS_SeamCallLog();
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [](const std::string& e) { return e.rfind("FeedText", 0) == 0; }));
  }
  // Frames until what was sent has run.
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunGameFrame(*manager, frame++);
  }

  // Near the middle of the main view: (320, 320) on the map.
  static constexpr int32_t kX = 115, kY = 75;
  GameController* game = nullptr;
  GS_Cursor* cursor = nullptr;
  GSMessageManager* manager = nullptr;
  PlacementSounds* sounds = nullptr;  // owned by the sound manager slot
  std::unique_ptr<FeedRecorder> feed;
  ZVInputTestState input;
  int32_t frame = 0;
};

TEST(SnapToPathCellTest, PositionsSnapTowardZero) {
  const struct {
    int32_t in, out;
  } cases[] = {{47, 32}, {-17, -16}, {16, 16}, {15, 0}, {-1, 0}, {-32, -32}};
  for (const auto& c : cases) {
    int32_t x = c.in, y = -c.in;
    SnapToPathCell(nullptr, x, y);
    EXPECT_EQ(x, c.out) << c.in;
    EXPECT_EQ(y, -c.out) << c.in;
  }
}

// The ghost follows the mouse over the view in path-cell steps; away from
// the view it is parked far off the map, the last verdict stays, and a
// left press there is left for whoever owns that place.
TEST_F(ConstructionTest, TheGhostFollowsTheMouseAndParksOutsideTheView) {
  StartDrag(kHouse);
  ASSERT_NE(Ghost(), nullptr);
  EXPECT_EQ(Ghost()->GetPos2D(), (ZVPoint{-1000, -1000}));
  EXPECT_EQ(Ghost()->GetPlayer(), 0);
  Pass(kX, kY);
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kDrag);
  EXPECT_EQ(Ghost()->GetPos2D(), Snapped(kX, kY));
  EXPECT_EQ(Ghost()->GetGridPos(), (ZVPoint{Snapped(kX, kY).x / 16, Snapped(kX, kY).y / 16}));
  EXPECT_EQ(sgConstructBlockedReason, 0);

  sgConstructBlockedReason = 5;
  CheckConstructionSite(Main(), level.get(), 300, 300, false);
  EXPECT_EQ(Ghost()->GetPos2D(), (ZVPoint{-1000, -1000}));
  EXPECT_EQ(Ghost()->GetGridPos(), (ZVPoint{-62, -62}));
  EXPECT_EQ(sgConstructBlockedReason, 5);

  Press(kZVMouseLeftPress, 300, 300);
  EXPECT_EQ(CheckConstructionDragUnit(Main()), 0);
  EXPECT_EQ(ZVMouse_QueuedCount(), 1);
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kDrag);
  EXPECT_EQ(FeedCount(), 0);
}

// With 60 per cent wanted, a footprint of 10 cells may have 4 unseen ones
// but not 5; a footprint reaching past an edge of the map is refused, also
// by less than a cell past the top or left one.
TEST_F(ConstructionTest, TooLittleRevealedOrOffTheMapIsCodeTwo) {
  StartDrag(kHouse);
  const ZVPoint at = Snapped(kX, kY);
  // The footprint's top row of cells; hiding the corners of its first n
  // cells hides exactly those n (a cell counts as seen by any corner).
  const int32_t column = (at.x - 64) / 32, row = (at.y - 16) / 32;
  Map* map = level->GetMap();
  const struct {
    int32_t hidden, code;
  } cases[] = {{0, 0}, {4, 0}, {5, 2}};
  for (const auto& c : cases) {
    map->RevealRectCells(nullptr, 1, true);
    for (int32_t x = column; x <= column + c.hidden && c.hidden > 0; ++x)
      for (int32_t y = row; y <= row + 1; ++y) map->Vertex(x, y)->visibility &= ~1u;
    CheckConstructionSite(Main(), level.get(), kX, kY, false);
    EXPECT_EQ(sgConstructBlockedReason, c.code) << c.hidden << " hidden";
  }
  map->RevealRectCells(nullptr, 1, true);
  // Footprints reaching just past the left or the top edge of the map, or
  // well past the right or the bottom one.
  const struct {
    ZVLRect foot;
    int32_t code;
  } edges[] = {
      {{-(at.x + 10), -16, 16, 16}, 2},
      {{-16, -(at.y + 1), 16, 16}, 2},
      {{-at.x, -at.y, 16, 16}, 0},
      {{-16, -16, 640 - at.x, 16}, 2},
      {{-16, -16, 16, 640 - at.y - 1}, 0},
  };
  char n = '0';
  for (const auto& e : edges) {
    const uint32_t type = ZVMakeID('A', 'B', 'e', n++);
    AddTestUnitDesc(type, "unit").SetFootprint(e.foot, ZVLRect{-1, -1, 1, 1});
    StartDrag(type);
    CheckConstructionSite(Main(), level.get(), kX, kY, false);
    EXPECT_EQ(Ghost()->GetPos2D(), at);
    EXPECT_EQ(sgConstructBlockedReason, e.code) << e.foot.left << " " << e.foot.top;
  }
}

// The type, prerequisite and placeholder tests come first and stop the
// test; the cheat skips the first two only; a camp move skips all three
// and the script, not the map and occupancy tests.
TEST_F(ConstructionTest, TheRulesOfTheSiteAndWhatSkipsThem) {
  GenUnit* blocker = nullptr;
  const struct Case {
    const char* what;
    uint32_t type;
    bool disabled, cheat, placeholder, occupied, camp;
    int32_t answer;
    int32_t code;
  } cases[] = {
      {"free", kHouse, false, false, false, false, false, 0, 0},
      {"disabled type", kHouse, true, false, false, false, false, 0, 6},
      {"prerequisite missing", kTemple, false, false, false, false, false, 0, 5},
      {"disabled wins over prerequisites", kTemple, true, false, false, false, false, 0, 6},
      {"cheat: disabled passes", kHouse, true, true, false, false, false, 0, 0},
      {"cheat: prerequisites pass", kTemple, false, true, false, false, false, 0, 0},
      {"cheat: a placeholder still counts", kHouse, false, true, true, false, false, 0, 7},
      {"placeholder pending", kHouse, false, false, true, false, false, 0, 7},
      {"occupied", kHouse, false, false, false, true, false, 0, 1},
      {"script says no", kTemple, false, true, false, false, false, 3, 4},
      {"a house runs no script", kHouse, false, false, false, false, false, 3, 0},
      {"camp move: disabled, placeholder, script skipped", kTemple, true, false, true, false, true, 3, 0},
      {"camp move: occupied", kHouse, false, false, false, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartDrag(c.type);
    if (c.disabled) level->DisableUnitType(c.type);
    sgAllBuildingsBuildable = c.cheat;
    if (c.placeholder) level->GS_SetFlags(GSLEVEL_PLACEHOLDER);
    sScriptAnswer = c.answer;
    if (c.occupied) blocker = Alloc(GEUNIT_KIND_BUILDING, kCamp, 1, Snapped(kX, kY));
    CheckConstructionSite(Main(), level.get(), kX, kY, c.camp);
    EXPECT_EQ(sgConstructBlockedReason, c.code);
    level->EnableUnitType(c.type);
    level->GS_ResetFlags(GSLEVEL_PLACEHOLDER);
    if (blocker != nullptr) blocker->Dealloc();
    blocker = nullptr;
  }
}

// The script gets the ghost and the existing buildings of the types the
// new one needs, queued once for the placement, not once per pass.
TEST_F(ConstructionTest, TheSiteScriptGetsTheGhostAndTheNeededBuildings) {
  sgAllBuildingsBuildable = true;
  StartDrag(kTemple);
  CheckConstructionSite(Main(), level.get(), kX, kY, false);
  // Both far enough from the site not to block it.
  GenUnit* house = Alloc(GEUNIT_KIND_BUILDING, kHouse, 0, {560, 560});
  Alloc(GEUNIT_KIND_BUILDING, kCamp, 0, {600, 100});
  ASSERT_GT(house->GetAgentID(), 0);
  StartDrag(kTemple);
  CheckConstructionSite(Main(), level.get(), kX, kY, false);
  CheckConstructionSite(Main(), level.get(), kX, kY, false);
  ASSERT_EQ(sRuns.size(), 3u);
  EXPECT_EQ(sRuns[0].ghostAgent, -6);
  EXPECT_EQ(sRuns[0].listed, std::vector<int32_t>{});
  EXPECT_EQ(sRuns[1].listed, std::vector<int32_t>{house->GetAgentID()});
  EXPECT_EQ(sRuns[2].listed, std::vector<int32_t>{house->GetAgentID()});
}

// A refused press is taken, plays the refusal sound and says why; the
// mode stays. The camp move has fewer reasons.
TEST_F(ConstructionTest, ARefusedPressSaysWhy) {
  auto* table = new ZVStringStrTbl;
  for (const char* s : {"zero", "one", "two", "the script's own"}) {
    const ZVString text(s);
    table->Append(&text);
  }
  std::unique_ptr<ZVStringStrTbl> owned(table);
  const struct Case {
    int32_t code;
    bool scriptStrings, camp;
    const char* text;
  } cases[] = {
      {1, true, false, "string 63"}, {2, true, false, "string 64"}, {4, true, false, "the script's own"},
      {4, false, false, "string 66"}, {5, true, false, "string 68"}, {6, true, false, "string 69"},
      {7, true, false, "string 70"}, {3, true, false, "string 67"}, {1, true, true, "string 63"},
      {2, true, true, "string 64"},  {5, true, true, "string 67"},  {4, true, true, "string 67"},
  };
  // The script's last answer, 3, names its string "the script's own".
  sgAllBuildingsBuildable = true;
  sScriptAnswer = 3;
  StartDrag(kTemple);
  CheckConstructionSite(Main(), level.get(), kX, kY, false);
  ASSERT_EQ(sgConstructBlockedReason, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.camp ? " camp" : ""));
    GetGplAI_Imp()->SetAIStringTable(c.scriptStrings ? table : nullptr);
    if (c.camp) StartMove();
    else StartDrag(kHouse);
    // The site under the press was tested last; its verdict stands.
    Pass(kX, kY);
    sgConstructBlockedReason = c.code;
    sounds->played.clear();
    GS_ClearSeamCallLog();
    Press(kZVMouseLeftPress, kX, kY);
    Pass(kX, kY);
    EXPECT_EQ(ZVMouse_QueuedCount(), 0);
    EXPECT_EQ(cursor->GetCurrentTemplateID(), c.camp ? kMove : kDrag);
    EXPECT_TRUE(Fed(c.text));
    EXPECT_EQ(FeedCount(), 1);
    ASSERT_EQ(sounds->played.size(), 1u);
    EXPECT_EQ(sounds->played[0], std::make_pair(ZVMakeID("ER01"), ZVMakeID("EBE0")));
  }
  GetGplAI_Imp()->SetAIStringTable(nullptr);
}

// An accepted press sends the command and ends the mode; the command,
// on its frame, makes the building as a construction site of 1 hit point
// where the ghost stood and takes its price.
TEST_F(ConstructionTest, AnAcceptedPressBuildsWhereTheGhostStood) {
  StartDrag(kHouse);
  Pass(kX, kY);
  ASSERT_EQ(sgConstructBlockedReason, 0);
  const ZVPoint at = Ghost()->GetPos2D();
  Press(kZVMouseLeftPress, kX, kY);
  Pass(kX, kY);
  EXPECT_EQ(Ghost(), nullptr);
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
  EXPECT_EQ(Main()->GetCursorType(), kSele);
  EXPECT_EQ(cursor->GetCost(), 0);
  // The placeholder stands in meanwhile, and a second placement waits.
  EXPECT_NE(level->GS_CheckFlags(GSLEVEL_PLACEHOLDER), 0);
  RunFrames(4);
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level->UnitList(GS_LIST_BUILDINGS)->GetUnitListVector());
  std::vector<GenUnit*> houses;
  for (size_t i = 0; i < units->entries(); ++i)
    if ((*units)[i]->GetDescID() == kHouse) houses.push_back((*units)[i]);
  ASSERT_EQ(houses.size(), 1u);
  EXPECT_EQ(houses[0]->GetPos2D(), at);
  EXPECT_EQ(houses[0]->GetPlayer(), 0);
  EXPECT_EQ(houses[0]->GetAttribDef(ATTRIB_HP, 0), 1);
  EXPECT_EQ(houses[0]->GetAttribDef(ATTRIB_CurrentStageBuilt, 0), 0);
  EXPECT_EQ(Gold(), kStartGold - kHousePrice);
  EXPECT_EQ(level->GS_CheckFlags(GSLEVEL_PLACEHOLDER), 0);
}

// A press is judged at the site under it, also when the pointer reached
// the view and pressed within one pass: the verdict in force, of a site
// elsewhere, neither sends a building the site refuses (which would come
// to nothing without a word) nor refuses free land.
TEST_F(ConstructionTest, APressIsJudgedAtTheSiteUnderIt) {
  const struct {
    const char* what;
    bool blockedBefore, blockedUnder;
  } cases[] = {{"free before, taken under the press", false, true}, {"taken before, free under the press", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartDrag(kHouse);
    GenUnit* blocker = Alloc(GEUNIT_KIND_BUILDING, kCamp, 1, Snapped(kX, kY));
    Pass(kX, kY);
    ASSERT_EQ(sgConstructBlockedReason, 1);
    if (!c.blockedBefore) sgConstructBlockedReason = 0;
    // The pointer leaves the view: the ghost is parked, the verdict stays.
    CheckConstructionSite(Main(), level.get(), 300, 300, false);
    if (!c.blockedUnder) blocker->Dealloc();
    GS_ClearSeamCallLog();
    const int32_t gold = Gold();
    Press(kZVMouseLeftPress, kX, kY);
    Pass(kX, kY);
    RunFrames(4);
    EXPECT_EQ(Fed("string 63"), c.blockedUnder);
    EXPECT_EQ(cursor->GetCurrentTemplateID(), c.blockedUnder ? kDrag : kSele);
    EXPECT_EQ(Gold(), c.blockedUnder ? gold : gold - kHousePrice);
    if (c.blockedUnder) blocker->Dealloc();
  }
}

// The "Drag" state shows the price and turns red (state 2) when the
// treasury cannot pay it.
TEST_F(ConstructionTest, TheDragStateShowsThePriceAgainstTheTreasury) {
  StartDrag(kHouse);
  Pass(kX, kY);
  EXPECT_EQ(cursor->GetCost(), kHousePrice);
  EXPECT_EQ(cursor->GetCursorState(), 0);
  static_cast<GS_Player*>(level->GetPlayer(0))->Spend(ATTRIB_TotalGold, kStartGold - kHousePrice + 1);
  Pass(kX, kY);
  EXPECT_EQ(cursor->GetCursorState(), 2);
}

// The camp moves on its frame, and only then is the price taken.
TEST_F(ConstructionTest, AnAcceptedCampMoveSendsTheGuildAction) {
  GenUnit* camp = StartMove();
  ASSERT_GT(camp->GetAgentID(), 0);
  Pass(kX, kY);
  ASSERT_EQ(sgConstructBlockedReason, 0);
  const ZVPoint at = Ghost()->GetPos2D();
  Press(kZVMouseLeftPress, kX, kY);
  Pass(kX, kY);
  EXPECT_EQ(Ghost(), nullptr);
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
  EXPECT_EQ(Gold(), kStartGold);
  RunFrames(4);
  EXPECT_EQ(camp->GetPos2D(), at);
  EXPECT_EQ(Gold(), kStartGold - kMoveCampPrice);
}

// However a placement ends before its press, no gold goes anywhere: the
// camp's price is only taken when it moves. A camp move's end is told to
// the guild panel.
TEST_F(ConstructionTest, EveryWayOutOfAPlacementLosesNoGold) {
  const struct Case {
    const char* what;
    bool camp;
    int how;  // 0 right press, 1 forced cancel (hot keys, keypad period)
  } cases[] = {
      {"camp move, right press", true, 0},
      {"camp move, forced cancel", true, 1},
      {"building, right press", false, 0},
      {"building, forced cancel", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GenUnit* camp = c.camp ? StartMove() : nullptr;
    if (!c.camp) StartDrag(kHouse);
    Pass(kX, kY);
    game->mChanges.clear();
    GS_ClearSeamCallLog();
    // A refund would come to its frame and be refused there: the log tells.
    LogCapture log;
    if (c.how == 0) {
      Press(kZVMouseRightPress, kX, kY);
      Pass(kX, kY);
    } else {
      cursor->ForcedCancelCurrent(level.get());
    }
    RunFrames(4);
    EXPECT_EQ(Ghost(), nullptr);
    EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
    EXPECT_EQ(Main()->GetCursorType(), kSele);
    EXPECT_EQ(cursor->GetCost(), 0);
    EXPECT_EQ(Gold(), kStartGold);
    EXPECT_EQ(FeedCount(), 0);
    EXPECT_EQ(LogCapture::Text().find("earn of"), std::string::npos) << "a refund was sent";
    const bool told = std::any_of(game->mChanges.begin(), game->mChanges.end(), [&](const GSObjectChange& n) {
      return camp != nullptr && n.id == camp->GetID() && n.code == ATTRIB_SC_COMPLETED_CAMP_MOVE;
    });
    EXPECT_EQ(told, c.camp);
    if (camp != nullptr) {
      // A right press also forgets the camp; a forced cancel leaves that
      // to the next mode.
      EXPECT_EQ(cursor->GetTargetUnitID(), c.how == 0 ? 0 : static_cast<int32_t>(camp->GetID()));
      camp->Dealloc();
    }
  }
}

// Leaving "Drag" for another mode hides the ghost; the next pass of "Drag"
// shows it again. A cancel outside the two modes still takes the ghost.
TEST_F(ConstructionTest, LeavingDragHidesTheGhostAndACancelTakesIt) {
  StartDrag(kHouse);
  Pass(kX, kY);
  ASSERT_TRUE(Ghost()->IsVisible());
  cursor->SetToTemplate(ZVMakeID("Fl00"), false);
  EXPECT_FALSE(Ghost()->IsVisible());
  EXPECT_FALSE(CancelConstructDrag(nullptr));
  EXPECT_NE(Ghost(), nullptr);
  Pass(kX, kY);
  EXPECT_TRUE(Ghost()->IsVisible());
  EXPECT_TRUE(CancelConstructDrag(level.get()));
  EXPECT_EQ(Ghost(), nullptr);
  StartDrag(kHouse);
  cursor->SetToTemplate(kSele, false);
  EXPECT_FALSE(CancelConstructDrag(level.get()));
  EXPECT_EQ(Ghost(), nullptr);
}

// A second start without a cancel between takes the first placement's
// ghost and script handle along (LeakSanitizer sees the handle).
TEST_F(ConstructionTest, ASecondStartLeavesNothingOfTheFirst) {
  sgAllBuildingsBuildable = true;
  ASSERT_TRUE(StartConstructionDragUnit(level.get(), kTemple));
  ASSERT_TRUE(StartConstructionDragUnit(level.get(), kTemple));
  EXPECT_NE(Ghost(), nullptr);
  Main()->SetCursorType(kDrag);
  CheckConstructionSite(Main(), level.get(), kX, kY, false);
  EXPECT_EQ(sRuns.size(), 1u);
}

// Entering a placement mode through the views' cursor type keeps the ghost
// the start made; any other mode ends the placement.
TEST_F(ConstructionTest, ThePlacementModesKeepTheirGhostOtherModesEndIt) {
  for (uint32_t mode : {kDrag, kMove}) {
    SCOPED_TRACE(mode == kDrag ? "Drag" : "Move");
    CancelConstructDrag(level.get());
    ASSERT_TRUE(StartConstructionDragUnit(level.get(), kHouse));
    gGameviewControllerInstance->SetRegularViewsCursorType(mode, 0);
    ASSERT_NE(Ghost(), nullptr);
    EXPECT_EQ(Main()->GetCursorType(), mode);
    EXPECT_EQ(gGameviewControllerInstance->FindID(1)->GetCursorType(), mode);
    Pass(kX, kY);
    EXPECT_EQ(cursor->GetCurrentTemplateID(), mode);
    EXPECT_EQ(Ghost()->GetPos2D(), Snapped(kX, kY));
    gGameviewControllerInstance->SetRegularViewsCursorType(ZVMakeID("Fl00"), 0);
    EXPECT_EQ(Ghost(), nullptr);
  }
  // Set so, a placement builds on the press.
  ASSERT_TRUE(StartConstructionDragUnit(level.get(), kHouse));
  gGameviewControllerInstance->SetRegularViewsCursorType(kDrag, 0);
  Pass(kX, kY);
  Press(kZVMouseLeftPress, kX, kY);
  Pass(kX, kY);
  EXPECT_EQ(Ghost(), nullptr);
  EXPECT_NE(level->GS_CheckFlags(GSLEVEL_PLACEHOLDER), 0);
}

// A pause, whoever asked for it, ends a placement: the ghost goes and the
// views return to selection.
TEST_F(ConstructionTest, APauseEndsThePlacement) {
  for (uint32_t player : {0u, 1u}) {
    SCOPED_TRACE(player);
    StartDrag(kHouse);
    Pass(kX, kY);
    ASSERT_NE(Ghost(), nullptr);
    manager->HandleBeginPause(player, 0, false);
    game->EnterPendingState();
    EXPECT_EQ(game->GetGameState(), GameController::STATE_PAUSED);
    EXPECT_EQ(Ghost(), nullptr);
    EXPECT_EQ(Main()->GetCursorType(), kSele);
    EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
    EXPECT_EQ(cursor->GetCost(), 0);
    manager->HandleEndPause(50, 0, false);
    game->EnterPendingState();
  }
}

}  // namespace constructiontest
