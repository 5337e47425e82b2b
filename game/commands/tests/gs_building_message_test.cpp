// The building price rule and the building and recruit commands: prices,
// refunds, refusals, and what a message may ask of its executor.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "game_level.h"
#include "ge_globaldata.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_orders.h"
#include "ge_soundmanager.h"
#include "gs_commandmessages.h"
#include "feed_recorder.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_figurecost.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_recruittype.h"
#include "gs_seamlog.h"
#include "gslevel_fixture.h"
#include "unitdesc_builder.h"
#include "vehicles.h"
#include "zvfourcc.h"

namespace {

// Exercises building prices, construction, upgrades, recruiting and dismissal on a real two-player
// level. Some tests call FigureCost or CreateBuilding directly, while others hand a message to
// Run, which takes the path a decoded command takes; the two paths differ, for instance in whether
// the free flag counts. Put stands buildings on the map without payment to set up a situation, and
// the outcome is read back from gold, player statistics, unit lists, the seam log and the recorded
// sounds. The fixture installs several process-wide instances, so SetUp and TearDown have to stay
// matched.
const uint32_t kBallista = ZVMakeID("ABB1");
const uint32_t kSmithy1 = ZVMakeID("ABC1");
const uint32_t kSmithy2 = ZVMakeID("ABC2");
const uint32_t kTower = ZVMakeID("ABM1");
const uint32_t kTower2 = ZVMakeID("ABM2");
const uint32_t kGuildType = ZVMakeID("ABG1");
const uint32_t kRecruit = ZVMakeID("AVr1");
const uint32_t kWizBuild = ZVMakeID("WZBL");
constexpr int32_t kMaxHP = 400;
constexpr int32_t kRecruitCost = 250;

const char* const kCostConstants = "const #LPS_BallistaMultiplier = 15\n";
// The script passes its unit on to the native BldNote, so a dismissal that reaches the script
// leaves an agent identifier in sNotes.
const char* const kDismissScript = "script Unit_Dismiss_Gravestone(u: agentref)\n  call $BldNote(u)\nend\n";

// Stands in for the sound manager: it records the arguments of a Play call and returns null, so a
// test can check which sound was asked for without any audio.
class BldSounds : public GE_SoundManager {
 public:
  GE_Sound* Play(uint32_t sound, uint32_t phase, bool, gmVector3*, bool local) override {
    played.push_back({sound, phase, local});
    return nullptr;
  }
  struct Played {
    uint32_t sound, phase;
    bool local;
  };
  std::vector<Played> played;
};

// Players 0 (local, acting) and 1 with gold, building types with prices,
// and a recruitable hero.
class BuildingCommandTest : public GSLevelTest {
 protected:
  // The native function is registered before the source is handed out, because the dismissal
  // script in that source calls it by name.
  std::string LevelSource() const override {
    Functions().RegisterFunction(ZVString("BldNote"), Note, NULLTYPE, nullptr, nullptr);
    return std::string(kLevelSource) + kCostConstants + kDismissScript;
  }
  void SetUp() override {
    // The notes are static and outlive a test, so they are emptied before anything in this test
    // can add to them.
    sNotes.clear();
    GSLevelTest::SetUp();
    GS_ResetBuildingCostMultipliers();
    GS_OrderProcessor::InstallInstance();
    sounds = new BldSounds;
    GE_SoundManager::SetInstance(sounds);
    // The prices and factors here are the base of the numbers in the tests: a ballista costs 100
    // and half as much again per repeat, and the second tower stage costs 800 so that a balance of
    // 700 cannot pay for it.
    Type(kBallista, 100, 1.5f);
    Type(kSmithy1, 200, 1.5f, kSmithy2);
    Type(kSmithy2, 300, 1.5f);
    Type(kTower, 100, 1.0f, kTower2);
    Type(kTower2, 800, 1.0f);
    Type(kGuildType, 100, 1.0f).flags = BuildingDesc::kGuild;
    AddTestRecruitType(kRecruit, 700, "Ranger");
    static_cast<VehicleDesc*>(gpUnitTypeList->Find(kRecruit)->GetGamePart())->cost = kRecruitCost;
    GE_ActionDescManager_Init();
    auto* action = new ActionDesc(kWizBuild, 1, "wiztower_build");
    action->SetEnginePart(new ActionDesc_Std_Engine);
    gpActionTypeList->Add(action);
    for (int32_t p : {0, 1}) players[p] = static_cast<GS_Player*>(level->CreatePlayer(p));
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    GameController::Instance()->SetLocalPlayer(0);
    // Entries 32 and 33 are the refusal texts for building and upgrading; the tests look for these
    // exact words in the seam log.
    GameController::Instance()->mStrings[32] = ZVString("No gold to build");
    GameController::Instance()->mStrings[33] = ZVString("No gold to upgrade");
    GSMessageManager::Instance()->SetLevel(level.get());
    feed = std::make_unique<FeedRecorder>(0);
    // Cleared last, so that entries logged during the set-up cannot satisfy a later SeamLogged
    // check.
    GS_ClearSeamCallLog();
  }
  // Roughly undoes SetUp in reverse. The runtime data lets go of the level before it is deleted,
  // and the base class takes the level down last, after the things that refer to it.
  void TearDown() override {
    feed.reset();
    GSMessageManager::DeleteInstance();
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GE_SoundManager::SetInstance(nullptr);
    GS_OrderProcessor::DeleteInstance();
    GS_ResetBuildingCostMultipliers();
    GSLevelTest::TearDown();
  }

