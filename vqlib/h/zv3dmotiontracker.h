#pragma once
// ZV3D_MotionTracker: drives one object by up to two tracking kinds at once,
// following a target (the object's position becomes a unit's position, a
// point moving along a spline, or a fixed location) and looking at a target
// (a direction towards a unit or a location, or along a spline). The tracker
// order owns one, sets its targets, calls Start once and Update every game
// tick with the tracked unit, places the unit at the position Update answers
// and turns it along GetLookAtDirection.
//
// All timing runs on gGameSyncTick (gamesynctick.h): a spline of duration d
// seconds is run from parameter 0 at Start to 1 at Start + 1000 d ms, the
// same on every machine. Units are reached through ZVUnitAccess
// (zvunitaccess.h), by their unique identifier on the tracked unit's level;
// a target unit that is gone ends that kind of tracking.
//
// Stored form (little-endian): LONG version 2, DWORD tracker flags, DWORD
// ticks elapsed since Start, then for the look-at and then the follow target
// when its kind is set: DWORD flags, location (3 floats), DWORD unit
// identifier, DWORD duration (ms), path value, position and direction (3
// floats each), LONG byte size of the spline record (0 for none), and with a
// spline its own version 9 record and its node transforms (matrix, offset,
// matrix, offset: 96 bytes).
// Version 1 records (a lone version word) are read and change nothing.
//
// Ownership: each target owns its spline. One thread (the game's logic).

#include <cstdint>
#include <memory>

#include "gm/gmVec3.h"

class GenUnit;
class GE_Level;
class ZV3D_Spline;
class ibstream;
class obstream;

class ZV3D_MotionTracker {
 public:
  // Tracking kinds: the index of their target and their bit in the tracker
  // flags (the tracker order translates its own numbering to these).
  static constexpr uint32_t kLookAt = 1;
  static constexpr uint32_t kFollow = 2;
  // Target kinds (bits 2 to 4 of a target's flags).
  static constexpr uint32_t kTargetLocation = 0x4;
  static constexpr uint32_t kTargetUnit = 0x8;
  static constexpr uint32_t kTargetSpline = 0x10;
  static constexpr uint32_t kTargetKindMask = 0x1C;
  // Bit 6: a target is active; in the tracker flags, the tracker runs.
  static constexpr uint32_t kActive = 0x40;
  static constexpr int32_t kRecordVersion = 2;
  // The error Unserialize reports (and leaves on the stream) for a record it
  // cannot take.
  static constexpr int32_t kErrorBadRecord = 1;

  // One target; a plain record its tracker works on.
  class Target_c {
   public:
    Target_c();
    ~Target_c();
    Target_c(Target_c&&) noexcept;
    Target_c& operator=(Target_c&&) noexcept;

    // With a spline: its duration in ms (truncated; negative or NaN gives
    // 0, above 2^32 - 1 the largest value) and the inverse. Without one
    // nothing changes.
    void Start();
    // This target's part of the tracker's record; the stream's error code.
    // Unserialize reads into this target; on an error the record is refused
    // and kErrorBadRecord or the stream's code answered.
    int32_t Serialize(obstream& out) const;
    int32_t Unserialize(ibstream& in);

    gmVector3 location;       // location kind
    GenUnit* unit = nullptr;  // the unit found at the last update (unit kind)
    uint32_t unitID = 0;      // the target unit's unique identifier
    std::unique_ptr<ZV3D_Spline> spline;  // spline kind
    gmVector3 pathValue;      // last point (follow) or velocity (look at) of the spline
    uint32_t duration = 0;    // ms to run the spline
    float inverseDuration = 1.0f;
    gmVector3 position;       // follow: the result; look at: origin of the direction
    gmVector3 direction;      // look at: the result
    uint32_t flags = 0;       // tracking kind, target kind, kActive
  };

  // ---- construction
  // No targets set; started at the current tick.
  ZV3D_MotionTracker();
  ~ZV3D_MotionTracker();
  ZV3D_MotionTracker(const ZV3D_MotionTracker&) = delete;
  ZV3D_MotionTracker& operator=(const ZV3D_MotionTracker&) = delete;

  // ---- queries
  // Following with an active target, or looking at with one.
  bool IsActive() const;
  uint32_t GetFlags() const { return mFlags; }
  uint32_t GetStartTick() const { return mStartTick; }
  // The target of kind (taken modulo 4); null for kinds 0 and 3.
  Target_c* GetTarget(uint32_t kind);
  const Target_c* GetTarget(uint32_t kind) const;
  ZV3D_Spline* GetTargetSplinePath(uint32_t kind) const;
  // The direction the look-at step (or the follow step along a spline) set.
  const gmVector3& GetLookAtDirection() const { return mTargets[kLookAt].direction; }
  // The origin the look-at direction is measured from ((0, 0, 0) unless set).
  void SetLookAtOrigin(const gmVector3& origin) { mTargets[kLookAt].position = origin; }

  // ---- changes
  // kind modulo 4: 1 or 2 switch that kind on with the target kind (& 0x1C);
  // 0 and 3 name no target and change nothing.
  void SetTracking(uint32_t kind, uint32_t targetKind);
  void SetTargetLocation(uint32_t kind, const gmVector3& location);
  // Kept by the unit's unique identifier.
  void SetTargetUnit(uint32_t kind, const GenUnit* unit);
  // The target takes the spline over (a null spline keeps the old one). A
  // kind that names no target deletes the spline.
  void SetTargetSplinePath(uint32_t kind, ZV3D_Spline* spline);
  // Time 0 is the current game tick; with a kind set, both targets start
  // and become active, and the tracker runs.
  void Start();
  void Stop();
  // Moves both kinds on to the current game tick; the follow target's
  // position (the object's new position).
  gmVector3 Update(GenUnit* unit);

  // ---- stored form
  // The version 2 record; the stream's error code.
  int32_t Serialize(obstream& out) const;
  // All or nothing: a refused or short record changes nothing and answers
  // an error (version 1 answers 0 and changes nothing too).
  int32_t Unserialize(ibstream& in);

 private:
  void Deactivate(Target_c& target);
  GenUnit* FindTargetUnit(Target_c& target);
  void FollowStep();
  void LookAtStep();

  Target_c mTargets[3];  // index 0 unused
  uint32_t mStartTick = 0;
  uint32_t mFlags = 0;
  GE_Level* mLevel = nullptr;  // the tracked unit's level at the last update
};
