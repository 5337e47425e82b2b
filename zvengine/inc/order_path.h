#pragma once
// Path following, in two layers:
// - OrderMovePath (type 4, stack 0) walks to one destination: it plans a
//   path of at most _maxPathLength grid cells with the A* finder, steps it
//   cell by cell with a turn and a move (each step takes its next cell on
//   the grid at once), waits for units that will clear, plans around
//   living units or pushes a friend when they will not, and plans again
//   when its plan is used up or no longer fits. Plans grow (doubling, up to
//   the finder's horizon) after more than gExpandCount at one length.
// - OrderFollowPath (type 7, stack 1) gives a move-path order to each of up
//   to ten waypoints in turn, once or in a loop; OrderFollowUnit (type 6,
//   stack 1) gives move-path orders toward another unit until it is in
//   range and tells its follow procedure (1 in range, 2 out of range).
// The flag word of a follow order goes down unchanged to every move-path
// order it gives, which adds its own bits and hands it to its turns and
// moves; each layer reads only its own bits.
//
// Points: _dst and waypoints are world points (32 per map cell), the path
// is in grid cells (16 world units). The game's logic thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "ge_orders.h"

class OrderMovePath : public OrderEntry {
 public:
  // Path flags of _info (the collide bits of pathgrid.h travel in the same word).
  enum : uint32_t {
    kKeepHeight = 0x20,
    kNoWalkFrames = 0x80,
    kPlanAroundLiving = 0x400,
    kIgnoreTerrainFeatures = 0x1000,
    kPush = 0x2000,
    kPathStep = 0x4000,
    kFirstStep = 0x8000,
  };
  // The largest plan a stored record may ask for: the default horizon
  // doubles a plan of 10 up to 1280, the largest horizon to 131,072.
  static constexpr int32_t kMaxStoredPathLength = 131072;

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  // Version 5 is written; 2 to 4 are read too. A record whose plan does
  // not fit its buffer, or whose buffer size is out of range, is refused.
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;
  // The direction of the next step; a single-cell sidestep that comes back
  // to the current heading keeps it (movement flag 0x20).
  virtual int32_t GetPathDir(GenUnit* unit);

  void SetTurnDistance(int32_t v) { _turnDistance = v; }
  // A new empty plan buffer of that many points.
  void SetMaxPathLength(int32_t n);
  int32_t GetPathLength() const { return _length; }
  const ZVPoint* GetPath() const { return _path.data(); }

  uint32_t _info = 0;
  uint32_t _targetID = 0;  // walk next to this unit instead of _dst; 0 none
  ZVPoint _dst;
  std::vector<ZVPoint> _path;  // _maxPathLength points; [0] the plan's start
  int32_t _index = 0;          // the path point the unit stands on
  int32_t _length = 0;         // valid points; 0 = plan again
  int32_t _minDistance = 0;    // the finder's buffer radius
  int32_t _turnDistance = 0;   // stored and checksummed only
  int32_t _numPathPlans = 0;   // plans made at the current _maxPathLength
  int32_t _maxPathLength = 0;
  int32_t _waitCount = 0;      // waits since waiting was last given up
};

class OrderFollowPath : public OrderEntry {
 public:
  static constexpr int32_t kMaxWayPoints = 10;
  // Follow flags of _info.
  enum : uint32_t { kAppend = 0x1, kLoop = 0x2 };

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  // Version 1; more than ten waypoints, or an index past them, is refused.
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  // Appends the point unless ten are held; false when it was dropped.
  bool AddWayPt(ZVPoint p);
  int32_t GetCount() const { return _count; }
  ZVPoint GetWayPt(int32_t i) const { return _wayPoints[static_cast<size_t>(i)]; }

  uint32_t _info = 0;
  std::array<ZVPoint, kMaxWayPoints> _wayPoints{};
  int32_t _index = 0;  // the next waypoint to give
  int32_t _count = 0;
  int32_t _minDistance = 0;
};

class OrderFollowUnit : public OrderEntry {
 public:
  // Follow flag of _info: keep following once the target was reached.
  enum : uint32_t { kKeepFollowing = 0x2 };

  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override;
  int32_t Read(ibstream& in) override;
  int32_t Write(obstream& out) override;
  void DebugOut(std::ofstream& out) override;
  void Checksum(ZVCRC32* crc) override;
  void DumpData(uint32_t log) override;

  uint32_t _info = 0;
  uint32_t _targetID = 0;
  int32_t _minDistance = 0;
  int32_t _maxDistance = 0;  // grid cells; 0 = the footprints must touch
  uint32_t _actionID = 0;
  uint32_t _actionPartID = 0;
  ScriptCallEntry _followCallback;  // only its cProcID is called
};

// The follow-path order's waypoint last handed out; false without one
// (and, with a log line, for a unit that is not a vehicle).
bool GetUnitsCurrentDestination(GenUnit* unit, ZVPoint& out);
// The waypoints the unit's follow-path order holds, given or not; 0
// without one (and, with a log line, for a unit that is not a vehicle).
int32_t GetNumWayPoints(GenUnit* unit);

// The follow procedure of a follow-unit order with action: in range it
// starts the repeating action, out of range it stops it; a dead or gone
// target completes the order.
int32_t FollowUnitActionCallback(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order,
                                 int32_t reason);

// Times a blocked unit waits for a unit that will clear before it plans
// around living units: 4.
extern int32_t gWaitLimit;