  // Registers a unit description and attaches a new BuildingDesc as its game part. The returned
  // reference lets a caller set further fields, as SetUp does for the guild flag; an upgradeTo of
  // 0 means there is no next stage.
  static BuildingDesc& Type(uint32_t id, int32_t cost, float factor, uint32_t upgradeTo = 0) {
    AddTestUnitDesc(id, "Building", GEDESC_UNIT);  // a script agent: a building without one is a ruin
    auto* d = new BuildingDesc;
    d->cost = cost;
    d->costFactor = factor;
    d->upgradeTo = upgradeTo;
    d->hitPoints = kMaxHP;
    gpUnitTypeList->Find(id)->SetGamePart(d);
    return *d;
  }
  // The cast is unchecked and the lookup is dereferenced at once, so the identifier must be one
  // that Type has registered.
  static BuildingDesc& Desc(uint32_t id) {
    return *static_cast<BuildingDesc*>(gpUnitTypeList->Find(id)->GetGamePart());
  }
  // Allocates the building directly: no price, no search for a place, no statistics. It gets
  // neither hit points nor a built stage, so tests that need a finished building insert those
  // attributes themselves.
  GSUnit* Put(uint32_t type, int32_t player = 0) { return Alloc(GEUNIT_KIND_BUILDING, type, player, {320, 320}); }
  // The result of FigureCost is dropped; a price of -1 in a failed expectation means that no cost
  // was written.
  static int32_t Price(uint32_t type, int32_t player = 0, int freeCount = 0, bool noRepeat = false) {
    int32_t cost = -1;
    FigureCost(player, static_cast<int32_t>(type), &cost, freeCount, noRepeat);
    return cost;
  }
  int32_t Gold(int32_t p = 0) { return players[p]->Balance(ATTRIB_TotalGold); }
  // Reaches an exact balance through the ordinary Spend and Earn calls: from 900 to 1000 it spends
  // 900 and then earns 1000. Zero amounts are skipped.
  void SetGold(int32_t p, int32_t amount) {
    const int32_t now = Gold(p);
    if (now > 0) players[p]->Spend(ATTRIB_TotalGold, now);
    if (amount > 0) players[p]->Earn(ATTRIB_TotalGold, amount);
  }
  // Returns a snapshot, so a caller may mark units for removal while walking it. Units already
  // marked but not yet swept by Process are left out.
  std::vector<GenUnit*> Units(uint32_t list, uint32_t type) {
    std::vector<GenUnit*> out;
    // The list hands back a vector that the caller has to free, hence the unique_ptr.
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(level->UnitList(list)->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i)
      if ((*units)[i]->GetDescID() == type && !(*units)[i]->IsRemoved()) out.push_back((*units)[i]);
    return out;
  }
  // Compares whole entries, so the expected text must include the trailing carriage return of a
  // feed line.
  static bool SeamLogged(const std::string& entry) {
    const auto& log = GS_SeamCallLog();
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  // The message decoded as the bundle of the local player (0) runs it.
  template <typename M>
  static void Run(M* message) {
    // The counted handle takes charge of the message, so callers pass a freshly allocated one and
    // do not use or delete it afterwards.
    GSMessageManager* m = GSMessageManager::Instance();
    m->DecodeGSMessage(UseCountedHandle<Message>(message));
  }
  static CreateBuildingMessage* Build(uint32_t type, int32_t player, int32_t flags, const ZVAttribList& attribs,
                                      ZVPoint at = {320, 320}) {
    return new CreateBuildingMessage(type, 80, at, player, flags, 8, attribs, 0);
  }

  GS_Player* players[2] = {};
  std::unique_ptr<FeedRecorder> feed;  // player 0 hears
  BldSounds* sounds = nullptr;  // owned by the sound manager slot
  // Static because Note is registered as a plain function and has no test object to write to.
  static inline std::vector<int32_t> sNotes;

 private:
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    // The first script argument sits in cell 1, not cell 0; a call without arguments is recorded
    // as -1.
    sNotes.push_back(cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1);
  }
};

// ---- the price rule

TEST_F(BuildingCommandTest, EachFurtherBuildingOfAFamilyCostsTheMultiplierMore) {
  // 1536 in 22.10, each step truncating.
  for (int32_t expected : {100, 150, 225, 337}) {
    // The price is read before the next ballista is put down, so the passes see 0, 1, 2 and 3
    // standing ones: 100, 150, 225, then 337.5 cut to 337.
    EXPECT_EQ(Price(kBallista), expected);
    Put(kBallista);
  }
  // Another player's buildings and the free count leave the price alone.
  EXPECT_EQ(Price(kBallista, 1), 100);
  // Four ballistas now stand; a free count of 3 leaves one to be charged for, which gives 100 *
  // 1.5 = 150. With noRepeat set, the same four add nothing.
  EXPECT_EQ(Price(kBallista, 0, 3), 150);
  EXPECT_EQ(Price(kBallista, 0, 0, true), 100);
  // The stages of one line count together.
  Put(kSmithy1);
  // One first-stage smithy counts as a repeat for the second stage: 300 * 1.5 = 450.
  EXPECT_EQ(Price(kSmithy2), 450);
}

TEST_F(BuildingCommandTest, AFinishedBlacksmithTakesItsDiscountOnce) {
  Put(kSmithy1, 0);  // not finished: no discount
  EXPECT_EQ(Price(kBallista), 100);
  // FirstStageBuilt is what marks a smithy as finished. Two finished ones are added to show that
  // the discount does not stack.
  Put(kSmithy2, 0)->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
  Put(kSmithy2, 0)->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
  // In numbers, 102400 - 5100 = 97300, and 97300 / 1024 is just over 95.
  EXPECT_EQ(Price(kBallista), 95);  // 100 * 1024 - 51 * 100, shifted right by 10
  EXPECT_EQ(Price(kBallista, 1), 100);
}

TEST_F(BuildingCommandTest, AGoalThreeLevelTakesTheRepeatMultiplierFromItsConstant) {
  // A factor of 3 makes the two sources distinguishable: 300 comes from the description, 150 from
  // the level's constant.
  Desc(kBallista).costFactor = 3.0f;
  Put(kBallista);
  EXPECT_EQ(Price(kBallista), 300);
  level->SetGoal(3);
  EXPECT_EQ(Price(kBallista), 150);  // "#LPS_BallistaMultiplier" 15: 1.5
  EXPECT_EQ(Price(kTower), 100);     // the tower's constant is undefined: 0
  Put(kTower);
  // The multiplier applies to repeats, so the first tower still cost its full 100; with one
  // standing, 100 times 0 is 0.
  EXPECT_EQ(Price(kTower), 0);
}

TEST_F(BuildingCommandTest, ManyDearBuildingsSaturateInsteadOfWrapping) {
  Desc(kBallista).cost = 100000;
  // At 1.5 per building the product passes INT32_MAX at the 25th repeat, so thirty are enough to
  // reach the limit and go on multiplying beyond it.
  for (int i = 0; i < 30; ++i) Put(kBallista);
  EXPECT_EQ(Price(kBallista), INT32_MAX);
}

TEST_F(BuildingCommandTest, TheRecruitPriceIsTheCostOfASubtypeThreeDescription) {
  int32_t cost = -1;
  EXPECT_TRUE(FigureCost(kRecruit, &cost));
  EXPECT_EQ(cost, kRecruitCost);
  // The same game part under another subtype costs nothing.
  AddTestUnitDesc(ZVMakeID("AVx1"), "unit", GEDESC_UNIT);
  auto* other = new VehicleDesc;
  // A cost other than zero, so that the 0 expected below shows it was ignored rather than absent.
  other->cost = 500;
  gpUnitTypeList->Find(ZVMakeID("AVx1"))->SetGamePart(other);
  EXPECT_TRUE(FigureCost(ZVMakeID("AVx1"), &cost));
  EXPECT_EQ(cost, 0);
  EXPECT_FALSE(FigureCost(ZVMakeID("AVq9"), &cost));
  EXPECT_EQ(cost, 0);
}

// ---- destroy

TEST_F(BuildingCommandTest, TearingDownRefundsAnEighthOfThePrice) {
  // The division drops the remainder: 100 / 8 gives 12 and 7 / 8 gives 0. The largest base checks
  // that the refund does not overflow on the way.
  const struct {
    int32_t base;
    int32_t refund;
  } cases[] = {{100, 12}, {7, 0}, {100000, 12500}, {INT32_MAX, INT32_MAX / 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    // Marking alone leaves the unit in the level until Process runs. Without this sweep, ballistas
    // from earlier passes would still be standing when the next case begins.
    for (GenUnit* b : Units(GS_LIST_BUILDINGS, kBallista)) b->MarkForRemoval();
    level->Process();
    Desc(kBallista).cost = c.base;
    SetGold(0, 10);
    GSUnit* b = Put(kBallista);
    Run(new DestroyBuildingMessage(b->GetID(), 0));
    EXPECT_EQ(Gold(), 10 + c.refund);
    // The building is still there to be read, since Process has not run since the command; the
    // default of -1 tells zero hit points from a missing attribute.
    EXPECT_EQ(b->GetAttribDef(ATTRIB_HP, -1), 0);
    // A second command for the same building finds it dead and pays nothing.
    Run(new DestroyBuildingMessage(b->GetID(), 0));
    EXPECT_EQ(Gold(), 10 + c.refund);
  }
}

TEST_F(BuildingCommandTest, TheSharesTheIniTextSetsReachTheDiscountAndTheRefund) {
  // Both shares are globals, so the destructor puts them back however the test is left, and later
  // tests see the usual values.
  struct Restore {
    zvFixed bonus = blacksmithBonus, refund = buildingRefund;
    ~Restore() { blacksmithBonus = bonus, buildingRefund = refund; }
  } restore;
  blacksmithBonus = zvFixed::FromRaw(0x8000);  // a half
  buildingRefund = zvFixed::FromRaw(0x4000);   // a quarter
  Desc(kBallista).cost = 100000;
  SetGold(0, 10);
  GSUnit* b = Put(kBallista);
  Run(new DestroyBuildingMessage(b->GetID(), 0));
  EXPECT_EQ(Gold(), 10 + 25000);
  // The ballista has to be gone before the price is read, or the repeat multiplier would be mixed
  // into the halved 100000.
  b->MarkForRemoval();
  level->Process();
  Put(kSmithy1)->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
  EXPECT_EQ(Price(kBallista), 50000);
}

// ---- create

TEST_F(BuildingCommandTest, TooLittleGoldRemovesThePlaceholderAndBuildsNothing) {
  // One coin short of the ballista's price of 100.
  SetGold(0, 99);
  const uint32_t placeholder = CreatePlaceholderBuilding(level.get(), {320, 320});
  ASSERT_NE(placeholder, 0u);
  EXPECT_EQ(CreateBuilding(level.get(), kBallista, 80, {320, 320}, 0, placeholder, 1, 8, ZVAttribList()), nullptr);
  // No Process call comes between, so the placeholder must already be unreachable when
  // CreateBuilding returns.
  EXPECT_EQ(level->FindUnitID(placeholder), nullptr);
  EXPECT_TRUE(SeamLogged("FeedText No gold to build\r"));
  EXPECT_EQ(Gold(), 99);
  EXPECT_EQ(players[0]->GetStats().buildingsBuilt, 0);
  EXPECT_TRUE(Units(GS_LIST_BUILDINGS, kBallista).empty());
}

TEST_F(BuildingCommandTest, APlaceholderIdentifierRemovesOnlyAPlaceholder) {
  SetGold(0, 1000);
  GSUnit* real = Put(kTower);
  const uint32_t id = real->GetID();
  ASSERT_NE(CreateBuilding(level.get(), kBallista, 80, {320, 320}, 0, id, 1, 8, ZVAttribList()), nullptr);
  // Gives a pending removal the chance to take effect, so a tower that was wrongly marked would be
  // missed by the lookup below.
  level->Process();
  ASSERT_EQ(level->FindUnitID(id), real);
  EXPECT_FALSE(real->IsRemoved());
}

TEST_F(BuildingCommandTest, ABuildingIsPlacedPaidCountedAndAnnounced) {
  SetGold(0, 1000);
  GenUnit* b = CreateBuilding(level.get(), kBallista, 80, {320, 320}, 0, 0, 1, 8, ZVAttribList());
  ASSERT_NE(b, nullptr);
  // A new building starts at one hit point, not at the 400 of its description.
  EXPECT_EQ(b->GetAttribDef(ATTRIB_HP, -1), 1);
  EXPECT_EQ(Gold(), 900);
  EXPECT_EQ(players[0]->GetStats().buildingsBuilt, 1);
  EXPECT_EQ(players[0]->GetStats().spentOnBuildings, 100);
  const auto& changes = GameController::Instance()->mChanges;
  EXPECT_NE(std::find(changes.begin(), changes.end(),
                      GSObjectChange{0, STATE_CHANGE_PLAYER, ATTRIB_SC_BLDG_TYPES_CHANGED, 0}),
            changes.end());
  // The ballista gets no action order, which shows that the one found on the tower below depends
  // on the building type.
  EXPECT_EQ(b->FindOrderType(1, kOrderAction), nullptr);
  // The wizard tower starts its building action on itself.
  GenUnit* tower = CreateBuilding(level.get(), kTower, 80, {160, 480}, 0, 0, 1, 8, ZVAttribList());
  ASSERT_NE(tower, nullptr);
  EXPECT_NE(tower->FindOrderType(1, kOrderAction), nullptr);
}

TEST_F(BuildingCommandTest, WithoutAFreePlaceTheUnitGoesAndNothingIsSpent) {
  // Ample gold, so that a refusal can only come from the missing place.
  SetGold(0, 1000);
  // A construct buffer wider than the map leaves no place.
  EXPECT_EQ(CreateBuilding(level.get(), kBallista, 80, {320, 320}, 0, 0, 0, 100000, ZVAttribList()), nullptr);
  EXPECT_TRUE(Units(GS_LIST_BUILDINGS, kBallista).empty());
  EXPECT_EQ(Gold(), 1000);
  EXPECT_EQ(players[0]->GetStats().buildingsBuilt, 0);
}

TEST_F(BuildingCommandTest, ADirectCallMarkedFreeCostsNothing) {
  // With no gold at all, success shows that the price was not asked for; the building still counts
  // as built.
  SetGold(0, 0);
  ASSERT_NE(CreateBuilding(level.get(), kBallista, 8, {320, 320}, 0, 0, CreateBuildingMessage::kFlagFree, 8,
                           ZVAttribList()),
            nullptr);
  EXPECT_EQ(players[0]->GetStats().buildingsBuilt, 1);
  EXPECT_EQ(players[0]->GetStats().spentOnBuildings, 0);
}

TEST_F(BuildingCommandTest, AMessageIsChargedAndKeepsOnlyItsStartingHitPointsInRange) {
  // The starting hit points are held between 1 and kMaxHP: 0 and -7 become 1, INT32_MAX becomes
  // 400, and 250 passes unchanged.
  const struct {
    int32_t hp;
    int32_t expected;
  } cases[] = {{1, 1}, {0, 1}, {-7, 1}, {INT32_MAX, kMaxHP}, {250, 250}};
  int32_t made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hp);
    for (GenUnit* b : Units(GS_LIST_BUILDINGS, kBallista)) b->MarkForRemoval();
    level->Process();
    SetGold(0, 1000);
    ZVAttribList attribs;
    attribs.Insert(ATTRIB_HP, c.hp);
    // An attribute the sender has no say in; it must not arrive on the building.
    attribs.Insert(ATTRIB_Gold, 5000);
    sounds->played.clear();
    Run(Build(kBallista, 0, CreateBuildingMessage::kFlagPlaced | CreateBuildingMessage::kFlagFree, attribs));
    const std::vector<GenUnit*> built = Units(GS_LIST_BUILDINGS, kBallista);
    ASSERT_EQ(built.size(), 1u);
    ++made;
    EXPECT_EQ(built[0]->GetAttribDef(ATTRIB_HP, -1), c.expected);
    EXPECT_NE(built[0]->GetAttribDef(ATTRIB_Gold, 0), 5000);
    // The free flag was set in the message, yet 100 of the 1000 is gone, unlike in a direct call.
    EXPECT_EQ(Gold(), 900);
    // Statistics are not reset between passes as the gold is, so the sum grows by 100 with each
    // building.
    EXPECT_EQ(players[0]->GetStats().spentOnBuildings, 100 * made);
    ASSERT_EQ(sounds->played.size(), 1u);
    EXPECT_EQ(sounds->played[0].sound, ZVMakeID("PB01"));
    EXPECT_EQ(sounds->played[0].phase, ZVMakeID("EBE0"));
    EXPECT_TRUE(sounds->played[0].local);
  }
}

