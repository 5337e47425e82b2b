// A unit's death (the die order, BeginDie's body on the ground) and units
// going into and out of buildings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

#include "gamesynctick.h"
#include "ge_posfinder.h"
#include "ge_soundmanager.h"
#include "order_probe.h"
#include "unit_fixture.h"
#include "unitimg_fixture.h"

namespace unitimg {
namespace {

constexpr uint32_t kDieSet = 0x60;
constexpr uint32_t kBodySet = 0xE0;
const uint32_t kDieSound = ZVMakeID("SNDD");

// A unit that notes the ends of its actions and may be given an exit point.
class HouseUnit : public TestIsoUnit {
 public:
  using TestIsoUnit::TestIsoUnit;
  void ActionComplete(OrderEntry* order) override {
    ++actionsEnded;
    TestIsoUnit::ActionComplete(order);
  }
  bool GetUnitExitPoint(ZVPoint* point) override {
    if (!exitSet) return TestIsoUnit::GetUnitExitPoint(point);
    *point = exit;
    return true;
  }
  int32_t actionsEnded = 0;
  bool exitSet = false;
  ZVPoint exit;
};

class HouseLevel : public UnitImgLevel {
 public:
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new HouseUnit(this, kind); }
};

class NotingSoundManager : public GE_SoundManager {
 public:
  GE_Sound* Play(uint32_t soundID, uint32_t phaseID, bool, gmVector3*, bool) override {
    played.push_back({soundID, phaseID});
    return nullptr;
  }
  std::vector<std::pair<uint32_t, uint32_t>> played;
};

std::vector<std::tuple<GenUnit*, GenUnit*, int32_t>> gVisits;
void NoteVisit(GenUnit* building, GenUnit* unit, int32_t event) { gVisits.emplace_back(building, unit, event); }

class DieBuildingTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    level = std::make_unique<HouseLevel>();
    GE_GplHost::SetServerLevel(level.get());
    drawList = new RecordingDrawList;
    level->SetDrawList(drawList);
    orderprobe::Reset();
    sounds = new NotingSoundManager;
    GE_SoundManager::SetInstance(sounds);
    gVisits.clear();
    SetEnterBuildingCallback(NoteVisit);
    gGameSyncTick = 1000;
    const auto one = ZVImageBuilder::Sprite(1);
    Image(1).Set(IsoGenUnit::kSetDefault).Subset().Frame({one}).Frame({one});
    Image(1).Set(kDieSet).Subset().Frame({one}).Frame({one}).Frame({one});
    Image(1).Set(kBodySet).Subset().Frame({one});
    Tile(1, 10, 20, 5, 18);
    Open();
  }
  void TearDown() override {
    SetEnterBuildingCallback(nullptr);
    GE_SoundManager::SetInstance(nullptr);
    level.reset();
    GE_OrderProcessor::DeleteInstance();
    UnitImgTest::TearDown();
  }
  HouseUnit* Make(double x, double y, int32_t kind = GEUNIT_KIND_VEHICLE) {
    return static_cast<HouseUnit*>(Unit(1, MapPos(x, y, 0), 0, 0, kind));
  }
  // A unit one path cell big, so that it stands on the path grid.
  HouseUnit* Solid(double x, double y) {
    const uint32_t id = ZVMakeID("S000") + mSolids++;
    Desc(id, 1).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    return static_cast<HouseUnit*>(level->AllocUnit(GEUNIT_KIND_VEHICLE, id, 0, 0, MapPos(x, y, 0), 0, 0));
  }
  static OrderEntry* Plain(GenUnit* unit, int32_t stack, uint32_t type) {
    auto* o = new OrderEntry;
    o->SetType(type);
    o->SetRate(1000000);
    unit->AddOrder(stack, o);
    return o;
  }

  NotingSoundManager* sounds = nullptr;
  uint32_t mSolids = 0;
};

