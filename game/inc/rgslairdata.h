#pragma once
// The settings of one monster lair: hit points, spawn values, the monsters
// it spawns (a distribution pattern of unit types) and its special unit
// types. Templates and layout patterns keep copies by lair key; generation
// registers one per lair unit it places in the process-wide lair registry,
// under the unit's identifier, where the spawning script functions and the
// saved game find it. Game logic thread only; the registry and versionID
// are process-wide and unguarded.
//
// Stored form (no header; little-endian), written as "RGC3": hit points,
// base spawn rate, dispersion, reserved value, history modifier (LONG),
// monster pattern (distribution pattern form), special unit count m (LONG),
// m unit types (identifiers). The reader follows the class-wide versionID:
// "RGC2" stops after the monster pattern; any other but "RGC3" also skips
// the history modifier. Fields a layout lacks keep the target's values. A
// count the bytes left cannot hold is refused; reading stops at the first
// stream error.
//
// Registry save record: entry count (LONG), then per entry in ascending
// identifier order the unit identifier and the lair in its "RGC3" form.

#include <cstdint>

#include "rgsdistpattern.h"
#include "rw/tvordvec.h"

class ibstream;
class obstream;

class RGSLairData {
 public:
  // Process-wide read version of the stored form; "RGC2" at start-up. The
  // quest-file and constant-set readers set it before they read lairs.
  static uint32_t versionID;
  static const uint32_t kStartVersionID;
  static void ResetVersionID();

  RGSLairData();  // all values 0, no monsters, no special units
  RGSLairData(const RGSLairData&) = default;
  RGSLairData& operator=(const RGSLairData&) = default;
  ~RGSLairData();

  int32_t GetHitPoints() const { return mHitPoints; }
  void SetHitPoints(int32_t v) { mHitPoints = v; }
  int32_t GetBaseSpawnRate() const { return mBaseSpawnRate; }
  void SetBaseSpawnRate(int32_t v) { mBaseSpawnRate = v; }
  int32_t GetDispersion() const { return mDispersion; }
  void SetDispersion(int32_t v) { mDispersion = v; }
  // Copied and stored; nothing interprets it.
  int32_t GetReserved() const { return mReserved; }
  void SetReserved(int32_t v) { mReserved = v; }
  int32_t GetHistoryModifier() const { return mHistoryModifier; }
  void SetHistoryModifier(int32_t v) { mHistoryModifier = v; }

  // ---- monsters and special units
  // Appends a node of that type and weight (frequency and fragmentation 0,
  // overlay on, artifice override 0).
  void AddMonster(uint32_t type, int32_t weight);
  void ClearMonsters() { mMonsters.ClearNodes(); }
  const RGSDistributionPattern& GetMonsterPattern() const { return mMonsters; }
  const RWTValVector<uint32_t>& GetSpecialUnits() const { return mSpecialUnits; }
  void AddSpecialUnit(uint32_t type) { mSpecialUnits.append(type); }
  // One weighted draw from the monsters: their type, with *artifice set to
  // the node's artifice override. "NONE" and no draw when there are none
  // (the caller then spawns its own type).
  uint32_t Spawn(int32_t* artifice) const;

  // ---- the registry
  // The registered record; a new identifier gets a default one first.
  static RGSLairData& GetLair(uint32_t unitId);
  // Registers a copy unless the identifier already has a record.
  static void SetLair(uint32_t unitId, const RGSLairData& data);
  static void ClearLairs();
  static int32_t LairCount();
  // The save record; both return the stream's error code. Unserialize
  // empties the registry first, reads every lair in the newest layout
  // (whatever versions the file readers left set, which it restores), and
  // keeps the later record of a repeated identifier. A negative count is a
  // bad value, one the bytes left cannot hold an early end; entries read
  // whole before an error stay registered.
  static int32_t Serialize(obstream& out);
  static int32_t Unserialize(ibstream& in);

  friend obstream& operator<<(obstream& out, const RGSLairData& lair);
  friend ibstream& operator>>(ibstream& in, RGSLairData& lair);

 private:
  int32_t mHitPoints;
  int32_t mBaseSpawnRate;
  int32_t mDispersion;
  int32_t mReserved;
  int32_t mHistoryModifier;
  RGSDistributionPattern mMonsters;
  RWTValVector<uint32_t> mSpecialUnits;
};

obstream& operator<<(obstream& out, const RGSLairData& lair);
ibstream& operator>>(ibstream& in, RGSLairData& lair);
