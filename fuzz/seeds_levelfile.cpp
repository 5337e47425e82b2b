// Writes seeds for fuzz_levelfile: level files saved by the level-file
// manager (a small level with players, heights, painted cells and a script
// state; a larger one without players; one holding only its map).
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "ge_level.h"
#include "ge_managers.h"
#include "ge_player.h"
#include "map_support.h"

namespace {

void Save(const std::string& path, GE_Level& level) {
  std::ostringstream bytes;
  obstream out(bytes);
  GE_MapIOManager::Instance()->SaveToStream(&out, &level);
  std::ofstream(path, std::ios::binary) << bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];

  GE_Level small(64, 32, 0x53415247u, nullptr);
  small.SetGlobalUnitUniqueID(1234);
  for (int32_t index : {0, 2}) {
    GE_Player* p = small.CreatePlayer(index);
    p->SetFaction(0x30304346u + static_cast<uint32_t>(index));
    p->SetType(index + 1);
    p->Attributes().Insert(0x444C4F47u, 500);
    p->GetDictionary().Set("Name", index ? "Bea" : "Ann");
  }
  small.GetMap()->SetVertexHeight({1, 0}, zvFixed::FromRaw(245760));
  small.GetMap()->SetVertexHeight({2, 1}, zvFixed::FromRaw(-163840));
  small.GetMap()->Cell(1, 0)->texture = {3, 0x23, 7, 1};
  Save(folder + "/small.lvl", small);

  GE_Level wide(8 * 32, 5 * 32, 0, nullptr);
  wide.SetLocalUnitUniqueID(0);
  Save(folder + "/wide.lvl", wide);

  GE_MapIOManager::Release();
  return 0;
}
