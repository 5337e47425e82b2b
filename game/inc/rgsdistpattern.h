#pragma once
// A weighted list of distribution nodes from which the generator draws: the
// region types of a region pattern, the textures of a terrain or surface
// pattern, the map objects of a landscape pattern, the monsters of a lair.
// A value that owns its nodes; sets, templates and charts each work on
// their own copy, so AdjustDist and the removals change only that copy.
// Game logic thread only.
//
// Every selection draws exactly once from the shared stream RGSRnd(): the
// count and order of draws decide the generated map, so the rules below
// must not change even where they look odd.
//
// Stored form (no header; little-endian): ID (identifier), name (ZVString
// form), free setup flag, multiplayer flag (LONG 1 or 0), node count N
// (LONG), then N RGSDistNode records in list order. The pattern type and
// the description are not stored; the reader sets the description to the
// name and keeps the pattern type. One form for every versionID so far.

#include <cstdint>

#include "rgsdistnode.h"
#include "rgspattern.h"
#include "rw/tvordvec.h"

class ibstream;
class obstream;
struct RGSCell;

class RGSDistributionPattern : public RGSPattern {
 public:
  // Process-wide read version of the stored form; "RGC1" at start-up.
  static uint32_t versionID;
  static const uint32_t kStartVersionID;
  static void ResetVersionID();

  RGSDistributionPattern();
  RGSDistributionPattern(const RGSDistributionPattern&) = default;
  RGSDistributionPattern& operator=(const RGSDistributionPattern&) = default;
  ~RGSDistributionPattern() override;

  // ---- nodes
  bool AddNode(const RGSDistNode& node);  // appends a copy; true
  // Refuses 0 (the first node is never removed this way) and indices at or
  // past the end.
  bool RemoveNode(int32_t index);
  bool RemoveNodesOfType(uint32_t type);  // true when any was removed
  bool Contains(uint32_t type) const;
  void ClearNodes() { mNodes.clear(); }
  int32_t GetSize() const { return static_cast<int32_t>(mNodes.entries()); }
  bool IsEmpty() const override { return mNodes.isEmpty(); }
  // An empty pattern gives the shared default node; otherwise an index
  // outside [0, size) is a programming fault (std::out_of_range).
  const RGSDistNode& GetNode(int32_t index) const;
  // An index at or past the end gives a second shared default node; a
  // negative one throws std::out_of_range.
  const RGSDistNode& operator[](int32_t index) const;

  // ---- weighted selection (one draw each, see the source)
  const RGSDistNode& MakeRandomSelection() const;
  int32_t MakeRandomIndexSelection() const;

  // The node's share of the total weight in whole percent; 0 for an index
  // outside the list or a node of weight 0.
  int32_t CalculateDistributionPercentage(int32_t index) const;
  // Adds the second node's frequency to its weight when the cell holds the
  // second node's type. False when it did not, or with fewer than two nodes.
  bool AdjustDist(const RGSCell& cell);

  void LogIt() override;

  friend obstream& operator<<(obstream& out, const RGSDistributionPattern& pattern);
  friend ibstream& operator>>(ibstream& in, RGSDistributionPattern& pattern);

 private:
  RWTValOrderedVector<RGSDistNode> mNodes;
};

// The stored form; errors are the stream's (GetError). The reader stops at
// the first error and refuses a node count that the bytes left in the
// stream cannot hold, so it never appends nodes that are not there; a
// negative count is kGSRecordBadValue.
obstream& operator<<(obstream& out, const RGSDistributionPattern& pattern);
ibstream& operator>>(ibstream& in, RGSDistributionPattern& pattern);
