// The tracker order: a unit moved or turned by the motion tracker, its
// record, checksum and dumps.

#include "order_tracker.h"

#include <cmath>
#include <fstream>

#include "actiondesc.h"
#include "bstream.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "map_support.h"
#include "unitimg.h"
#include "utility_direction.h"
#include "zv3dspline.h"
#include "zv3dsplinemanager.h"
#include "zverror.h"

namespace {

constexpr uint32_t kTargetKindMask = ZV3D_MotionTracker::kTargetKindMask;
constexpr uint32_t kPathWalkAnimation = 2;  // subtype of a path walk's animations
constexpr uint32_t kMoveOwnAnimation = 0x1;  // movement flag: the unit animates while carried
constexpr float kLookAtMinLength = 0.5f;     // cells; a nearer target leaves the facing alone

// The spline the manager has for the identifier; null for none (the
// manager answers an empty spline for a resource no library holds).
ZV3D_Spline* LoadSpline(uint32_t id) {
  ZV3D_Spline* spline = ZV3D_SplineManager::Instance()->GetSpline(id);
  if (spline != nullptr && spline->GetControlPointCount() == 0) {
    delete spline;
    return nullptr;
  }
  return spline;
}

// The facing of a look-at direction: its angle from +x, which is
// direction 8, wrapped as directions are (32 stays 32).
int32_t FacingOf(const gmVector3& d, double length) {
  double nx = d[0] / length;
  const double ny = d[1] / length;
  if (std::fabs(nx) < 0.000001) nx = 0.000001;
  const double angle = std::atan2(ny, nx);
  return JustifyDirection(static_cast<int32_t>(AngleToDir(JustifyAngle(angle))) + 8);
}

}  // namespace

int32_t Order_Callback_OrderTracker(GE_Level*, GenUnit*, OrderStack*, OrderEntry*, int32_t) { return 0; }

uint32_t OrderTracker::TrackerKind(uint32_t kind) {
  switch (kind) {
    case kFollow:
      return ZV3D_MotionTracker::kFollow;
    case kLookAt:
      return ZV3D_MotionTracker::kLookAt;
    default:
      return 0;
  }
}

int32_t OrderTracker::GiveOrder(const ParamBlock_t& block) {
  const uint32_t kind = TrackerKind(block.flags & kKindMask);
  GenUnit* unit = block.unit;
  if (kind == 0 || unit == nullptr) return 0;
  auto* order = static_cast<OrderTracker*>(unit->CreateOrder(kOrderTracker));
  if (order == nullptr) return 0;
  order->SetCallbackCProc(kCProcOrderTracker);
  const gmVector3 start = static_cast<gmVector3>(unit->GetPos());
  ZV3D_MotionTracker& tracker = order->mTracker;
  const uint32_t targetKind = block.flags & kTargetKindMask;
  tracker.SetTracking(kind, targetKind);
  // Until the target says otherwise (or when it never does: a missing
  // spline, a unit already gone) the unit stays where it stands.
  if (kind == ZV3D_MotionTracker::kFollow) {
    ZV3D_MotionTracker::Target_c* follow = tracker.GetTarget(kind);
    follow->position = start;
    follow->pathValue = start;
  }
  switch (targetKind) {
    case kTargetLocation:
      tracker.SetTargetLocation(kind, static_cast<gmVector3>(block.location));
      break;
    case kTargetUnit:
      tracker.SetTargetUnit(kind, block.targetUnit);
      break;
    case kTargetSpline:
      if (ZV3D_Spline* spline = LoadSpline(block.splineID)) {
        // The path starts where the unit stands.
        if (spline->GetKnotCount() > 0) spline->SetTranslation(-*spline->GetControlPoint(0));
        spline->SetBasePosition(start);
        if (block.duration != 0) spline->SetDuration(static_cast<float>(block.duration) / 1000.0f);
        tracker.SetTargetSplinePath(kind, spline);
      }
      break;
    default:
      break;
  }
  unit->AddOrder(kind == ZV3D_MotionTracker::kFollow ? 1 : 0, order);
  if (MovementDesc_Linear_Engine* move = GE_UnitMovement(unit)) {
    if (move->mFlags & kMoveOwnAnimation) {
      UnitIMG* image = unit->GetIMG();
      UnitIMGPartEntry* body = image ? image->PartEntry(0, 0) : nullptr;
      GE_OrderProcessor::Instance()->GiveOrder_Animate(unit, 0, 1, 0, 0, true, false, 0, 0, 0,
                                                       body ? body->GetFrame() : 0, 0);
    }
    order->SetRate(1);
  }
  tracker.Start();
  return 1;
}

int32_t OrderTracker::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason == kOrderReasonClear) {
    // The walk of a path ends with the tracking; what the giver started goes on.
    if (unit) unit->ClearAnimationOrders(0, 0xFFFFFFFFu, kPathWalkAnimation);
    return 1;
  }
  if (reason != kOrderReasonStep || unit == nullptr || stack == nullptr) return 1;
  const netVec3 here = unit->GetPos();
  // A look-at direction is measured from the unit, wherever it stands.
  mTracker.SetLookAtOrigin(static_cast<gmVector3>(here));
  const gmVector3 followed = mTracker.Update(unit);
  // Looking at something moves nothing.
  netVec3 p = (mTracker.GetFlags() & ZV3D_MotionTracker::kFollow) ? netVec3(followed) : here;
  GE_Level* level = unit->GetLevel();
  if (Map* map = level ? level->GetMap() : nullptr) {
    const zvFixed ground = map->GetWorldHeightInterpolated(p.x, p.y);
    if (p.z.v < ground.v) p.z = ground;
  }
  const gmVector3& look = mTracker.GetLookAtDirection();
  const double length = look.length();
  if (length > kLookAtMinLength) {
    const int32_t facing = FacingOf(look, length);
    unit->Invalidate();
    UnitIMG* image = unit->GetIMG();
    if (UnitIMGPartEntry* body = image ? image->PartEntryIndexed(0) : nullptr) body->SetFacingDir(facing);
  }
  Unit_UpdateFrameAnimation(unit, p, false);
  // Due again at the next frame: the schedule is left as it is.
  if (!mTracker.IsActive()) stack->NormalComplete(this);
  return 1;
}

// ---- stored form

int32_t OrderTracker::Write(obstream& out) {
  out.WriteLONG(kRecordVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  return mTracker.Serialize(out);
}

int32_t OrderTracker::Read(ibstream& in) {
  const int32_t at = in.tellg();
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (version == 1 || version == 2) {
    // The older layout: the tracker's record alone, whose version word
    // this was. It gets the header a given tracker order has: with an
    // empty one (type 0) it would never be processed, never complete, and
    // hold whatever lies below it on its stack for good.
    if (at < 0 || in.seekg(at).GetError() != 0) {
      in.SetError(kBStreamErrRead);
      return kBStreamErrRead;
    }
    SetType(kOrderTracker);
    SetCallbackCProc(kCProcOrderTracker);
    return mTracker.Unserialize(in);
  }
  if (version != kRecordVersion) {
    WriteErrLog("Tracker order: record version %d is not one this reads\r\n", version);
    in.SetError(kBStreamErrRead);
    return kBStreamErrRead;
  }
  if (int32_t e = OrderEntry::Read(in)) return e;
  return mTracker.Unserialize(in);
}

// Floating-point state stays out of the lock-step check.
void OrderTracker::Checksum(ZVCRC32* crc) { OrderChecksumDWORD(crc, 1); }

void OrderTracker::DumpData(uint32_t) {}

void OrderTracker::DebugOut(std::ofstream& out) { out << "OrderTracker:\n"; }