// ---- upgrade

TEST_F(BuildingCommandTest, UpgradeChargesTheNextStageWithoutRepeatAndResearchNeverUpgrades) {
  SetGold(0, 1000);
  GSUnit* smithy = Put(kSmithy1);
  Put(kSmithy2);  // a second of the line: no repeat charge for an upgrade
  smithy->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  // A second argument other than 0 asks for research, which must leave both the stage and the gold
  // alone here.
  Run(new UpgradeBuildingMessage(smithy->GetID(), 8801));
  EXPECT_EQ(smithy->GetDescID(), kSmithy1);
  EXPECT_EQ(Gold(), 1000);
  Run(new UpgradeBuildingMessage(smithy->GetID(), 0));
  EXPECT_EQ(smithy->GetDescID(), kSmithy2);
  // The next stage costs its plain 300; with the repeat multiplier it would have been 450 and left
  // 550.
  EXPECT_EQ(Gold(), 700);
  EXPECT_EQ(players[0]->GetStats().spentOnBuildings, 300);

  GSUnit* tower = Put(kTower);
  tower->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  // The tower's next stage costs 800 against a balance of 700, so the stage and the gold stay as
  // they are.
  Run(new UpgradeBuildingMessage(tower->GetID(), 0));
  EXPECT_EQ(tower->GetDescID(), kTower);
  EXPECT_TRUE(SeamLogged("FeedText No gold to upgrade\r"));
  EXPECT_EQ(Gold(), 700);
}

