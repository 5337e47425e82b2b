#pragma once
// One mission: everything the random map generator needs to build a level
// (the force, unit and region pattern sets, the regions, the players, the
// lairs, the map size, the seed, the goal), the eight chart slots that
// generation fills while it runs, and the quest file "*.q" it is kept in.
// A value that owns its sets, lairs, players and charts; it never owns the
// level. Game logic thread only; the read versions it sets are process-wide.
//
// Quest file (little-endian; identifiers are 4 bytes, LONG signed 32-bit):
// a BLKHeaderEx of tag "RGMa", length 0, version "RGMa", sub-blocks 0; then
// the name (8-bit text and NUL), region pattern id, force pattern id, quest
// id, seed, size (x, y), lair count and pairs (key LONG, RGSLairData) in
// ascending key order, player count (8) and pairs (index LONG, RGSPlayer),
// goal, goal value, kind, the region pattern, region, unit pattern and
// force pattern sets, and the release. The reader picks the nested records'
// read versions by the header's version and leaves them set; versions
// "RGM1" to "RGM9" derive the quest id and kind from the name, "RGM1" to
// "RGM7" store no release. It reads into a copy and changes the template
// only when the whole file read; counts it cannot trust are refused.

#include <cstdint>
#include <iosfwd>

#include "rgschart.h"
#include "rgslairdata.h"
#include "rgslayoutpattern.h"
#include "rgsplayer.h"
#include "rgssetofdistpatterns.h"
#include "rgssetoflayoutpatterns.h"
#include "rgssetofregions.h"
#include "rw/tvordvec.h"
#include "zvpoint.h"
#include "zvstring.h"

class GenUnit;
class GS_Level;
class ibstream;
class obstream;
class ZVLibHeader;
class ZVLibOutputHelper;

class RGSMissionTemplate {
 public:
  using LairMap = std::map<uint32_t, RGSLairData>;

  // The version the quest file is written with: "RGMa".
  static const uint32_t versionID;
  static constexpr int32_t kPlayerCount = 8;
  static constexpr int32_t kChartCount = 8;
  // The chart slots, in the order generation fills them.
  enum ChartSlot : int32_t {
    kForceChart,
    kUnitChart,
    kRegionChart,
    kTerrainChart,
    kSurfaceChart,
    kMapObjectChart,
    kLandscapeChart,
    kFractalChart,
  };
  static constexpr uint32_t kFirstRelease = 0x006C6552;         // "Rel" 0
  static constexpr uint32_t kDownloadableRelease = 0x026C6552;  // "Rel" 2

  RGSMissionTemplate();
  // A copy takes every mission field; its chart slots start empty.
  RGSMissionTemplate(const RGSMissionTemplate& other);
  // Empties this template's chart slots without deleting the charts (only
  // done between generations), then copies the mission fields.
  RGSMissionTemplate& operator=(const RGSMissionTemplate& other);
  virtual ~RGSMissionTemplate();

  // Deletes the charts (force, unit, landscape, map-object, terrain,
  // surface, region, fractal), empties the slots, forgets the level.
  void Clear();

  // ---- properties
  bool IsFreestyleTemplate() const { return mKind == 1; }
  bool IsDownloadable() const { return mRelease == kDownloadableRelease; }
  // 1 and "Template is valid", or 0 and why not: "No Force pattern",
  // "Bad map size" (not square, or not a power of two from 64 to 1024),
  // "No Region pattern" (id "NONE", not held, or a pattern with no nodes).
  int32_t Validate(ZVString& message);
  // Scales the maximum objects by the map's width: 128 quarters it, 512
  // and 1024 multiply by 4 and 8; other widths leave it.
  void AdjustMaxObjects();

