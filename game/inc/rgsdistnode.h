#pragma once
// One entry of a distribution pattern: the RGSNode type and weight plus
// how the charts split a chosen entry (fragmentation), what AdjustDist adds
// to its weight per matching neighbour (frequency), the overlay flag the
// map-object chart hands on, and an artifice override that is only stored.
// A value. Game logic thread only.
//
// Stored form (no header; little-endian): type (identifier), distribution,
// fragmentation, frequency, overlay (1 or 0), artifice override, each a
// LONG. The writer always writes all six. The reader follows the class-wide
// versionID, which the reader of the enclosing quest or constant file sets
// from its own version: "RGC3" reads all six, "RGC2" the first five, any
// other the first four; fields a version lacks keep the target's values.

#include <cstdint>

#include "rgsnode.h"

class ibstream;
class obstream;

class RGSDistNode : public RGSNode {
 public:
  // Process-wide read version of the stored form; "RGC3" at start-up.
  static uint32_t versionID;
  static const uint32_t kStartVersionID;
  // Back to the start-up version (tests, and readers that are done).
  static void ResetVersionID();
  // Bytes of one stored node under the current versionID.
  static int32_t StoredSize();

  RGSDistNode();
  RGSDistNode(uint32_t type, int32_t frequency, int32_t fragmentation, int32_t distribution, bool overlay);
  RGSDistNode(const RGSDistNode&) = default;
  RGSDistNode& operator=(const RGSDistNode&) = default;
  ~RGSDistNode() override;

  int32_t GetFrequency() const { return mFrequency; }
  bool SetFrequency(int32_t frequency);
  int32_t GetFragmentation() const { return mFragmentation; }
  bool SetFragmentation(int32_t fragmentation);
  bool GetOverlayFlag() const { return mOverlay; }
  bool SetOverlayFlag(bool overlay);
  int32_t GetArtificeOverride() const { return mArtificeOverride; }
  void SetArtificeOverride(int32_t value) { mArtificeOverride = value; }

  void LogIt() override;

  bool operator==(const RGSDistNode& other) const;

  friend obstream& operator<<(obstream& out, const RGSDistNode& node);
  friend ibstream& operator>>(ibstream& in, RGSDistNode& node);

 private:
  int32_t mFragmentation;
  int32_t mFrequency;
  bool mOverlay;
  int32_t mArtificeOverride;
};

// The stored form; errors are the stream's (GetError).
obstream& operator<<(obstream& out, const RGSDistNode& node);
ibstream& operator>>(ibstream& in, RGSDistNode& node);
