#pragma once
// The generator's constant set for one data release: fractal settings, the
// surface, terrain, map-object and landscape distribution patterns, five
// pattern-value records and an object limit. A value; copies are whole.
// Game logic thread only.
//
// Start-up reads every "*.rgs" file of the local data folder into the
// class-wide list (FillList); a generation copies the entry of its
// template's release into the current set, RGSConstant(). The list lives
// until the process ends; the current set until RGSConstant_DeleteInstance.
//
// Constant file form (little-endian, no padding): BLKHeaderEx (tag and
// version "RGCB", data length 0, never rewritten, sub-block count 0),
// release, max objects, pattern values of types 0..4, then the surface,
// terrain, map-object and landscape pattern sets and the fractal settings
// in their stream forms. Older versions lack the release ("RGCA", "RGC9"),
// also the max objects ("RGC3".."RGC8"), and before "RGC3" hold nine
// pattern-value records. A field a version lacks keeps the value the set
// had, which is how FillList's one working set hands the release of one
// file on to the next older file.
//
// Library form: one resource library per set, types "RgCN" (the header
// record), "RgPV" (pattern values 0..4), "RgDS", "RgDT", "RgDO", "RgDL"
// and "RgFS" (one entry per element, keyed by the element's key).
//
// Readers never trust what they read: a count is bounded by the bytes left
// and reading stops at the first stream error. The file readers read into
// a copy and keep the set unchanged when the data cannot be read.

#include <cstdint>
#include <iosfwd>

#include "rgspatternvalues.h"
#include "rgssetofdistpatterns.h"
#include "rgssetoffractalsettings.h"
#include "rw/tvordvec.h"
#include "zvstring.h"

class ibstream;
class obstream;
class ZVLibHeader;
class ZVLibOutputHelper;

class RGSConstantSupport {
 public:
  static constexpr int32_t kPatternValueTypes = 5;

  // ---- the class-wide list
  // Every set read at start-up, in the order read.
  static RWTValOrderedVector<RGSConstantSupport> _constantsList;
  // The folder the list was filled from (the local data folder).
  static ZVString _directory;
  // The version the writers put into a set's header: "RGCB".
  static const uint32_t versionID;

  // Appends one set per readable "*.rgs" file of the folder, in the order
  // the file search gives; answers the number appended.
  static int32_t FillList(const ZVString& folder);
  // The index of the first set of the release, or -1.
  static int32_t GetConstantsByRelease(uint32_t release);

  // ---- construction
  RGSConstantSupport();  // release number 0, no objects, empty sets
  RGSConstantSupport(const RGSConstantSupport&) = default;
  RGSConstantSupport& operator=(const RGSConstantSupport&) = default;
  ~RGSConstantSupport();

  // ---- limits and release
  int32_t GetMaxObjects() const { return mMaxObjects; }
  void SetMaxObjects(int32_t maxObjects) { mMaxObjects = maxObjects; }
  uint32_t GetRelease() const { return mRelease; }
  void SetRelease(uint32_t release) { mRelease = release; }

  // Types 0..4; any other type gives type 0.
  RGSPatternValues& GetPatternValueByType(int32_t type);
  // Types 0..4: copies and answers 1; any other type: 0, nothing changes.
  int32_t SetPatternValueByType(int32_t type, const RGSPatternValues& values);

  // ---- fractal settings
  RGSSetOfFractalSettings& GetSetOfFractals() { return mFractals; }
  void SetSetOfFractals(const RGSSetOfFractalSettings& set) { mFractals = set; }
  // A keyed get adds a default element for an absent key.
  RGSFractalSettings& GetFractalSetting(uint32_t id);
  RGSFractalSettings& GetFractalSettingByIndex(int32_t index);
  int32_t GetNumberOfFractals() const;
  int32_t AddFractalSettings(RGSFractalSettings& settings);  // 1

  // ---- distribution patterns (keyed gets add a default pattern)
  RGSSetOfDistPatterns& GetLandscapePatterns() { return mLandscapes; }
  void SetLandscapePatterns(const RGSSetOfDistPatterns& set) { mLandscapes = set; }
  RGSDistributionPattern& GetLandscapePattern(uint32_t id);
  RGSDistributionPattern& GetLandscapePatternByIndex(int32_t index);
  int32_t GetNumberOfLandscapes() const;
  // The first landscape pattern in index order whose own identifier is
  // the given one, or null; never adds.
  RGSDistributionPattern* GetLandscapePatternIDSearch(uint32_t id);

