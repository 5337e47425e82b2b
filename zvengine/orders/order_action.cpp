// Action orders: giving them, their steps and the two completion
// procedures of the init-action (the effect at the marker, the end).

#include "order_action.h"

#include "actiondesc.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvimageset.h"

namespace {

// Flag of GiveOrder_Action: keep the follow orders (a part action).
constexpr uint32_t kActionKeepsFollowing = 0x4;
// A set with this flag takes the init-action of its family's parts.
constexpr uint32_t kActingSetFlag = 0x10000;
// Animation bits of an init-action with a set: step, loop, counted loop.
constexpr uint32_t kInitActionWhat = OrderAnimate::kStepFrames | OrderAnimate::kLoop | OrderAnimate::kCountedLoop;
// The subtype of a turn that will start an init-action.
constexpr uint32_t kTurnStartsAction = 1;

ActionDesc* FindAction(uint32_t actionID) {
  return gpActionTypeList ? dynamic_cast<ActionDesc*>(gpActionTypeList->Find(actionID)) : nullptr;
}

GenUnit* FindTarget(GenUnit* unit, uint32_t targetID) {
  GE_Level* level = unit ? unit->GetLevel() : nullptr;
  return level && targetID != 0 ? level->FindUnitID(targetID) : nullptr;
}

const ZVImageSet* PartSet(UnitIMG* image, int32_t index) {
  UnitIMGPartEntry* part = image->PartEntryIndexed(index);
  return part ? part->GetIMAGSet() : nullptr;
}

}  // namespace

// ---- OrderAction

int32_t OrderAction::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason == kOrderReasonClear) {
    // The script that gave the action waits for the animation it started:
    // the init-action (or the turn that will give it) takes the agent.
    const int32_t partStack = unit ? unit->GetActionPartOrderStackID(_actionID, _partID) : -1;
    OrderStack* part = unit && partStack >= 0 ? unit->GetNonEmptyOrderStack(partStack) : nullptr;
    OrderEntry* heir = part ? part->FindOrderType(kOrderInitAction) : nullptr;
    if (heir == nullptr && part) heir = part->FindOrderType(kOrderTurn, kTurnStartsAction);
    if (heir) heir->SetGPLScriptID(PassGPLScriptResponsibility());
    return OrderEntry::Process(unit, stack, reason);
  }
  if (reason != kOrderReasonStep) return OrderEntry::Process(unit, stack, reason);
  if (unit == nullptr || stack == nullptr) return 1;

  if (_info & kIssued) {
    stack->NormalComplete(this);
    return 1;
  }
  GenUnit* target = nullptr;
  if (_targetID != 0) {
    target = FindTarget(unit, _targetID);
    if (target == nullptr) {
      stack->NormalComplete(this);
      return 1;
    }
  }
  // Busy: try again at the next check (the schedule stays as it is).
  if (!unit->IsOrderStackEmpty(unit->GetActionPartOrderStackID(_actionID, _partID))) return 1;
  if (_partID == 0 && !unit->IsOrderStackEmpty(0)) return 1;

  // The steps below may clear this order: what follows reads nothing
  // from it unless it is still on its stack.
  const uint32_t when = gGameSyncTick;
  if (target == unit) {
    GE_OrderProcessor::Instance()->GiveOrder_InitAction(unit, _partID, _actionID, unit, _loc, 0, 0);
  } else {
    GiveTurnWithInitActionOrder(unit->GetLevel(), unit, 0, _actionID, target, _loc, _partID);
  }
  if (!stack->CheckOrder(this)) return 1;
  _header._when = when;
  _header._delta = _header._rate;
  if ((_info & kRepeat) == 0) _info |= kIssued;
  return 1;
}

// ---- giving actions

