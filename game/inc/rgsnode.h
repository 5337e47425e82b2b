#pragma once
// One weighted entry of a generator pattern: the thing chosen (a region
// type, texture, map object, unit type or pattern, by the pattern's use)
// and its weight in a random selection. A value: patterns hold copies.
// No stored form of its own; each derived node writes the fields it keeps.
// Game logic thread only.

#include <cstdint>

class RGSNode {
 public:
  RGSNode();  // "NONE", weight 0
  RGSNode(uint32_t type, int32_t distribution);
  RGSNode(const RGSNode&) = default;
  RGSNode& operator=(const RGSNode&) = default;
  virtual ~RGSNode();

  uint32_t GetType() const { return mType; }
  void SetType(uint32_t type) { mType = type; }
  int32_t GetDistribution() const { return mDistribution; }
  bool SetDistribution(int32_t distribution);

  // "\nNode Id = <type>" to the error log; derived nodes add their line.
  virtual void LogIt();

 protected:
  uint32_t mType;
  int32_t mDistribution;
};