  RGSSetOfDistPatterns& GetMobjectPatterns() { return mMobjects; }
  void SetMobjectPatterns(const RGSSetOfDistPatterns& set) { mMobjects = set; }
  RGSDistributionPattern& GetMobjectPattern(uint32_t id);
  RGSDistributionPattern& GetMobjectPatternByIndex(int32_t index);
  int32_t GetNumberOfMobjects() const;

  RGSSetOfDistPatterns& GetSurfacePatterns() { return mSurfaces; }
  void SetSurfacePatterns(const RGSSetOfDistPatterns& set) { mSurfaces = set; }
  RGSDistributionPattern& GetSurfacePattern(uint32_t id);
  RGSDistributionPattern& GetSurfacePatternByIndex(int32_t index);
  int32_t GetNumberOfSurfaces() const;
  // Files the pattern under its own identifier; the id plays no part. 1.
  int32_t AddSurfacePattern(uint32_t id, RGSDistributionPattern& pattern);

  RGSSetOfDistPatterns& GetTerrainPatterns() { return mTerrains; }
  void SetTerrainPatterns(const RGSSetOfDistPatterns& set) { mTerrains = set; }
  RGSDistributionPattern& GetTerrainPattern(uint32_t id);
  RGSDistributionPattern& GetTerrainPatternByIndex(int32_t index);
  int32_t GetNumberOfTerrains() const;
  int32_t AddTerrainPattern(uint32_t id, RGSDistributionPattern& pattern);  // as above

  // ---- dependents: texts naming the pattern nodes that use an identifier
  // Terrain pattern nodes whose type is the surface.
  RWTValOrderedVector<ZVString> GetDepSurfaces(uint32_t id);
  // Landscape pattern nodes whose type is the map object.
  RWTValOrderedVector<ZVString> GetDepMobjects(uint32_t id);
  // Nothing reports these uses yet: always empty.
  RWTValOrderedVector<ZVString> GetDepFractals(uint32_t id);
  RWTValOrderedVector<ZVString> GetDepTerrains(uint32_t id);
  RWTValOrderedVector<ZVString> GetDepLandscapes(uint32_t id);

  void LogIt();

  // ---- constant file form
  // 1 written, 0 when the file cannot be created.
  int32_t Serialize(const ZVString& path);
  // 1 read; 0 when the file cannot be opened or read (the set unchanged).
  int32_t Unserialize(const char* path);
  // The form itself; 0 or the stream's error. The reader leaves the set
  // unchanged on any error.
  int32_t Write(obstream& out) const;
  int32_t Read(ibstream& in);

  // ---- library form
  int32_t Serialize(obstream& out);  // 1 when the stream has no error
  int32_t SerializeHeader(ZVLibOutputHelper& helper, uint32_t id);
  int32_t SerializePatternValues(ZVLibOutputHelper& helper);
  // 1 read; 0 without an "RgCN" entry (nothing read), or when an entry
  // could not be read whole (the other parts are read all the same).
  int32_t Unserialize(ZVLibHeader* library);
  // A missing entry keeps its type's record; 0 when one could not be read.
  int32_t UnserializePatternValues(ZVLibHeader* library);
  // Unserialize's answer; 0 when the library does not open.
  int32_t UnserializeFromVRK(const char* path);

 private:
  // Sets the nested records' read versions for a file of this version.
  static void SetReadVersions(uint32_t fileVersion);

  int32_t mMaxObjects;
  uint32_t mRelease;
  RGSSetOfFractalSettings mFractals;
  RGSSetOfDistPatterns mLandscapes;
  RGSSetOfDistPatterns mMobjects;
  RGSSetOfDistPatterns mSurfaces;
  RGSSetOfDistPatterns mTerrains;
  RGSPatternValues mPatternValues[kPatternValueTypes];
};

// The constant file form over a standard stream; a failed read sets the
// stream's failbit.
std::ostream& operator<<(std::ostream& out, const RGSConstantSupport& set);
std::istream& operator>>(std::istream& in, RGSConstantSupport& set);

// The current constant set, made on first use.
RGSConstantSupport& RGSConstant();
void RGSConstant_DeleteInstance();
