// Turn orders: the turn step, the steps of OrderTurn, the processor's turn
// giver, and the turns that give something when they finish (a move, the
// start-walking animation, an action) with their completion procedures.

#include <cstdint>

#include "actiondesc.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "unitimg.h"
#include "utility_direction.h"
#include "zverror.h"

namespace {

constexpr int32_t kFrameTicks = 50;
constexpr uint32_t kMovementStandsToTurn = 0x8;  // movement flag: set 8 before a turn step
constexpr uint32_t kMovementAnimatesTurn = 0x1;  // movement flag: parts animate while turning
constexpr uint32_t kStandSet = 8;
constexpr uint32_t kTurnUpSet = 178;    // toward higher direction indices
constexpr uint32_t kTurnDownSet = 179;  // toward lower ones
constexpr uint32_t kStartWalkSet = 176;
constexpr uint32_t kStopWalkSet = 177;
// Subtype of the turning animation of a turn with init action, and of the
// turn itself (the action order hands its agent to it).
constexpr uint32_t kTurnAnimationSubType = 3;
constexpr uint32_t kTurnStartsAction = 1;
// An animation played once (a counted loop of one).
constexpr uint32_t kPlayOnce = OrderAnimate::kCountedLoop;


ActionDesc* FindActionDesc(uint32_t actionID) {
  return gpActionTypeList ? dynamic_cast<ActionDesc*>(gpActionTypeList->Find(actionID)) : nullptr;
}

// Every part of the family faces the direction.
void SetFacing(GenUnit* unit, uint32_t family, int32_t direction) {
  UnitIMG* image = unit->GetIMG();
  if (image == nullptr) return;
  unit->Invalidate();
  image->SetFacingDir(family, direction);
  unit->RefreshDisplayRect();
}

ZVPoint WorldPoint(const netVec3& v) { return {v.x.v >> 11, v.y.v >> 11}; }

}  // namespace

int32_t GetTurnStep(GenUnit* unit, int32_t rate, int32_t) {
  MovementDesc_Linear_Engine* move = GE_UnitMovement(unit);
  if (move == nullptr) return 0;
  // A rate of 0 or below would divide by zero: such data turns once a frame.
  const int32_t factor = rate > 0 && rate < kFrameTicks ? kFrameTicks / rate : 1;
  // Wraps like the engine's other 32-bit arithmetic on odd data.
  return static_cast<int32_t>(static_cast<uint32_t>(move->mTurnValue) * static_cast<uint32_t>(factor));
}

// ---- OrderTurn