  uint32_t GetRelease() const { return mRelease; }
  void SetRelease(uint32_t release) { mRelease = release; }
  uint32_t GetRegionPatternID() const { return mRegionPatternID; }
  void SetRegionPatternID(uint32_t id) { mRegionPatternID = id; }
  uint32_t GetForcePatternID() const { return mForcePatternID; }
  // Sets the id; 1 when the force pattern set holds it, else 0.
  int32_t SetForcePatternID(uint32_t id);
  uint32_t GetQuestID() const { return mQuestID; }
  void SetQuestID(uint32_t id) { mQuestID = id; }
  int32_t GetKind() const { return mKind; }
  void SetKind(int32_t kind) { mKind = kind; }
  int32_t GetSeed() const { return mSeed; }
  // Stores the seed and reseeds RGSRnd() with it.
  void SetSeed(int32_t seed);
  const LongPoint& GetSize() const { return mSize; }
  void SetSize(const LongPoint& size) { mSize = size; }
  const ZVString& GetName() const { return mName; }
  void SetName(const ZVString& name) { mName = name; }
  int32_t GetGoal() const { return mGoal; }
  void SetGoal(int32_t goal) { mGoal = goal; }
  int32_t GetGoalValue() const { return mGoalValue; }
  void SetGoalValue(int32_t value) { mGoalValue = value; }
  int32_t GetFractalValue() const { return mFractalValue; }
  void SetFractalValue(int32_t value) { mFractalValue = value; }
  int32_t GetMaxObjects() const { return mMaxObjects; }
  void SetMaxObjects(int32_t value) { mMaxObjects = value; }
  GS_Level* GetLevel() const { return mLevel; }
  void SetLevel(GS_Level* level) { mLevel = level; }
  RGSLayoutPattern& GetFreestyleForceLayout() { return mFreestyleForces; }
  const RGSLayoutPattern& GetFreestyleForceLayout() const { return mFreestyleForces; }

  // The chart in a slot (none when empty); SetChart hands the chart over,
  // deleting the one the slot held.
  RGSChart* GetChart(ChartSlot slot) const { return mCharts[slot]; }
  void SetChart(ChartSlot slot, RGSChart* chart);

  // ---- players and lairs (player indices 0 to 7; callers keep to them)
  RGSPlayer& GetPlayer(int32_t index) { return mPlayers[index]; }
  const RGSPlayer& GetPlayer(int32_t index) const { return mPlayers[index]; }
  void SetPlayer(int32_t index, const RGSPlayer& player) { mPlayers[index] = player; }
  bool IsPlayerInUse(int32_t index) const { return mPlayers[index].InUse(); }
  int32_t HowManyPlayers() const;
  // The lowest player owning that force node, or -1.
  int32_t GetOwner(int32_t forceIndex) const;
  bool IsLair(uint32_t key) const { return mLairs.count(key) != 0; }
  LairMap& GetLairs() { return mLairs; }
  const LairMap& GetLairs() const { return mLairs; }

  // ---- pattern sets
  RGSLayoutPattern& GetForcePattern() { return mForcePatterns.GetPattern(mForcePatternID); }
  RGSLayoutPattern& GetForcePattern(uint32_t id) { return mForcePatterns.GetPattern(id); }
  RGSLayoutPattern& GetForcePatternByIndex(int32_t index) { return mForcePatterns.GetPatternByIndex(index); }
  int32_t GetForcePatternByIndexConst(int32_t index, RGSLayoutPattern& out) const {
    return mForcePatterns.GetPatternByIndexConst(index, out);
  }
  // The first pattern, by index, whose id is that id; none when absent.
  RGSLayoutPattern* GetForcePatternIDSearch(uint32_t id);
  int32_t GetNumberOfForces() const { return mForcePatterns.GetSize(); }
  RGSSetOfLayoutPatterns& GetForcePatterns() { return mForcePatterns; }
  const RGSSetOfLayoutPatterns& GetForcePatterns() const { return mForcePatterns; }

