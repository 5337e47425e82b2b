#include "rgsdistpattern.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

#include "bstream.h"
#include "rgscell.h"
#include "rgsselection.h"
#include "rgsstoredcount.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

// Created on first use, live to process exit. Handed out by const
// reference so no caller can change what every empty pattern answers.
const RGSDistNode& EmptyPatternNode() {
  static const RGSDistNode node;
  return node;
}

const RGSDistNode& PastTheEndNode() {
  static const RGSDistNode node;
  return node;
}

}  // namespace

const uint32_t RGSDistributionPattern::kStartVersionID = ZVMakeID("RGC1");
uint32_t RGSDistributionPattern::versionID = ZVMakeID("RGC1");

void RGSDistributionPattern::ResetVersionID() { versionID = kStartVersionID; }

RGSDistributionPattern::RGSDistributionPattern() = default;

RGSDistributionPattern::~RGSDistributionPattern() = default;

bool RGSDistributionPattern::AddNode(const RGSDistNode& node) {
  mNodes.append(node);
  return true;
}

bool RGSDistributionPattern::RemoveNode(int32_t index) {
  if (index <= 0 || index >= GetSize()) return false;
  mNodes.removeAt(static_cast<size_t>(index));
  return true;
}

bool RGSDistributionPattern::RemoveNodesOfType(uint32_t type) {
  // One pass that steps on after a removal, so the node that moved into
  // the freed place is not looked at: of (A, A, B) it removes one A. Kept
  // because the patterns that result decide the draws of every map.
  bool removed = false;
  for (int32_t i = 0; i < GetSize(); ++i) {
    if (mNodes[static_cast<size_t>(i)].GetType() == type) {
      mNodes.removeAt(static_cast<size_t>(i));
      removed = true;
    }
  }
  return removed;
}

bool RGSDistributionPattern::Contains(uint32_t type) const {
  for (const RGSDistNode& node : mNodes)
    if (node.GetType() == type) return true;
  return false;
}

const RGSDistNode& RGSDistributionPattern::GetNode(int32_t index) const {
  if (IsEmpty()) return EmptyPatternNode();
  if (index < 0 || index >= GetSize()) {
    std::cout << "index out of bounds in GetNode" << std::endl;
    throw std::out_of_range("index out of bounds in GetNode");
  }
  return mNodes[static_cast<size_t>(index)];
}

const RGSDistNode& RGSDistributionPattern::operator[](int32_t index) const {
  if (index < 0) throw std::out_of_range("negative pattern index");
  if (index >= GetSize()) return PastTheEndNode();
  return mNodes[static_cast<size_t>(index)];
}

int32_t RGSDistributionPattern::MakeRandomIndexSelection() const { return RGSSelectIndex(mNodes.data(), GetSize()); }

const RGSDistNode& RGSDistributionPattern::MakeRandomSelection() const {
  // The draw comes first, so an empty pattern still advances the stream.
  // It then answers the shared "NONE" node rather than failing: a terrain
  // or surface pattern that the data lack arrives here empty.
  const int32_t index = RGSSelectIndex(mNodes.data(), GetSize());
  if (IsEmpty()) return EmptyPatternNode();
  return mNodes.data()[index];
}

int32_t RGSDistributionPattern::CalculateDistributionPercentage(int32_t index) const {
  if (index < 0 || index >= GetSize()) return 0;
  const int32_t weight = mNodes[static_cast<size_t>(index)].GetDistribution();
  if (weight == 0) return 0;
  // Single-precision sum and quotient, then a double product, as the
  // stored percentages were made (the library builds without contraction
  // into fused multiply-adds, which would round differently).
  float sum = 0.0f;
  for (const RGSDistNode& node : mNodes) sum += static_cast<float>(node.GetDistribution());
  const float share = static_cast<float>(weight) / sum;
  const double percent = static_cast<double>(share) * 100.0;
  // Weights that cancel out give no finite share; nothing to truncate then.
  if (!(std::fabs(percent) < 2147483648.0)) return 0;
  return static_cast<int32_t>(percent);
}

bool RGSDistributionPattern::AdjustDist(const RGSCell& cell) {
  // Fewer than two nodes: nothing to strengthen, rather than a failure.
  if (GetSize() < 2) return false;
  RGSDistNode& second = mNodes[1];
  if (second.GetType() != cell.value) return false;
  second.SetDistribution(RGSWrapAdd(second.GetDistribution(), second.GetFrequency()));
  return true;
}

void RGSDistributionPattern::LogIt() {
  RGSPattern::LogIt();
  WriteErrLog(" type: dist size: %d", GetSize());
}

obstream& operator<<(obstream& out, const RGSDistributionPattern& pattern) {
  out.WriteZVID(pattern.mID);
  pattern.mName.serialize(out);
  out.WriteLONG(pattern.mFreeSetup ? 1 : 0);
  out.WriteLONG(pattern.mMultiPlayer ? 1 : 0);
  out.WriteLONG(pattern.GetSize());
  for (const RGSDistNode& node : pattern.mNodes) out << node;
  return out;
}

ibstream& operator>>(ibstream& in, RGSDistributionPattern& pattern) {
  in.ReadZVID(&pattern.mID);
  pattern.mName.unserialize(in);
  pattern.mDesc = pattern.mName;
  int32_t freeSetup = pattern.mFreeSetup ? 1 : 0;
  int32_t multiPlayer = pattern.mMultiPlayer ? 1 : 0;
  in.ReadLONG(&freeSetup);
  in.ReadLONG(&multiPlayer);
  pattern.mFreeSetup = freeSetup != 0;
  pattern.mMultiPlayer = multiPlayer != 0;
  pattern.ClearNodes();
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0) return in;
  if (!RGSCountFits(in, count, RGSDistNode::StoredSize(), "Distribution pattern nodes")) return in;
  // Nodes are read into one default node, so the fields that the node
  // version lacks come out as the defaults; a node cut short is dropped.
  RGSDistNode node;
  for (int32_t i = 0; i < count; ++i) {
    in >> node;
    if (in.GetError() != 0) break;
    pattern.mNodes.append(node);
  }
  return in;
}
