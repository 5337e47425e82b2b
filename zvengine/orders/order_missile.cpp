// Missile orders: the launch values of the arc, the flights of the move
// and physics missiles, the processor's six missile givers and the
// explosion procedures.

#include <cstdint>
#include <limits>

#include "gamedesc.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "math3d.h"
#include "order_missile.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvfixedlp.h"

namespace {

constexpr uint32_t kExplosionSet = 96;
constexpr uint32_t kFlightSet = 1;

constexpr int32_t kOne = 0x10000;
constexpr int32_t kPi = 205887;                  // 3.14159
constexpr int32_t kTurn256PerRadian = 2670176;   // 256 / 2 pi = 40.7437
constexpr int32_t kSteepest = 58982;             // 0.9: the steepest slope, times tan, the arc reaches

ExplodeMissileProc spExplodeMissileCallback = DefaultExplodeMissileCallback;

// 16.16 arithmetic on 64-bit words, as FixedMul (cut toward minus
// infinity) and FixedDiv (toward zero), so the squares of long distances
// fit. Values that fit 32 bits give FixedMul's and FixedDiv's bits. An
// overflow or a zero divisor clears ok: the arc is refused, never computed
// from wrapped words.
struct Wide {
  bool ok = true;

  int64_t Mul(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return Fail();
    return product >> 16;
  }
  int64_t Div(int64_t a, int64_t b) {
    int64_t scaled = 0;
    if (b == 0 || __builtin_mul_overflow(a, int64_t{kOne}, &scaled)) return Fail();
    if (b == -1 && scaled == std::numeric_limits<int64_t>::min()) return Fail();
    return scaled / b;
  }
  int64_t Fail() {
    ok = false;
    return 0;
  }
};

bool Fits32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The launch velocity, acceleration and impact side of an arc from the
// missile to d away from it.
struct Arc {
  netVec3 vel;
  netVec3 acc;
  bool falling = false;  // still coming down when it gets there
};

// False when no arc reaches: bad settings, the destination straight above
// or below, too steep, or values beyond 16.16.
bool ComputeArc(const netVec3& d, Arc* arc) {
  ParabolaLaunch launch;
  if (!GE_ParabolaLaunchValues(&launch)) return false;
  Wide w;
  const int64_t dx = d.x.v, dy = d.y.v, dz = d.z.v;
  const int64_t h = GE_FixedSqrt64(static_cast<uint64_t>(w.Mul(dx, dx) + w.Mul(dy, dy)));
  if (h == 0) return false;
  const int64_t slope = w.Div(dz, h);
  if (slope >= w.Mul(kSteepest, launch.tan)) return false;

  // The vertical launch speed from the arc's equation with the horizontal
  // speed u = cot x speed: speed^2 = -g h^2 / (2 (cot^2 dz - cot h)).
  const int64_t cot = launch.cot, g = launch.g;
  const int64_t h2 = w.Mul(h, h);
  const int64_t numerator = w.Mul(-g, h2);
  const int64_t cot2 = w.Mul(cot, cot);
  const int64_t denominator = w.Mul(2 * kOne, w.Mul(cot2, dz) - w.Mul(cot, h));
  const int64_t speed2 = w.Div(numerator, denominator);
  // A square at or beyond 2^46 has a root beyond 32 bits.
  if (!w.ok || speed2 <= 0 || speed2 >= (int64_t{1} << 46)) return false;
  const int64_t speed = GE_FixedSqrt64(static_cast<uint64_t>(speed2));
  const int64_t u = w.Mul(cot, speed);
  const int64_t vx = w.Div(w.Mul(dx, u), h);
  const int64_t vy = w.Div(w.Mul(dy, u), h);
  // The vertical speed on arrival, after h / u frames.
  const int64_t frames = w.Div(h, u);
  const int64_t speedAtEnd = speed + w.Mul(-g, frames);
  if (!w.ok || !Fits32(vx) || !Fits32(vy) || !Fits32(speed)) return false;
  arc->vel.x.v = static_cast<int32_t>(vx);
  arc->vel.y.v = static_cast<int32_t>(vy);
  arc->vel.z.v = static_cast<int32_t>(speed);
  arc->acc = netVec3();
  arc->acc.z.v = static_cast<int32_t>(-g);
  arc->falling = speedAtEnd < 0;
  return true;
}

// The arc to d, else a straight missile without flags.
int32_t ArcOrStraight(GE_OrderProcessor* processor, GenUnit* missile, GenUnit* actor, const netVec3& d,
                      uint32_t reserved, uint32_t flags) {
  if (processor->GiveOrder_PhysicsMissile(missile, actor, d, reserved, flags)) return 1;
  return processor->GiveOrder_MoveMissile(missile, actor, d, reserved, 0);
}

uint32_t IDOf(GenUnit* unit) { return unit ? unit->GetID() : 0; }

// A move missile to dst, not yet on a stack; null without a missile.
OrderMoveMissile* NewMoveMissile(GenUnit* missile, GenUnit* actor, const netVec3& dst, uint32_t flags) {
  if (missile == nullptr) return nullptr;
  auto* order = static_cast<OrderMoveMissile*>(missile->CreateOrder(kOrderMoveMissile));
  if (order == nullptr) return nullptr;
  order->SetCallbackCProc(kCProcExplodeMissile);
  order->SetType(kOrderMoveMissile);
  // Without a movement description the step is 0: the missile strikes at
  // its first step instead of stopping the program.
  const int32_t rate = GE_UnitMovement(missile) ? missile->GetMoveRate() : 0;
  order->SetRate(static_cast<uint32_t>(rate));
  order->_info = flags;
  order->_dst = dst;
  order->_move_step = GetMoveStep(missile, rate, static_cast<int32_t>(flags));
  if (flags & OrderMoveMissile::kCheckEveryStep) order->_missileCallback.cProcID = kCProcCheckMissile;
  order->_actorID = IDOf(actor);
  return order;
}

GenUnit* Find(GE_Level* level, GenUnit* unit, uint32_t id) {
  if (level == nullptr) level = unit->GetLevel();
  return id != 0 && level ? level->FindUnitID(id) : nullptr;
}

}  // namespace

