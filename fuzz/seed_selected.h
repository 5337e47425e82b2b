#pragma once
// A seed file for a target whose first byte picks what the rest is: the
// selector, then what write puts into a little-endian stream.

#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"

template <class WriteFn>
void WriteSelectedSeed(const std::string& path, char selector, WriteFn write) {
  std::ostringstream os;
  {
    obstream out(os);
    write(out);
  }
  std::ofstream file(path, std::ios::binary);
  file << selector << os.str();
}
