#include "ge_orders.h"

#include <initializer_list>

int32_t gCollisionDelay = 1000;
int32_t gExpandCount = 4;
int32_t gParabolaGravity = 8;
int32_t gParabolaAngle = 60;

namespace {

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

// ---- effector orders (recording stand-ins)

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
