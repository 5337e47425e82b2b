#pragma once
// Stream helpers the map generator's fuzz targets and seed writers share:
// a record's stored bytes, a read from bytes and a write that must not
// fail.

#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

#include "bstream.h"

namespace rgsfuzz {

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
