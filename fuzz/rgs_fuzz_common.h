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

template <class T>
std::string Stored(const T& record) {
  std::ostringstream os;
  obstream out(os);
  out << record;
  return os.str();
}

// Reads with `read` (a callable taking ibstream&) and answers the stream's
// error.
template <class Read>
int32_t ReadWith(const std::string& bytes, Read read) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  read(in);
  return in.GetError();
}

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
