// The motion tracker: following and looking at targets on the game tick.

#include "zv3dmotiontracker.h"

#include <sstream>
#include <string>
#include <utility>

#include "bstream.h"
#include "gm/gmMat3.h"
#include "gamesynctick.h"
#include "math3d.h"
#include "zv3dspline.h"
#include "zverror.h"
#include "zvunitaccess.h"

namespace {

// Bytes between the read position and the end of the stream; -1 when the
// stream cannot tell.
int64_t BytesLeft(ibstream& in) {
  const int32_t size = in.size();
  const int32_t pos = in.tellg();
  if (size < 0 || pos < 0) return -1;
  // A position past the end counts as nothing left. The subtraction is done in 64 bits.
  return pos > size ? 0 : int64_t{size} - pos;
}

// The error is set on the stream as well as returned, so a caller that looks only at the stream
// also learns of it. The log line depends on the warning level, the error does not.
int32_t Refuse(ibstream& in, const char* why) {
  if (GLErrLogLevel & GLERRLOG_WARNINGS) WriteErrLog("WARNING: motion tracker record refused: %s\r\n", why);
  in.SetError(ZV3D_MotionTracker::kErrorBadRecord);
  return ZV3D_MotionTracker::kErrorBadRecord;
}

}  // namespace

// ---------------------------------------------------------------- Target_c

ZV3D_MotionTracker::Target_c::Target_c() = default;
// Defaulted here, where the spline's header is included, because destroying a unique_ptr needs the
// complete type.
ZV3D_MotionTracker::Target_c::~Target_c() = default;
ZV3D_MotionTracker::Target_c::Target_c(Target_c&&) noexcept = default;
ZV3D_MotionTracker::Target_c& ZV3D_MotionTracker::Target_c::operator=(Target_c&&) noexcept = default;

// Turns the spline's length into milliseconds: 2.5 gives a duration of 2500 and an inverse of
// 0.0004. Without a spline both fields keep their values.
void ZV3D_MotionTracker::Target_c::Start() {
  if (!spline) return;
  const float ms = spline->GetDuration() * 1000.0f;
  // The unsigned conversion is defined only inside its range: a negative
  // or NaN duration runs no time at all, a huge one the longest time.
  if (!(ms > 0.0f))
    duration = 0;
  else if (ms >= 4294967295.0f)
    duration = UINT32_MAX;
  else
    duration = static_cast<uint32_t>(ms);
  // Zero is kept out of the division. A negative or NaN length still gets an inverse, but its
  // duration of 0 keeps the steps from using it.
  inverseDuration = ms != 0.0f ? 1.0f / ms : 0.0f;
}

int32_t ZV3D_MotionTracker::Target_c::Serialize(obstream& out) const {
  std::string record;
  if (spline) {
    // The spline goes into a buffer first, because its length has to be written ahead of it. If it
    // fails, nothing of this target has reached the stream.
    std::ostringstream bytes;
    obstream splineOut(bytes);
    if (int32_t e = spline->Serialize(splineOut)) return e;
    record = bytes.str();
  }
  out.WriteDWORD(flags);
  if (!location.Serialize(out)) return out.GetError();
  out.WriteDWORD(unitID);
  out.WriteDWORD(duration);
  if (!pathValue.Serialize(out) || !position.Serialize(out) || !direction.Serialize(out)) return out.GetError();
  // A length of 0 tells the reader that no spline follows.
  out.WriteLONG(static_cast<int32_t>(record.size()));
  if (!spline) return out.GetError();
  out.Write(record.data(), static_cast<int32_t>(record.size()));
  // The spline record leaves the node transforms out, and the tracker order
  // places its path with them.
  if (!spline->GetFirstMatrix().Serialize(out) || !spline->GetTranslation().Serialize(out) ||
      !spline->GetSecondMatrix().Serialize(out) || !spline->GetBasePosition().Serialize(out))
    return out.GetError();
  return 0;
}

