#pragma once
// The two elementary orders of a unit's body, on its movement stack:
// - OrderMove (type 2) carries the unit in a straight line toward _dst in
//   equal 16.16 steps, one each time it is due, and completes on arrival.
//   With a target it chases it, re-reading its position at every step
//   while the target lives.
// - OrderTurn (type 1) turns the image parts of one family toward a final
//   direction, one turn step each time it is due; its completion procedure
//   gives what follows (a move, the start-walking animation, an action).
// Positions, distances and steps are 16.16 fixed point only: they are part
// of the order checksum, so every machine of a lock-step game must compute
// the same bits.
//
// Directions: a part may face 32 (the wrap helpers keep it), tables reduce
// it modulo 32, but comparisons take it as it is: a turn from 32 to 0 is a
// turn that completes at its first step.

#include <cstdint>

#include "ge_orders.h"

class OrderMove : public OrderEntry {
 public:
  // Move flags of _info (a path order's collide bits may ride along).
  enum : uint32_t {
    kKeepHeight = 0x20,    // _dst.z follows the unit's z
    kNoWalkFrames = 0x80,  // only display set 1; an animate order plays the walk
    kPathStep = 0x4000,    // clamped full steps, starts at once or a frame early
    kStartAtOnce = 0x8000,
  };

  OrderMove() = default;
  OrderMove(const OrderMove&) = default;
  OrderMove& operator=(const OrderMove&) = default;

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  // Version 2 (176 bytes); version 1 or lower reads _move_step as 0.
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;
  // The chased target's position while it lives; the missile order
  // replaces it.
  virtual void UpdateDst(GenUnit* unit);
  virtual void UpdateUnitPosition(GenUnit* unit, netVec3 position);

  uint32_t _info = 0;
  uint32_t _targetID = 0;  // 0: no target to chase
  netVec3 _dst;
  zvFixed _move_step = zvFixed::FromRaw(0);  // cell units; 0 until computed
  ScriptCallEntry _missileCallback;          // only cProcID: called after every step
};

class OrderTurn : public OrderEntry {
 public:
  OrderTurn() = default;
  OrderTurn(const OrderTurn&) = default;
  OrderTurn& operator=(const OrderTurn&) = default;

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  // Version 2 (132 bytes); version 1 or lower reads direction and step 0.
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  void SetFlags(uint32_t v) { _info = v; }
  uint32_t GetFlags() const { return _info; }
  void SetFinalDir(int32_t v) { _final_dir = v; }
  void SetTurnStep(int32_t v) { _turn_step = v; }
  void SetPartID(uint32_t v) { _partID = v; }
  uint32_t GetPartID() const { return _partID; }
  void SetActionID(uint32_t v) { _actionID = v; }
  uint32_t GetActionID() const { return _actionID; }
  void SetTargetID(uint32_t v) { _targetID = v; }
  uint32_t GetTargetID() const { return _targetID; }
  void SetTargetPos(const netVec3& v) { _dst = v; }
  netVec3 GetTargetPos() const { return _dst; }

  uint32_t _info = 0;      // the giver's flags; a turn with move hands them on
  netVec3 _dst;            // what the unit turns toward
  int32_t _final_dir = 0;
  int32_t _turn_step = 0;  // direction steps per step; 0 until computed
  uint32_t _partID = 0;    // family bits of the parts that turn
  uint32_t _actionID = 0;  // the action a turn with init action starts
  uint32_t _targetID = 0;
};

// The step length in cell units: the description's step distance, scaled
// up by 50 / rate for a unit stepping more often than once a frame (a rate
// of 0 or below counts as once a frame), clamped for a path step.
zvFixed GetMoveStep(GenUnit* unit, int32_t rate, int32_t flags);
// The 16.16 root of a 16.16 value below 2^48, truncated; a value that fits
// 32 bits gets FixedSqrt's bits.
int64_t GE_FixedSqrt64(uint64_t value);
// Clamps to plus or minus 15/32 cell, in place.
void LimitMaxStep(zvFixed& value);
// The description's turn value, times 50 / rate (integers) for a rate
// below 50; a rate of 0 or below counts as once a frame. Flags unused.
int32_t GetTurnStep(GenUnit* unit, int32_t rate, int32_t flags);
// Puts a moving unit at the position in display set 1, advancing its walk
// frame (wrapping to 0) when asked.
void Unit_UpdateFrameAnimation(GenUnit* unit, netVec3 position, bool animate);
// The map position of a world point for the unit: terrain height on the
// map (else 0), raised for movement type 4 when heightRule is set.
netVec3 GE_GroundPoint(GenUnit* unit, ZVPoint point, bool heightRule);

// Display set 176 (start walking) played once by part 0 on stack 0.
void GiveStandToWalkOrder(GE_Level* level, GenUnit* unit);
// Display set 177 (stop walking), the same way.
void GiveWalkToStandOrder(GE_Level* level, GenUnit* unit);
// Turns toward the point, then starts walking. Answers 1.
int32_t GiveTurnWithStandToWalkOrder(GE_Level* level, GenUnit* unit, ZVPoint point, int32_t reserved);
// Turns the body to the direction, then moves to the point with the flags.
void GiveTurnWithMoveOrder(GE_Level* level, GenUnit* unit, int32_t direction, ZVPoint point, int32_t flags);
// Turns the part family toward the target (where its missile will hit,
// for a missile action) or the point, then gives the init-action. An
// action without a description gives nothing (0); else 1.
int32_t GiveTurnWithInitActionOrder(GE_Level* level, GenUnit* unit, uint32_t agentID, uint32_t actionID,
                                    GenUnit* target, ZVPoint point, uint32_t partBits);

// ---- completion procedures, reason 2 only; each answers 0
constexpr uint32_t kCProcTurnWithMove = 0x1007;
constexpr uint32_t kCProcTurnWithInitAction = 0x1008;
constexpr uint32_t kCProcStandToWalk = 0x100B;
int32_t TurnWithMoveCallback(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
int32_t TurnWithInitActionCallback(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                                   int32_t reason);
int32_t StandToWalkCallback(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
