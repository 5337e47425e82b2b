// Writes binary seeds for fuzz_rgsconstants: a selector byte (the row of
// the target's kinds table), then a constant file or a keyed set's stream
// form, written by the records themselves. The older file layouts hold
// patterns without nodes, whose form is the same in every version.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "rgs_fuzz_common.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsfractalsettings.h"
#include "rgspatternvalues.h"
#include "rgssetofdistpatterns.h"
#include "rgssetoffractalsettings.h"
#include "zvfourcc.h"

namespace {

using rgsfuzz::Stored;

std::string Words(std::initializer_list<uint32_t> words) {
  std::ostringstream os;
  obstream out(os);
  for (uint32_t w : words) out.WriteDWORD(w);
  return os.str();
}

void Write(const std::string& path, int selector, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << static_cast<char>(selector) << bytes;
}

RGSDistributionPattern Pattern(uint32_t id, const char* name) {
  RGSDistributionPattern p;
  p.SetID(id);
  p.SetName(name);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];

  RGSSetOfDistPatterns surfaces;
  RGSDistributionPattern sand = Pattern(ZVMakeID("SAND"), "Sand");
  sand.AddNode(RGSDistNode(ZVMakeID("TEX1"), 2, 1, 30, false));
  sand.AddNode(RGSDistNode(ZVMakeID("TEX2"), 0, 0, 5, true));
  surfaces.AddPattern(sand);
  surfaces.AddPattern(Pattern(ZVMakeID("MUD "), "Mud"));
  RGSSetOfFractalSettings fractals;
  RGSFractalSettings rolling;
  rolling.SetID(ZVMakeID("FRC1"));
  rolling.SetName("Rolling");
  fractals.AddFractalSettings(rolling);

  // The newest file, with something in every part.
  RGSConstantSupport set;
  set.SetRelease(ZVMakeID('R', 'e', 'l', '\1'));
  set.SetMaxObjects(250);
  set.SetSurfacePatterns(surfaces);
  set.SetTerrainPatterns(surfaces);
  set.SetMobjectPatterns(surfaces);
  set.SetLandscapePatterns(surfaces);
  set.SetSetOfFractals(fractals);
  std::ostringstream newest;
  newest << set;
  Write(folder + "/rgcb.bin", 0, newest.str());

  // One file of each older layout: the fields it stores, its pattern-value
  // records, patterns without nodes and the fractal settings.
  RGSSetOfDistPatterns bare;
  bare.AddPattern(Pattern(ZVMakeID("GRAS"), "Grass"));
  const std::string sets = Stored(bare) + Stored(bare) + Stored(bare) + Stored(bare) + Stored(fractals);
  const std::string oldValues = Words({0, 100, 0, 20, 0, 0});
  const std::string newValues = Words({0, 100, 0, 20});
  for (char v : std::string("A9876543210")) {
    const uint32_t version = ZVMakeID('R', 'G', 'C', v == '0' ? 'X' : v);
    std::string bytes = Words({ZVMakeID("RGCB"), 0, version, 0});
    if (v == 'A' || v == '9') bytes += Words({60});
    const bool firstForm = v == '2' || v == '1' || v == '0';
    for (int r = 0; r < (firstForm ? 9 : 5); ++r) bytes += firstForm ? oldValues : newValues;
    Write(folder + "/rgc" + std::string(1, v) + ".bin", 0, bytes + sets);
  }

  Write(folder + "/surfaces.bin", 3, Stored(surfaces));
  Write(folder + "/fractals.bin", 4, Stored(fractals));
  return 0;
}
