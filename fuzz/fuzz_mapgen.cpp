// Whole map generations from arbitrary quest and constant files: the input
// (mapgen_fuzz_input.h) splits into a "*.q" file, read by the template's
// reader, and a "*.rgs" file, read by the constant set's reader, which
// becomes the only entry of the list of constant sets when it reads (else
// the list stays empty). The template is then generated at 64 x 64 cells
// with the generator's test world (testsupport/rgsmapgen_world.h), from one
// stream state, and the level is deleted. Generation must end without a fault, a leak or a hang
// whatever the files hold.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bstream.h"
#include "game_level.h"
#include "glrandom.h"
#include "gs_seamlog.h"
#include "mapgen_fuzz_input.h"
#include "rgs_fuzz_common.h"
#include "rgscnstn.h"
#include "rgslairdata.h"
#include "rgsmapgen_world.h"
#include "rgsmissiontemplate.h"
#include "rgsrnd.h"

namespace {

constexpr int32_t kFuzzMapSide = 64;
constexpr uint32_t kFuzzStreamSeed = 12345;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The world (descriptions, terrain image, folders) lives until the
  // process ends.
  static const rgsmapgen::World world;
  rgsfuzz::ResetReadVersions();
  const MapgenFuzzInput parts = SplitMapgenFuzzInput(data, size);

  RGSMissionTemplate mission;
  if (rgsfuzz::ReadWith(parts.quest, [&](ibstream& in) { in >> mission; }) != 0) return 0;
  RGSConstantSupport::_constantsList.clear();
  RGSConstantSupport constants;
  if (rgsfuzz::ReadWith(parts.constants, [&](ibstream& in) { constants.Read(in); }) == 0)
    RGSConstantSupport::_constantsList.append(constants);

  mission.SetSize(LongPoint{kFuzzMapSide, kFuzzMapSide});
  // The same stream states for every input, so a finding repeats.
  RGSRnd().Seed(kFuzzStreamSeed);
  GLRnd().Seed(kFuzzStreamSeed);
  GS_ClearSeamCallLog();
  const std::unique_ptr<GS_Level> level(mission.GenerateRandomMap());
  if (level && mission.GetLevel() != level.get()) __builtin_trap();
  mission.SetLevel(nullptr);
  RGSLairData::ClearLairs();
  return 0;
}
