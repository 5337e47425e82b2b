// The first three generation stages over arbitrary templates: the first
// byte picks a 64- or 128-cell map, the rest is a "*.q" file read through
// the template's reader; then the force, unit and region charts are built
// from it as generation builds them. The charts must end (libFuzzer's
// timeout) without a fault or a leak whatever the template holds.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bstream.h"
#include "rgs_fuzz_common.h"
#include "rgsforcechart.h"
#include "rgsmissiontemplate.h"
#include "rgsregionchart.h"
#include "rgsrnd.h"
#include "rgsunitchart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t cells = (data[0] & 1) != 0 ? 128 : 64;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  RGSMissionTemplate mission;
  rgsfuzz::ReadWith(bytes, [&](ibstream& in) { in >> mission; });
  // The same stream state for every input, so a finding repeats.
  RGSRnd().Seed(12345);
  const LongPoint size_{cells, cells};
  RGSForceChart force(mission.GetForcePattern(), mission, LongPoint{5, 5}, mission.GetSeed());
  const RGSUnitChart units(&force, mission, size_, mission.GetSeed());
  const RGSRegionChart regions(mission, mission.GetRegionPattern(), force, size_, mission.GetSeed());
  if (regions.GetFilledCount() < 0 || regions.GetFilledCount() > cells * cells) __builtin_trap();
  return 0;
}
