// Effectors and missiles of a unit.
//
// An effector is a unit of kind 1 carried in its owner's container of type
// 1: a child placed relative to its parent, shown and hidden with it, and
// ended by its animation or timeout order (whose completion cleans it up).
// A missile is a unit of its own that the missile order flies and ends.

#include "gamedesc.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "rw/tvordvec.h"
#include "unitimg.h"
#include "unitimgparticlesystem.h"
#include "utility_direction.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

// Container of the units a unit carries.
constexpr uint32_t kEffectorContainer = 1;
// The order stack that holds an effector's timeout wait.
constexpr int32_t kEffectorOrderStack = 1;
// Effector flag: the effect lasts as long as its animation, never timed.
constexpr int32_t kEffectorUntilAnimationEnds = 0x10;

// The effector kind whose clean-up script is given the effector itself.
constexpr int32_t kEffectorActorKind = 4;

// Fallback rectangle sets when the parent's image lacks the hot spot.
constexpr int32_t kSetStanding = 8;
constexpr int32_t kSetEntryExit = 208;

// Missiles leave from the rectangles of one of these sets.
constexpr uint32_t kMissileSetLow = 0x10;
constexpr uint32_t kMissileSetHigh = 0x80;

// The point on the parent for hot spot `hotSpot` (0: 1), or the corner of
// the standing (or, for a building, entry) rectangle without it.
netVec3 HotSpotOrRect(GenUnit* parent, uint32_t hotSpot) {
  netVec3 p;
  const int32_t index = hotSpot != 0 ? static_cast<int32_t>(hotSpot) : 1;
  if (parent->IMG_GetHotSpot(index, &p)) return p;
  return parent->IMG_Zscale_Hotspot(parent->IsBuilding(false) ? kSetEntryExit : kSetStanding, 1, 1);
}

// The set part 0 of the unit's image shows (0xFFFFFFFF without that part,
// 0 without an image).
uint32_t CurrentDisplaySet(GenUnit* unit) {
  UnitIMG* image = unit->GetIMG();
  return image ? image->GetDisplaySet(0) : 0;
}

}  // namespace

void GenUnit::SetOverlayPos(uint32_t hotSpot, netVec3* relative) {
  GenUnit* parent = GetParentID_Deref();
  if (parent == nullptr) debugfail(__LINE__, "ge_unit_effector");
  if (relative) {
    SetRelativePos(*relative);
    return;
  }

  netVec3 p;
  const int32_t subType = mObject.mpDesc ? mObject.mpDesc->GetSubType() : 0;
  if (subType == GEDESC_OVERLAY) {
    auto* overlay = dynamic_cast<OverlayDesc_Engine*>(mObject.mpDesc->GetEnginePart());
    if (hotSpot == 0 && overlay) hotSpot = overlay->mDefaultHotSpot;
    p = HotSpotOrRect(parent, hotSpot);
  } else if (subType == GEDESC_PARTICLE_SYSTEM) {
    const ParticleSystemDesc_Engine* system = mObject.mpDesc->mpParticleSystemDesc;
    if (system == nullptr) system = dynamic_cast<ParticleSystemDesc_Engine*>(mObject.mpDesc->GetEnginePart());
    if (hotSpot == 0 && system) hotSpot = system->mDefaultHotSpot;
    UnitIMGParticleSystem* particles = mpUnitIMG ? mpUnitIMG->GetParticleSystem() : nullptr;
    if (particles) particles->SetAttachmentID(hotSpot);
    // A 3D parent carries the emitter on a vertex of its object, which the
    // particle system finds itself: the effector stays at its position.
    UnitIMG* image = parent->GetIMG();
    UnitIMGPartEntry* main = image ? image->PartEntry(0, 0) : nullptr;
    p = (main == nullptr || main->GetCached3DData() != nullptr) ? parent->GetPos() : HotSpotOrRect(parent, hotSpot);
  } else {
    p = parent->IMG_Zscale_Hotspot(kSetStanding, 1, 1);
  }

  // One step further down the map than the parent, so the effect draws in
  // front of it.
  netVec3 inFront;
  inFront.y = zvFixed::FromRaw(1);
  SetRelativePos(p - parent->GetPos() + inFront);
}

GenUnit* GenUnit::AddEffector(uint32_t descID, int32_t time, int32_t flags, uint32_t hotSpot, YNDEFAULT agent,
                              netVec3* relative) {
  GameDescData* desc = gpUnitTypeList ? gpUnitTypeList->Find(descID) : nullptr;
  if (desc == nullptr) return nullptr;

  // A running effect of the same kind lasts longer instead of doubling;
  // particle systems always add another.
  if (desc->GetSubType() != GEDESC_PARTICLE_SYSTEM) {
    GenUnit* existing = mContainers.FindObjType(descID, kEffectorContainer);
    if (existing && existing->FindOrderType(kEffectorOrderStack, kOrderWait)) {
      ExtendEffectorOrder(existing, time, flags);
      return existing;
    }
  }

  int32_t allocFlags = 0;
  if (agent == YND_YES || (agent == YND_DEFAULT && GE_UnitManager::Instance()->EffectorsHaveAgents()))
    allocFlags = GEUNIT_NO_AI;
  GE_Level* level = GetLevel();
  GenUnit* effector =
      level ? level->AllocUnit(GEUNIT_KIND_VEHICLE, descID, 0, 0, GetPos2D(), GetPlayer(), allocFlags) : nullptr;
  if (effector == nullptr) return nullptr;

  mContainers.Add(effector, this, kEffectorContainer);
  effector->Show(IsVisible() ? 1 : 0);
  if (mpUnitIMG && effector->GetIMG()) effector->GetIMG()->SetFacingDir(0, mpUnitIMG->GetFacingDir(0));
  effector->SetOverlayPos(hotSpot, relative);
  effector->PlaySnd(ZVMakeID("EEB0"), 0, 0.0f);

  const bool untilAnimationEnds = (flags & kEffectorUntilAnimationEnds) != 0;
  if (time == -1 || time > 0 || untilAnimationEnds) GiveEffectorAnimationOrder(effector);
  if (time != -1 && !untilAnimationEnds) GiveTimeoutEffectorOrder(effector, time, flags);

  effector->PlayAmbientSnd(0);
  return effector;
}