// Set 0x60, only stack 1 cleared, "EDH0" of the default sound; the unit
// is marked for removal when the frames have played, not before.
TEST_F(DieBuildingTest, DieOrderPlaysTheFramesThenMarksTheUnit) {
  Desc(ZVMakeID("DYER"), 1).mDefaultSoundID = kDieSound;
  auto* u = static_cast<HouseUnit*>(level->AllocUnit(GEUNIT_KIND_VEHICLE, ZVMakeID("DYER"), 0, 0, MapPos(5, 5, 0), 0, 0));
  ASSERT_NE(u, nullptr);
  Plain(u, 1, kOrderFollowPath);
  Plain(u, 0, kOrderMovePath);
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  EXPECT_EQ(p->GiveOrder_Die(nullptr, 0, 0), 0);
  ASSERT_EQ(p->GiveOrder_Die(u, 0, 0), 1);
  EXPECT_EQ(u->GetIMG()->GetDisplaySet(0), kDieSet);
  EXPECT_EQ(u->FindOrderType(1, kOrderFollowPath), nullptr);
  EXPECT_NE(u->FindOrderType(0, kOrderMovePath), nullptr);
  OrderEntry* die = u->FindOrderType(1, kOrderDie);
  ASSERT_NE(die, nullptr);
  EXPECT_EQ(die->GetCallbackCProc(), kCProcFinishDie);
  EXPECT_EQ(sounds->played, (std::vector<std::pair<uint32_t, uint32_t>>{{kDieSound, ZVMakeID("EDH0")}}));

  int32_t steps = 0;
  for (; steps < 10 && !u->IsRemoved(); ++steps) {
    gGameSyncTick += 100;
    u->ProcessAllOrderStacks();
  }
  EXPECT_TRUE(u->IsRemoved());
  EXPECT_EQ(steps, 3);
}

// BeginDie: dead, effectors gone, off the cell another unit stands on,
// showing the body.
TEST_F(DieBuildingTest, BeginDieLaysTheBodyDown) {
  HouseUnit* u = Solid(5, 5);
  HouseUnit* other = Solid(5, 5);
  HouseUnit* fx1 = Make(5, 5);
  HouseUnit* fx2 = Make(5, 5);
  ASSERT_TRUE(u && other && fx1 && fx2);
  u->UnitContainers().Add(fx1, u, 1);
  u->UnitContainers().Add(fx2, u, 1);
  ASSERT_EQ(u->GetGridPos(), other->GetGridPos());

  EXPECT_EQ(BeginDie(level.get(), u, nullptr, nullptr, kOrderReasonComplete), 0);
  EXPECT_TRUE(u->IsDead());
  EXPECT_TRUE(fx1->IsRemoved());
  EXPECT_TRUE(fx2->IsRemoved());
  EXPECT_NE(u->GetGridPos(), other->GetGridPos());
  EXPECT_EQ(u->GetIMG()->GetDisplaySet(0), kBodySet);
}

// A flying unit's body ends on the ground.
TEST_F(DieBuildingTest, BeginDieDropsAFlyingUnit) {
  UnitDesc_Engine& desc = Desc(ZVMakeID("FLYR"), 1);
  DescBuilder::Movement(desc, 0, 4, 2.0, 1.0);
  Hill(6, 6, 0.5);
  auto* u = level->AllocUnit(GEUNIT_KIND_VEHICLE, ZVMakeID("FLYR"), 0, 0, MapPos(6.5, 6.5, 0), 0, 0);
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->GetMovementType(), 4u);
  const netVec3 before = u->GetPos();
  const zvFixed ground = level->GetMap()->GetWorldHeightInterpolated(before.x, before.y);
  ASSERT_NE(before.z.v, ground.v);
  BeginDie(level.get(), u, nullptr, nullptr, kOrderReasonComplete);
  const netVec3 after = u->GetPos();
  EXPECT_EQ(after.z.v, level->GetMap()->GetWorldHeightInterpolated(after.x, after.y).v);
  EXPECT_GT(after.z.v, 0);
}