  // A type without a unit pattern gives the set's shared fallback pattern
  // ("NoNameFound", no nodes).
  RGSLayoutPattern& GetUnitPattern(uint32_t id);
  RGSLayoutPattern& GetUnitPatternByIndex(int32_t index) { return mUnitPatterns.GetPatternByIndex(index); }
  int32_t GetNumberOfUnits() const { return mUnitPatterns.GetSize(); }
  RGSSetOfLayoutPatterns& GetUnitPatterns() { return mUnitPatterns; }
  const RGSSetOfLayoutPatterns& GetUnitPatterns() const { return mUnitPatterns; }

  RGSDistributionPattern& GetRegionPattern() { return mRegionPatterns.GetPattern(mRegionPatternID); }
  RGSDistributionPattern& GetRegionPattern(uint32_t id) { return mRegionPatterns.GetPattern(id); }
  RGSDistributionPattern& GetRegionPatternByIndex(int32_t index) { return mRegionPatterns.GetPatternByIndex(index); }
  int32_t GetRegionPatternByIndexConst(int32_t index, RGSDistributionPattern& out) const {
    return mRegionPatterns.GetPatternByIndexConst(index, out);
  }
  RGSDistributionPattern* GetRegionPatternIDSearch(uint32_t id);
  int32_t GetNumberOfRegionPatterns() { return mRegionPatterns.GetSize(); }
  int32_t GetNumberOfRegionPatterns() const { return mRegionPatterns.GetSize(); }
  int32_t AddRegionPattern(uint32_t id, RGSDistributionPattern& pattern);
  RGSSetOfDistPatterns& GetRegionPatterns() { return mRegionPatterns; }
  const RGSSetOfDistPatterns& GetRegionPatterns() const { return mRegionPatterns; }

  RGSRegion& GetRegion(uint32_t id) { return mRegions.GetRegion(id); }
  RGSRegion& GetRegionByIndex(int32_t index) { return mRegions.GetRegionByIndex(index); }
  int32_t GetNumberOfRegions() const { return mRegions.GetSize(); }
  int32_t AddRegion(uint32_t id, RGSRegion& region);
  RGSSetOfRegions& GetRegions() { return mRegions; }
  const RGSSetOfRegions& GetRegions() const { return mRegions; }

  // ---- generation
  // Runs the charts, creates the level and fills it; the caller owns the
  // level, which the template keeps a reference to. None when the template
  // does not validate (its message is shown), when there is no constant
  // set, or when a chart reports an error. Draws from RGSRnd() (never
  // reseeded here) and, for the texture variation, from GLRnd().
  GS_Level* GenerateRandomMap();
  // The steps of filling the current level from the current charts.
  void FillLevel();
  void ProcessPlayers();
  void ProcessOffMapLairs();
  void ProcessMap();
  void ProcessSurfaceAndMapObjects();
  void ProcessUnits();
  // The point moved at random by up to 50 world units each way, kept on
  // the map of the template's size.
  ZVPoint TweakPos(const ZVPoint& p);
  // GS_Editor_SetupUnit, then the unit's CommonSetup with the first value
  // of its construction data and the setup flag.
  void SetupGeneratedUnit(GenUnit* unit, uint32_t type, int32_t setupFlag);

  // ---- label imports of a free-style template: each pattern's text from
  // the open libraries' string tables ("FNTX" names, "FDTX" descriptions
  // of the force patterns, "LNTX" names of the region patterns).
  void UnserializeForceNames();
  void UnserializeForceDescs();
  void UnserializeRegionPatternNames();

  // ---- editing
  // The first force node after start whose unit pattern is a palace
  // (pattern type 1); the number of force nodes when none is.
  int32_t GetNextPalace(int32_t start);
  void RemoveUnitPattern(uint32_t type);
  void RemoveForceFromPlayers(int32_t force);
  void RemoveForceFromLairs(int32_t force);
  void RemoveUnit(uint32_t type, int32_t unit);
  RWTValOrderedVector<ZVString> GetDepUnits(uint32_t type);
  RWTValOrderedVector<ZVString> GetDepRegions(uint32_t region);
  void LogIt();