// ---- launch values

bool GE_ParabolaLaunchValues(ParabolaLaunch* out) {
  zvFixed angle;
  angle = static_cast<int>(gParabolaAngle);
  // The product first, then the division: the order fixes the bits.
  const int32_t rad = FixedDiv(FixedMul(angle.v, kPi), 180 * kOne);
  out->i = Fixed2Int(FixedMul(rad, kTurn256PerRadian)) % 256;
  if (out->i < 0) out->i += 256;
  out->sine = sinTable[out->i];
  out->cosine = cosTable[out->i];
  zvFixed gravity;
  gravity = static_cast<int>(gParabolaGravity);
  out->g = FixedDiv(gravity.v, 32 * kOne);
  out->tan = out->cot = 0;
  // An arc launches between flat and straight up, and something must pull
  // it down: anything else would divide by zero (no cotangent at 0
  // degrees) or aim the arc away from the destination.
  if (gParabolaAngle <= 0 || gParabolaAngle >= 90 || out->g <= 0) return false;
  out->tan = FixedDiv(out->sine, out->cosine);
  if (out->tan == 0) return false;
  out->cot = FixedDiv(kOne, out->tan);
  return out->cot != 0;
}

// ---- OrderMoveMissile

void OrderMoveMissile::UpdateDst(GenUnit* unit) {
  if (_targetID == 0) return;
  GE_Level* level = unit->GetLevel();
  GenUnit* target = level ? level->FindUnitID(_targetID) : nullptr;
  if (target && target->GetHealthState() <= 2) _dst = target->GetPos() + _targetOffset;
}

// ---- OrderPhysicsMissile

int32_t OrderPhysicsMissile::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason != kOrderReasonStep || unit == nullptr || stack == nullptr) return 1;
  UpdatePhysicalData();
  unit->SetDetachedPos(_pos);
  if (UnitIMG* image = unit->GetIMG()) {
    image->SetDisplaySet(kFlightSet, 0);
    if (UnitIMGPartEntry* part = image->PartEntry(0, 0)) {
      const int32_t next = part->GetFrame() + 1;
      image->SetFrame(0, next < image->GetMaxFrame(0) ? next : 0);
    }
  }
  const bool arrived = (_info & kArrivesFalling) ? (_vel.z.v <= 0 && _pos.z <= _dst.z)
                                                 : (_vel.z.v >= 0 && _pos.z >= _dst.z);
  // Not rescheduled: with _rate 0 the order steps every frame.
  if (arrived) {
    // The frame that meets the destination's height can lie up to a
    // frame's travel past it (more for the integration stepping position
    // before speed): the missile lands where it was aimed.
    _pos = _dst;
    unit->SetDetachedPos(_pos);
    stack->NormalComplete(this);
  }
  return 1;
}

// ---- giving missiles

