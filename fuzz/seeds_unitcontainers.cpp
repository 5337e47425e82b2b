// Writes seeds for fuzz_unitcontainers: container records written by the
// containers themselves (a unit without containers, children in type 1
// and 2, a mutual link, a plain list, a container made by identifier
// alone), the same in version 2, and one that names an unknown unit.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "obj_container.h"
#include "unitcontainers_fuzz_common.h"

namespace {

using unitcontainers_fuzz::FewUnitsLevel;

void Save(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Record(FewUnitsLevel& level, GenUnit* unit) {
  std::ostringstream os;
  obstream out(os);
  unit->UnitContainers().Write(&level, out);
  return os.str();
}

void PutLong(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  FewUnitsLevel level;
  GenUnit* owner = level.Unit(0x101);
  Save(folder + "/none", Record(level, owner));
  UnitContainerList& list = owner->UnitContainers();
  list.Add(level.Unit(0x205), owner, 1);
  list.Add(level.Unit(0x7), owner, 1);
  list.Add(level.Unit(0x206), owner, 2);
  list.Add(level.Unit(0x80000000u), owner, 100);
  list.Add(level.Unit(0x7), owner, 0x50524F50u);
  list.Add(0x205, 0x51554555u);
  const std::string all = Record(level, owner);
  Save(folder + "/all", all);
  Save(folder + "/linked_back", Record(level, level.Unit(0x80000000u)));
  // Versions: the list's, then the first container's.
  std::string bytes = all;
  PutLong(bytes, 0, 2);
  PutLong(bytes, 8, 2);
  Save(folder + "/version2", bytes);
  // The first container's first member, a unit the level lacks.
  bytes = all;
  PutLong(bytes, 8 + 16, 0x999);
  Save(folder + "/unknown", bytes);
  return 0;
}
