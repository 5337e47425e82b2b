#pragma once
// The world of the walking tests: the unit image world with a path grid
// drawn in ASCII ('#' a one-cell wall, anything else free ground) and
// one-cell walkers that turn a quarter (8 steps) and move a quarter of a
// map cell (half a grid cell) every 50 ticks, so each tick of the level
// (50 ticks) is one step of their orders and a path step lands exactly. Walkers show image kWalkImage (sets 64, 1, 8,
// 176 start walking, 177 stop walking) or kPlainImage (no 176 or 177).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actiondesc.h"
#include "gamesynctick.h"
#include "ge_orders.h"
#include "ge_pathfinder.h"
#include "ge_posfinder.h"
#include "pathgrid.h"
#include "unit_fixture.h"
#include "unitimg_fixture.h"

namespace walk {

constexpr uint32_t kWalkImage = 1;
constexpr uint32_t kPlainImage = 2;
constexpr uint32_t kWalkSet = 1;
constexpr uint32_t kStandSet = 8;
constexpr uint32_t kStartWalkSet = 176;
constexpr uint32_t kStopWalkSet = 177;

// A unit whose entry point a test may set.
class WalkUnit : public unitimg::TestIsoUnit {
 public:
  using TestIsoUnit::TestIsoUnit;
  bool GetUnitEntryPoint(ZVPoint* point) override {
    if (!hasEntry) return TestIsoUnit::GetUnitEntryPoint(point);
    *point = entry;
    return true;
  }
  bool hasEntry = false;
  ZVPoint entry;
};

class WalkLevel : public unitimg::UnitImgLevel {
 public:
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new WalkUnit(this, kind); }
};

class WalkTest : public unitimg::UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    GE_OrderProcessor::DeleteInstance();
    GE_PathFinder::SetInstance(nullptr);
    GE_PosFinder::SetInstance(nullptr);
    UseWalkLevel();
    gGameSyncTick = 0;
    const auto one = ZVImageBuilder::Sprite(1);
    for (uint32_t id : {kWalkImage, kPlainImage}) {
      Image(id).Set(IsoGenUnit::kSetDefault).Subset().Frame({one});
      Image(id).Set(kWalkSet).Subset().Frame({one}).Frame({one}).Frame({one}).Frame({one});
      Image(id).Set(kStandSet).Subset().Frame({one});
    }
    for (uint32_t set : {kStartWalkSet, kStopWalkSet}) Image(kWalkImage).Set(set).Subset().Frame({one}).Frame({one});
    Tile(1, 8, 8);
    Open();
    Desc(kWall, kPlainImage, CommonUnitDesc_Engine::kBlockGroundUnits).SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  }
  void TearDown() override {
    level.reset();
    GE_OrderProcessor::DeleteInstance();
    GE_PathFinder::Release();
    GE_PosFinder::Release();
    gGameSyncTick = 0;
    UnitImgTest::TearDown();
  }

  // The level's path grid from the rows, before any walker is made.
  void Map(const std::vector<std::string>& rows) {
    grid = new PathGrid(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
    level->SetPathGrid(grid);
    for (int32_t y = 0; y < grid->GetHeight(); ++y)
      for (int32_t x = 0; x < grid->GetWidth(); ++x)
        if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
          level->AllocUnit(GEUNIT_KIND_BUILDING, kWall, 0, 0, At({x, y}), 0, 0);
  }
  void Field(int32_t w, int32_t h) {
    Map(std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.')));
  }

  // The map position of a grid cell's top-left corner.
  static netVec3 At(ZVPoint cell) { return unitimg::MapPos(cell.x / 2.0, cell.y / 2.0, 0); }
  static ZVPoint World(ZVPoint cell) { return {cell.x * 16, cell.y * 16}; }

  void UseWalkLevel() {
    level = std::make_unique<WalkLevel>();
    level->InitObjectLists();
    GE_GplHost::SetServerLevel(level.get());
    drawList = new RecordingDrawList;
    level->SetDrawList(drawList);
  }

  // A walker standing on the cell; movement flags and player as given.
  WalkUnit* Walker(ZVPoint cell, uint32_t image = kWalkImage, uint32_t moveFlags = 0, int32_t player = 0) {
    const uint32_t id = ZVMakeID("W000") + mWalkers++;
    UnitDesc_Engine& desc = Desc(id, image, CommonUnitDesc_Engine::kBlockGroundUnits);
    desc.SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    auto* move = static_cast<MovementDesc_Linear_Engine*>(DescBuilder::Movement(desc, 0, 1, 0, 0, id)->GetEnginePart());
    move->mTurnRate = 50;
    move->mTurnValue = 8;
    move->mMoveRate = 50;
    move->mStepDistance = 8;
    move->mFlags = moveFlags;
    auto* u = static_cast<WalkUnit*>(level->AllocUnit(GEUNIT_KIND_VEHICLE, id, 0, 0, At(cell), player, 0));
    EXPECT_NE(u, nullptr);
    return u;
  }

  // A new empty level with new finders, processor and tick.
  void FreshLevel() {
    level.reset();
    GE_OrderProcessor::DeleteInstance();
    GE_PathFinder::Release();
    GE_PosFinder::Release();
    gGameSyncTick = 0;
    UseWalkLevel();
  }
  void Tick() {
    gGameSyncTick += 50;
    level->Process();
  }
  // Ticks until the unit has no orders, at most max ticks; false when it
  // still has some.
  bool RunUntilIdle(GenUnit* u, int32_t max = 400) {
    for (int32_t i = 0; i < max && u->HasOrders(); ++i) Tick();
    return !u->HasOrders();
  }
  static OrderMovePath* MovePath(GenUnit* u) {
    return static_cast<OrderMovePath*>(u->FindOrderType(0, kOrderMovePath));
  }
  static OrderEntry* Top(GenUnit* u, int32_t stack) {
    OrderStack* s = u->GetOrderStack(stack);
    return s ? s->GetFirstOrder() : nullptr;
  }
  static uint32_t Shown(GenUnit* u) { return u->GetIMG()->GetDisplaySet(0); }

  static constexpr uint32_t kWall = ZVMakeID("WALL");
  PathGrid* grid = nullptr;  // the level's

 private:
  uint32_t mWalkers = 0;
};

}  // namespace walk
