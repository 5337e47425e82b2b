#include "ge_orders.h"

#include <initializer_list>
#include <utility>

#include "ge_managers.h"

int32_t gCollisionDelay = 1000;
int32_t gExpandCount = 4;
int32_t gParabolaGravity = 8;
int32_t gParabolaAngle = 60;

namespace {

GE_OrderProcessor* gpOrderProcessor = nullptr;

std::vector<GEOrderCall>& CallLog() {
  static std::vector<GEOrderCall> log;
  return log;
}

void Record(const char* function, GenUnit* unit, std::initializer_list<int64_t> args) {
  CallLog().push_back(GEOrderCall{function, unit, std::vector<int64_t>(args)});
}

}  // namespace

const std::vector<GEOrderCall>& GE_OrderCallLog() { return CallLog(); }
void GE_ClearOrderCallLog() { CallLog().clear(); }

// ---- OrderStack

bool OrderAnimate::MatchProc_Part(OrderEntry* order, int32_t part, int32_t) {
  if (!order || (order->mType != kOrderAnimate && order->mType != kOrderAnimateExtended)) return false;
  return static_cast<OrderAnimate*>(order)->mPart == part;
}

void OrderStack::NormalComplete(OrderEntry* order) {
  if (order == nullptr) return Record("NormalComplete", nullptr, {});
  Record("NormalComplete", nullptr, {order->mType, order->mActionID});
}

// ---- GE_OrderProcessor

GE_OrderProcessor* GE_OrderProcessor::Instance() {
  if (gpOrderProcessor == nullptr) {
    GE_LogManagerCall("GE_OrderProcessor made");
    gpOrderProcessor = new GE_OrderProcessor;
  }
  return gpOrderProcessor;
}

void GE_OrderProcessor::SetInstance(GE_OrderProcessor* processor) {
  if (processor == gpOrderProcessor) return;
  // Swapped out before the delete, so a destructor asking for the
  // singleton never sees a dying one.
  GE_OrderProcessor* old = std::exchange(gpOrderProcessor, processor);
  delete old;
}

void GE_OrderProcessor::DeleteInstance() {
  GE_LogManagerCall("GE_OrderProcessor::DeleteInstance");
  SetInstance(nullptr);
}

int32_t GE_OrderProcessor::GiveOrder_Action(GenUnit*, uint32_t, uint32_t, GenUnit*, ZVPoint, uint32_t, uint32_t) {
  return 0;
}
int32_t GE_OrderProcessor::GiveOrder_EnterBuilding(GenUnit*, GenUnit*, uint32_t, uint32_t) { return 0; }
int32_t GE_OrderProcessor::GiveOrder_ExitBuilding(GenUnit*, uint32_t, uint32_t) { return 0; }
int32_t GE_OrderProcessor::GiveOrder_FollowPath(GenUnit*, ZVPoint, int32_t, uint32_t, uint32_t) { return 0; }
int32_t GE_OrderProcessor::GiveOrder_FollowUnit(GenUnit*, GenUnit*, int32_t, int32_t, uint32_t, uint32_t) {
  return 0;
}
int32_t GE_OrderProcessor::GiveOrder_FollowUnitWithAction(GenUnit*, uint32_t, uint32_t, GenUnit*, uint32_t,
                                                          uint32_t) {
  return 0;
}
int32_t GE_OrderProcessor::GiveOrder_MoveMissile(GenUnit*, GenUnit*, GenUnit*, uint32_t, uint32_t) { return 0; }
int32_t GE_OrderProcessor::GiveOrder_MoveMissile(GenUnit*, GenUnit*, ZVPoint, uint32_t, uint32_t) { return 0; }

// ---- animate and effector orders

int32_t GiveAnimateOrder(GenUnit* unit, uint32_t displaySet, int32_t completionProc, int32_t markerProc,
                         uint32_t subtype, int32_t startFrame) {
  Record("GiveAnimateOrder", unit, {displaySet, completionProc, markerProc, subtype, startFrame});
  return 1;
}

int32_t GiveAnimatePartOrder(GenUnit* unit, uint32_t familyBits, uint32_t familyMask, bool allowSingleFrame,
                             int32_t completionProc, int32_t markerProc, bool extended, int32_t param1,
                             int32_t param2, uint32_t subtype, int32_t startFrame) {
  Record("GiveAnimatePartOrder", unit,
         {familyBits, familyMask, allowSingleFrame, completionProc, markerProc, extended, param1, param2, subtype,
          startFrame});
  return 1;
}

int32_t GiveEffectorAnimationOrder(GenUnit* effector) {
  Record("GiveEffectorAnimationOrder", effector, {});
  return 1;
}

int32_t GiveTimeoutEffectorOrder(GenUnit* effector, int32_t duration, int32_t flags) {
  Record("GiveTimeoutEffectorOrder", effector, {duration, flags});
  return 1;
}

void ExtendEffectorOrder(GenUnit* effector, int32_t duration, int32_t ignored) {
  Record("ExtendEffectorOrder", effector, {duration, ignored});
}

void EndEffectorChoice(GenUnit* effector, int32_t infoBits, bool ranOut) {
  Record("EndEffectorChoice", effector, {infoBits, ranOut});
}
