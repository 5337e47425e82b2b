#pragma once
// A layout pattern says where things stand: a force pattern lists the units
// and unit groups of a force, a unit pattern the units of one group, each
// node with the location codes at which it may stand. Beside its nodes it
// carries the region type its force occupies, the unit chart's resolution,
// the lairs of its nodes and values that are only stored. A value that owns
// its nodes and lairs; sets, templates and charts each hold their copy.
// Game logic thread only.
//
// A lair key is the node's index times 1000 plus the index of the entry
// within the unit pattern of the node's type; RemoveNode and Merge with a
// mission template keep the keys in step with the nodes.
//
// Stored form (no header; little-endian; LONG a signed 32-bit value,
// booleans LONG 1 or 0), newest version "RGC8":
//    1 ID (identifier)           2 name (ZVString form)
//    3 terrain override          4 pattern type
//    5 region ID (identifier)    6 resolution
//    7 node count N              8 N RGSLayoutNode records
//    9 lair count M             10 M pairs: key (LONG), RGSLairData record,
//                                  in ascending unsigned key order
//   11 size restriction                              ("RGC5" and later)
//   12-14 difficulty money, time, kill-all            ("RGC6" and later)
//   15-18 single-, two-, three-, four-player flags    ("RGC6" and later)
//   19 no random                                      ("RGC8" and later)
// The writer writes all nineteen. The reader follows the class-wide
// versionID, which the reader of the enclosing quest or constant file sets:
// the description becomes the name; the pattern type goes through
// SetPatternType; a boolean is true only for a stored 1; before "RGC5" the
// size restriction becomes 3; other fields a version lacks keep the
// target's values. Of two lairs under one key the later wins. Counts that
// the bytes left cannot hold are refused, and reading stops at the first
// stream error.

#include <cstdint>
#include <map>

#include "rgslairdata.h"
#include "rgslayoutnode.h"
#include "rgspattern.h"
#include "rw/tvordvec.h"

class ibstream;
class obstream;
class RGSMissionTemplate;

// The lair key of entry `entry` of node `node` (see above).
inline uint32_t RGSLairKey(int32_t node, int32_t entry) {
  return static_cast<uint32_t>(node) * 1000u + static_cast<uint32_t>(entry);
}

class RGSLayoutPattern : public RGSPattern {
 public:
  // Lair settings by lair key, in the key's unsigned order.
  using LairMap = std::map<uint32_t, RGSLairData>;

  // Process-wide read version of the stored form; "RGC8" at start-up.
  static uint32_t versionID;
  static const uint32_t kStartVersionID;
  static void ResetVersionID();

  RGSLayoutPattern();
  RGSLayoutPattern(const RGSLayoutPattern&) = default;
  RGSLayoutPattern& operator=(const RGSLayoutPattern&) = default;
  ~RGSLayoutPattern() override;

  // ---- nodes
  // An index outside [0, size) is a programming fault (std::out_of_range).
  const RGSLayoutNode& operator[](int32_t index) const;
  RGSLayoutNode& GetNode(int32_t index);
  const RGSLayoutNode& GetNode(int32_t index) const;
  int32_t GetSize() const { return static_cast<int32_t>(mNodes.entries()); }
  bool IsEmpty() const override { return mNodes.isEmpty(); }
  bool AddNode(const RGSLayoutNode& node);  // appends a copy; true
  // The distribution patterns' rule: one draw from RGSRnd(), the first node
  // whose running weight reaches it; an empty pattern still draws and
  // answers a shared "NONE" node.
  const RGSLayoutNode& MakeRandomSelection() const;

  // Removes the node at the index; with a template it also drops that
  // node's lairs and moves the lairs of the later nodes down one node.
  // False, and nothing changes, for an index outside the list.
  bool RemoveNode(RGSMissionTemplate* mission, int32_t index);
  // Appends the other pattern's nodes and, with a template, their lairs
  // under their new keys. Without a template nothing changes.
  void Merge(RGSMissionTemplate* mission, const RGSLayoutPattern& other);
  // Removes every node whose type is no known unit type; true when none
  // had to go.
  bool Validate();

  // ---- values
  int32_t GetResolution() const { return mResolution; }
  void SetResolution(int32_t resolution) { mResolution = resolution; }
  uint32_t GetRegionID() const { return mRegionID; }
  void SetRegionID(uint32_t id) { mRegionID = id; }
  bool GetTerrainOverride() const { return mTerrainOverride; }
  void SetTerrainOverride(bool on) { mTerrainOverride = on; }
  LairMap& GetLairs() { return mLairs; }
  const LairMap& GetLairs() const { return mLairs; }
  void SetLairs(const LairMap& lairs) { mLairs = lairs; }
  // The values below are stored and copied; no generation step reads them.
  int32_t GetSizeRestriction() const { return mSizeRestriction; }
  void SetSizeRestriction(int32_t value) { mSizeRestriction = value; }
  bool GetSinglePlayer() const { return mSinglePlayer; }
  void SetSinglePlayer(bool on) { mSinglePlayer = on; }
  bool GetTwoPlayer() const { return mTwoPlayer; }
  void SetTwoPlayer(bool on) { mTwoPlayer = on; }
  bool GetThreePlayer() const { return mThreePlayer; }
  void SetThreePlayer(bool on) { mThreePlayer = on; }
  bool GetFourPlayer() const { return mFourPlayer; }
  void SetFourPlayer(bool on) { mFourPlayer = on; }
  int32_t GetDiffMoney() const { return mDiffMoney; }
  void SetDiffMoney(int32_t value) { mDiffMoney = value; }
  int32_t GetDiffTime() const { return mDiffTime; }
  void SetDiffTime(int32_t value) { mDiffTime = value; }
  int32_t GetDiffKillAll() const { return mDiffKillAll; }
  void SetDiffKillAll(int32_t value) { mDiffKillAll = value; }
  bool GetNoRandom() const { return mNoRandom; }
  void SetNoRandom(bool on) { mNoRandom = on; }

  // The pattern line, then " type:Layout size: <node count>".
  void LogIt() override;

  friend obstream& operator<<(obstream& out, const RGSLayoutPattern& pattern);
  friend ibstream& operator>>(ibstream& in, RGSLayoutPattern& pattern);

 private:
  bool mTerrainOverride;
  bool mNoRandom;
  RWTValOrderedVector<RGSLayoutNode> mNodes;
  int32_t mResolution;
  uint32_t mRegionID;
  LairMap mLairs;
  int32_t mSizeRestriction;
  bool mSinglePlayer;
  bool mTwoPlayer;
  bool mThreePlayer;
  bool mFourPlayer;
  int32_t mDiffMoney;
  int32_t mDiffTime;
  int32_t mDiffKillAll;
};

// The stored form; errors are the stream's (GetError), or
// kGSRecordBadValue for a negative count.
obstream& operator<<(obstream& out, const RGSLayoutPattern& pattern);
ibstream& operator>>(ibstream& in, RGSLayoutPattern& pattern);
