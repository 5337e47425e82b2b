/*
 * Describes one entry of a layout pattern: a unit type with its weight, a name and a list of
 * one-byte location codes, with stream forms that mirror each other. RGSLayoutPattern stores these
 * nodes and drops those that fail Validate.
 */
#include "rgslayoutnode.h"

#include <stdexcept>

#include "bstream.h"
#include "gamedesc.h"
#include "rgsstoredcount.h"
#include "zverror.h"

RGSLayoutNode::RGSLayoutNode() : mName("none") { mLocations.append(0); }

RGSLayoutNode::RGSLayoutNode(const ZVString& name, uint32_t type, int32_t distribution, unsigned char location)
    : RGSNode(type, distribution), mName(name) {
  mLocations.append(location);
}

RGSLayoutNode::~RGSLayoutNode() = default;

// A negative index throws, while one past the end answers 0, the same value as a stored code 0.
unsigned char RGSLayoutNode::GetLocation(int32_t index) const {
  if (index < 0) throw std::out_of_range("negative location index");
  if (index >= GetNumberOfLocations()) return 0;
  return mLocations[static_cast<size_t>(index)];
}

bool RGSLayoutNode::Validate() const {
  // Without a loaded unit type list each node counts as invalid, so RGSLayoutPattern::Validate run
  // that early would empty the pattern.
  return gpUnitTypeList != nullptr && gpUnitTypeList->FindID(mType) != nullptr;
}

void RGSLayoutNode::LogIt() {
  RGSNode::LogIt();
  WriteErrLog("type: Layout Name : %s", mName._trueDataPtr());
}

bool RGSLayoutNode::operator==(const RGSLayoutNode& o) const {
  return mType == o.mType && mDistribution == o.mDistribution && mName == o.mName &&
         mLocations.std() == o.mLocations.std();
}

obstream& operator<<(obstream& out, const RGSLayoutNode& node) {
  out.WriteZVID(node.mType);
  out.WriteLONG(node.mDistribution);
  node.mName.serialize(out);
  out.WriteLONG(node.GetNumberOfLocations());
  for (unsigned char code : node.mLocations) out.Write(&code, 1);
  return out;
}

ibstream& operator>>(ibstream& in, RGSLayoutNode& node) {
  in.ReadZVID(&node.mType);
  in.ReadLONG(&node.mDistribution);
  node.mName.unserialize(in);
  // A default-built node already holds one location code 0, which would otherwise stay ahead of
  // the codes read.
  node.ClearLocations();
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0) return in;
  // One byte per code.
  if (!RGSCountFits(in, count, 1, "Layout node locations")) return in;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t code = 0;
    if (in.ReadBYTE(&code) != 0) break;
    node.mLocations.append(code);
  }
  return in;
}
