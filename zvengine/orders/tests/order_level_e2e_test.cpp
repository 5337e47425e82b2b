// End to end, as the game runs it: units with real images get the idle
// animation script through the level and the level's tick steps their
// parts at their rates, keeping "ORDR" to the units that have orders.

#include <gtest/gtest.h>

#include <set>

#include "gamesynctick.h"
#include "ge_orders.h"
#include "unitimg_fixture.h"

namespace unitimg {
namespace {

constexpr uint32_t kAnimated = 1;  // set 64: 4 frames every 100 ticks; a child turning every 150
constexpr uint32_t kStill = 2;     // set 64: one frame, not animated

class OrderLevelTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    GE_OrderProcessor::DeleteInstance();
    gGameSyncTick = 0;
    ZVImageBuilder& a = Image(kAnimated);
    a.Set(64).Subset();
    for (int32_t f = 0; f < 4; ++f) a.Frame({ZVImageBuilder::Sprite(10)});
    a.CurrentSet()->SetAnimation(2, 1, 100, 0, 0);
    a.Set(0x01000040);
    a.CurrentSet()->SetUserValue(1);
    for (int32_t d = 0; d < 8; ++d) a.Subset().Frame({ZVImageBuilder::Sprite(10)});
    a.CurrentSet()->SetAnimation(3, 1, 150, 0, 0);
    Image(kStill).Set(64).Subset().Frame({ZVImageBuilder::Sprite(10)});
    Tile(10, 8, 8);
    Open();
    level->InitObjectLists();
  }
  void TearDown() override {
    UnitImgTest::TearDown();
    GE_OrderProcessor::DeleteInstance();
    gGameSyncTick = 0;
  }
  std::set<uint32_t> Ordr() {
    std::set<uint32_t> ids;
    GEUnitList* list = level->UnitList(HasOrdersList::kID);
    for (int32_t i = 0; i < list->Size(); ++i) ids.insert(list->GetIndexed_Deref(i)->GetID());
    return ids;
  }
  void Tick() {
    gGameSyncTick += 50;
    level->Process();
  }
};

TEST_F(OrderLevelTest, FiftyUnitsAnimateThroughTheLevelTick) {
  std::vector<TestIsoUnit*> units;
  std::set<uint32_t> animated;
  for (int32_t i = 0; i < 50; ++i) {
    const bool moving = i % 5 != 0;
    TestIsoUnit* u = Unit(moving ? kAnimated : kStill, MapPos(1 + i % 18, 1 + i / 18, 0));
    ASSERT_NE(u, nullptr);
    units.push_back(u);
    if (moving) animated.insert(u->GetID());
  }
  EXPECT_TRUE(Ordr().empty());
  level->CallUnitListScript(level->UnitList(), 1, 0);
  EXPECT_EQ(Ordr(), animated);

  for (int32_t t = 0; t < 100; ++t) Tick();
  // 5,000 ticks: 50 frame steps of the body (rate 100), 33 turns of the
  // child (rate 150, first due at the check at 150).
  for (TestIsoUnit* u : units) {
    SCOPED_TRACE(u->GetID());
    UnitIMG* img = u->GetIMG();
    if (animated.count(u->GetID()) == 0) {
      EXPECT_FALSE(u->HasOrders());
      continue;
    }
    ASSERT_EQ(img->GetPartCount(), 2);
    EXPECT_EQ(img->PartEntryIndexed(0)->GetFrame(), 50 % 4);
    EXPECT_EQ(img->PartEntryIndexed(1)->GetFacingDir(), (33 % 8) * 4);
    EXPECT_EQ(u->GetOrderStack(1)->Count(), 2);
  }
  EXPECT_EQ(Ordr(), animated);

  // Orders cleared between ticks: the unit leaves "ORDR" in the next tick.
  TestIsoUnit* stopped = units[1];
  stopped->ClearOrderStack(1);
  EXPECT_TRUE(Ordr().count(stopped->GetID()));
  Tick();
  animated.erase(stopped->GetID());
  EXPECT_EQ(Ordr(), animated);
  EXPECT_FALSE(stopped->IsOnQuickList(HasOrdersList::kMark));
}

}  // namespace
}  // namespace unitimg
