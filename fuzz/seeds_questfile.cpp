// Writes binary seeds for fuzz_questfile: a quest file written by the
// template itself, and one file per older version, whose bodies hold only
// the records every version stores alike.
#include <cstdio>
#include <fstream>
#include <string>

#include "bstream.h"
#include "rgs_fuzz_common.h"
#include "rgsdistnode.h"
#include "rgsmissiontemplate.h"
#include "zvfourcc.h"

namespace {

using rgsfuzz::Stored;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

RGSLayoutPattern Layout(uint32_t id, uint32_t type, int32_t nodes) {
  RGSLayoutPattern pattern;
  pattern.SetID(id);
  pattern.SetName("layout");
  for (int32_t i = 0; i < nodes; ++i) pattern.AddNode(RGSLayoutNode("node", type, 1, 0));
  return pattern;
}

// Players, regions and the fields every version stores the same way.
RGSMissionTemplate Plain(const char* name) {
  RGSMissionTemplate m;
  m.SetName(name);
  m.SetSeed(99);
  m.SetGoal(1);
  m.SetGoalValue(20);
  m.GetPlayer(0).AddForce(0);
  m.GetPlayer(7).AddForce(1);
  RGSRegion region(ZVMakeID("GRAS"), "Grass", 10, 0, ZVMakeID("TPAT"), ZVMakeID("LPAT"), ZVMakeID("FRAC"));
  m.AddRegion(region.GetRegionType(), region);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];

  RGSMissionTemplate quest = Plain("ZUDORURI_ZORIZOR");
  quest.SetQuestID(ZVMakeID("VAMP"));
  RGSDistributionPattern regions;
  regions.SetID(ZVMakeID("RPAT"));
  regions.SetName("Regions");
  regions.AddNode(RGSDistNode(ZVMakeID("GRAS"), 10, 0, 5, false));
  quest.AddRegionPattern(regions.GetID(), regions);
  quest.SetRegionPatternID(regions.GetID());
  quest.GetUnitPatterns().AddPattern(Layout(ZVMakeID("UNIT"), ZVMakeID("UVa1"), 2));
  quest.GetForcePatterns().AddPattern(Layout(ZVMakeID("FORC"), ZVMakeID("UNIT"), 2));
  quest.SetForcePatternID(ZVMakeID("FORC"));
  RGSLairData lair;
  lair.SetHitPoints(40);
  lair.AddMonster(ZVMakeID("MVo1"), 2);
  lair.AddSpecialUnit(ZVMakeID("MVb1"));
  quest.GetLairs()[1001] = lair;
  Write(folder + "/quest_rgma.q", Stored(quest));

  // The older versions: the header's version replaced; "RGM1" to "RGM7"
  // store no release.
  const char* names[] = {"FREESTYLE", "QX FREESTYLE", "ZUDORURI_ZORIZOR"};
  for (char v : std::string("123456789")) {
    std::string bytes = Stored(Plain(names[(v - '1') % 3]));
    bytes.replace(8, 4, rgsfuzz::WrittenWith([&](obstream& out) { out.WriteZVID(ZVMakeID('R', 'G', 'M', v)); }));
    if (v <= '7') bytes.resize(bytes.size() - 4);
    Write(folder + "/quest_rgm" + v + ".q", bytes);
  }
  return 0;
}