// A grid cell for the unit at this squared distance from the building.
bool PlaceAtDistance(GenUnit* unit, GenUnit* building, int32_t want) {
  const ZVPoint b = building->GetGridPos();
  for (int32_t dy = -8; dy <= 8; ++dy)
    for (int32_t dx = 0; dx <= 8; ++dx) {
      unit->ForceGridPos({b.x + dx, b.y + dy});
      if (unit->Get2DSqrDistanceToUnit(building) == want) return true;
    }
  return false;
}

// Arriving (a completed path) within squared grid distance 4 enters:
// occupant, hidden, the building's action ended, event 1. At 5, or with a
// path not walked to its end, the unit stays out.
TEST_F(DieBuildingTest, ArrivingCloseEnoughEnters) {
  struct Case {
    int32_t distance;
    bool complete, enters;
  } cases[] = {{4, true, true}, {5, true, false}, {0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    gVisits.clear();
    HouseUnit* house = Make(10, 10, GEUNIT_KIND_BUILDING);
    HouseUnit* u = Make(3, 3);
    ASSERT_TRUE(PlaceAtDistance(u, house, c.distance));
    OrderEntry walked;
    walked.SetType(kOrderFollowPath);
    walked.SetUserData(static_cast<int32_t>(house->GetID()));
    if (c.complete) walked.SetCompleteFlag();
    EXPECT_EQ(EnterBuildingReachedCallback(level.get(), u, nullptr, &walked, kOrderReasonComplete), 0);
    UnitContainer* inside = house->UnitContainers().FindListPtr(2);
    EXPECT_EQ(inside != nullptr && inside->Exists(u), c.enters);
    EXPECT_EQ(u->IsVisible(), !c.enters);
    EXPECT_EQ(house->actionsEnded, c.enters ? 1 : 0);
    EXPECT_EQ(gVisits.size(), c.enters ? 1u : 0u);
    if (c.enters) {
      EXPECT_EQ(gVisits[0], std::make_tuple(static_cast<GenUnit*>(house), static_cast<GenUnit*>(u), 1));
    }
  }
}

// Leaving: on a free cell near the exit point, shown, event 2. Without a
// free cell (here: an exit point off the map) the unit stays inside.
TEST_F(DieBuildingTest, LeavingNeedsAFreeCellByTheExit) {
  HouseUnit* house = Make(10, 10, GEUNIT_KIND_BUILDING);
  HouseUnit* u = Make(3, 3);
  EnterBuilding(u, house);
  ASSERT_EQ(u->GetParentID(), house->GetID());
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();

  house->exitSet = true;
  house->exit = {-500, -500};
  gVisits.clear();
  EXPECT_EQ(p->GiveOrder_ExitBuilding(u, 0, 0), 0);
  EXPECT_EQ(u->GetParentID(), house->GetID());
  EXPECT_FALSE(u->IsVisible());
  EXPECT_TRUE(gVisits.empty());

  house->exit = {400, 200};
  EXPECT_EQ(p->GiveOrder_ExitBuilding(u, 0, 0), 1);
  EXPECT_EQ(u->GetParentID(), 0u);
  EXPECT_TRUE(u->IsVisible());
  EXPECT_FALSE(house->UnitContainers().FindListPtr(2)->Exists(u));
  const ZVPoint at = u->GetPos2D();
  EXPECT_LE(std::abs(at.x - 400), 16);
  EXPECT_LE(std::abs(at.y - 200), 16);
  EXPECT_EQ(gVisits, (std::vector<std::tuple<GenUnit*, GenUnit*, int32_t>>{{house, u, 2}}));
  EXPECT_EQ(p->GiveOrder_ExitBuilding(u, 0, 0), 0);
}

TEST_F(DieBuildingTest, OnlyTheEnteringPathCountsAsAnEnterOrder) {
  HouseUnit* u = Make(3, 3);
  EXPECT_FALSE(HasEnterBuildingOrder(u));
  OrderEntry* path = Plain(u, 1, kOrderFollowPath);
  EXPECT_FALSE(HasEnterBuildingOrder(u));
  path->SetCallbackCProc(kCProcEnterBuildingReached);
  EXPECT_TRUE(HasEnterBuildingOrder(u));
}

}  // namespace
}  // namespace unitimg