int32_t OrderTurn::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason == kOrderReasonClear) {
    if (unit) unit->ClearAnimationOrders(0, 0xFFFFFFFFu, kTurnAnimationSubType);
    return OrderEntry::Process(unit, stack, reason);
  }
  if (reason != kOrderReasonStep) return OrderEntry::Process(unit, stack, reason);
  if (unit == nullptr || stack == nullptr) return 1;

  UnitIMG* image = unit->GetIMG();
  UnitIMGPartEntry* part = image ? image->PartEntry(_partID, 0) : nullptr;
  // Without a part to turn there is nothing left to do.
  const int32_t cur = part ? part->GetFacingDir() : _final_dir;
  int32_t diff = 0;
  const int32_t sense = SubtractDirection(&diff, _final_dir, cur);
  if (_turn_step == 0) _turn_step = GetTurnStep(unit, static_cast<int32_t>(_header._rate), static_cast<int32_t>(_info));

  if (diff > 0 && _turn_step > 0 && diff > _turn_step) {
    MovementDesc_Linear_Engine* move = GE_UnitMovement(unit);
    if (move && (move->mFlags & kMovementStandsToTurn) && image->SetDisplaySet(kStandSet, 0)) {
      image->SetFrame(0, 0);
      unit->RefreshDisplayRect();
    }
    image->SetDisplaySet(sense == 1 ? kTurnUpSet : kTurnDownSet, 0);
    SetFacing(unit, _partID, AddDirection(cur, sense * _turn_step));
    SetupTimer();
    return 1;
  }
  SetFacing(unit, _partID, _final_dir);
  stack->NormalComplete(this);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_Turn(GenUnit* unit, int32_t direction, netVec3 point, uint32_t completionProc,
                                          uint32_t stack, uint32_t partBits, uint32_t actionID, GenUnit* target,
                                          uint32_t subType, uint32_t, uint32_t flags) {
  if (GE_UnitMovement(unit) == nullptr || stack > 2) return 0;
  UnitIMG* image = unit->GetIMG();
  UnitIMGPartEntry* part = image ? image->PartEntry(partBits, 0) : nullptr;
  if (part == nullptr || part->GetFacingDir() == direction) return 0;
  auto* order = static_cast<OrderTurn*>(unit->CreateOrder(kOrderTurn));
  if (order == nullptr) return 0;
  order->SetType(kOrderTurn);
  order->SetRate(static_cast<uint32_t>(unit->GetTurnRate()));
  order->AddInfoBits(kOrderRunAtOnce);
  order->_final_dir = direction;
  order->_partID = partBits;
  order->_info = flags;
  order->_dst = point;
  order->SetCallbackCProc(completionProc);
  order->_turn_step = GetTurnStep(unit, static_cast<int32_t>(order->GetRate()), static_cast<int32_t>(flags));
  if (target) order->_targetID = target->GetID();
  order->_actionID = actionID;
  order->SetSubType(subType);
  unit->AddOrder(static_cast<int32_t>(stack), order);
  return 1;
}

// ---- turn, then move

void GiveTurnWithMoveOrder(GE_Level*, GenUnit* unit, int32_t direction, ZVPoint point, int32_t flags) {
  if (unit == nullptr) return;
  GE_OrderProcessor* processor = GE_OrderProcessor::Instance();
  const auto bits = static_cast<uint32_t>(flags);
  // The height rule stops the program for a flying unit without a
  // movement description; such a unit gets neither order anyway.
  const netVec3 t = GE_GroundPoint(unit, point, GE_UnitMovement(unit) != nullptr);
  if (processor->GiveOrder_Turn(unit, direction, t, kCProcTurnWithMove, 0, 0, 0, nullptr, 0, 0, bits)) return;
  SetFacing(unit, 0, direction);
  processor->GiveOrder_Move(unit, point, 0, bits);
}

int32_t TurnWithMoveCallback(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry* order, int32_t reason) {
  auto* turn = dynamic_cast<OrderTurn*>(order);
  if (reason != kOrderReasonComplete || unit == nullptr || turn == nullptr) return 0;
  turn->SetCompleteFlag();
  GE_OrderProcessor::Instance()->GiveOrder_Move(unit, turn->_dst, 0, turn->_info);
  return 0;
}

// ---- starting and stopping to walk

namespace {

void GiveTransition(GenUnit* unit, uint32_t set) {
  UnitIMG* image = unit ? unit->GetIMG() : nullptr;
  if (image == nullptr) return;
  image->SetDisplaySet(set, 0);
  GE_OrderProcessor::Instance()->GiveOrder_Animate(unit, 0, 0, 0, 0, false, false, 0, 0, 0, 0, kPlayOnce);
}

}  // namespace

void GiveStandToWalkOrder(GE_Level*, GenUnit* unit) { GiveTransition(unit, kStartWalkSet); }
void GiveWalkToStandOrder(GE_Level*, GenUnit* unit) { GiveTransition(unit, kStopWalkSet); }

int32_t StandToWalkCallback(GE_Level* level, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) {
  if (reason == kOrderReasonComplete) GiveStandToWalkOrder(level, unit);
  return 0;
}

