/*
 * Implements the weighted node of a distribution pattern and its stored form. The static
 * versionID, shared by all nodes, tells the reader which fields a stored node has, so it must be
 * set before a stream is read; writing ignores it.
 */
#include "rgsdistnode.h"

#include "bstream.h"
#include "zverror.h"
#include "zvfourcc.h"

const uint32_t RGSDistNode::kStartVersionID = ZVMakeID("RGC3");
uint32_t RGSDistNode::versionID = ZVMakeID("RGC3");

void RGSDistNode::ResetVersionID() { versionID = kStartVersionID; }

// Each field takes 4 bytes: "RGC3" has six (24), "RGC2" lacks the artifice override (20) and older
// forms also lack the overlay flag (16). This must stay in step with operator>>, as the pattern
// reader checks its node count with it.
int32_t RGSDistNode::StoredSize() {
  if (versionID == ZVMakeID("RGC3")) return 24;
  if (versionID == ZVMakeID("RGC2")) return 20;
  return 16;
}

RGSDistNode::RGSDistNode() : mFragmentation(0), mFrequency(0), mOverlay(true), mArtificeOverride(0) {}

RGSDistNode::RGSDistNode(uint32_t type, int32_t frequency, int32_t fragmentation, int32_t distribution, bool overlay)
    : RGSNode(type, distribution),
      mFragmentation(fragmentation),
      mFrequency(frequency),
      mOverlay(overlay),
      mArtificeOverride(0) {}

RGSDistNode::~RGSDistNode() = default;

bool RGSDistNode::SetFrequency(int32_t frequency) {
  mFrequency = frequency;
  return true;
}

bool RGSDistNode::SetFragmentation(int32_t fragmentation) {
  mFragmentation = fragmentation;
  return true;
}

bool RGSDistNode::SetOverlayFlag(bool overlay) {
  mOverlay = overlay;
  return true;
}

void RGSDistNode::LogIt() {
  RGSNode::LogIt();
  WriteErrLog("type: Dist frag : %d  freq : %d ", mFragmentation, mFrequency);
}

bool RGSDistNode::operator==(const RGSDistNode& o) const {
  return mType == o.mType && mDistribution == o.mDistribution && mFragmentation == o.mFragmentation &&
         mFrequency == o.mFrequency && mOverlay == o.mOverlay && mArtificeOverride == o.mArtificeOverride;
}

// Writes all six fields whatever versionID says, so reading them back needs "RGC3".
obstream& operator<<(obstream& out, const RGSDistNode& node) {
  out.WriteZVID(node.mType);
  out.WriteLONG(node.mDistribution);
  out.WriteLONG(node.mFragmentation);
  out.WriteLONG(node.mFrequency);
  out.WriteLONG(node.mOverlay ? 1 : 0);
  out.WriteLONG(node.mArtificeOverride);
  return out;
}

ibstream& operator>>(ibstream& in, RGSDistNode& node) {
  // Each read leaves its field alone once the stream has an error.
  in.ReadZVID(&node.mType);
  in.ReadLONG(&node.mDistribution);
  in.ReadLONG(&node.mFragmentation);
  in.ReadLONG(&node.mFrequency);
  // For older forms the flag keeps the value the node came with, which is true for a default node.
  if (RGSDistNode::versionID == ZVMakeID("RGC2") || RGSDistNode::versionID == ZVMakeID("RGC3")) {
    int32_t overlay = node.mOverlay ? 1 : 0;
    in.ReadLONG(&overlay);
    node.mOverlay = overlay != 0;
  }
  if (RGSDistNode::versionID == ZVMakeID("RGC3")) in.ReadLONG(&node.mArtificeOverride);
  return in;
}
