// Writes binary seeds for fuzz_disabledtypes: records the level writes.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "game_level.h"
#include "zvfourcc.h"

namespace {

// Collects a level's record of disabled unit types in memory and then writes it to a file. main
// uses one level for both seeds, so order matters: none.bin must be written before the three types
// are disabled, three.bin after.
void Write(const std::string& path, const GS_Level& level) {
  std::ostringstream os;
  {
    obstream out(os);
    GS_WriteDisabledUnitTypes(&out, level);
  }
  std::ofstream file(path, std::ios::binary);
  file << os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  GS_Level level;
  Write(folder + "/none.bin", level);
  for (uint32_t type : {ZVMakeID("ABz1"), ZVMakeID("AVh1"), ZVMakeID("ABA2")}) level.DisableUnitType(type);
  Write(folder + "/three.bin", level);
  return 0;
}
