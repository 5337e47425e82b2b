#pragma once
// The order machinery as the engine unit sees it until it is built: an
// order's type and the action it carries, order stacks (which stay empty
// here), and the order processor whose GiveOrder_ calls the unit's commands
// make. GE_OrderProcessor::Instance() answers a processor that does
// nothing; tests install one (SetInstance) that records each call.
//
// Ownership: a unit owns its order stacks; the processor singleton owns
// itself (SetInstance deletes the one it replaces). The game's logic
// thread only.

#include <cstdint>

class GenUnit;

class OrderEntry {
 public:
  virtual ~OrderEntry() = default;
  uint32_t mType = 0;      // 11: the order that starts an action
  uint32_t mActionID = 0;  // the action an order of type 11 carries
};

class OrderStack {
 public:
  virtual ~OrderStack() = default;
  // Completes the order as if it had run to its end.
  virtual void NormalComplete(OrderEntry* order);
};
