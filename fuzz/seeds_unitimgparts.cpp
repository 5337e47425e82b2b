// Writes seeds for fuzz_unitimgparts: the parts of a unit showing display
// set 64 as the parts write them (in two directions, so both attachment
// lists are named), the same parts facing another way with a link that is
// gone, and version-1 parts of display sets 64 and 8.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "unitimgparts_fuzz_common.h"

namespace {

using namespace unitimgparts_fuzz;

void Save(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Version1(std::initializer_list<uint32_t> sets) {
  std::ostringstream os;
  obstream out(os);
  out.WriteBYTE(FirstByte(1, static_cast<int32_t>(sets.size())));
  for (uint32_t set : sets) {
    out.WriteDWORD(set);
    out.WriteDWORD(12);   // facing
    out.WriteDWORD(1);    // frame
    out.WriteDWORD(set >> 24 == 1 ? 0x100 : 0);
  }
  return os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  MakeWorld();
  std::unique_ptr<FuzzUnit> unit(TheWorld().NewUnit());
  UnitIMG* image = unit->GetIMG();
  Save(folder + "/facing0", StoredParts(image));
  image->SetFacingDir(0, 12);
  image->UpdateAttachments();
  std::string bytes = StoredParts(image);
  Save(folder + "/facing12", bytes);
  // The last part's link identifier (flags byte 2) names no attachment.
  if (bytes.size() >= 1 + 14) bytes[bytes.size() - 14 + 6] = 9;
  Save(folder + "/gone_link", bytes);
  Save(folder + "/version1", Version1({64, kChild, kChild3D}));
  Save(folder + "/version1_standing", Version1({8}));
  return 0;
}
