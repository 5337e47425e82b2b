#pragma once
// Action orders: what a unit does to a target unit or a point with an
// action description (an attack, a spell, work on a building).
// - OrderAction (type 10, stack 1) waits until the unit is free to act,
//   starts the action (a turn, then the init-action) and, with its repeat
//   bit, starts it again every _rate ticks.
// - OrderInitAction (type 11, the action-part stack) is an animation of
//   one image part: its marker makes the action's effect once
//   (CreateActionEffect), its end tells the unit the action is over
//   (CompleteAction).

#include <cstdint>

#include "ge_orders.h"
#include "order_animate.h"

class OrderAction : public OrderEntry {
 public:
  // Bits of the order's own _info.
  enum : uint32_t { kRepeat = 0x1, kIssued = 0x2 };

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  uint32_t _actionID = 0;
  uint32_t _partID = 0;    // family bits of the acting parts; 0 the body
  uint32_t _targetID = 0;  // 0: the action aims at _loc
  ZVPoint _loc;
  uint32_t _info = 0;
};

class OrderInitAction : public OrderAnimate {
 public:
  // Bit of the order's own _info; the others are the giver's flags.
  enum : uint32_t { kEffectCreated = 0x1 };

  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  uint32_t GetActionID() const { return _actionID; }
  void SetActionID(uint32_t id) { _actionID = id; }

  uint32_t _actionID = 0;
  uint32_t _targetID = 0;
  ZVPoint _loc;
  uint32_t _info = 0;
};