int32_t GE_OrderProcessor::GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, GenUnit* target,
                                                 uint32_t, uint32_t flags) {
  // Callers always give both; a script's stale handle must not crash.
  if (target == nullptr || actor == nullptr) return 0;
  const netVec3 offset = missile ? target->GetIncomingMissileOffset(missile->GetDescPtr()) : netVec3();
  OrderMoveMissile* order = NewMoveMissile(missile, actor, target->GetPos() + offset, flags);
  if (order == nullptr) return 0;
  order->_targetID = target->GetID();
  order->_targetOffset = offset;
  missile->AddOrder(0, order);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, netVec3 point, uint32_t,
                                                 uint32_t flags) {
  OrderMoveMissile* order = NewMoveMissile(missile, actor, point, flags);
  if (order == nullptr) return 0;
  missile->AddOrder(0, order);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_MoveMissile(GenUnit* missile, GenUnit* actor, ZVPoint point, uint32_t reserved,
                                                 uint32_t flags) {
  return GiveOrder_MoveMissile(missile, actor, GE_GroundPoint(missile, point, false), reserved, flags);
}

int32_t GE_OrderProcessor::GiveOrder_PhysicsMissile(GenUnit* missile, GenUnit* actor, netVec3 point, uint32_t,
                                                    uint32_t flags) {
  if (missile == nullptr) return 0;
  const netVec3 from = missile->GetPos();
  Arc arc;
  if (!ComputeArc(point - from, &arc)) return 0;
  auto* order = static_cast<OrderPhysicsMissile*>(missile->CreateOrder(kOrderPhysicsMissile));
  if (order == nullptr) return 0;
  order->SetType(kOrderPhysicsMissile);
  order->SetCallbackCProc(kCProcPhysicsMissile);
  order->SetDst(point);
  order->SetActorID(IDOf(actor));
  order->SetPos(from);
  order->SetVel(arc.vel);
  order->SetAcc(arc.acc);
  order->SetFlags(arc.falling ? (flags | OrderPhysicsMissile::kArrivesFalling) : flags);
  missile->AddOrder(0, order);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_PhysicsMissile(GenUnit* missile, GenUnit* actor, ZVPoint point,
                                                    uint32_t reserved, uint32_t flags) {
  if (missile == nullptr) return 0;
  return ArcOrStraight(this, missile, actor, GE_GroundPoint(missile, point, false), reserved, flags);
}

int32_t GE_OrderProcessor::GiveOrder_PhysicsMissile(GenUnit* missile, GenUnit* actor, GenUnit* target,
                                                    uint32_t reserved, uint32_t flags) {
  if (missile == nullptr || target == nullptr) return 0;
  // The point the target has now: the missile does not follow it.
  netVec3 aim;
  target->GetIncomingMissileTarget(missile->GetDescPtr(), &aim);
  return ArcOrStraight(this, missile, actor, aim, reserved, flags);
}

// ---- explosions

void DefaultExplodeMissileCallback(GenUnit* missile, GenUnit* actor, GenUnit* target, ZVPoint point) {
  if (!GiveAnimateOrder(missile, kExplosionSet, static_cast<int32_t>(kCProcFinishDie), 0, 0, 0))
    missile->MarkForRemoval();
  if (CommonUnitDesc_Engine* desc = missile->GetEngineDescPtr()) desc->mCleanup.CheckGPLCall(actor, target, point);
}

ExplodeMissileProc SetExplodeMissileCallback(ExplodeMissileProc proc) {
  const ExplodeMissileProc old = spExplodeMissileCallback;
  spExplodeMissileCallback = proc ? proc : DefaultExplodeMissileCallback;
  return old;
}

int32_t CheckMissileCallback(GE_Level*, GenUnit*, OrderStack*, OrderEntry*, int32_t) { return 0; }

int32_t ExplodeMissileCallback(GE_Level* level, GenUnit* missile, OrderStack*, OrderEntry* order, int32_t reason) {
  if (reason != kOrderReasonComplete) return 0;
  auto* move = static_cast<OrderMoveMissile*>(order);
  GenUnit* actor = Find(level, missile, move->_actorID);
  GenUnit* target = Find(level, missile, move->_targetID);
  if (spExplodeMissileCallback == nullptr) debugfail(__LINE__, "order_move_missile");
  spExplodeMissileCallback(missile, actor, target, missile->GetPos2D());
  return 0;
}

int32_t PhysicsMissileCallback(GE_Level* level, GenUnit* missile, OrderStack*, OrderEntry* order, int32_t reason) {
  if (reason != kOrderReasonComplete) return 0;
  GenUnit* actor = Find(level, missile, static_cast<OrderPhysicsMissile*>(order)->_actorID);
  if (spExplodeMissileCallback == nullptr) debugfail(__LINE__, "order_physics_missile");
  spExplodeMissileCallback(missile, actor, nullptr, missile->GetPos2D());
  return 0;
}
