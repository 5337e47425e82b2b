#pragma once
// The world of the move and turn order tests: the unit image world with
// one walking image and units that can move.
//
// The image (kMoverImage) has the standing set 64 and the sets the move
// and turn orders switch to: 1 walking (4 frames), 8 standing, 176 and 177
// (start and stop walking, 3 frames each), 178 and 179 (turning, 2 frames).
// A second image (kPlainImage) has only sets 64 and 8, for data without
// the optional sets; a third (kMissileImage) sets 64, 1 (2 frames) and 96
// (exploding, 3 frames). Mover() makes a vehicle with its own movement
// description (MoverTraits) at a map position; Tick() lets ticks pass and
// processes the unit's stacks.

#include <gtest/gtest.h>

#include <cstdint>

#include "actiondesc.h"
#include "gamesynctick.h"
#include "order_probe.h"
#include "unitimg_fixture.h"

namespace unitimg {

constexpr uint32_t kMoverImage = 40;
constexpr uint32_t kPlainImage = 41;
constexpr uint32_t kMissileImage = 42;

// A movement description's stored values.
struct MoverTraits {
  int32_t moveRate = 100;
  int32_t stepDistance = 32;  // world units: 1.0 cell
  int32_t turnRate = 100;
  int32_t turnValue = 2;
  uint32_t flags = 0;
};

class MoverTest : public UnitImgTest {
 protected:
  void SetUp() override {
    UnitImgTest::SetUp();
    GE_OrderProcessor::DeleteInstance();
    orderprobe::Reset();
    gGameSyncTick = 1000;
    const struct {
      uint32_t image, set;
      int32_t frames;
    } sets[] = {{kMoverImage, 64, 1},  {kMoverImage, 1, 4},   {kMoverImage, 8, 1},   {kMoverImage, 176, 3},
                {kMoverImage, 177, 3}, {kMoverImage, 178, 2}, {kMoverImage, 179, 2}, {kPlainImage, 64, 1},
                {kPlainImage, 8, 1},   {kMissileImage, 64, 1}, {kMissileImage, 1, 2}, {kMissileImage, 96, 3}};
    for (const auto& s : sets) {
      ZVImageBuilder& b = Image(s.image);
      b.Set(s.set).Subset();
      for (int32_t f = 0; f < s.frames; ++f) b.Frame({ZVImageBuilder::Sprite(10)});
    }
    Tile(10, 8, 8);
    Open();
  }
  void TearDown() override {
    UnitImgTest::TearDown();
    GE_OrderProcessor::DeleteInstance();
    gGameSyncTick = 0;
  }

  // A unit of a new description whose movement description has these traits
  // (movement type 1), at a map position.
  TestIsoUnit* Mover(const netVec3& pos, const MoverTraits& traits = {}, uint32_t image = kMoverImage,
                     int32_t kind = GEUNIT_KIND_VEHICLE) {
    const uint32_t descID = ZVMakeID("MVR0") + mNext;
    const uint32_t moveID = ZVMakeID("MOV0") + mNext;
    ++mNext;
    UnitDesc_Engine& unitDesc = Desc(descID, image);
    GE_MoveDescManager_Init();
    auto* move = new GameDescData(moveID, 0, "");
    auto* engine = new MovementDesc_Linear_Engine;
    engine->mMoveRate = traits.moveRate;
    engine->mStepDistance = traits.stepDistance;
    engine->mTurnRate = traits.turnRate;
    engine->mTurnValue = traits.turnValue;
    engine->mFlags = traits.flags;
    move->SetEnginePart(engine);
    gpMoveTypeList->Add(move);
    unitDesc.mMovement[0] = {1, moveID, move};
    auto* unit = static_cast<TestIsoUnit*>(level->AllocUnit(kind, descID, 0, 0, pos, 0, 0));
    if (unit) unit->SetMovementType(1);
    return unit;
  }

  // Ticks pass; the unit's stacks are processed once.
  static void Tick(GenUnit* unit, uint32_t ticks = 100) {
    gGameSyncTick += ticks;
    unit->ProcessAllOrderStacks();
  }
  static int32_t Facing(GenUnit* unit, uint32_t family = 0) { return unit->GetIMG()->GetFacingDir(family); }
  static uint32_t Shown(GenUnit* unit) { return unit->GetIMG()->GetDisplaySet(0); }
  static OrderEntry* Top(GenUnit* unit, int32_t stack) {
    OrderStack* s = unit->GetNonEmptyOrderStack(stack);
    return s ? s->GetFirstOrder() : nullptr;
  }

 private:
  uint32_t mNext = 0;
};

}  // namespace unitimg
