// Writes binary seeds for fuzz_rgscharts: a size byte, then a quest file
// written by the template itself with a force layout, unit patterns (one
// asking for a region of its own) and a region pattern.
#include <cstdio>
#include <fstream>
#include <string>

#include "rgs_fuzz_common.h"
#include "rgsdistnode.h"
#include "rgsmissiontemplate.h"
#include "zvfourcc.h"

namespace {

// The size byte is written raw: a 1 becomes the byte 0x01, not the digit '1'.
void Write(const std::string& path, char sizeByte, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << sizeByte << bytes;
}

// Each character of codes becomes one location, so "MGHL" gives 77, 71, 72 and 76. The locations
// are cleared first so that just these count, and the cast keeps codes above 127 from turning
// negative.
RGSLayoutNode Node(uint32_t type, const std::string& codes) {
  RGSLayoutNode node(ZVString("node"), type, 1, 0);
  node.ClearLocations();
  for (char c : codes) node.AddLocation(static_cast<unsigned char>(c));
  return node;
}

// The two arguments are what sets the seeds apart: overrideRegion goes to the LAIR pattern and
// fragmentation to the GRAS region node. Everything else is the same in each quest built here.
RGSMissionTemplate Quest(bool overrideRegion, int32_t fragmentation) {
  RGSMissionTemplate m;
  m.SetName("charts");
  m.SetSeed(99);
  m.GetPlayer(0).AddForce(0);
  m.GetPlayer(7).AddForce(1);

  RGSLayoutPattern castle;
  castle.SetID(ZVMakeID("CAST"));
  castle.SetResolution(6);
  castle.AddNode(Node(ZVMakeID("UVa1"), "MGHL"));
  castle.AddNode(Node(ZVMakeID("UVb1"), "ABCDE"));
  m.GetUnitPatterns().AddPattern(castle);
  RGSLayoutPattern lair;
  lair.SetID(ZVMakeID("LAIR"));
  lair.SetResolution(2);
  // SWMP is not among the regions of the pattern below (GRAS, ROCK, SAND), so this unit pattern
  // names a region that the map's own pattern lacks.
  lair.SetRegionID(ZVMakeID("SWMP"));
  lair.SetTerrainOverride(overrideRegion);
  lair.AddNode(Node(ZVMakeID("MVo1"), "M"));
  m.GetUnitPatterns().AddPattern(lair);

  RGSLayoutPattern forces;
  forces.SetID(ZVMakeID("FORC"));
  // The node types in a force layout are the ids of the unit patterns added above, so the two must
  // be changed together. LAIR is used by two nodes, CAST by one.
  forces.AddNode(Node(ZVMakeID("CAST"), "M"));
  forces.AddNode(Node(ZVMakeID("LAIR"), "AY"));
  forces.AddNode(Node(ZVMakeID("LAIR"), "EU"));
  m.GetForcePatterns().AddPattern(forces);
  m.SetForcePatternID(forces.GetID());

  RGSDistributionPattern regions;
  regions.SetID(ZVMakeID("RPAT"));
  regions.SetName("Regions");
  regions.AddNode(RGSDistNode(ZVMakeID("GRAS"), 0, fragmentation, 10, true));
  regions.AddNode(RGSDistNode(ZVMakeID("ROCK"), 0, 0, 5, true));
  regions.AddNode(RGSDistNode(ZVMakeID("SAND"), 0, 1, 0, true));
  m.AddRegionPattern(regions.GetID(), regions);
  m.SetRegionPatternID(regions.GetID());
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  Write(folder + "/charts_128.q", 1, rgsfuzz::Stored(Quest(true, 2)));
  Write(folder + "/charts_64.q", 0, rgsfuzz::Stored(Quest(true, 0)));
  Write(folder + "/charts_nooverride.q", 1, rgsfuzz::Stored(Quest(false, 1)));
  // A default template has none of the players, forces or patterns that Quest sets up.
  Write(folder + "/charts_empty.q", 0, rgsfuzz::Stored(RGSMissionTemplate()));
  return 0;
}