// ---- recruit

TEST_F(BuildingCommandTest, RecruitFlagsPickTheRecruitAndAMessageNeverRecruitsFree) {
  // The cases with bit 2 set, 3 and 7, are delayed: the recruit is noted on the guild instead of
  // appearing at once. Adding bit 4, as 5 and 7 do, changes neither that nor the price.
  const struct {
    int32_t flags;
    bool delayed;
  } cases[] = {{3, true}, {1, false}, {5, false}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    SetGold(0, 1000);
    // A new guild for each case, so the recruit attributes read below cannot stem from an earlier
    // pass.
    GSUnit* guild = Put(kGuildType);
    guild->Attributes().Insert(ATTRIB_MaxGuildMembers, 4);
    // Recruits of earlier passes stay on the level, so the check compares against this count
    // rather than a fixed number.
    const size_t before = Units(GS_LIST_VEHICLES, kRecruit).size();
    Run(new CreateVehicleMessage(kRecruit, 8, {320, 320}, 0, c.flags, 0, ZVAttribList(), guild->GetID()));
    EXPECT_EQ(Gold(), 1000 - kRecruitCost);
    EXPECT_EQ(Units(GS_LIST_VEHICLES, kRecruit).size(), before + (c.delayed ? 0 : 1));
    EXPECT_EQ(guild->GetAttribDef(ATTRIB_RecruitType, 0), c.delayed ? static_cast<int32_t>(kRecruit) : 0);
    if (c.delayed) {
      // The free bit is stripped before the flags are stored, so the delayed recruit does not
      // carry it along either.
      EXPECT_EQ(guild->GetAttribDef(ATTRIB_RecruitFlags, -1), c.flags & ~VEHICLE_FREE);
    }
  }
}

