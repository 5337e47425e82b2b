// The map generator's later stages over a constant file from arbitrary
// data: the bytes read as a "*.rgs" file into the current constant set,
// then, over a fixed 64 x 64 template and region chart, the terrain,
// surface, landscape, map-object and fractal charts on a 64 x 64 level.
// Whatever the set holds (empty or huge patterns, clump ranges, object
// budgets, offsets, exponents), the stages must end without a fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bstream.h"
#include "rgs_fuzz_common.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgslairdata.h"
#include "rgslayoutpattern.h"
#include "rgspatternvalues.h"
#include "rgsrnd.h"
#include "rgsstages_world.h"

namespace {

constexpr int32_t kStagesSide = 64;
constexpr uint32_t kStagesState = 0x2468ACEu;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rgsstages::Services services;
  rgsfuzz::ResetReadVersions();
  RGSConstantSupport set;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (rgsfuzz::ReadWith(bytes, [&](ibstream& in) { set.Read(in); }) != 0) return 0;
  RGSConstant() = set;
  // The same stream for every input, so a finding repeats.
  RGSRnd().mSeed = kStagesState;
  RGSRnd().mState = kStagesState;
  { const rgsstages::Run run(kStagesSide); }
  RGSConstant() = RGSConstantSupport();
  return 0;
}
