#pragma once
// Two small game orders on stack 1 of a unit:
// - OrderFollowClone (type 0x4000): a clone of a speed trail repeats, one
//   step late, where its target stood and what its image part 0 showed
//   (set, facing, frame). Each clone of a chain follows the one in front of
//   it, so a chain of n clones shows the unit's last n steps. It never ends
//   by itself: the trail clears it, or it clears itself once its target is
//   gone.
// - GSOrderCombatSignal (type 0x4001): a counter from _start to _end, one
//   step per _rate ticks; the mini-map leaves a unit out while its signal's
//   counter is odd, so the unit blinks while it fights.
//
// Stored forms (little-endian, 32-bit words): version 1, the order entry's
// record, then the fields in declaration order; the checksums feed the
// same values in the same order. The stack owns the orders; game logic
// thread only.

#include <cstdint>
#include <fstream>

#include "ge_orders.h"
#include "gs_orderstack.h"
#include "math3d.h"

class OrderFollowClone : public OrderEntry {
 public:
  OrderFollowClone() { SetType(kOrderFollowClone); }

  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;
  // One step behind the target; clears itself when the target is gone.
  // Always 1.
  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;

  void SetFlags(uint32_t v) { _info = v; }
  void SetTargetID(uint32_t v) { _targetID = v; }
  void SetPos(const netVec3& v) { _oldPos = v; }
  void SetImgType(uint32_t v) { _oldSet = v; }
  void SetDir(int32_t v) { _oldDir = v; }
  void SetFrame(int32_t v) { _oldFrame = v; }
  // Notes where the target stands and what its image part 0 shows now.
  void TakeTargetState(GenUnit* target);

  uint32_t _info = 0;  // carried and stored, never read
  uint32_t _targetID = 0;
  netVec3 _oldPos;     // the target at the previous step
  uint32_t _oldSet = 0;
  int32_t _oldDir = 0;
  int32_t _oldFrame = 0;
};

class GSOrderCombatSignal : public OrderEntry {
 public:
  GSOrderCombatSignal() { SetType(kOrderCombatSignal); }

  // One counter step toward _end; completes at the step that finds it
  // there. Always 1.
  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  int32_t GetCounter() const { return _counter; }
  void ResetCounter() { _counter = 0; }
  void SetWhat(uint32_t v) { _what = v; }
  void SetStart(int32_t v) { _start = v; }
  void SetEnd(int32_t v) { _end = v; }
  void SetCounter(int32_t v) { _counter = v; }

  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  uint32_t _what = 0;  // the giver's tag, carried and stored
  int32_t _start = 0;
  int32_t _end = 0;
  int32_t _counter = 0;
};

// Completion procedure 0x2005: the unit is drawn again at every step, at
// the clearing and at the end. Answers 0.
int32_t GS_EndCombatSignal(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);

// Starts the unit's combat signal (0 to 20, a step per 200 ticks) or, when
// one runs, sets its counter back to 0. 1 when a signal runs afterwards,
// 0 for a null unit or when none could be given.
int32_t ResetOrGiveGSCombatSignalOrder(GenUnit* unit);