int32_t ZV3D_MotionTracker::Target_c::Unserialize(ibstream& in) {
  // Everything is read into a local target that is moved over this one at the end, so a refused
  // record leaves the old target as it was.
  Target_c t;
  int32_t size = 0;
  in.ReadDWORD(&t.flags);
  t.location.Unserialize(in);
  in.ReadDWORD(&t.unitID);
  in.ReadDWORD(&t.duration);
  t.pathValue.Unserialize(in);
  t.position.Unserialize(in);
  t.direction.Unserialize(in);
  if (int32_t e = in.ReadLONG(&size)) return e;
  const int64_t left = BytesLeft(in);
  // Checked before the buffer is allocated, so a damaged size cannot ask for more memory than the
  // stream has bytes. A stream that cannot tell its size is refused.
  if (size < 0 || left < 0 || size > left) return Refuse(in, "spline size");
  if (size > 0) {
    // The spline is read from its own bytes: its reader looks for trailing
    // fields the writer leaves out, which must not eat what follows here.
    std::string record(static_cast<size_t>(size), '\0');
    if (int32_t e = in.Read(record.data(), size)) return e;
    ZVMemReadBuf buffer(record.data(), record.size());
    std::istream bytes(&buffer);
    ibstream splineIn(bytes);
    t.spline = std::make_unique<ZV3D_Spline>();
    if (t.spline->Unserialize(splineIn) != 0) return Refuse(in, "spline record");
    gmMatrix3 m1, m2;
    gmVector3 o1, o2;
    // The same order as in Serialize: first matrix, translation, second matrix, base position.
    m1.Unserialize(in);
    o1.Unserialize(in);
    m2.Unserialize(in);
    if (!o2.Unserialize(in)) return in.GetError();
    t.spline->SetFirstMatrix(m1);
    t.spline->SetTranslation(o1);
    t.spline->SetSecondMatrix(m2);
    t.spline->SetBasePosition(o2);
    const float ms = t.spline->GetDuration() * 1000.0f;
    // The inverse is not part of the record and is worked out again from the spline.
    t.inverseDuration = ms != 0.0f ? 1.0f / ms : 0.0f;
  } else if (t.duration != 0) {
    // Spline time without a spline would reach the follow step's fatal check.
    return Refuse(in, "duration without a spline");
  }
  *this = std::move(t);
  return 0;
}

// ---------------------------------------------------------------- tracker

ZV3D_MotionTracker::ZV3D_MotionTracker() { Start(); }

ZV3D_MotionTracker::~ZV3D_MotionTracker() = default;

ZV3D_MotionTracker::Target_c* ZV3D_MotionTracker::GetTarget(uint32_t kind) {
  // Only the low two bits count, so kind 6 is the same as 2. Kinds 0 and 3 have no target and give
  // null, which callers must check.
  kind %= 4;
  return kind == kLookAt || kind == kFollow ? &mTargets[kind] : nullptr;
}

const ZV3D_MotionTracker::Target_c* ZV3D_MotionTracker::GetTarget(uint32_t kind) const {
  return const_cast<ZV3D_MotionTracker*>(this)->GetTarget(kind);
}

ZV3D_Spline* ZV3D_MotionTracker::GetTargetSplinePath(uint32_t kind) const {
  const Target_c* t = GetTarget(kind);
  // The tracker keeps ownership; the pointer is good only until the path is replaced.
  return t ? t->spline.get() : nullptr;
}

bool ZV3D_MotionTracker::IsActive() const {
  // A target counts only if its kind is switched on in the tracker as well, since Start marks both
  // targets active regardless.
  return ((mFlags & kFollow) && (mTargets[kFollow].flags & kActive)) ||
         ((mFlags & kLookAt) && (mTargets[kLookAt].flags & kActive));
}

void ZV3D_MotionTracker::SetTracking(uint32_t kind, uint32_t targetKind) {
  // Kind 3 would name both kinds but no target of its own.
  Target_c* t = GetTarget(kind);
  if (!t) return;
  kind %= 4;
  mFlags |= kind;
  // Replaces the kind and target kind of an earlier call and keeps the higher bits. The other
  // kind's target is not touched.
  t->flags = (t->flags & ~0x1Fu) | kind | (targetKind & kTargetKindMask);
}

void ZV3D_MotionTracker::SetTargetLocation(uint32_t kind, const gmVector3& location) {
  SetTracking(kind, kTargetLocation);
  if (Target_c* t = GetTarget(kind)) t->location = location;
}

void ZV3D_MotionTracker::SetTargetUnit(uint32_t kind, const GenUnit* unit) {
  SetTracking(kind, kTargetUnit);
  // The ID is kept and looked up again at each step. Null becomes 0, which the steps skip without
  // ending the tracking.
  if (Target_c* t = GetTarget(kind)) t->unitID = unit ? ZVUnitAccess::Instance()->GetUniqueID(unit) : 0;
}

void ZV3D_MotionTracker::SetTargetSplinePath(uint32_t kind, ZV3D_Spline* spline) {
  SetTracking(kind, kTargetSpline);
  Target_c* t = GetTarget(kind);
  if (!t) {
    delete spline;  // handed over, and nobody to take it
    return;
  }
  // Takes ownership and deletes the previous path. A null spline leaves the earlier one in place.
  if (spline) t->spline.reset(spline);
}

void ZV3D_MotionTracker::Start() {
  mStartTick = gGameSyncTick;
  if (!(mFlags & (kLookAt | kFollow))) return;
  for (uint32_t kind : {kLookAt, kFollow}) {
    mTargets[kind].Start();
    mTargets[kind].flags |= kActive;
  }
  mFlags |= kActive;
}

void ZV3D_MotionTracker::Deactivate(Target_c& target) {
  target.flags &= ~kActive;
  // The tracker's own flag goes only when the other target is no longer active either.
  if (!IsActive()) mFlags &= ~kActive;
}

void ZV3D_MotionTracker::Stop() {
  Deactivate(mTargets[kLookAt]);
  Deactivate(mTargets[kFollow]);
}

