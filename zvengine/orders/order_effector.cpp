// The life of an effector: its start and idle animations, its timeout,
// its end animation and its removal.

#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "rw/tvordvec.h"
#include "unitimg.h"
#include "unitimgparticlesystem.h"

namespace {

// Runs an effector from its first animation to its removal. The start animation turns into the
// idle loop by rewriting the same order, while a separate wait order holds the lifetime and can be
// extended. When that wait is cleared, its callback picks the ending: a particle system is
// released and left in place, an effector cut short goes at once, and one that ran out plays an
// ending first. RemoveAllEffectors skips that choice and removes each effector directly.
constexpr uint32_t kEffectorContainer = 1;
constexpr uint32_t kStartSet = 0x50;
constexpr uint32_t kIdleSet = 0x40;
constexpr uint32_t kEndSet = 0x60;
// Info bit of the timeout wait: the effector goes when its end animation
// is cleared, not when it finishes.
constexpr int32_t kKillEnding = 0x8;

bool IsParticleSystem(GenUnit* unit) {
  GameDescData* desc = unit->GetDescPtr();
  return desc && desc->GetSubType() == GEDESC_PARTICLE_SYSTEM;
}

void RemoveNow(GenUnit* effector) {
  effector->MarkForRemoval();
  effector->CleanupEffector();
}

}  // namespace

// Tries the start set, then the idle set, then set 0, and stops at the first one accepted. Only
// the start set gets a callback, as it alone has an idle phase to hand over to. A particle system
// gets no order and yields 0.
int32_t GiveEffectorAnimationOrder(GenUnit* effector) {
  if (effector == nullptr || IsParticleSystem(effector)) return 0;
  if (GiveAnimateOrder(effector, kStartSet, static_cast<int32_t>(kCProcStartEffectorIdle), 0, 0, 0)) return 1;
  if (GiveAnimateOrder(effector, kIdleSet, 0, 0, 0, 0)) return 1;
  return GiveAnimateOrder(effector, 0, 0, 0, 0, 0);
}

int32_t GE_OrderCallback_StartEffectorIdleAnimation(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry* order,
                                                    int32_t reason) {
  if (reason != kOrderReasonComplete || unit == nullptr || order == nullptr) return 0;
  if (UnitIMG* image = unit->GetIMG()) image->SetDisplaySet(kIdleSet, 1);
  // The finished start animation goes on as the idle loop.
  auto* animation = static_cast<OrderAnimate*>(order);
  // The hand-over is done once; with the callback left in place, a later completion of this order
  // would start the idle set anew.
  animation->SetCallbackCProc(0);
  animation->SetWhat(OrderAnimate::kStepFrames | OrderAnimate::kLoop);
  animation->SetFrame(1);
  unit->PlayAmbientSnd(0);
  return 1;
}

int32_t GiveTimeoutEffectorOrder(GenUnit* effector, int32_t duration, int32_t flags) {
  return GE_OrderProcessor::Instance()->GiveOrder_Wait(effector, duration, kCProcEffectorTimer, 1, 0,
                                                       static_cast<uint32_t>(flags));
}

void ExtendEffectorOrder(GenUnit* effector, int32_t duration, int32_t) {
  OrderEntry* wait = effector ? effector->FindOrderType(1, kOrderWait) : nullptr;
  if (wait) wait->DelayTimer(static_cast<uint32_t>(duration));
}

int32_t GE_OrderCallback_EffectorTimerCompletion(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry* order,
                                                 int32_t reason) {
  // Acts on the clear and not on the completion, so a wait that ran out and one cut short end
  // through the same call, told apart by the order's complete flag.
  if (reason == kOrderReasonClear && unit && order)
    EndEffectorChoice(unit, static_cast<int32_t>(order->GetInfoBits()), order->IsComplete());
  return 0;
}

void EndEffectorChoice(GenUnit* effector, int32_t infoBits, bool ranOut) {
  if (effector == nullptr) return;
  if (IsParticleSystem(effector)) {
    effector->MarkAsDead();
    UnitIMG* image = effector->GetIMG();
    if (UnitIMGParticleSystem* particles = image ? image->GetParticleSystem() : nullptr) particles->Release();
    effector->CleanupEffector();
    // Left where it stands: the particles die out in place.
    const netVec3 at = effector->GetPos();
    const bool hadParent = effector->GetParentID() != 0;
    effector->DetachFromParent();
    // The position was read before the detach, so an effector that rode on a parent stays where it
    // was last seen.
    if (hadParent) effector->SetPos(at);
    return;
  }
  if (!ranOut) {
    RemoveNow(effector);
    return;
  }
  UnitIMG* image = effector->GetIMG();
  const bool endSet = image && image->DisplaySetAvailable(kEndSet);
  // Only looked up when there is no end set: set 0 then goes on from the body's current frame,
  // while an end set starts at frame 0.
  UnitIMGPartEntry* body = image && !endSet ? image->PartEntryIndexed(0) : nullptr;
  const uint32_t set = endSet ? kEndSet : 0;
  const int32_t startFrame = body ? body->GetFrame() : 0;
  if (infoBits & kKillEnding) {
    // Clean-up is left to GE_OrderCallback_KillEffector here; without this flag it happens at
    // once, below, and only the removal waits for the animation.
    if (!GiveAnimateOrder(effector, set, static_cast<int32_t>(kCProcKillEffector), 0, 0, startFrame))
      RemoveNow(effector);
    return;
  }
  if (!GiveAnimateOrder(effector, set, static_cast<int32_t>(kCProcFinishDie), 0, 0, startFrame))
    effector->MarkForRemoval();
  effector->CleanupEffector();
}

int32_t GE_OrderCallback_KillEffector(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) {
  if (reason == kOrderReasonClear && unit) RemoveNow(unit);
  return 0;
}

// A clean-up runs a script that may end other effectors of the unit: the
// identifiers are taken first and each one looked up again.
void RemoveAllEffectors(GenUnit* unit) {
  UnitContainer* effectors = unit ? unit->UnitContainers().FindListPtr(kEffectorContainer) : nullptr;
  if (effectors == nullptr) return;
  RWTValOrderedVector<uint32_t> ids;
  for (UnitContainerEntry* e = effectors->Begin(); e != effectors->End(); ++e) {
    // An entry holds either an ID or a unit pointer; both are brought down to an ID, with 0 for an
    // entry that names nobody.
    const uint32_t id = e->IsIDForm() ? e->GetUnitID() : (e->GetUnit() ? e->GetUnit()->GetID() : 0);
    if (id != 0) ids.append(id);
  }
  GE_Level* level = unit->GetLevel();
  for (size_t i = 0; i < ids.entries(); ++i) {
    GenUnit* effector = level ? level->FindUnitID(ids[i]) : nullptr;
    if (effector) RemoveNow(effector);
  }
}
