#pragma once
// Missile flight: a missile is a unit of its own that an acting unit
// creates and sends off; its flight is an order on its movement stack
// (stack 0) and its arrival an explosion.
// - OrderMoveMissile (type 3) is a move that flies straight in equal steps;
//   with a target unit it re-aims at the target's aim point at every step
//   while the target lives, else flies on to the last aim point.
// - OrderPhysicsMissile (type 15) flies a ballistic arc: the launch
//   velocity is worked out once from the launch angle and gravity
//   (gParabolaAngle, gParabolaGravity) so that the arc passes through the
//   destination; each frame adds the velocity and then the acceleration,
//   until the missile has fallen (or climbed) to the destination's height.
// Both end in a completion procedure that calls the explosion procedure
// (the default plays display set 96 and removes the missile, and runs its
// description's script call). All of it is 16.16 fixed point: velocities
// are part of the order checksum, so every machine must get the same bits.
// The game's logic thread only.
//
// Not among the headers ge_orders.h includes at its end: both bases must
// be complete first, whichever order header a source starts with.

#include <cstdint>

#include "ge_orders.h"
#include "order_animate.h"
#include "order_move.h"

class OrderMoveMissile : public OrderMove {
 public:
  // With this bit of _info, procedure 0x1009 runs after every step.
  static constexpr uint32_t kCheckEveryStep = 0x10;

  OrderMoveMissile() = default;

  // Version 2 (196 bytes); version 1 or lower reads the target offset as 0.
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;
  // The target's position plus the target offset while the target lives.
  void UpdateDst(GenUnit* unit) override;

  uint32_t _actorID = 0;  // the unit that fired the missile
  netVec3 _targetOffset;  // the target's aim point relative to its position
};

class OrderPhysicsMissile : public OrderPhysics {
 public:
  // Bit of _info: the arc comes down onto the destination (else it still
  // climbs when it gets there); the impact test looks the other way.
  static constexpr uint32_t kArrivesFalling = 0x1;

  OrderPhysicsMissile() = default;

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  // Version 1 (160 bytes).
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  void SetFlags(uint32_t v) { _info = v; }
  void SetDst(const netVec3& v) { _dst = v; }
  void SetActorID(uint32_t v) { _actorID = v; }
  uint32_t GetActorID() const { return _actorID; }
  void SetTargetID(uint32_t v) { _targetID = v; }

  uint32_t _info = 0;  // kArrivesFalling and the giver's flags
  netVec3 _dst;
  uint32_t _actorID = 0;
  uint32_t _targetID = 0;  // stored and checksummed only; the givers leave it 0
};

// The launch values of the arc from gParabolaAngle (degrees) and
// gParabolaGravity, from the 256-entry sine and cosine tables so that
// every machine gets the same bits.
struct ParabolaLaunch {
  int32_t i = 0;  // the angle in 256ths of a turn, 0 to 255
  int32_t sine = 0;
  int32_t cosine = 0;
  int32_t tan = 0;
  int32_t cot = 0;
  int32_t g = 0;  // gravity in cells per frame per frame
};
// False when the settings give no arc (an angle outside 1 to 89 degrees,
// or one the tables see as flat, gravity 0 or below); the values worked
// out so far are filled in either way.
bool GE_ParabolaLaunchValues(ParabolaLaunch* out);

// The explosion procedure: (missile, firing unit or null, target or null,
// impact point in world units).
using ExplodeMissileProc = void (*)(GenUnit* missile, GenUnit* actor, GenUnit* target, ZVPoint point);
// Display set 96 played once, then FinishDie removes the missile (at once
// when the image has no set 96); the description's script call runs now.
void DefaultExplodeMissileCallback(GenUnit* missile, GenUnit* actor, GenUnit* target, ZVPoint point);
// Installs the procedure (null: the default); answers the previous one.
ExplodeMissileProc SetExplodeMissileCallback(ExplodeMissileProc proc);

// ---- completion procedures
constexpr uint32_t kCProcCheckMissile = 0x1009;
constexpr uint32_t kCProcExplodeMissile = 0x100A;
constexpr uint32_t kCProcPhysicsMissile = 0x100F;
// Does nothing: answers 0 for every reason.
int32_t CheckMissileCallback(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason);
// Reason 2 of a move missile: the explosion with the actor and the target
// looked up now (none for units that have gone). Answers 0.
int32_t ExplodeMissileCallback(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                               int32_t reason);
// Reason 2 of a physics missile: the explosion without a target. Answers 0.
int32_t PhysicsMissileCallback(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                               int32_t reason);
