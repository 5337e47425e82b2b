// The timed building orders: when each ends and what it does then, what a
// second give does while one runs, payments and refusals, data faults that
// only log, and the kinds' stored forms.
#include "gs_delayedorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "feed_recorder.h"
#include "game_level.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_soundmanager.h"
#include "gs_descparts.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_recruittype.h"
#include "gs_seamlog.h"
#include "gslevel_fixture.h"
#include "log_capture.h"
#include "obj_container.h"
#include "researchcontroller.h"
#include "unitdesc_builder.h"
#include "vehicles.h"
#include "zvcrc32.h"
#include "zvfourcc.h"

namespace {

// These numbers repeat the values in kDlyConstants and those SetUp hands to the recruit type and
// the player. The tests work out their end ticks and balances from them, so a change in one place
// must be made in the other.
constexpr int32_t kDlyRubble = 500;
constexpr int32_t kDlyMarket = 1000;
constexpr int32_t kDlyTower = 2000;
constexpr int32_t kDlyTowerCost = 300;
constexpr int32_t kDlyGamble = 400;
constexpr int32_t kDlyRecruitTime = 700;
constexpr int32_t kDlyGold = 1000;

const uint32_t kDlyGuild = ZVMakeID("ABr1");
const uint32_t kDlyRecruit = ZVMakeID("AVr1");
const uint32_t kDlyBlacksmith = ZVMakeID("ABC2");
const uint32_t kDlyItem = 8801;
const uint32_t kDlyDoneAttrib = ZVMakeID("Rdn1");

// LevelSource puts this text ahead of the scripts. It is read through the virtual Constants(), so
// a derived fixture can compile the same scripts with other constants.
const char* const kDlyConstants =
    "const #RubbleCleanupPeriod = 500\n"
    "const #Market_Day_Duration = 1000\n"
    "const #Wiz_Tower_Enchantment_Duration = 2000\n"
    "const #WizTowerUpgradeCost = 300\n"
    "const #gambling_interval = 400\n";

// Each script notes its name and the agent it ran for; "Gamble" answers
// colour x 100 - amount, so the order of its arguments shows.
const char* const kDlyScripts =
    "script DoMarketDay(u: agentref)\n  call $DlyNote1(u)\nend\n"
    "script EndMarketDay(u: agentref)\n  call $DlyNote2(u)\nend\n"
    "script DoWizTowerEnchant(u: agentref)\n  call $DlyNote3(u)\nend\n"
    "script EndWizTowerEnchant(u: agentref)\n  call $DlyNote4(u)\nend\n"
    "script Gamble(u: agentref, colour: integer, amount: integer) : integer\n"
    "  call $DlyNote5(u)\n"
    "  t = opStar colour, 100\n"
    "  w = opMinus t, amount\n"
    "  opReturnValue w\n"
    "end\n";

// Entry 0 is empty so that the index equals the number in $DlyNote1 to $DlyNote5 and in Note<1> to
// Note<5>. A test's Noted(2, unit) therefore asks for "EndMarketDay".
const char* const kDlyNoteNames[] = {"", "DoMarketDay", "EndMarketDay", "DoWizTowerEnchant", "EndWizTowerEnchant",
                                     "Gamble"};

// Keeps every sound played; plays nothing.
class DlySoundRecorder : public GE_SoundManager {
 public:
  GE_Sound* Play(uint32_t sound, uint32_t phase, bool, gmVector3* position, bool local) override {
    // Only the presence of a position is kept, not the pointer, so a test can look at the record
    // long after the call without depending on the caller's vector.
    played.push_back({sound, phase, position != nullptr, local});
    return nullptr;
  }
  struct Played {
    uint32_t sound;
    uint32_t phase;
    bool positioned;
    bool local;
  };
  std::vector<Played> played;
};

// Player 0 (local, 1000 gold) with building types that get script agents.
class DelayedOrderTest : public GSLevelTest {
 protected:
  virtual const char* Constants() const { return kDlyConstants; }
  // Registers the natives that the scripts call before it returns the source naming them. Index i
  // picks both the name DlyNote<i> and the procedure, which is why kProcs starts with a null
  // entry.
  std::string LevelSource() const override {
    for (int i = 1; i <= 5; ++i) {
      static const GplNativeFunction kProcs[] = {nullptr, Note<1>, Note<2>, Note<3>, Note<4>, Note<5>};
      Functions().RegisterFunction(ZVString(("DlyNote" + std::to_string(i)).c_str()), kProcs[i], NULLTYPE, nullptr,
                                   nullptr);
    }
    return std::string(kLevelSource) + Constants() + kDlyScripts;
  }
  // The notes are static and outlive a test, so they are emptied first. The order constants are
  // reset here and again in TearDown because the fixtures compile different values for them. The
  // seam log is cleared last, so that entries from the set-up itself cannot satisfy a later
  // Logged().
  void SetUp() override {
    sNotes.clear();
    GSLevelTest::SetUp();
    GS_ResetDelayedOrderConstants();
    GS_OrderProcessor::InstallInstance();
    sounds = new DlySoundRecorder;
    GE_SoundManager::SetInstance(sounds);
    // These are the types whose buildings get a script agent here. A building of another type,
    // such as the plain one in the market day test, has none and gets no market day.
    for (uint32_t id : {kDlyGuild, kDlyBlacksmith, ZVMakeID("ABD1"), ZVMakeID("ABG1"), ZVMakeID("ABH3"),
                        ZVMakeID("ABL1"), ZVMakeID("ABE2"), ZVMakeID("ABX1")})
      AddTestUnitDesc(id, "Building", GEDESC_UNIT);
    AddTestRecruitType(kDlyRecruit, kDlyRecruitTime, "Ranger");
    player = static_cast<GS_Player*>(level->CreatePlayer(0));
    player->Earn(ATTRIB_TotalGold, kDlyGold);
    GameController::Instance()->mLocalPlayer = player;
    // String 10 is the arrival format, 41 and 262 are the refusals for a tower and for research,
    // 188 is the completion text, and 900 is the item name that the research entry refers to.
    auto& strings = GameController::Instance()->mStrings;
    strings[10] = ZVString("%s arrives");
    strings[41] = ZVString("No gold for the tower");
    strings[188] = ZVString("researched");
    strings[262] = ZVString("No gold for research");
    strings[900] = ZVString("Sharp Blades");
    DeleteResearchMap();
    // The research runs 600 ticks and costs 250. 900 is the string with the item's name, and the
    // last field is the attribute set to 1 on the building at completion. Given at tick 1000, it
    // ends at 1600 and leaves 750 gold.
    ResearchController::ResearchTable()[kDlyItem] = RESEARCH_ENTRY{600, 1, 250, 900, kDlyDoneAttrib};
    gGameSyncTick = 1000;
    feed = std::make_unique<FeedRecorder>(0);
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    feed.reset();
    DeleteResearchMap();
    GE_SoundManager::SetInstance(nullptr);
    GSLevelTest::TearDown();
    GS_OrderProcessor::DeleteInstance();
    GS_ResetDelayedOrderConstants();
  }

