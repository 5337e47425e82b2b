// The advisor's checks: when they act on the synchronised tick, what each
// one says, and their record.

#include "advisorchecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "advisor_fixture.h"
#include "bstream.h"
#include "game_misc_globals.h"
#include "gamesynctick.h"
#include "ge_managers.h"
#include "map_support.h"

namespace {

constexpr uint32_t kLowTreasury = ZVMakeID("RA09");
constexpr uint32_t kNeedHeroes = ZVMakeID("RA11");
constexpr uint32_t kElves = ZVMakeID("RA02");
constexpr uint32_t kDwarves = ZVMakeID("RA03");

class TimingTest : public ::testing::Test {
 protected:
  void TearDown() override { gGameSyncTick = 0; }
};

// The ticks, 50 per frame up to the last, at which the check acts.
std::vector<uint32_t> ActsAt(Pseudo_LowPriorityThread& check, uint32_t last) {
  std::vector<uint32_t> acted;
  for (gGameSyncTick = 50; gGameSyncTick <= last; gGameSyncTick += 50)
    if (check.isThreadTimedout()) acted.push_back(gGameSyncTick);
  return acted;
}

}  // namespace

TEST_F(TimingTest, ActsOnceMoreThanAPeriodHasPassed) {
  Pseudo_LowPriorityThread check;
  check.SetTimeout(100);
  // A difference of exactly the period does not act.
  EXPECT_EQ(ActsAt(check, 500), (std::vector<uint32_t>{150, 300, 450}));
  EXPECT_EQ(check.GetLastFired(), 450);
  EXPECT_EQ(check.GetLastChecked(), 500);
}

TEST_F(TimingTest, ADisabledCheckNeitherActsNorNotesThePoll) {
  Pseudo_LowPriorityThread check;
  check.SetTimeout(100);
  gGameSyncTick = 150;
  ASSERT_TRUE(check.isThreadTimedout());
  check.SetDisabled();
  EXPECT_TRUE(ActsAt(check, 1000).empty());
  EXPECT_EQ(check.GetLastChecked(), 150);
  check.SetOperativeState(true);
  EXPECT_TRUE(check.isEnabled());
  gGameSyncTick = 251;
  EXPECT_TRUE(check.isThreadTimedout());
}

TEST_F(TimingTest, CheckRecordRoundTripsVersionOneAndRefusesOthers) {
  Pseudo_LowPriorityThread saved;
  saved.SetTimeout(700);
  gGameSyncTick = 750;
  ASSERT_TRUE(saved.isThreadTimedout());
  saved.SetDisabled();
  std::ostringstream bytes;
  obstream out(bytes);
  ASSERT_EQ(saved.Serialize(out), 0);
  ASSERT_EQ(bytes.str().size(), 20u);

  Pseudo_LowPriorityThread read;
  std::istringstream data(bytes.str());
  ibstream in(data);
  ASSERT_EQ(read.Unserialize(in), 0);
  EXPECT_EQ(read.GetTimeout(), 700);
  EXPECT_EQ(read.GetLastChecked(), 750);
  EXPECT_TRUE(read.isDisabled());
  EXPECT_EQ(read.GetLastFired(), 0);  // not stored

  // Version 2: an error, and the check keeps what it had.
  std::string other = bytes.str();
  other[0] = 2;
  Pseudo_LowPriorityThread untouched;
  untouched.SetTimeout(5);
  std::istringstream otherData(other);
  ibstream otherIn(otherData);
  EXPECT_NE(untouched.Unserialize(otherIn), 0);
  EXPECT_EQ(untouched.GetTimeout(), 5);
  EXPECT_TRUE(untouched.isEnabled());

  // Cut short: the stream's error, nothing taken.
  std::istringstream shortData(bytes.str().substr(0, 12));
  ibstream shortIn(shortData);
  EXPECT_NE(untouched.Unserialize(shortIn), 0);
  EXPECT_EQ(untouched.GetTimeout(), 5);
}

TEST_F(AdvisorTest, PeriodsAndAmountComeFromTheScriptConstants) {
  EXPECT_EQ(local->LowTreasuryCheck().GetTimeout(), 100);
  EXPECT_EQ(local->LowTreasuryCheck().GetAmount(), 500);
  EXPECT_EQ(local->NeedHeroesCheck().GetTimeout(), 150);
  EXPECT_EQ(local->ElvesCheck().GetTimeout(), 200);
  EXPECT_EQ(local->DwarvesCheck().GetTimeout(), 250);
}

TEST_F(AdvisorTest, LowTreasuryWarnsEveryPeriodWhileGoldIsBelowTheAmount) {
  local->Earn(ATTRIB_TotalGold, 499);
  Frames(6);  // ticks 50 to 300
  EXPECT_EQ(sounds->TicksOf(kLowTreasury), (std::vector<uint32_t>{150, 300}));
  const RecordingSoundManager::Played& first = sounds->played.front();
  EXPECT_EQ(first.phase, ZVMakeID("GVS5"));
  EXPECT_FALSE(first.keep);
  EXPECT_FALSE(first.positioned);

  local->Earn(ATTRIB_TotalGold, 1);  // exactly the amount
  Frames(6);
  EXPECT_EQ(sounds->TicksOf(kLowTreasury).size(), 2u);
}