int32_t GiveTurnWithStandToWalkOrder(GE_Level* level, GenUnit* unit, ZVPoint point, int32_t) {
  if (unit == nullptr) return 1;
  const int32_t direction = GetDirectionAngleFromUnitToLoc(unit, point);
  const netVec3 t = GE_GroundPoint(unit, point, false);
  if (!GE_OrderProcessor::Instance()->GiveOrder_Turn(unit, direction, t, kCProcStandToWalk, 0, 0, 0, nullptr, 0, 0,
                                                     0))
    GiveStandToWalkOrder(level, unit);
  return 1;
}

// ---- turn, then act

int32_t GiveTurnWithInitActionOrder(GE_Level*, GenUnit* unit, uint32_t agentID, uint32_t actionID, GenUnit* target,
                                    ZVPoint point, uint32_t partBits) {
  ActionDesc* action = FindActionDesc(actionID);
  if (unit == nullptr) return 0;
  if (action == nullptr) {
    // A recorded action message can name any identifier.
    WriteErrLog("GiveTurnWithInitActionOrder: no action description %08X\r\n", actionID);
    return 0;
  }
  ActionDesc_Std_Engine* std = action->GetStd();
  netVec3 t;
  int32_t direction = 0;
  if (target && std && std->mMissileID != 0) {
    // Toward where the missile will hit, not the target's feet.
    GameDescData* missile = gpUnitTypeList ? gpUnitTypeList->Find(std->mMissileID) : nullptr;
    target->GetIncomingMissileTarget(missile, &t);
    point = WorldPoint(t);
    direction = GetDirectionAngleFromUnitToLoc(unit, point);
  } else if (target) {
    t = target->GetPos();
    direction = GetDirectionAngleFromUnitToUnit(unit, target);
  } else {
    t = GE_GroundPoint(unit, point, false);
    direction = GetDirectionAngleFromUnitToLoc(unit, point);
  }
  const int32_t stack = unit->GetActionPartOrderStackID(actionID, partBits);
  GE_OrderProcessor* processor = GE_OrderProcessor::Instance();
  if (processor->GiveOrder_Turn(unit, direction, t, kCProcTurnWithInitAction, static_cast<uint32_t>(stack), partBits,
                                actionID, target, kTurnStartsAction, agentID, 0)) {
    MovementDesc_Linear_Engine* move = GE_UnitMovement(unit);
    if (move && (move->mFlags & kMovementAnimatesTurn) && unit->FindOrderType(stack, kOrderTurn))
      GiveAnimateOrder(unit, 0, 0, 0, kTurnAnimationSubType, 0);
    return 1;
  }
  SetFacing(unit, partBits, direction);
  return processor->GiveOrder_InitAction(unit, partBits, actionID, target, point, agentID, 0);
}

int32_t TurnWithInitActionCallback(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry* order, int32_t reason) {
  auto* turn = dynamic_cast<OrderTurn*>(order);
  if (reason != kOrderReasonComplete || unit == nullptr || turn == nullptr) return 0;
  unit->ClearAnimationOrders(0, 0xFFFFFFFFu, kTurnAnimationSubType);
  if (FindActionDesc(turn->_actionID) == nullptr) return 0;
  GenUnit* target = nullptr;
  ZVPoint point{0, 0};
  if (turn->_targetID != 0) {
    GE_Level* level = unit->GetLevel();
    target = level ? level->FindUnitID(turn->_targetID) : nullptr;
    // Gone: the action order notices at its next step.
    if (target == nullptr) return 0;
  } else {
    point = WorldPoint(turn->_dst);
  }
  const uint32_t agent = turn->PassGPLScriptResponsibility();
  // Not given: the turn keeps the agent, so its clearing wakes the script.
  if (!GE_OrderProcessor::Instance()->GiveOrder_InitAction(unit, turn->_partID, turn->_actionID, target, point, agent,
                                                           0))
    turn->SetGPLScriptID(agent);
  return 0;
}