GenUnit* ZV3D_MotionTracker::FindTargetUnit(Target_c& target) {
  // Depends on the level that Update has just set. A unit that is not found there ends the
  // tracking of this target.
  target.unit = ZVUnitAccess::Instance()->FindUnitID(mLevel, target.unitID);
  if (!target.unit) Deactivate(target);
  return target.unit;
}

gmVector3 ZV3D_MotionTracker::Update(GenUnit* unit) {
  mLevel = unit ? ZVUnitAccess::Instance()->GetLevel(unit) : nullptr;
  // Following goes first because on a spline it writes the look-at direction, which an active
  // look-at target may then replace.
  FollowStep();
  LookAtStep();
  return mTargets[kFollow].position;
}

void ZV3D_MotionTracker::FollowStep() {
  Target_c& f = mTargets[kFollow];
  if (!(mFlags & kFollow) || !(f.flags & kActive)) return;
  switch (f.flags & kTargetKindMask) {
    case kTargetUnit:
      if (f.unitID == 0) break;
      if (GenUnit* u = FindTargetUnit(f)) f.position = static_cast<gmVector3>(ZVUnitAccess::Instance()->GetPos(u));
      break;
    case kTargetLocation:
      f.position = f.location;
      break;
    case kTargetSpline: {
      // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
      // 32.
      const uint32_t elapsed = gGameSyncTick - mStartTick;
      if (elapsed < f.duration) {
        // Runs from 0 to just below 1: 1000 of 2500 milliseconds gives 0.4.
        const float t = static_cast<float>(elapsed) * f.inverseDuration;
        // Spline time comes only from a spline (Start, the stored form).
        if (!f.spline) debugfail(242, "renderer/zv3d_motiontracker");
        f.pathValue = f.spline->GetInterpolatedPoint(t);
        mTargets[kLookAt].direction = f.spline->GetInterpolatedVelocity(t);
      } else {
        Deactivate(f);
        f.direction = gmVector3();
      }
      // Past the end the object stays on the last point computed.
      f.position = f.pathValue;
      break;
    }
    default:
      break;
  }
}

void ZV3D_MotionTracker::LookAtStep() {
  Target_c& l = mTargets[kLookAt];
  if (!(mFlags & kLookAt) || !(l.flags & kActive)) return;
  switch (l.flags & kTargetKindMask) {
    case kTargetUnit:
      if (l.unitID == 0) break;
      if (GenUnit* u = FindTargetUnit(l))
        l.direction = static_cast<gmVector3>(ZVUnitAccess::Instance()->GetPos(u) - netVec3(l.position));
      break;
    case kTargetLocation:
      // The difference is stored as it is, so its length is the distance to the target.
      l.direction = l.location - l.position;
      break;
    case kTargetSpline: {
      const uint32_t elapsed = gGameSyncTick - mStartTick;
      if (elapsed < l.duration) {
        ZV_CHECK(l.spline);
        l.pathValue = l.spline->GetInterpolatedVelocity(static_cast<float>(elapsed) * l.inverseDuration);
      } else {
        Deactivate(l);
      }
      // After the end this still holds the last velocity, so the direction does not jump.
      l.direction = l.pathValue;
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------- stored form

int32_t ZV3D_MotionTracker::Serialize(obstream& out) const {
  out.WriteLONG(kRecordVersion);
  out.WriteDWORD(mFlags);
  // The time run so far is stored, not the start tick, so the path goes on from the same point
  // when loaded at another tick.
  if (int32_t e = out.WriteDWORD(gGameSyncTick - mStartTick)) return e;
  // Targets carry no marker of their own; the reader relies on the flags and on this order.
  for (uint32_t kind : {kLookAt, kFollow})
    if (mFlags & kind)
      if (int32_t e = mTargets[kind].Serialize(out)) return e;
  return 0;
}

int32_t ZV3D_MotionTracker::Unserialize(ibstream& in) {
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (version == 1) return 0;  // the old record held nothing but its version
  if (version != kRecordVersion) {
    WriteErrLog("Trying to unserialize an unknown ZV3D_MotionTracker, version %d\r\n", version);
    in.SetError(kErrorBadRecord);
    return kErrorBadRecord;
  }
  uint32_t flags = 0, elapsed = 0;
  in.ReadDWORD(&flags);
  if (int32_t e = in.ReadDWORD(&elapsed)) return e;
  // Both targets are read before either is taken over, so a failure in the second leaves the
  // tracker unchanged.
  Target_c read[3];
  for (uint32_t kind : {kLookAt, kFollow})
    if (flags & kind)
      if (int32_t e = read[kind].Unserialize(in)) return e;
  // A kind missing from the flags is reset to an empty target here.
  for (uint32_t kind : {kLookAt, kFollow}) mTargets[kind] = std::move(read[kind]);
  mFlags = flags;
  mStartTick = gGameSyncTick - elapsed;
  return 0;
}
