#pragma once
// The game's order stack and the game's order giving. GSOrderStack is the
// stack every game unit makes for itself; GS_OrderProcessor gives the
// orders only the game knows. Stand-in: following a clone logs its call
// (gs_seamlog.h) until the game's orders land; the names stay. Game logic
// thread only.

#include <cstdint>

#include "ge_orders.h"

class GSOrderStack : public OrderStack {
 public:
  explicit GSOrderStack(GenUnit* owner) : OrderStack(owner) {}
};

class GS_OrderProcessor : public GE_OrderProcessor {
 public:
  // unit follows leader at speed; 1 when given. Logs
  // "GiveOrder_FollowClone <unit> <leader> <speed>" (identifiers).
  static int32_t GiveOrder_FollowClone(GenUnit* unit, GenUnit* leader, int32_t speed);
};
