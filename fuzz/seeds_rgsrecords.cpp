// Writes binary seeds for fuzz_rgsrecords: a selector byte (the row of the
// target's kinds table), then a record written by the record itself. The
// older versions get the newest form cut (or, for pattern values, padded)
// to their layout.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "rgs_fuzz_common.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsfractalsettings.h"
#include "rgslairdata.h"
#include "rgslayoutnode.h"
#include "rgslayoutpattern.h"
#include "rgspatternvalues.h"
#include "rgsplayer.h"
#include "rgsregion.h"
#include "zvfourcc.h"

namespace {

using rgsfuzz::Stored;

void Write(const std::string& path, int selector, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << static_cast<char>(selector) << bytes;
}

std::string Long(int32_t v) {
  std::ostringstream os;
  obstream out(os);
  out.WriteLONG(v);
  return os.str();
}

// The later fields of a stored layout pattern: size restriction, three
// difficulty values, four player flags, no random.
constexpr size_t kLayoutLateBytes = 9 * 4;

// A stored layout pattern with the given stored lair pairs spliced in
// (the pattern itself holds none) and the last `cut` bytes left off, as
// an older version stores it.
std::string LayoutWith(const RGSLayoutPattern& pattern, int32_t lairCount, const std::string& lairs, size_t cut) {
  const std::string plain = Stored(pattern);
  const size_t at = plain.size() - kLayoutLateBytes - 4;
  const std::string spliced = plain.substr(0, at) + Long(lairCount) + lairs + plain.substr(at + 4);
  return spliced.substr(0, spliced.size() - cut);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  RGSDistNode node(ZVMakeID("TREE"), 3, 2, 40, false);
  node.SetArtificeOverride(1);
  const std::string newest = Stored(node);
  Write(folder + "/node1.bin", '\0', newest.substr(0, 16));
  Write(folder + "/node2.bin", '\1', newest.substr(0, 20));
  Write(folder + "/node3.bin", '\2', newest);

  RGSDistributionPattern pattern;
  pattern.SetID(ZVMakeID("TRN1"));
  pattern.SetName("Forest floor");
  pattern.SetFreeSetup(true);
  pattern.AddNode(node);
  pattern.AddNode(RGSDistNode(ZVMakeID("GRAS"), 0, 1, 5, true));
  Write(folder + "/pattern.bin", '\5', Stored(pattern));
  RGSDistributionPattern empty;
  Write(folder + "/pattern_empty.bin", '\5', Stored(empty));

  Write(folder + "/region.bin", 6,
        Stored(RGSRegion(ZVMakeID("FRST"), "Forest", 30, 2, ZVMakeID("TRN1"), ZVMakeID("LND1"), ZVMakeID("FRC1"))));
  Write(folder + "/fractal.bin", 7, Stored(RGSFractalSettings(zvFixed::FromRaw(0x4A3D), zvFixed::FromRaw(12 << 16), ZVMakeID("HILL"), "Hills")));
  RGSPlayer player;
  player.SetName("Human Player");
  player.SetUse(true);
  player.SetGold(1500);
  player.AddForce(0);
  player.AddForce(2);
  Write(folder + "/player.bin", 8, Stored(player));

  // Lairs: the newest form, and the older ones cut out of it (RGC2 ends
  // after the monsters, RGC1 also lacks the history modifier).
  RGSLairData lair;
  lair.SetHitPoints(400);
  lair.SetBaseSpawnRate(3);
  lair.SetDispersion(5);
  lair.SetHistoryModifier(2);
  lair.AddMonster(ZVMakeID("MVo1"), 3);
  lair.AddMonster(ZVMakeID("MVg1"), 1);
  lair.AddSpecialUnit(ZVMakeID("MVb1"));
  const std::string lair3 = Stored(lair);
  const std::string lair2 = lair3.substr(0, lair3.size() - 8);
  const std::string lair1 = lair2.substr(0, 16) + lair2.substr(20);
  Write(folder + "/lair1.bin", 9, lair1);
  Write(folder + "/lair2.bin", 10, lair2);
  Write(folder + "/lair3.bin", 11, lair3);

  RGSPatternValues values;
  values.SetDistRange(10, 90);
  values.SetClumpRange(2, 8);
  Write(folder + "/values1.bin", 12, Stored(values) + Long(7) + Long(9));
  Write(folder + "/values3.bin", 13, Stored(values));

  RGSLairData::SetLair(ZVMakeID("U001"), lair);
  RGSLairData::SetLair(ZVMakeID("U002"), RGSLairData());
  std::ostringstream registry;
  obstream registryOut(registry);
  RGSLairData::Serialize(registryOut);
  RGSLairData::ClearLairs();
  Write(folder + "/registry.bin", 14, registry.str());

  RGSLayoutNode guard("Guard", ZVMakeID("UVg1"), 5, 3);
  guard.AddLocation(7);
  Write(folder + "/layout_node.bin", 15, Stored(guard));

  // Layout patterns, one for each read version, each with a lair in the
  // lair form that its row reads.
  RGSLayoutPattern layout;
  layout.SetID(ZVMakeID("FRC1"));
  layout.SetName("Knights");
  layout.SetTerrainOverride(true);
  layout.SetPatternType(1);
  layout.SetRegionID(ZVMakeID("FRST"));
  layout.AddNode(guard);
  layout.AddNode(RGSLayoutNode("Camp", ZVMakeID("UNT2"), 2, 1));
  layout.SetSizeRestriction(2);
  layout.SetFourPlayer(true);
  layout.SetNoRandom(true);
  struct Version {
    const char* file;
    int selector;
    const std::string& lair;
    size_t cut;
  } versions[] = {
      {"layout1.bin", 16, lair1, kLayoutLateBytes},     {"layout2.bin", 17, lair2, kLayoutLateBytes},
      {"layout3.bin", 18, lair2, kLayoutLateBytes},     {"layout4.bin", 19, lair2, kLayoutLateBytes},
      {"layout5.bin", 20, lair2, kLayoutLateBytes - 4}, {"layout6.bin", 21, lair2, 4},
      {"layout7.bin", 22, lair3, 4},                     {"layout8.bin", 23, lair3, 0},
  };
  for (const Version& v : versions) {
    const std::string pairs = Long(0) + v.lair + Long(1001) + v.lair;
    Write(folder + "/" + v.file, v.selector, LayoutWith(layout, 2, pairs, v.cut));
  }
  Write(folder + "/layout_empty.bin", 23, Stored(RGSLayoutPattern()));
  return 0;
}
