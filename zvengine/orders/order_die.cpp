// A unit's death: the die animation on stack 1, the body put down on a
// free cell and on the ground, and its removal at the end of the frames.

#include "gamedesc.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_posfinder.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "map_support.h"
#include "unitimg.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kDieSet = 0x60;
constexpr uint32_t kBodySet = 0xE0;
constexpr uint32_t kFlyingMovement = 4;

// Everything but the dying unit itself stands in the way of its body.
bool OthersBlock(GenUnit* mover, GenUnit* other, uint32_t) { return other != mover; }

// Shows the set when the image has it; true then.
bool ShowSet(GenUnit* unit, uint32_t set) {
  UnitIMG* image = unit->GetIMG();
  if (image == nullptr || !image->SetDisplaySet(set, 0)) return false;
  unit->RefreshDisplayRect();
  return true;
}

}  // namespace

int32_t GE_OrderProcessor::GiveOrder_Die(GenUnit* unit, uint32_t displaySet, uint32_t agentID) {
  if (unit == nullptr) return 0;
  unit->ClearOrderStack(1);
  const uint32_t set = displaySet != 0 ? displaySet : kDieSet;
  ShowSet(unit, set);
  auto* order = static_cast<OrderAnimate*>(unit->CreateOrder(kOrderDie));
  if (order == nullptr) return 0;
  order->SetRate(static_cast<uint32_t>(unit->GetAnimationRate(0, set)));
  order->SetCallbackCProc(kCProcFinishDie);
  order->SetPartIndex(0);
  order->SetWhat(OrderAnimate::kStepFrames);
  order->SetFrame(1);
  order->SuspendGPL(agentID);
  unit->AddOrder(1, order);
  const CommonUnitDesc_Engine* desc = unit->GetEngineDescPtr();
  if (desc && gpSoundManager) gpSoundManager->Play(desc->mDefaultSoundID, ZVMakeID("EDH0"), false, nullptr, false);
  return 1;
}

int32_t BeginDie(GE_Level* level, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) {
  if (reason != kOrderReasonComplete || unit == nullptr) return 0;
  unit->MarkAsDead();
  RemoveAllEffectors(unit);
  if (level == nullptr) level = unit->GetLevel();
  bool found = false;
  const ZVPoint at = FindBestPos(&found, level, unit, unit->GetPos2D(), 0, 0, OthersBlock);
  if (found) unit->SetPos(at);
  Map* map = level ? level->GetMap() : nullptr;
  if (unit->GetMovementType() == kFlyingMovement && map) {
    netVec3 pos = unit->GetPos();
    pos.z = map->GetWorldHeightInterpolated(pos.x, pos.y);
    unit->SetPos(pos);
  }
  ShowSet(unit, kBodySet);
  return 0;
}

int32_t FinishDie(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) {
  if (reason == kOrderReasonComplete && unit) unit->MarkForRemoval();
  return 0;
}
