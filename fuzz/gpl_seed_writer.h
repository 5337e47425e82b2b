#pragma once
// Seed writers of the compiled-script fuzz targets: a source assembled by
// the script assembler, saved as the serial block without its length word.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gplasm.h"

inline void SaveAssembledSeed(const std::string& folder, const char* name, const std::string& source) {
  GplAsmError error;
  const std::vector<uint8_t> record = GplAssemble(source, "seed.gpla", &error);
  if (record.size() < 4) {
    std::fprintf(stderr, "%s: %s\n", name, error.Format().c_str());
    return;
  }
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(record.data()) + 4, static_cast<std::streamsize>(record.size() - 4));
}
