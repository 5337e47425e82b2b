// Writes binary seeds for fuzz_mapgen (mapgen_fuzz_input.h): quest files
// and constant files written by the records themselves, from the
// generator's test world: its quest, free-style and at another size, with
// a negative gold, with no force pattern, a quest whose release has no
// constant set, and one without any constant file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "fuzz_home.h"
#include "mapgen_fuzz_input.h"
#include "rgs_fuzz_common.h"
#include "rgscnstn.h"
#include "rgsmapgen_world.h"
#include "rgsmissiontemplate.h"
#include "zvfourcc.h"

namespace {

std::string ConstantFile(const RGSConstantSupport& set) {
  return rgsfuzz::WrittenWith([&](obstream& out) { set.Write(out); });
}

void WriteSeed(const std::string& path, const RGSMissionTemplate& quest, const std::string& constants) {
  std::ofstream file(path, std::ios::binary);
  file << JoinMapgenFuzzInput(rgsfuzz::Stored(quest), constants);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  FuzzMakeHome("seeds_mapgen");  // the records log through the file system
  const std::string constants = ConstantFile(rgsmapgen::ConstantSet());

  WriteSeed(folder + "/quest.bin", rgsmapgen::QuestTemplate(64), constants);
  WriteSeed(folder + "/quest_128.bin", rgsmapgen::QuestTemplate(128), constants);
  WriteSeed(folder + "/freestyle.bin", rgsmapgen::QuestTemplate(64, true), constants);

  RGSMissionTemplate poor = rgsmapgen::QuestTemplate(64);
  RGSPlayer player = poor.GetPlayer(0);
  player.SetGold(-100);
  poor.SetPlayer(0, player);
  WriteSeed(folder + "/negative_gold.bin", poor, constants);

  RGSMissionTemplate noForces = rgsmapgen::QuestTemplate(64);
  noForces.SetForcePatternID(ZVMakeID("NONE"));
  WriteSeed(folder + "/no_force_pattern.bin", noForces, constants);

  RGSMissionTemplate otherRelease = rgsmapgen::QuestTemplate(64);
  otherRelease.SetRelease(ZVMakeID('R', 'e', 'l', '\2'));
  WriteSeed(folder + "/other_release.bin", otherRelease, constants);

  WriteSeed(folder + "/no_constants.bin", rgsmapgen::QuestTemplate(64), std::string());
  return 0;
}
