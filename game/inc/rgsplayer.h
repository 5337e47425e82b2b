#pragma once
// One player slot of a mission template: whether it takes part, its
// starting gold and crystals, its name, and the forces it owns (indices of
// nodes of the template's force layout, kept in step when a node goes).
// A value. Game logic thread only.
//
// Stored form (no header; little-endian): name (ZVString form), in use
// (LONG; only 1 reads as true), gold, crystals, force count n, n indices
// (LONG each). The reader refuses a count the bytes left cannot hold and
// stops at the first stream error.

#include <cstdint>

#include "rw/tvordvec.h"
#include "zvstring.h"

class ibstream;
class obstream;

class RGSPlayer {
 public:
  RGSPlayer();  // not in use, no gold, crystals or forces, name "none"
  RGSPlayer(const RGSPlayer&) = default;
  RGSPlayer& operator=(const RGSPlayer&) = default;
  virtual ~RGSPlayer();

  const ZVString& GetName() const { return mName; }
  void SetName(const ZVString& name) { mName = name; }
  bool InUse() const { return mInUse; }
  void SetUse(bool inUse) { mInUse = inUse; }
  int32_t GetGold() const { return mGold; }
  void SetGold(int32_t gold) { mGold = gold; }
  // Carried and stored; generation does not use it.
  int32_t GetCrystals() const { return mCrystals; }
  void SetCrystals(int32_t crystals) { mCrystals = crystals; }

  // ---- forces
  void AddForce(int32_t index) { mForces.append(index); }
  int32_t GetNumberOfForces() const { return static_cast<int32_t>(mForces.entries()); }
  void ClearForces() { mForces.clear(); }
  bool Owns(int32_t index) const { return mForces.contains(index); }
  // The force at position 1 .. count-1; any other position gives the first
  // force (0 when the player owns none).
  int32_t GetForceByIndex(int32_t position) const;
  // Removes the first occurrence of index, then lowers every entry above
  // index by one, so the indices follow the layout nodes that move down.
  void DeleteForce(int32_t index);
  // Removes every occurrence; the rest stay as they are.
  void RemoveForceByIndex(int32_t index);

  friend obstream& operator<<(obstream& out, const RGSPlayer& player);
  friend ibstream& operator>>(ibstream& in, RGSPlayer& player);

 private:
  bool mInUse;
  int32_t mGold;
  int32_t mCrystals;
  RWTValOrderedVector<int32_t> mForces;
  ZVString mName;
};

obstream& operator<<(obstream& out, const RGSPlayer& player);
ibstream& operator>>(ibstream& in, RGSPlayer& player);
