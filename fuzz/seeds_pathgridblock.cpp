// Writes seeds for fuzz_pathgridblock: path grid blocks ("PGRD") written
// by PathGrid_Serialize from a 16 by 16 level holding units 1 to 6 as the
// target's level does: empty, one unit a cell, and six units in one cell.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bareunit.h"
#include "bstream.h"
#include "ge_level.h"
#include "ge_levelblocks.h"
#include "levelblock_fuzz_common.h"
#include "pathgrid.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kTag = ZVMakeID("PGRD");

void Save(const std::string& path, GE_Level& level) { SaveLevelBlock(path, kTag, PathGrid_Serialize, nullptr, level); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  GE_Level level(16 * 16, 16 * 16, 0, nullptr);
  level.InitObjectLists();
  const std::vector<GenUnit*> units = AttachBareUnits(level, 6);
  PathGrid* grid = level.GetPathGrid();
  Save(folder + "/empty.pgrd", level);
  for (int32_t i = 0; i < 6; ++i) grid->AddUnitListGrid(i * 2 + 1, 15 - i, units[i]);
  Save(folder + "/spread.pgrd", level);
  for (GenUnit* u : units) grid->AddUnitListGrid(9, 4, u);
  Save(folder + "/crowded.pgrd", level);
  return 0;
}