  // Each call uses the same place and player 0, so a test may make several independent buildings,
  // each with its own order stack. Four members are allowed so that the building can take in a
  // recruit.
  GSUnit* Building(uint32_t type = kDlyGuild) {
    GSUnit* b = Alloc(GEUNIT_KIND_BUILDING, type, 0, ZVPoint{320, 320});
    b->Attributes().Insert(ATTRIB_MaxGuildMembers, 4);
    return b;
  }
  static GS_OrderProcessor* Orders() { return GS_OrderProcessor::Instance(); }
  // The building's stack 1 is processed at the tick.
  static void RunAt(GenUnit* unit, uint32_t tick) {
    // The clock is moved first, then the stack is processed once. Ticks in between are skipped,
    // not replayed: RunAt(market, 1300) after a give at 1000 is a single pass at 1300. A unit
    // without a stack is left alone.
    gGameSyncTick = tick;
    if (OrderStack* stack = unit->GetOrderStack(1)) stack->ProcessAllOrders();
  }
  // The cast is unchecked, so the type asked for must be one of the delayed kinds. Null stands for
  // both "no stack" and "no such order", which lets EndTick treat either as ended.
  static GS_BaseDelayedOrder* Delayed(GenUnit* unit, uint32_t type) {
    OrderStack* stack = unit->GetOrderStack(1);
    return stack != nullptr ? static_cast<GS_BaseDelayedOrder*>(stack->FindOrderType(type)) : nullptr;
  }
  // The first tick, from `from` on, at which the order of the type is gone.
  static uint32_t EndTick(GenUnit* unit, uint32_t type, uint32_t from, uint32_t limit = 20000) {
    // Every tick is stepped, so the result is exact and not merely the first sampled tick after
    // the end. The clock stays at the tick returned, and whatever a test gives next starts from
    // there.
    for (uint32_t t = from; t < from + limit; ++t) {
      RunAt(unit, t);
      if (Delayed(unit, type) == nullptr) return t;
    }
    // Still running after the limit. The tests start well above tick 0, so 0 cannot be mistaken
    // for a real end.
    return 0;
  }
  int32_t Gold() { return player->Balance(ATTRIB_TotalGold); }
  // The whole entry must match, which is why expected feed lines carry both the "FeedText " prefix
  // and the closing "\r".
  static bool Logged(const std::string& entry) {
    const auto& log = GS_SeamCallLog();
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  std::vector<GenUnit*> Vehicles() {
    std::vector<GenUnit*> units;
    // The vector returned by the list is the caller's to delete; the units in it are not. The
    // pointers are copied out so that the result outlives it.
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> list(level->UnitList(GS_LIST_VEHICLES)->GetUnitListVector());
    for (size_t i = 0; i < list->entries(); ++i) units.push_back((*list)[i]);
    return units;
  }
  static std::string NoteFor(int which, GenUnit* unit) {
    // Builds the same text as Note, so the two must change together. A unit without an agent gives
    // 0 here, while Note writes -1 for a missing argument, so the two cannot match by accident.
    return std::string(kDlyNoteNames[which]) + " " + std::to_string(unit->GetAttribDef(ATTRIB_AgentID, 0));
  }
  static bool Noted(int which, GenUnit* unit) {
    return std::find(sNotes.begin(), sNotes.end(), NoteFor(which, unit)) != sNotes.end();
  }

  GS_Player* player = nullptr;
  std::unique_ptr<FeedRecorder> feed;  // player 0 hears
  DlySoundRecorder* sounds = nullptr;  // owned by the sound manager slot
  // Static because the native functions are plain function pointers with no access to the running
  // fixture.
  static inline std::vector<std::string> sNotes;

 private:
  // The script's number is a template argument, since the native's signature has no place for it.
  // Each number thus gets its own function to register.
  template <int kWhich>
  static void Note(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
    // The agent is read from cell 1, so at least two cells are needed. With fewer, the note says
    // -1 and the call does not read past the end.
    const int32_t id = cells.std().size() > 1 ? (*cells.std()[1])->asGplAgentRef().GetID() : -1;
    sNotes.push_back(std::string(kDlyNoteNames[kWhich]) + " " + std::to_string(id));
  }
};

// ---- recruit

TEST_F(DelayedOrderTest, RecruitArrivesAtTheExitAfterItsTimeAndTellsTheOwner) {
  // The arrival string as the data gives it; one that does not take a
  // single name is shown with the name after it.
  const struct {
    const char* format;
    const char* shown;
  } cases[] = {
      {"%s arrives", "Ranger arrives"},
      {"%d arrives", "%d arrives Ranger"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    GameController::Instance()->mStrings[10] = ZVString(c.format);
    GSUnit* guild = Building();
    // Units made for an earlier case stay in the level, so the count is compared with this one and
    // not with zero.
    const size_t before = Vehicles().size();
    // The previous case left the clock at 1700. It goes back to 1000 so that the same end tick
    // holds for both.
    gGameSyncTick = 1000;
    DelayedCreateVehicle(level.get(), kDlyRecruit, 0, ZVPoint{0, 0}, 0, VEHICLE_FREE_NAMED, 0, ZVAttribList(),
                         guild->GetID());
    ASSERT_NE(Delayed(guild, kOrderDelayedRecruit), nullptr);
    EXPECT_EQ(Delayed(guild, kOrderDelayedRecruit)->GetCounter(), 1);  // its wait started at once
    // A second recruit while one runs gives nothing.
    EXPECT_EQ(Orders()->GiveOrder_DelayedRecruit(guild), 0);
    // The refused give must also leave the stack as it was: one order, not a second one queued
    // behind it.
    EXPECT_EQ(guild->GetOrderStack(1)->Count(), 1);

    // Given at 1000 with a recruit time of 700, the order must still be there at 1699 and gone at
    // 1700. The refused second give has not moved that end.
    EXPECT_EQ(EndTick(guild, kOrderDelayedRecruit, 1001), 1000u + kDlyRecruitTime);
    const std::vector<GenUnit*> units = Vehicles();
    ASSERT_EQ(units.size(), before + 1);
    GenUnit* made = units.back();
    EXPECT_EQ(made->GetDescID(), kDlyRecruit);
    EXPECT_EQ(made->GetPlayer(), 0);
    EXPECT_EQ(guild->UnitContainers().FindListPtr(100)->Count(), 1);
    ZVPoint exit{};
    guild->GetUnitExitPoint(&exit);
    const ZVPoint at = made->GetPos2D();
    // The sum of the x and y distances is allowed to reach 64, so the test does not depend on the
    // unit standing exactly on the exit point.
    EXPECT_LE(std::abs(at.x - exit.x) + std::abs(at.y - exit.y), 64) << at.x << "," << at.y;
    EXPECT_EQ(Gold(), kDlyGold);  // the creation flags came along: a free recruit
    EXPECT_TRUE(Logged("FeedText " + std::string(c.shown) + "\r"));
    // The two recruit attributes must be gone altogether, while the button's delay stays in place
    // with the value 0. The default of -1 in the last check tells a zeroed attribute from a
    // missing one.
    EXPECT_FALSE(guild->Attributes().Find(ATTRIB_RecruitType, nullptr));
    EXPECT_FALSE(guild->Attributes().Find(ATTRIB_RecruitFlags, nullptr));
    EXPECT_EQ(guild->GetAttribDef(ATTRIB_ButtonDelayTime, -1), 0);
  }
}

// A recruit is paid once, when it begins, whatever its creation flags.
TEST_F(DelayedOrderTest, ARecruitIsPaidOnlyWhenItBegins) {
  constexpr int32_t kPrice = 120;
  // The price is written into the description shared by every recruit of this type, so it holds
  // for all four passes. They cost 480 together, within the 1000 gold the player starts with.
  dynamic_cast<VehicleDesc*>(gpUnitTypeList->Find(kDlyRecruit)->GetGamePart())->cost = kPrice;
  for (const int32_t flags : {0, int32_t{VEHICLE_GENERATE_ATTRIBUTES}, int32_t{VEHICLE_FREE_NAMED}, int32_t{VEHICLE_FREE}}) {
    SCOPED_TRACE(flags);
    GSUnit* guild = Building();
    const size_t before = Vehicles().size();
    const int32_t gold = Gold();
    gGameSyncTick = 1000;
    DelayedCreateVehicle(level.get(), kDlyRecruit, 0, ZVPoint{0, 0}, 0, flags, 0, ZVAttribList(), guild->GetID());
    // Checked before and after the wait. The first check finds a payment missing at the start, the
    // second finds another one taken when the unit is created.
    EXPECT_EQ(Gold(), gold - kPrice);
    EndTick(guild, kOrderDelayedRecruit, 1001);
    EXPECT_EQ(Vehicles().size(), before + 1);
    EXPECT_EQ(Gold(), gold - kPrice);
  }
}

TEST_F(DelayedOrderTest, ClearedOrFaultyRecruitsLeaveNoUnitAndCleanUp) {
  // Cleared while waiting (the guild is destroyed): reason 1.
  GSUnit* guild = Building();
  DelayedCreateVehicle(level.get(), kDlyRecruit, 0, ZVPoint{0, 0}, 0, VEHICLE_FREE, 0, ZVAttribList(),
                       guild->GetID());
  ASSERT_NE(Delayed(guild, kOrderDelayedRecruit), nullptr);
  // Clearing the stack ends the order without its time having run out. It must still remove the
  // recruit attributes, which the common checks at the end look at.
  guild->GetOrderStack(1)->ClearAllOrders();
  // A type whose description lost its game part: refused at the give...
  GSUnit* second = Building();
  // The attributes are set by hand, as the give reads the recruit's type and flags from the
  // building. "AVzz" was not added as a unit type. The delay of 50 is there so that its return to
  // 0 can be seen.
  second->Attributes().Insert(ATTRIB_RecruitType, static_cast<int32_t>(ZVMakeID("AVzz")));
  second->Attributes().Insert(ATTRIB_RecruitFlags, 4);
  second->AlterAttribute(ATTRIB_ButtonDelayTime, 50);
  {
    LogCapture log;
    EXPECT_EQ(Orders()->GiveOrder_DelayedRecruit(second), 0);
    EXPECT_NE(log.Text().find("without a unit description"), std::string::npos);
  }
  EXPECT_EQ(Delayed(second, kOrderDelayedRecruit), nullptr);
  // ...and at the end, when it went away during the wait.
  GSUnit* third = Building();
  DelayedCreateVehicle(level.get(), kDlyRecruit, 0, ZVPoint{0, 0}, 0, VEHICLE_FREE, 0, ZVAttribList(),
                       third->GetID());
  // Taken away only after the give was accepted. The order still runs its full 700 ticks and finds
  // out at the end that it cannot make a unit. The description is shared, so this case has to come
  // last.
  gpUnitTypeList->Find(kDlyRecruit)->SetGamePart(nullptr);
  EXPECT_EQ(EndTick(third, kOrderDelayedRecruit, 1001), 1000u + kDlyRecruitTime);

  EXPECT_TRUE(Vehicles().empty());
  // Cleared, refused and failed recruits must all leave the building in the same state, ready for
  // another recruit.
  for (GSUnit* g : {guild, second, third}) {
    EXPECT_FALSE(g->Attributes().Find(ATTRIB_RecruitType, nullptr));
    EXPECT_FALSE(g->Attributes().Find(ATTRIB_RecruitFlags, nullptr));
    EXPECT_EQ(g->GetAttribDef(ATTRIB_ButtonDelayTime, -1), 0);
  }
  EXPECT_FALSE(Logged("FeedText Ranger arrives\r"));
}

// ---- market day and rubble

TEST_F(DelayedOrderTest, SecondMarketDayEndsOneFullDayAfterTheCurrentOne) {
  GSUnit* market = Building();
  EXPECT_EQ(Orders()->GiveOrder_MarketDay(market), 1);
  EXPECT_EQ(market->GetAttribDef(ATTRIB_MarketTime, 0), 1000);
  EXPECT_TRUE(Noted(1, market));
  RunAt(market, 1300);
  // The answer 0 means that no new order was made, not that nothing happened: the running one is
  // extended, as the end tick below shows.
  EXPECT_EQ(Orders()->GiveOrder_MarketDay(market), 0);
  EXPECT_EQ(market->GetOrderStack(1)->Count(), 1);
  EXPECT_EQ(std::count(sNotes.begin(), sNotes.end(), NoteFor(1, market)), 1);  // no second start
  // The second day is added to the end of the first, not counted from the second give. That makes
  // 1000 + 2 x 1000 = 3000; counting from the give at 1300 would end at 2300.
  EXPECT_EQ(EndTick(market, kOrderMarketDay, 1301), 1000u + 2 * kDlyMarket);
  EXPECT_EQ(market->GetAttribDef(ATTRIB_MarketTime, -1), 0);
  EXPECT_TRUE(Noted(2, market));

  // Without a script agent there is no market day.
  GSUnit* plain = Alloc(GEUNIT_KIND_BUILDING, kBuilding, 0, ZVPoint{160, 160});
  EXPECT_EQ(Orders()->GiveOrder_MarketDay(plain), 0);
  EXPECT_EQ(Delayed(plain, kOrderMarketDay), nullptr);
}

TEST_F(DelayedOrderTest, RubbleCountsOneDestroyedBuildingAtItsFirstGiveOnly) {
  GSUnit* ruin = Building();
  EXPECT_EQ(Orders()->GiveOrder_RubbleRemoval(ruin), 1);
  EXPECT_EQ(player->GetStats().buildingsDestroyed, 1);
  RunAt(ruin, 1200);
  EXPECT_EQ(Orders()->GiveOrder_RubbleRemoval(ruin), 0);  // postponed
  EXPECT_EQ(player->GetStats().buildingsDestroyed, 1);
  // The second give at 1200 moves the end from 1500 to 2000, a whole period after the current end
  // and not 500 ticks after the give. Only then is the building removed.
  EXPECT_EQ(EndTick(ruin, kOrderRubbleRemoval, 1201), 1000u + 2 * kDlyRubble);
  EXPECT_TRUE(ruin->IsRemoved());
}

// ---- research

TEST_F(DelayedOrderTest, ResearchPaysStartsAndCompletesWithSoundAndFeed) {
  GSUnit* smith = Building(kDlyBlacksmith);
  EXPECT_EQ(Orders()->GiveOrder_Research(smith, kDlyItem), 1);
  EXPECT_EQ(Gold(), kDlyGold - 250);
  EXPECT_EQ(player->GetStats().spentOnResearch, 250);
  EXPECT_EQ(smith->GetAttribDef(ATTRIB_CurrentResearchItem, 0), static_cast<int32_t>(kDlyItem));
  // The start tick and the length are stored on the building, 1000 and 600, and the length goes
  // back to 0 at the end.
  EXPECT_EQ(smith->GetAttribDef(ATTRIB_ButtonStartTime, 0), 1000);
  EXPECT_EQ(smith->GetAttribDef(ATTRIB_ButtonDelayTime, 0), 600);
  // Unlike a second market day or rubble order, this give does not extend the running one. The end
  // stays at 1600 and no second price is taken.
  EXPECT_EQ(Orders()->GiveOrder_Research(smith, kDlyItem), 0);  // one at a time
  EXPECT_EQ(Gold(), kDlyGold - 250);

  // The level-2 smith's own items are done: this end finishes its research.
  for (uint32_t done : {ATTRIB_ResearchWeaponLevel_2, ATTRIB_ResearchArmorLevel_2, ATTRIB_ResearchWeaponLevel_3,
                        ATTRIB_ResearchArmorLevel_3})
    smith->AlterAttribute(done, 1);
  // Emptied after the give, so a feed line found below must come from the completion.
  GS_ClearSeamCallLog();
  EXPECT_EQ(EndTick(smith, kOrderResearch, 1001), 1600u);
  EXPECT_EQ(smith->GetAttribDef(kDlyDoneAttrib, 0), 1);
  EXPECT_EQ(smith->GetAttribDef(ATTRIB_ResearchNotCompleted, -1), 0);
  EXPECT_EQ(smith->GetAttribDef(ATTRIB_CurrentResearchItem, -1), 0);
  EXPECT_EQ(smith->GetAttribDef(ATTRIB_ButtonDelayTime, -1), 0);
  ASSERT_EQ(sounds->played.size(), 1u);
  EXPECT_EQ(sounds->played[0].sound, ZVMakeID("RA12"));
  EXPECT_EQ(sounds->played[0].phase, ZVMakeID("GVS5"));
  // The owner is the local player, so the sound is played as local and without a position.
  EXPECT_FALSE(sounds->played[0].positioned);
  EXPECT_TRUE(sounds->played[0].local);
  // The line joins the building's name, string 188 and the item's string 900, with " : " before
  // the item.
  const std::string line = "FeedText " + Utf8(smith->GetName()) + " researched : Sharp Blades\r";
  EXPECT_TRUE(Logged(line)) << line;
}

TEST_F(DelayedOrderTest, ResearchSoundFollowsTheFirstThreeTypeCharacters) {
  const struct {
    const char* type;
    const char* sound;  // "" for none
  } cases[] = {
      {"ABD1", "RA13"}, {"ABG1", "RA15"}, {"ABH3", "RA16"}, {"ABL1", "RA17"}, {"ABE2", "RA18"}, {"ABX1", ""},
  };
  // Player 1 is given only 10 gold in each pass, too little for the usual price of 250.
  ResearchController::ResearchTable()[kDlyItem].cost = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The recorder keeps everything it hears, so it is emptied for the check of exactly one sound
    // to hold in each case.
    sounds->played.clear();
    const uint32_t type = ZVMakeID(c.type[0], c.type[1], c.type[2], c.type[3]);
    GSUnit* b = Alloc(GEUNIT_KIND_BUILDING, type, 1, ZVPoint{320, 320});  // not the local player's
    level->CreatePlayer(1)->Earn(ATTRIB_TotalGold, 10);
    LogCapture log;
    ASSERT_EQ(Orders()->GiveOrder_Research(b, kDlyItem), 1);
    // The clock is not set back between the cases. Each research starts where the last one ended,
    // so the search starts from the current tick and not from 1001.
    EndTick(b, kOrderResearch, gGameSyncTick + 1);
    // The research completes either way.
    EXPECT_EQ(b->GetAttribDef(kDlyDoneAttrib, 0), 1);
    // A type without a sound only logs. The check above has already shown that the missing sound
    // does not stop the research.
    if (*c.sound == '\0') {
      EXPECT_TRUE(sounds->played.empty());
      EXPECT_NE(log.Text().find("no research sound"), std::string::npos);
      continue;
    }
    ASSERT_EQ(sounds->played.size(), 1u);
    EXPECT_EQ(sounds->played[0].sound, ZVMakeID(c.sound[0], c.sound[1], c.sound[2], c.sound[3]));
    EXPECT_FALSE(sounds->played[0].local);
  }
}

TEST_F(DelayedOrderTest, ResearchRefusalsAndOddPrices) {
  GSUnit* smith = Building(kDlyBlacksmith);
  // Too poor: string 262, nothing spent, no order.
  ResearchController::ResearchTable()[kDlyItem].cost = kDlyGold + 1;
  EXPECT_EQ(Orders()->GiveOrder_Research(smith, kDlyItem), 0);
  EXPECT_TRUE(Logged("FeedText No gold for research\r"));
  // No entry for the item: nothing spent, no order.
  {
    LogCapture log;
    EXPECT_EQ(Orders()->GiveOrder_Research(smith, 4242), 0);
    EXPECT_NE(log.Text().find("no research entry"), std::string::npos);
  }
  EXPECT_EQ(Delayed(smith, kOrderResearch), nullptr);
  EXPECT_EQ(Gold(), kDlyGold);
  // A price of 0 or less is free, and the research runs.
  for (int32_t cost : {0, -5}) {
    // A negative price must not turn into income: with -5 the balance stays at 1000 and the
    // research statistics stay at 0.
    ResearchController::ResearchTable()[kDlyItem].cost = cost;
    GSUnit* b = Building(kDlyBlacksmith);
    EXPECT_EQ(Orders()->GiveOrder_Research(b, kDlyItem), 1) << cost;
    EXPECT_EQ(Gold(), kDlyGold);
    EXPECT_EQ(player->GetStats().spentOnResearch, 0);
  }
  // An entry gone by the end: no attribute, no feed line, but the panel's
  // research ends.
  ResearchController::ResearchTable().erase(kDlyItem);
  GSUnit* lost = Building(kDlyBlacksmith);
  lost->AlterAttribute(ATTRIB_CurrentResearchItem, static_cast<int32_t>(kDlyItem));
  // The entry has to exist at the give, or the order would be refused. It is erased right after,
  // so the order runs its 100 ticks and finds nothing to complete.
  ResearchController::ResearchTable()[kDlyItem] = RESEARCH_ENTRY{100, 1, 0, 900, kDlyDoneAttrib};
  ASSERT_EQ(Orders()->GiveOrder_Research(lost, kDlyItem), 1);
  ResearchController::ResearchTable().erase(kDlyItem);
  GS_ClearSeamCallLog();
  {
    LogCapture log;
    // Only the fact that the order ends matters here; a result of 0 would mean it was still
    // running at the limit.
    EXPECT_NE(EndTick(lost, kOrderResearch, gGameSyncTick + 1), 0u);
    EXPECT_NE(log.Text().find("nothing completed"), std::string::npos);
  }
  EXPECT_EQ(lost->GetAttribDef(kDlyDoneAttrib, 0), 0);
  EXPECT_EQ(lost->GetAttribDef(ATTRIB_CurrentResearchItem, -1), 0);
  EXPECT_EQ(lost->GetAttribDef(ATTRIB_ButtonDelayTime, -1), 0);
}

TEST_F(DelayedOrderTest, CancelledResearchKeepsItsPrice) {
  GSUnit* smith = Building(kDlyBlacksmith);
  ASSERT_EQ(Orders()->GiveOrder_Research(smith, kDlyItem), 1);
  // Clearing the stack is the cancel. The 250 gold is not paid back, and the item's attribute is
  // not set, since completion belongs to the normal end alone.
  smith->GetOrderStack(1)->ClearAllOrders();
  EXPECT_EQ(Gold(), kDlyGold - 250);
  EXPECT_EQ(smith->GetAttribDef(kDlyDoneAttrib, 0), 0);
}

// ---- wizard tower

TEST_F(DelayedOrderTest, TowerEnchantmentPaysOnceAndExtendsFree) {
  GSUnit* tower = Building();
  EXPECT_EQ(Orders()->GiveOrder_WizTowerEnchant(tower, 0), 1);
  EXPECT_EQ(Gold(), kDlyGold - kDlyTowerCost);
  EXPECT_EQ(player->GetStats().spentOnBuildings, kDlyTowerCost);
  EXPECT_EQ(tower->GetAttribDef(ATTRIB_EnchantmentLevel, 0), 1);
  // The attribute holds the tick at which the enchantment began, here 1000, and not its length,
  // which is 2000.
  EXPECT_EQ(tower->GetAttribDef(ATTRIB_EnchantDuration, 0), 1000);
  EXPECT_TRUE(Noted(3, tower));
  RunAt(tower, 1500);
  EXPECT_EQ(Orders()->GiveOrder_WizTowerEnchant(tower, 0), 0);
  EXPECT_EQ(Gold(), kDlyGold - kDlyTowerCost);
  // The extension adds a full period to the current end: 1000 + 2 x 2000 = 5000. Counting from the
  // give at 1500 would have ended at 3500.
  EXPECT_EQ(EndTick(tower, kOrderWizTowerEnchant, 1501), 1000u + 2 * kDlyTower);
  EXPECT_EQ(tower->GetAttribDef(ATTRIB_EnchantDuration, -1), 0);
  EXPECT_EQ(tower->GetAttribDef(ATTRIB_EnchantmentLevel, 0), 1);  // the end script's to lower
  EXPECT_TRUE(Noted(4, tower));

  // Enchanted already (no order running): nothing given, nothing paid.
  EXPECT_EQ(Orders()->GiveOrder_WizTowerEnchant(tower, 0), 0);
  // The level is still 1 after the order ended, and that alone is enough to refuse. The refusal
  // comes before payment, so the balance does not move.
  EXPECT_EQ(Delayed(tower, kOrderWizTowerEnchant), nullptr);
  EXPECT_EQ(Gold(), kDlyGold - kDlyTowerCost);
  // Flag bit 0 makes it free.
  GSUnit* gift = Building();
  EXPECT_EQ(Orders()->GiveOrder_WizTowerEnchant(gift, 1), 1);
  EXPECT_EQ(Gold(), kDlyGold - kDlyTowerCost);
  // Too poor: string 41, nothing given.
  player->Spend(ATTRIB_TotalGold, Gold() - kDlyTowerCost + 1);
  // The player had 700 gold and spent 700 - 300 + 1 = 401, which leaves 299, one short of the
  // price.
  GSUnit* poor = Building();
  EXPECT_EQ(Orders()->GiveOrder_WizTowerEnchant(poor, 0), 0);
  EXPECT_TRUE(Logged("FeedText No gold for the tower\r"));
  EXPECT_EQ(poor->GetAttribDef(ATTRIB_EnchantmentLevel, 0), 0);
  EXPECT_EQ(Gold(), kDlyTowerCost - 1);
}

// The scripts without the tower's price: an undefined constant is 0.
class DelayedOrderFreeTowerTest : public DelayedOrderTest {
 protected:
  // This replaces all the constants, not only the price. The market, rubble and gamble periods are
  // undefined here too, so only tower orders can sensibly be tested with this fixture.
  const char* Constants() const override { return "const #Wiz_Tower_Enchantment_Duration = 2000\n"; }
};

TEST_F(DelayedOrderFreeTowerTest, PriceOfZeroSpendsNothingAndEnchants) {
  GSUnit* tower = Building();
  EXPECT_EQ(Orders()->GiveOrder_WizTowerEnchant(tower, 0), 1);
  EXPECT_EQ(Gold(), kDlyGold);
  EXPECT_EQ(tower->GetAttribDef(ATTRIB_EnchantmentLevel, 0), 1);
  // A free enchantment still has to start the timed order, not just raise the level.
  EXPECT_NE(Delayed(tower, kOrderWizTowerEnchant), nullptr);
}

// ---- gamble

TEST_F(DelayedOrderTest, GambleAsksTheScriptAfterTheIntervalAndStoresAnyOutcome) {
  const struct {
    int32_t colour;
    int32_t stake;
    int32_t winnings;  // colour x 100 - stake
  } cases[] = {{2, 50, 150}, {1, 100, 0}, {0, 50, -50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    GSUnit* hall = Building();
    hall->Attributes().Insert(ATTRIB_GambleColor, c.colour);
    hall->Attributes().Insert(ATTRIB_GambleAmount, c.stake);
    const int32_t gold = Gold();
    // The clock runs on from case to case, so the start is remembered and the end is worked out
    // from it.
    const uint32_t start = gGameSyncTick;
    EXPECT_EQ(Orders()->GiveOrder_Gamble(hall), 1);
    EXPECT_EQ(Gold(), gold - c.stake);
    EXPECT_EQ(hall->GetAttribDef(ATTRIB_GambleTime, 0), static_cast<int32_t>(start));
    // A second gamble while this one runs is refused before anything is taken.
    EXPECT_EQ(Orders()->GiveOrder_Gamble(hall), 0);
    EXPECT_EQ(Gold(), gold - c.stake);
    EXPECT_EQ(hall->GetOrderStack(1)->Count(), 1);
    EXPECT_EQ(hall->GetAttribDef(ATTRIB_GambleTime, 0), static_cast<int32_t>(start));

    // The second give above was refused outright, so it has not extended the wait: 400 ticks from
    // the first give and no more.
    EXPECT_EQ(EndTick(hall, kOrderGamble, start + 1), start + kDlyGamble);
    EXPECT_TRUE(Noted(5, hall));
    // The default is a value no case produces, so a missing attribute cannot pass as a result of 0
    // or -50.
    EXPECT_EQ(hall->GetAttribDef(ATTRIB_GambleWinnings, 12345), c.winnings);
    EXPECT_EQ(hall->GetAttribDef(ATTRIB_GambleClose, 0), 1);
    EXPECT_EQ(hall->GetAttribDef(ATTRIB_GambleTime, -1), 0);
    // Only positive winnings are paid. The balance goes 1000 - 50 + 150 = 1100, then 1100 - 100 =
    // 1000, then 1000 - 50 = 950: the stored -50 is not taken on top of the stake.
    EXPECT_EQ(Gold(), gold - c.stake + std::max(c.winnings, 0));
  }
}

TEST_F(DelayedOrderTest, GambleRefusalsAndCancel) {
  GSUnit* hall = Building();
  // No stake: nothing at all.
  EXPECT_EQ(Orders()->GiveOrder_Gamble(hall), 0);
  // Without a stake the start tick is not even created. In the next case it exists and is 0, which
  // the default of -1 makes visible.
  EXPECT_FALSE(hall->Attributes().Find(ATTRIB_GambleTime, nullptr));
  // Too poor: nothing taken, the start tick cleared.
  hall->Attributes().Insert(ATTRIB_GambleAmount, kDlyGold + 1);
  EXPECT_EQ(Orders()->GiveOrder_Gamble(hall), 0);
  EXPECT_EQ(hall->GetAttribDef(ATTRIB_GambleTime, -1), 0);
  EXPECT_EQ(Gold(), kDlyGold);
  EXPECT_EQ(Delayed(hall, kOrderGamble), nullptr);
  // Cancelled while running: the start tick goes, the stake stays spent.
  hall->Attributes().Insert(ATTRIB_GambleAmount, 10);
  ASSERT_EQ(Orders()->GiveOrder_Gamble(hall), 1);
  hall->GetOrderStack(1)->ClearAllOrders();
  EXPECT_EQ(hall->GetAttribDef(ATTRIB_GambleTime, -1), 0);
  // The closing mark belongs to the normal end. A cancelled gamble leaves it unset, so it does not
  // look like one that was decided.
  EXPECT_FALSE(hall->Attributes().Find(ATTRIB_GambleClose, nullptr));
  EXPECT_EQ(Gold(), kDlyGold - 10);
}

TEST_F(DelayedOrderTest, GiveOperationsOnNoUnitGiveNothing) {
  EXPECT_EQ(Orders()->GiveOrder_Delayed(nullptr, 10, kCProcEndGamble, kOrderGamble, 1), 0);
  EXPECT_EQ(Orders()->GiveOrder_DelayedRecruit(nullptr), 0);
  EXPECT_EQ(Orders()->GiveOrder_RubbleRemoval(nullptr), 0);
  EXPECT_EQ(Orders()->GiveOrder_MarketDay(nullptr), 0);
  EXPECT_EQ(Orders()->GiveOrder_Research(nullptr, kDlyItem), 0);
  EXPECT_EQ(Orders()->GiveOrder_WizTowerEnchant(nullptr, 0), 0);
  EXPECT_EQ(Orders()->GiveOrder_Gamble(nullptr), 0);
  // Several of these orders have a price, so the unchanged balance shows that a missing unit is
  // refused before any payment.
  EXPECT_EQ(Gold(), kDlyGold);
}

// ---- stored forms

// The checksum's words as the definition gives them, fed one by one.
uint32_t DlyPlainChecksum(OrderEntry& entry, int32_t counter) {
  ZVCRC32 expected;
  // Two version words, both 1, one after the other, come before the entry's own part, in the same
  // order as in the stored bytes.
  expected.AddDWORD(1);
  expected.AddDWORD(1);
  // The qualified call goes round the virtual one and feeds only the base entry's words. Without
  // it the whole order would be summed inside its own expected value.
  entry.OrderEntry::Checksum(&expected);
  expected.AddDWORD(static_cast<uint32_t>(counter));
  return expected.GetCRC();
}

std::string DlyWrite(OrderEntry& order) {
  std::ostringstream bytes;
  obstream out(bytes);
  // Goes through the virtual call, so these are the bytes of the full kind; 0 is the answer for
  // success.
  EXPECT_EQ(order.Write(out), 0);
  return bytes.str();
}

std::string DlyEntryBytes(OrderEntry& order) {
  std::ostringstream bytes;
  obstream out(bytes);
  // Qualified for the same reason as in the checksum: only the base entry's part is written, so
  // the test can find it inside the full form.
  order.OrderEntry::Write(out);
  return bytes.str();
}

TEST_F(DelayedOrderTest, EveryKindStoresVersionsEntryAndCounter) {
  const struct {
    uint32_t type;
    const char* name;
  } kinds[] = {
      {kOrderDelayedRecruit, "GS_DelayedRecruitOrder"}, {kOrderRubbleRemoval, "GS_RubbleRemovalOrder"},
      {kOrderMarketDay, "GS_MarketDayOrder"},           {kOrderResearch, "GS_ResearchOrder"},
      {kOrderWizTowerEnchant, "GS_WizTowerEnchantOrder"}, {kOrderGamble, "GS_GambleOrder"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<OrderEntry> made(Orders()->CreateOrder(k.type));
    auto* order = dynamic_cast<GS_BaseDelayedOrder*>(made.get());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetType(), k.type);
    // Values unlike a fresh order's, so that a field left out when storing or reading would show
    // in the comparison of the bytes.
    order->SetRate(777);
    order->SetCallbackCProc(0x2006);
    order->SetUserData(-3);
    // A running wait: counter 1.
    order->AddInfoBits(kOrderRunAtOnce);
    // The stack takes the order over, and the plain pointer stays usable while it waits there.
    // With a rate of 777 and the clock standing still, it does not end during the test.
    Building()->AddOrder(1, made.release());
    ASSERT_EQ(order->GetCounter(), 1);

    const std::string bytes = DlyWrite(*order);
    const std::string entry = DlyEntryBytes(*order);
    ASSERT_EQ(bytes.size(), 4 + 4 + entry.size() + 4);
    // The length is given because the text contains zero bytes; without it the string would stop
    // after the first \1. The same holds for the counter's four bytes.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\1\0\0\0\1\0\0\0", 8));
    EXPECT_EQ(bytes.substr(8, entry.size()), entry);
    EXPECT_EQ(bytes.substr(8 + entry.size()), std::string("\1\0\0\0", 4));

    std::unique_ptr<OrderEntry> copy(Orders()->CreateOrder(k.type));
    std::istringstream data(bytes);
    ibstream in(data);
    ASSERT_EQ(copy->Read(in), 0);
    // Writing the copy again compares all stored fields at once, without an accessor for each.
    EXPECT_EQ(DlyWrite(*copy), bytes);
    EXPECT_EQ(static_cast<GS_BaseDelayedOrder*>(copy.get())->GetCounter(), 1);

    ZVCRC32 crc;
    order->Checksum(&crc);
    EXPECT_EQ(crc.GetCRC(), DlyPlainChecksum(*order, 1));

    // Cut short anywhere, the reading fails.
    for (size_t n : {size_t{0}, size_t{6}, bytes.size() / 2, bytes.size() - 1}) {
      // The cuts leave no data at all, a broken second version word, about half the form, and a
      // counter one byte short. Each try needs a fresh order, as a failed reading may have filled
      // part of it.
      std::unique_ptr<OrderEntry> cut(Orders()->CreateOrder(k.type));
      std::istringstream part(bytes.substr(0, n));
      ibstream partIn(part);
      EXPECT_NE(cut->Read(partIn), 0) << n;
    }
  }
}

TEST_F(DelayedOrderTest, DebugOutputNamesTheKindThenTheCounter) {
  const std::string path = ::testing::TempDir() + "gs_delayedorders_dump.txt";
  GS_GambleOrder gamble;
  {
    // The inner block closes the file, so everything is on disk before it is opened for reading.
    std::ofstream out(path);
    gamble.DebugOut(out);
  }
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A search backwards from position 0 can only match at the very start, so this asks whether the
  // text begins with the kind's name.
  EXPECT_EQ(text.rfind("Order GS_GambleOrder:\n", 0), 0u) << text;
  EXPECT_NE(text.find("Order GS_BaseDelayedOrder:\n_counter: 0\n"), std::string::npos) << text;
  std::remove(path.c_str());
}

}  // namespace