  // ---- library and path forms, label exports
  int32_t Serialize(ZVLibOutputHelper& helper) const;
  int32_t Serialize(obstream& out, uint32_t id) const;
  int32_t Unserialize(uint32_t id, ZVLibHeader* library);
  int32_t UnserializeFromVRK(const char* path);
  int32_t Serialize(const char* path) const;
  // 0 when the file cannot be opened or read whole (the template stays as
  // it was).
  int32_t Unserialize(const char* path);
  // The folder the label exports write into; empty (the start value) is
  // the home folder. Process-wide; the quest-file writer uses it too.
  static void SetLabelFolder(const ZVString& folder);
  static const ZVString& GetLabelFolder();
  void SerializeForceNames() const;
  void SerializeForceDescs() const;
  void SerializeRegionPatternNames() const;

  friend obstream& operator<<(obstream& out, const RGSMissionTemplate& mission);
  friend ibstream& operator>>(ibstream& in, RGSMissionTemplate& mission);

 private:
  void CopyMission(const RGSMissionTemplate& other);
  void ForgetCharts();

  uint32_t mRelease;
  uint32_t mRegionPatternID;
  uint32_t mForcePatternID;
  uint32_t mQuestID;
  int32_t mKind;
  RGSChart* mCharts[kChartCount];
  RGSSetOfLayoutPatterns mForcePatterns;
  RGSSetOfLayoutPatterns mUnitPatterns;
  RGSSetOfDistPatterns mRegionPatterns;
  RGSSetOfRegions mRegions;
  GS_Level* mLevel;
  int32_t mSeed;
  LongPoint mSize;
  ZVString mName;
  LairMap mLairs;
  RWTValOrderedVector<RGSPlayer> mPlayers;
  int32_t mGoal;
  int32_t mGoalValue;
  int32_t mFractalValue;
  int32_t mMaxObjects;
  RGSLayoutPattern mFreestyleForces;
};

// The quest file. The reader's errors are the stream's (kBStreamErrEOF for
// data cut short, kGSRecordBadValue for a player index outside 0-7 or a
// negative count); on any error the template is left as it was.
obstream& operator<<(obstream& out, const RGSMissionTemplate& mission);
ibstream& operator>>(ibstream& in, RGSMissionTemplate& mission);
// Over standard streams: a binary stream laid over the given one, which is
// marked failed on an error.
std::ostream& operator<<(std::ostream& out, const RGSMissionTemplate& mission);
std::istream& operator>>(std::istream& in, RGSMissionTemplate& mission);

// A quest's texts: id, name and the two descriptions.
class RGSMissionText {
 public:
  RGSMissionText();  // id "NONE", name "none", empty descriptions
  RGSMissionText(const RGSMissionText&) = default;
  RGSMissionText& operator=(const RGSMissionText&) = default;
  virtual ~RGSMissionText();

  uint32_t GetID() const { return mID; }
  const ZVString& GetName() const { return mName; }
  const ZVString& GetShortDesc() const { return mShortDesc; }
  const ZVString& GetLongDesc() const { return mLongDesc; }
  // Stores the name; the id is the quest the name stands for
  // (QuestData::ConvertFromShortName), or ConvertToZVID of it when that
  // gives "NONE".
  void SetName(const ZVString& name);
  void SetShortDesc(const ZVString& text) { mShortDesc = text; }
  void SetLongDesc(const ZVString& text) { mLongDesc = text; }

  // A text of exactly four characters as an identifier (ZVString::toZVID);
  // any other length gives "NONE".
  static uint32_t ConvertToZVID(const ZVString& text);

 private:
  uint32_t mID;
  ZVString mName;
  ZVString mShortDesc;
  ZVString mLongDesc;
};

// The process-wide template, made on first use; RGSMission_DeleteInstance
// deletes it (at the game's shut-down) when it exists.
RGSMissionTemplate& RGSMission();
void RGSMission_DeleteInstance();
