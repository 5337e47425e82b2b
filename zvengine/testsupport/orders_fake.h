#pragma once
// A recording order processor for engine tests: every GiveOrder_ call is
// kept (its name, the unit, the other unit, the point, the numbers in
// argument order) and answers `result`. Install it with
// GE_OrderProcessor::SetInstance, which then owns it; RecordingOrders does
// that for a test's lifetime and gives the log back.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ge_orders.h"

struct RecordedOrder {
  std::string function;
  GenUnit* unit = nullptr;
  GenUnit* other = nullptr;  // the target or building the call names
  GenUnit* actor = nullptr;  // a missile's firing unit
  ZVPoint point;
  std::vector<int64_t> args;  // the number arguments, in order
  bool operator==(const RecordedOrder&) const = default;
};

class RecordingOrderProcessor : public GE_OrderProcessor {
 public:
  explicit RecordingOrderProcessor(std::vector<RecordedOrder>* log, bool* deleted = nullptr)
      : mLog(log), mDeleted(deleted) {}
  ~RecordingOrderProcessor() override {
    if (mDeleted) *mDeleted = true;
  }

  int32_t result = 1;

  int32_t GiveOrder_Action(GenUnit* unit, uint32_t part, uint32_t actionID, GenUnit* target, ZVPoint point,
                           uint32_t agentID, uint32_t flags) override {
    return Add("GiveOrder_Action", unit, target, point, {part, actionID, agentID, flags});
  }
  int32_t GiveOrder_EnterBuilding(GenUnit* unit, GenUnit* building, uint32_t ignored, uint32_t followFlags) override {
    return Add("GiveOrder_EnterBuilding", unit, building, {}, {ignored, followFlags});
  }
  int32_t GiveOrder_ExitBuilding(GenUnit* unit, uint32_t a, uint32_t b) override {
    return Add("GiveOrder_ExitBuilding", unit, nullptr, {}, {a, b});
  }
  int32_t GiveOrder_FollowPath(GenUnit* unit, ZVPoint point, int32_t minDistance, uint32_t agentID,
                               uint32_t followFlags) override {
    return Add("GiveOrder_FollowPath", unit, nullptr, point, {minDistance, agentID, followFlags});
  }
  int32_t GiveOrder_FollowUnit(GenUnit* unit, GenUnit* target, int32_t minDistance, int32_t maxDistance,
                               uint32_t agentID, uint32_t followFlags) override {
    return Add("GiveOrder_FollowUnit", unit, target, {}, {minDistance, maxDistance, agentID, followFlags});
  }
  int32_t GiveOrder_FollowUnitWithAction(GenUnit* unit, uint32_t partBits, uint32_t actionID, GenUnit* target,
                                         uint32_t agentID, uint32_t followFlags) override {
    return Add("GiveOrder_FollowUnitWithAction", unit, target, {}, {partBits, actionID, agentID, followFlags});
  }
  int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, GenUnit* target, uint32_t reserved,
                                uint32_t flags) override {
    return Add("GiveOrder_MoveMissile(unit)", missile, target, {}, {reserved, flags}, actor);
  }
  int32_t GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, ZVPoint point, uint32_t reserved,
                                uint32_t flags) override {
    return Add("GiveOrder_MoveMissile(point)", missile, nullptr, point, {reserved, flags}, actor);
  }

 private:
  int32_t Add(const char* function, GenUnit* unit, GenUnit* other, ZVPoint point, std::vector<int64_t> args,
              GenUnit* actor = nullptr) {
    mLog->push_back(RecordedOrder{function, unit, other, actor, point, std::move(args)});
    return result;
  }
  std::vector<RecordedOrder>* mLog;
  bool* mDeleted;
};
