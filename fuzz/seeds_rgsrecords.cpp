// Writes binary seeds for fuzz_rgsrecords: a selector byte (the row of the
// target's kinds table), then a record written by the record itself. The
// older node versions get the newest form cut to their length.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "zvfourcc.h"

namespace {

template <class T>
std::string Stored(const T& record) {
  std::ostringstream os;
  obstream out(os);
  out << record;
  return os.str();
}

void Write(const std::string& path, char selector, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << selector << bytes;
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
  return 0;
}
