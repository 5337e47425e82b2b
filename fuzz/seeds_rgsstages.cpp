// Writes binary seeds for fuzz_rgsstages: constant files written by the
// constant set itself, the stage world's set and variants of it (a large
// object budget, offsets past the displacement's range, no patterns).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "rgscnstn.h"
#include "rgsstages_world.h"

namespace {

void Write(const std::string& path, const RGSConstantSupport& set) {
  std::ostringstream os;
  os << set;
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
  Write(folder + "/world.rgs", rgsstages::ConstantSet());
  Write(folder + "/many_objects.rgs", rgsstages::ConstantSet(750));

  RGSConstantSupport steep = rgsstages::ConstantSet();
  steep.GetFractalSetting(ZVMakeID("FrcB")).SetMaxOffset(zvFixed::FromRaw(40 << 16));
  steep.GetFractalSetting(ZVMakeID("FrcA")).SetMaxOffset(zvFixed::FromRaw(-(3 << 16)));
  Write(folder + "/steep.rgs", steep);

  RGSConstantSupport tight = rgsstages::ConstantSet();
  RGSPatternValues clumps;
  clumps.SetClumpRange(0, 2);
  tight.SetPatternValueByType(2, clumps);
  Write(folder + "/tight_clumps.rgs", tight);

  Write(folder + "/empty.rgs", RGSConstantSupport());
  return 0;
}