TEST_F(BuildingCommandTest, DismissingAGravestoneRunsItsScriptForTheOwnerOnly) {
  GSUnit* mine = Alloc(GEUNIT_KIND_VEHICLE, kScripted, 0);
  GSUnit* theirs = Alloc(GEUNIT_KIND_VEHICLE, kScripted, 1);
  Run(new DestroyVehicleMessage(theirs->GetID(), 0));
  EXPECT_TRUE(sNotes.empty());
  Run(new DestroyVehicleMessage(mine->GetID(), 0));
  // Comparing the whole list checks both that the script ran once and that it was given the
  // player's own unit.
  EXPECT_EQ(sNotes, std::vector<int32_t>{mine->GetAttribDef(ATTRIB_AgentID, 0)});
}

// ---- the sender's rights

TEST_F(BuildingCommandTest, CommandsOnAnotherPlayersThingsChangeNothing) {
  // Both players can afford everything below, so a refusal cannot be put down to gold, and a
  // charge to either side would show.
  SetGold(0, 5000);
  SetGold(1, 5000);
  GSUnit* theirs = Put(kSmithy1, 1);
  theirs->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  GSUnit* theirGuild = Put(kGuildType, 1);
  theirGuild->Attributes().Insert(ATTRIB_MaxGuildMembers, 4);
  GSUnit* myGuild = Put(kGuildType, 0);
  myGuild->Attributes().Insert(ATTRIB_MaxGuildMembers, 4);
  const struct {
    const char* what;
    // A factory rather than a message, because Run uses up what it is given and each case should
    // build its own just before it runs.
    std::function<Message*()> make;
  } cases[] = {
      {"build for 1", [&] { return Build(kBallista, 1, 1, ZVAttribList()); }},
      {"destroy 1's", [&] { return new DestroyBuildingMessage(theirs->GetID(), 0); }},
      {"upgrade 1's", [&] { return new UpgradeBuildingMessage(theirs->GetID(), 0); }},
      {"research in 1's", [&] { return new UpgradeBuildingMessage(theirs->GetID(), 8801); }},
      {"recruit for 1",
       [&] { return new CreateVehicleMessage(kRecruit, 8, {320, 320}, 1, 1, 0, ZVAttribList(), theirGuild->GetID()); }},
      {"recruit in 1's guild",
       [&] { return new CreateVehicleMessage(kRecruit, 8, {320, 320}, 0, 3, 0, ZVAttribList(), theirGuild->GetID()); }},
      {"recruit in a gone guild",
       [&] { return new CreateVehicleMessage(kRecruit, 8, {320, 320}, 0, 1, 0, ZVAttribList(), 99999); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run(c.make());
    EXPECT_EQ(Gold(0), 5000);
    EXPECT_EQ(Gold(1), 5000);
    EXPECT_EQ(theirs->GetDescID(), kSmithy1);
    // Put sets no hit points, so -1 means untouched; a building torn down by the command would
    // read 0.
    EXPECT_EQ(theirs->GetAttribDef(ATTRIB_HP, -1), -1);
    // A unit without an order stack counts as having no orders, as research that was not started
    // may leave none.
    EXPECT_EQ(theirs->GetOrderStack(1) != nullptr ? theirs->GetOrderStack(1)->Count() : 0, 0);
    EXPECT_TRUE(Units(GS_LIST_BUILDINGS, kBallista).empty());
    EXPECT_TRUE(Units(GS_LIST_VEHICLES, kRecruit).empty());
  }
  // The same on the player's own things works.
  Run(new CreateVehicleMessage(kRecruit, 8, {320, 320}, 0, 1, 0, ZVAttribList(), myGuild->GetID()));
  // Shows that the refusals above came from ownership or the missing guild, not from a message
  // that could not have worked at all.
  EXPECT_EQ(Units(GS_LIST_VEHICLES, kRecruit).size(), 1u);
  Run(Build(kBallista, 0, 1, ZVAttribList()));
  EXPECT_EQ(Units(GS_LIST_BUILDINGS, kBallista).size(), 1u);
}

}  // namespace
