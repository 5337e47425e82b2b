#pragma once
// One kind of land the region chart grows: the key its region pattern
// nodes name, and the patterns (terrain, landscape) and fractal settings
// that fill and shape it. A value kept in the template's keyed region set.
// Game logic thread only.
//
// Stored form (no header; little-endian): region type (identifier), name
// (ZVString form), landscape pattern, terrain pattern, fractal settings
// (identifiers), region distribution, reserved value (LONG).

#include <cstdint>

#include "zvstring.h"

class ibstream;
class obstream;

class RGSRegion {
 public:
  RGSRegion();  // "NONE" everywhere, name "none", values 0
  RGSRegion(uint32_t regionType, const ZVString& name, int32_t regionDist, int32_t reserved, uint32_t terrainPattern,
            uint32_t landscapePattern, uint32_t fractalSettings);
  RGSRegion(const RGSRegion&) = default;
  RGSRegion& operator=(const RGSRegion&) = default;

  uint32_t GetRegionType() const { return mRegionType; }
  void SetRegionType(uint32_t type) { mRegionType = type; }
  const ZVString& GetName() const { return mName; }
  bool SetName(const ZVString& name);
  uint32_t GetRegionLandscapePattern() const { return mLandscapePattern; }
  void SetRegionLandscapePattern(uint32_t id) { mLandscapePattern = id; }
  uint32_t GetRegionTerrainPattern() const { return mTerrainPattern; }
  void SetRegionTerrainPattern(uint32_t id) { mTerrainPattern = id; }
  uint32_t GetRegionFractalSettings() const { return mFractalSettings; }
  void SetRegionFractalSettings(uint32_t id) { mFractalSettings = id; }
  int32_t GetRegionDist() const { return mRegionDist; }
  void SetRegionDist(int32_t dist) { mRegionDist = dist; }
  // Set only by the value constructor; stored and copied, read by nothing.
  int32_t GetReserved() const { return mReserved; }

  void LogIt();

  friend obstream& operator<<(obstream& out, const RGSRegion& region);
  friend ibstream& operator>>(ibstream& in, RGSRegion& region);

 private:
  uint32_t mRegionType;
  ZVString mName;
  uint32_t mLandscapePattern;
  uint32_t mTerrainPattern;
  uint32_t mFractalSettings;
  int32_t mRegionDist;  // stored and copied; no generation step reads it
  int32_t mReserved;
};

// The stored form; errors are the stream's (GetError).
obstream& operator<<(obstream& out, const RGSRegion& region);
ibstream& operator>>(ibstream& in, RGSRegion& region);
