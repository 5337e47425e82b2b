// Move orders: the step length, putting a moving unit at a position, the
// steps of OrderMove and the processor's two move givers.

#include <cstdint>

#include "actiondesc.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "map_support.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvfixedlp.h"

namespace {

// Ticks of one frame: a unit's orders are looked at once per frame.
constexpr int32_t kFrameTicks = 50;
constexpr uint32_t kWalkSet = 1;


// Integer square root of a 64-bit value, truncated.
uint64_t Sqrt64(uint64_t value) {
  uint64_t root = 0;
  uint64_t bit = uint64_t{1} << 62;
  while (bit > value) bit >>= 2;
  while (bit != 0) {
    if (value >= root + bit) {
      value -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// The length of d in 16.16. The squares are summed in 64 bits: 128 cells
// along two axes already pass 32 bits. Sums that fit take the plain 32-bit
// root, so short moves keep their bits.
zvFixed Length(const netVec3& d) {
  const int64_t x = d.x.v, y = d.y.v, z = d.z.v;
  const uint64_t sum = static_cast<uint64_t>((x * x) >> 16) + static_cast<uint64_t>((y * y) >> 16) +
                       static_cast<uint64_t>((z * z) >> 16);
  const int64_t root = GE_FixedSqrt64(sum);
  return zvFixed::FromRaw(root > INT32_MAX ? INT32_MAX : static_cast<int32_t>(root));
}

}  // namespace

int64_t GE_FixedSqrt64(uint64_t value) {
  if (value <= UINT32_MAX) return FixedSqrt(static_cast<uint32_t>(value), 16);
  return static_cast<int64_t>(Sqrt64(value << 16));
}

// ---- steps

zvFixed GetMoveStep(GenUnit* unit, int32_t rate, int32_t flags) {
  MovementDesc_Linear_Engine* move = GE_UnitMovement(unit);
  if (move == nullptr) return zvFixed::FromRaw(0);
  const zvFixed base = zvFixed::FromRaw(FixedDiv(move->mStepDistance, 32));
  zvFixed factor = zvFixed::FromRaw(0x10000);
  // A rate of 0 or below would divide by zero: such data steps once a frame.
  if (unit->GetMoveRate() < kFrameTicks && rate > 0) factor = zvFixed::FromRaw(FixedDiv(kFrameTicks, rate));
  zvFixed step = base * factor;
  if (flags & OrderMove::kPathStep) LimitMaxStep(step);
  return step;
}

void LimitMaxStep(zvFixed& value) {
  static const zvFixed kLimit = zvFixed::FromRaw(FixedDiv(15, 32));
  if (value > kLimit) value = kLimit;
  else if (value < -kLimit) value = -kLimit;
}

netVec3 GE_GroundPoint(GenUnit* unit, ZVPoint point, bool heightRule) {
  netVec3 pos = GE_WorldPointToMap(unit ? unit->GetLevel() : nullptr, point);
  if (heightRule && unit) unit->ResetZPos(&pos);
  return pos;
}

void Unit_UpdateFrameAnimation(GenUnit* unit, netVec3 position, bool animate) {
  unit->Invalidate();
  unit->InvalidateChildren();
  unit->SetDetachedPos_NoUpdate(position);
  if (UnitIMG* image = unit->GetIMG()) {
    image->SetDisplaySet(kWalkSet, 0);
    UnitIMGPartEntry* part = animate ? image->PartEntry(0, 0) : nullptr;
    if (part) {
      const int32_t next = part->GetFrame() + 1;
      image->SetFrame(0, next < image->GetMaxFrame(0) ? next : 0);
    }
  }
  unit->UpdatePosition();
  unit->Invalidate();
  unit->InvalidateChildren();
}

// ---- OrderMove

void OrderMove::UpdateDst(GenUnit* unit) {
  if (_targetID == 0) return;
  GE_Level* level = unit->GetLevel();
  GenUnit* target = level ? level->FindUnitID(_targetID) : nullptr;
  if (target && target->GetHealthState() <= 2) _dst = target->GetPos();
}

void OrderMove::UpdateUnitPosition(GenUnit* unit, netVec3 position) {
  Unit_UpdateFrameAnimation(unit, position, (_info & kNoWalkFrames) == 0);
}

int32_t OrderMove::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason != kOrderReasonStep || unit == nullptr || stack == nullptr) return 1;
  const netVec3 p = unit->GetPos();
  UpdateDst(unit);
  if (_info & kKeepHeight) _dst.z = p.z;
  const netVec3 d = _dst - p;
  const zvFixed dist = Length(d);
  if (_move_step.v == 0)
    _move_step = GetMoveStep(unit, static_cast<int32_t>(_header._rate), static_cast<int32_t>(_info));

  const bool canStep = dist.v > 0 && _move_step.v > 0;
  const bool arrives = !(canStep && dist > _move_step);
  if (canStep && (dist > _move_step || (_info & kPathStep))) {
    netVec3 v;
    v.x = (d.x * _move_step) / dist;
    v.y = (d.y * _move_step) / dist;
    v.z = (d.z * _move_step) / dist;
    if (_info & kPathStep) {
      LimitMaxStep(v.x);
      LimitMaxStep(v.y);
    }
    UpdateUnitPosition(unit, p + v);
  } else {
    UpdateUnitPosition(unit, _dst);
  }
  // A missile's procedure may end the order (its explosion).
  if (_missileCallback.cProcID != 0) {
    stack->DoOrderCallback(this, &_missileCallback, kOrderReasonStep);
    if (!stack->CheckOrder(this)) return 1;
  }
  if (arrives) stack->NormalComplete(this);
  else SetupTimer();
  return 1;
}

// ---- giving moves

int32_t GE_OrderProcessor::GiveOrder_Move(GenUnit* unit, netVec3 destination, uint32_t, uint32_t flags) {
  if (GE_UnitMovement(unit) == nullptr) return 0;
  if (!unit->IsVehicle()) {
    // Scripts can name any unit.
    WriteErrLog("GiveOrder_Move: unit %u is not a vehicle\r\n", unit->GetID());
    return 0;
  }
  auto* order = static_cast<OrderMove*>(unit->CreateOrder(kOrderMove));
  if (order == nullptr) return 0;
  order->SetType(kOrderMove);
  order->SetRate(static_cast<uint32_t>(unit->GetMoveRate()));
  order->_info = flags;
  order->_dst = destination;
  order->_move_step = GetMoveStep(unit, static_cast<int32_t>(order->GetRate()), static_cast<int32_t>(flags));
  const bool atOnce =
      (flags & OrderMove::kStartAtOnce) || ((flags & OrderMove::kPathStep) && order->GetRate() <= kFrameTicks);
  if (atOnce) order->AddInfoBits(kOrderRunAtOnce);
  unit->AddOrder(0, order);
  // A path step comes a frame early: the path order steps cell by cell.
  if (!atOnce && (flags & OrderMove::kPathStep)) {
    const uint32_t delta = order->_header._delta;
    order->_header._delta = delta > kFrameTicks ? delta - kFrameTicks : 0;
  }
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_Move(GenUnit* unit, ZVPoint destination, uint32_t reserved, uint32_t flags) {
  // The height rule stops the program for a flying unit without a movement
  // description; the slot refuses such a unit anyway.
  const netVec3 ground = GE_GroundPoint(unit, destination, GE_UnitMovement(unit) != nullptr);
  return GiveOrder_Move(unit, ground, reserved, flags);
}