TEST_F(AdvisorTest, NeedHeroesWarnsOnlyWhileTheLocalPlayerHasNoHero) {
  local->Earn(ATTRIB_TotalGold, 1000);
  // Someone else's hero does not count.
  GSUnit* other = Alloc(1, kVehicle, 3, {200, 200});
  other->SetAgentID(Agent("Hero").GetID());
  Frames(4);  // ticks 50 to 200: acts at 200
  EXPECT_EQ(sounds->TicksOf(kNeedHeroes), (std::vector<uint32_t>{200}));

  GSUnit* hero = Alloc(1, kVehicle, 0, {96, 96});
  hero->SetAgentID(Agent("Hero").GetID());
  Frames(8);
  EXPECT_EQ(sounds->TicksOf(kNeedHeroes).size(), 1u);
}

TEST_F(AdvisorTest, ElvenAnnouncementWaitsUntilTheTypeIsAllowedThenStops) {
  local->Earn(ATTRIB_TotalGold, 1000);
  GSUnit* hero = Alloc(1, kVehicle, 0);
  hero->SetAgentID(Agent("Hero").GetID());
  level->DisableUnitType(ZVMakeID("ABc1"));
  Frames(20);
  EXPECT_TRUE(sounds->TicksOf(kElves).empty());
  EXPECT_TRUE(local->ElvesCheck().isEnabled());

  level->EnableUnitType(ZVMakeID("ABc1"));
  Frames(20);
  EXPECT_EQ(sounds->TicksOf(kElves).size(), 1u);
  EXPECT_TRUE(local->ElvesCheck().isDisabled());
  // The dwarven building ("ABb1") was allowed all along: already said.
  EXPECT_EQ(sounds->TicksOf(kDwarves), (std::vector<uint32_t>{300}));
}

TEST_F(AdvisorTest, BuildingAnnouncementIsSilentWhenTheFamilyIsAlreadyBuilt) {
  AddTestUnitDesc(ZVMakeID("ABc2"), "unit");
  GSUnit* built = Alloc(0, ZVMakeID("ABc2"), 0);
  built->SetAgentID(Agent("Building").GetID());  // a building without a script is a ruin
  built->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
  built->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  Frames(6);
  EXPECT_TRUE(sounds->TicksOf(kElves).empty());
  EXPECT_TRUE(local->ElvesCheck().isDisabled());
}

// 400 frames as the game shell drives them on a level read from a level
// file: only the low-treasury warning sounds, every 150 ticks while the
// gold is below 500.
TEST_F(AdvisorTest, FramesOnALoadedLevelWarnOnlyOfTheTreasury) {
  const std::string file = EngineLevelFile([](GE_Level& plain) {
    plain.CreatePlayer(0);
    plain.CreatePlayer(7);
  });
  level = LoadLevelFile(file);
  ASSERT_NE(level, nullptr);
  GE_GplHost::SetServerLevel(level.get());
  local = static_cast<GS_Player*>(level->GetPlayer(0));
  GameController::Instance()->mLocalPlayer = local;
  ASSERT_EQ(local->LowTreasuryCheck().GetTimeout(), 100);  // made after the scripts

  // A hero, and both announced families already built: they stay silent.
  Alloc(1, kVehicle, 0)->SetAgentID(Agent("Hero").GetID());
  for (const uint32_t type : {ZVMakeID("ABc2"), ZVMakeID("ABb3")}) {
    AddTestUnitDesc(type, "unit");
    GSUnit* built = Alloc(0, type, 0, {300, 200});
    built->SetAgentID(Agent("Building").GetID());
    built->Attributes().Insert(ATTRIB_FirstStageBuilt, 1);
    built->Attributes().Insert(ATTRIB_CurrentStageBuilt, 1);
  }

  local->Earn(ATTRIB_TotalGold, 300);
  Frames(200);  // to tick 10000
  local->Earn(ATTRIB_TotalGold, 300);
  Frames(100);  // to tick 15000
  ASSERT_TRUE(local->Spend(ATTRIB_TotalGold, 200));
  Frames(100);  // to tick 20000

  std::vector<uint32_t> expected;
  for (uint32_t tick = 150; tick <= 20000; tick += 150)
    if (tick <= 10000 || tick > 15000) expected.push_back(tick);
  EXPECT_EQ(sounds->TicksOf(kLowTreasury), expected);
  EXPECT_EQ(sounds->played.size(), expected.size());  // nothing else
  EXPECT_TRUE(local->ElvesCheck().isDisabled());
  EXPECT_TRUE(local->DwarvesCheck().isDisabled());
}
