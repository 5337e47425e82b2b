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
  // The installed processor, made and installed when the engine's is not
  // the game's.
  static GS_OrderProcessor* Instance();
  // clone follows leader at speed; 1 when given. Logs
  // "GiveOrder_FollowClone <clone> <leader> <speed>" (identifiers).
  int32_t GiveOrder_FollowClone(GenUnit* clone, GenUnit* leader, int32_t speed, int32_t flags);
  // Starts the guild's recruit timer, which ends in CreateVehicle. 1 when
  // given. Stand-in: logs "GiveOrder_DelayedRecruit <guild>".
  int32_t GiveOrder_DelayedRecruit(GenUnit* guild);
};

// Starts (on) or stops the unit's blinking on the mini-map. Stand-in: logs
// "GiveMinimapAnimateOrder <id> <on>" and answers 1.
int32_t GiveMinimapAnimateOrder(GenUnit* unit, bool on);
