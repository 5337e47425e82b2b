// The path grid block: whatever the bytes, reading one into a level gives
// a result code, builds no grid of a size other than the level's, and
// leaves the level's own grid as it was.
//
// Input: a block stream whose "PGRD" blocks are path grid blocks (no table
// of the game registers the reader; this one does), read into a level of
// 16 by 16 grid cells holding units 1 to 6.
#include <cstddef>
#include <cstdint>
#include <istream>

#include "bareunit.h"
#include "bstream.h"
#include "fuzz_home.h"
#include "ge_level.h"
#include "ge_levelblocks.h"
#include "levelblock_fuzz_common.h"
#include "pathgrid.h"
#include "zvcrc32.h"
#include "zvfourcc.h"

namespace {

struct World {
  GE_Level level{16 * 16, 16 * 16, 0, nullptr};
  GEIOTranslatorList readers;
  uint32_t gridCRC = 0;

  World() {
    level.InitObjectLists();
    int32_t x = 1;
    for (GenUnit* unit : AttachBareUnits(level, 6)) level.GetPathGrid()->AddUnitListGrid(x++, 2, unit);
    readers.AddUnserializer(ZVMakeID("PGRD"), PathGrid_Unserialize, nullptr, nullptr);
    gridCRC = Checksum();
  }
  uint32_t Checksum() {
    ZVCRC32 crc;
    level.GetPathGrid()->Checksum(&level, crc);
    return crc.GetCRC();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMakeHome("fuzz_pathgridblock");
  static World* world = new World;
  ReadLevelBlocks(data, size, &world->readers, &world->level);
  if (world->Checksum() != world->gridCRC) __builtin_trap();
  return 0;
}