int32_t GE_OrderProcessor::GiveOrder_Action(GenUnit* unit, uint32_t part, uint32_t actionID, GenUnit* target,
                                            ZVPoint point, uint32_t agentID, uint32_t flags) {
  if (unit == nullptr) return 0;
  ActionDesc* action = FindAction(actionID);
  if (action == nullptr) {
    // A recorded action message can name any identifier.
    WriteErrLog("GiveOrder_Action: no action description %08X\r\n", actionID);
    return 0;
  }
  if ((flags & kActionKeepsFollowing) == 0 && part == 0) {
    unit->ClearEventBodyOrders();
  } else {
    unit->ClearActionPartOrder(static_cast<int32_t>(part));
    StopUnit(unit);
  }
  auto* order = static_cast<OrderAction*>(unit->CreateOrder(kOrderAction));
  if (order == nullptr) return 0;
  order->SuspendGPL(agentID);
  order->AddInfoBits(kOrderRunAtOnce);
  order->SetRate(static_cast<uint32_t>(unit->GetActionRate(action)));
  order->_info = flags;
  order->_partID = part;
  order->_actionID = actionID;
  if (target) order->_targetID = target->GetID();
  else order->_loc = point;
  unit->AddOrder(1, order);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_InitAction(GenUnit* unit, uint32_t part, uint32_t actionID, GenUnit* target,
                                                ZVPoint point, uint32_t agentID, uint32_t flags) {
  ActionDesc* action = FindAction(actionID);
  if (unit == nullptr || action == nullptr) return 0;
  uint32_t set = 0;
  unit->GetActionIMAGID(action, &set);
  unit->SetupActionIMAG(action, part);

  UnitIMG* image = unit->GetIMG();
  const int32_t parts = image ? image->GetPartCount() : 0;
  int32_t actingPart = parts == 0 ? 0 : -1;
  int32_t result = 0;
  for (int32_t i = parts - 1; i >= 0; --i) {
    const ZVImageSet* shown = PartSet(image, i);
    const uint32_t flagsOfSet = shown ? shown->GetFlags() : 0;
    if (((flagsOfSet & ZVImageSet::kFlagFamilyMask) >> ZVImageSet::kFamilyShift) != part) continue;
    if (actingPart < 0 && ((flagsOfSet & kActingSetFlag) != 0 || i == 0)) {
      actingPart = i;
    } else if (set != 0) {
      result = GiveOrder_Animate(unit, i, 1, 0, 0, false, false, 0, 0, 1, -1, 0);
    }
  }
  if (actingPart < 0) return result;

  auto* order = static_cast<OrderInitAction*>(unit->CreateOrder(kOrderInitAction));
  if (order == nullptr) return result;
  if (set != 0) {
    order->SetRate(static_cast<uint32_t>(unit->GetAnimationRate(actingPart, set)));
    order->SetWhat(kInitActionWhat);
  }
  order->AddInfoBits(kOrderRunAtOnce);
  order->SuspendGPL(agentID);
  order->SetCounter(1);
  order->_actionID = actionID;
  order->SetPartIndex(actingPart);
  order->SetFrame(1);
  order->_info = flags;
  order->SetMarkerCallback(kCProcCreateActionEffect);
  order->SetCallbackCProc(kCProcCompleteAction);
  if (target) order->_targetID = target->GetID();
  else order->_loc = point;
  unit->AddOrder(unit->GetActionPartOrderStackID(action, part), order);
  action->PlaySnd(unit, action->GetStd() ? action->GetStd()->mStartPhase : 0);
  return 1;
}

// ---- completion procedures

int32_t CreateActionEffect(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason) {
  if (reason != kOrderReasonMarker || unit == nullptr || order == nullptr || order->GetType() != kOrderInitAction)
    return 0;
  auto* init = static_cast<OrderInitAction*>(order);
  ActionDesc* action = FindAction(init->_actionID);
  ActionDesc_Std_Engine* std = action ? action->GetStd() : nullptr;
  if (std == nullptr || (init->_info & OrderInitAction::kEffectCreated) != 0) return 0;
  init->_info |= OrderInitAction::kEffectCreated;
  GenUnit* target = nullptr;
  if (init->_targetID != 0) {
    target = FindTarget(unit, init->_targetID);
    if (target == nullptr) return 0;
  }
  // Copies: the calls below run scripts that may end this order.
  const ZVPoint loc = init->_loc;
  ScriptCallEntry call = std->mScriptCall;
  if (std->mMissileID != 0) unit->FireMissile(std->mMissileID, target, loc);
  if (std->mEffectorID != 0) unit->AddEffector(std->mEffectorID, 0, 0, 0, YND_DEFAULT, nullptr);
  action->PlaySnd(unit, std->mEffectPhase);
  call.CheckGPLCall(unit, target, loc);
  // An order the effect ended is not handed on.
  if (call.cProcID == 0 || (stack && !stack->CheckOrder(order))) return 0;
  OrderCProc proc = GE_OrderProcessor::Instance()->FindCProc(call.cProcID);
  return proc ? proc(level, unit, stack, order, kOrderReasonComplete) : 0;
}

int32_t CompleteAction(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry* order, int32_t reason) {
  if (reason == kOrderReasonComplete && unit) unit->ActionComplete(order);
  return 0;
}
