// The level's tick: the order of its steps, units leaving during it, the
// "ORDR" list's upkeep and restoring calculated view data.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "order_probe.h"
#include "unit_fixture.h"
#include "zv3dparticles.h"

namespace {

using namespace orderprobe;
using Steps = std::vector<std::string>;

std::vector<std::string> gSteps;

// A level that notes its tick's steps.
class StepLevel : public TestLevel {
 public:
  void ProcessUnitOrders() override {
    gSteps.push_back("orders");
    TestLevel::ProcessUnitOrders();
  }
  void CleanupUnitLists() override {
    gSteps.push_back("cleanup");
    TestLevel::CleanupUnitLists();
  }
  void UpdateState() override {
    gSteps.push_back("state");
    TestLevel::UpdateState();
  }
};

class LevelTickTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    GE_OrderProcessor::DeleteInstance();
    Reset();
    gSteps.clear();
    gGameSyncTick = 0;
    previousGpls = GE_SetDoGplsProc([] { gSteps.push_back("gpls"); });
  }
  void TearDown() override {
    UnitLevelTest::TearDown();
    GE_SetDoGplsProc(previousGpls);
    GE_OrderProcessor::DeleteInstance();
    gGameSyncTick = 0;
  }
  TestUnit* NewUnit() { return AttachNewUnit<TestUnit>(level.get()); }
  bool OnOrdr(GenUnit* u) { return orderprobe::OnOrdr(level.get(), u); }
  void Tick() {
    gGameSyncTick += 50;
    level->Process();
  }

  GE_DoGplsProc previousGpls = nullptr;
};

// Orders, clean-up, DoGpls and the state update, in that order, with or
// without a particle manager.
TEST_F(LevelTickTest, StepsRunInOrder) {
  StepLevel l;
  l.Process();
  EXPECT_EQ(gSteps, (Steps{"orders", "cleanup", "gpls", "state"}));
  ZV3D_PS_Manager particles;
  ZV3D_PS_Manager* saved = std::exchange(gpParticleManager, &particles);
  gSteps.clear();
  l.Process();
  gpParticleManager = saved;
  EXPECT_EQ(gSteps, (Steps{"orders", "cleanup", "gpls", "state"}));
}

// Units marked during the orders pass go in the same tick, last marked
// first, each once however often it was marked.
TEST_F(LevelTickTest, UnitsMarkedInThePassGoThatTickLastFirst) {
  TestUnit* a = NewUnit();
  TestUnit* b = NewUnit();
  TestUnit* c = NewUnit();
  auto* marker = new ProbeOrder(1);
  GE_Level* l = level.get();
  marker->onStep = [=](ProbeOrder*, OrderStack*) {
    l->AddToRemoveList(b);
    l->AddToRemoveList(a);
    l->AddToRemoveList(b);
    b->MarkForRemoval();
  };
  c->AddOrder(1, marker);
  const uint32_t ida = a->GetID(), idb = b->GetID();
  TestUnit::sDestroyed.clear();
  Tick();
  EXPECT_EQ(TestUnit::sDestroyed, (std::vector<uint32_t>{ida, idb}));
  EXPECT_EQ(level->FindUnitID(ida), nullptr);
  EXPECT_EQ(level->FindUnitID(idb), nullptr);
}

// A unit given its first order in the pass runs from the next tick; one
// whose last order ended leaves "ORDR" in the same tick, mark and all.
TEST_F(LevelTickTest, OrdrFollowsWhoHasOrders) {
  TestUnit* giver = NewUnit();
  TestUnit* taker = NewUnit();
  auto* give = new ProbeOrder(1);
  give->onStep = [taker](ProbeOrder* o, OrderStack* s) {
    taker->AddOrder(1, new ProbeOrder(2));
    s->NormalComplete(o);
  };
  giver->AddOrder(1, give);
  ASSERT_TRUE(OnOrdr(giver));
  ASSERT_FALSE(OnOrdr(taker));
  gLog.clear();
  Tick();
  EXPECT_EQ(gLog, (std::vector<std::string>{"P1:0@50", "P1:1@50", "~1"}));
  EXPECT_FALSE(OnOrdr(giver));
  EXPECT_FALSE(giver->IsOnQuickList(HasOrdersList::kMark));
  EXPECT_TRUE(OnOrdr(taker));
  EXPECT_TRUE(taker->IsOnQuickList(HasOrdersList::kMark));
  gLog.clear();
  Tick();
  EXPECT_EQ(gLog, (std::vector<std::string>{"P2:0@100"}));
  // A new order puts a unit back.
  giver->AddOrder(0, new ProbeOrder(3));
  EXPECT_TRUE(OnOrdr(giver));
}

TEST_F(LevelTickTest, ViewDataIsRestoredOnceAfterAnInvalidation) {
  TestUnit* u = NewUnit();
  EXPECT_EQ(level->RestoreCalculatedViewData(), 1);
  EXPECT_TRUE(u->ambientPhases.empty());
  level->InvalidateCalculatedViewData();
  EXPECT_EQ(level->RestoreCalculatedViewData(), 1);
  EXPECT_EQ(level->RestoreCalculatedViewData(), 1);
  EXPECT_EQ(u->ambientPhases, std::vector<uint32_t>{0});
}

// The remove list holds only units marked removed, never a deleted one.
TEST_F(LevelTickTest, ABadRemoveListIsFatal) {
  EXPECT_DEATH(
      {
        TestUnit* u = NewUnit();
        level->RemoveList().append(u);
        level->DeallocRemoveList();
      },
      "ge_level_orders");
  EXPECT_DEATH(
      {
        auto* u = new TestUnit(level.get(), GEUNIT_KIND_VEHICLE);
        level->AttachUnit(u, GE_Level::GLOBAL_ID, 0xDDDDDDDDu);
        level->AddToRemoveList(u);
        level->DeallocRemoveList();
      },
      "ge_level_orders");
}

}  // namespace