GenUnit* GenUnit::AddEffectorWithNumber(uint32_t descID, int32_t time, int32_t flags, uint32_t hotSpot,
                                        int32_t number, YNDEFAULT agent, netVec3* relative) {
  GenUnit* effector = AddEffector(descID, time, flags, hotSpot, agent, relative);
  if (effector == nullptr) return nullptr;
  // The number picks what the effect's set 1000 shows (a digit, a count).
  GiveAnimatePartOrder(effector, 1000, 0xFFFFFFFFu, true, 0, 0, true, number, 0, 0, 0);
  effector->RecalcRects(true);
  return effector;
}

// Ending one effector may end others (its completion runs scripts): the
// identifiers are taken first and each one looked up again.
void GenUnit::RemoveEffector(uint32_t descID) {
  RWTValOrderedVector<uint32_t> ids;
  if (!mContainers.FindObjType(descID, kEffectorContainer, &ids)) return;
  GE_Level* level = GetLevel();
  for (size_t i = ids.entries(); i-- > 0;) {
    GenUnit* effector = level ? level->FindUnitID(ids[i]) : nullptr;
    if (effector == nullptr) continue;
    OrderEntry* timeout = effector->FindOrderType(kEffectorOrderStack, kOrderWait);
    OrderStack* stack = effector->GetOrderStack(kEffectorOrderStack);
    // Its time is up now: ended as when the wait runs out (with its end
    // animation), as an effector without a wait is.
    if (timeout && stack) {
      timeout->SetCompleteFlag();
      stack->NormalComplete(timeout);
    } else {
      EndEffectorChoice(effector, 0, true);
    }
  }
}

bool GenUnit::HasEffector(uint32_t descID) { return FindEffector(descID) != nullptr; }

GenUnit* GenUnit::FindEffector(uint32_t descID) { return mContainers.FindObjType(descID, kEffectorContainer); }

void GenUnit::CleanupEffector() {
  if (mObject.mFlags & GEUNIT_EFFECTOR_CLEANED) return;
  mObject.mFlags |= GEUNIT_EFFECTOR_CLEANED;
  GenUnit* parent = GetParentID_Deref();
  CommonUnitDesc_Engine* engine = GetEngineDescPtr();
  if (parent == nullptr || parent->GetAgentID() == 0 || engine == nullptr || !engine->mCleanup.HasGPLProc()) return;
  // An effector of kind 4 is an actor in its own right and is passed
  // itself; any other is reported through the unit it decorates.
  engine->mCleanup.DoGPLCall(GetType() == kEffectorActorKind ? this : parent);
}

GenUnit* GenUnit::FireMissile(uint32_t descID, GenUnit* target, ZVPoint point) {
  GE_Level* level = GetLevel();
  GenUnit* missile =
      level ? level->AllocUnit(GEUNIT_KIND_VEHICLE, descID, 0, 0, GetPos2D(), GetPlayer(), GEUNIT_NO_AI) : nullptr;
  if (missile == nullptr) return nullptr;

  const uint32_t shown = CurrentDisplaySet(this);
  const uint32_t set = (shown == kMissileSetLow || shown == kMissileSetHigh) ? shown : kMissileSetLow;
  netVec3 origin;
  GetOutgingMissileOrigin(&origin, set);
  missile->SetPos(origin);

  const int32_t dir =
      target ? GetDirectionAngleFromUnitToUnit(missile, target) : GetDirectionAngleFromUnitToLoc(missile, point);
  if (UnitIMG* image = missile->GetIMG()) {
    image->SetFacingDir(0, dir);
    image->UpdateAttachments();
  }
  missile->RefreshDisplayRect();

  if (target) GE_OrderProcessor::Instance()->GiveOrder_MoveMissile(missile, this, target, 0, 0);
  else GE_OrderProcessor::Instance()->GiveOrder_MoveMissile(missile, this, point, 0, 0);
  return missile;
}

// Missiles strike the image's hot spot 2, or the standing image's
// rectangle 1 when the image has none, whatever the missile.
netVec3 GenUnit::GetIncomingMissileOffset(GameDescData*) {
  netVec3 target;
  if (!IMG_GetHotSpot(2, &target)) target = IMG_Zscale_Hotspot(8, 1, 2);
  return target - GetPos();
}

bool GenUnit::GetIncomingMissileTarget(GameDescData* missile, netVec3* target) {
  *target = GetPos() + GenUnit::GetIncomingMissileOffset(missile);
  return true;
}

bool GenUnit::GetOutgingMissileOrigin(netVec3* origin, uint32_t displaySet) {
  if (displaySet == 0) displaySet = CurrentDisplaySet(this);
  *origin = IMG_Zscale_Hotspot(static_cast<int32_t>(displaySet), 2, 1);
  return true;
}
