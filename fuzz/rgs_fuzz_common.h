#pragma once
// Stream helpers the map generator's fuzz targets and seed writers share:
// a record's stored bytes, a read from bytes and a write that must not
// fail.

#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgslairdata.h"
#include "rgslayoutpattern.h"
#include "rgspatternvalues.h"
#include "rgsrecord_streams.h"

namespace rgsfuzz {

// The records' read versions as at start-up, so a run does not depend on
// the inputs before it.
inline void ResetReadVersions() {
  RGSDistNode::ResetVersionID();
  RGSDistributionPattern::ResetVersionID();
  RGSLairData::ResetVersionID();
  RGSPatternValues::ResetVersionID();
  RGSLayoutPattern::ResetVersionID();
}

// The record streams the generator's tests use.
using rgstest::ReadWith;
using rgstest::Stored;

// What `write` writes; a write error is a finding.
template <class Write>
std::string WrittenWith(Write write) {
  std::ostringstream os;
  obstream out(os);
  write(out);
  if (out.GetError() != 0) __builtin_trap();
  return os.str();
}

}  // namespace rgsfuzz
