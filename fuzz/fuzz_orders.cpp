// Unit order blocks: whatever the bytes, reading them into a level gives a
// result code, and the orders read can be checksummed and written again.
//
// Input: a block stream whose "UORD" blocks are unit order blocks (no
// table of the game registers the reader; this one does), read into a
// level holding units 1 to 4. Kinds added later add their seeds; the
// tracker order's records carry a motion tracker with its splines, in its
// own layout and in the older one (the tracker alone).
#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <vector>

#include "bareunit.h"
#include "bstream.h"
#include "fuzz_home.h"
#include "ge_iotranslator.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "levelblock_fuzz_common.h"
#include "zvcrc32.h"
#include "zvfourcc.h"

namespace {

struct World {
  GE_Level level{16 * 16, 16 * 16, 0, nullptr};
  GEIOTranslatorList readers;
  std::vector<GenUnit*> units;

  World() {
    level.InitObjectLists();
    units = AttachBareUnits(level, 4);
    readers.AddUnserializer(ZVMakeID("UORD"), Order_Stacks_Unserialize, Unit_Orders_Engine_Unserialize, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMakeHome("fuzz_orders");
  static World* world = new World;
  ReadLevelBlocks(data, size, &world->readers, &world->level);
  for (GenUnit* unit : world->units) {
    ZVCRC32 crc;
    unit->ChecksumOrderStacks(&crc);
    std::ostringstream bytes;
    obstream out(bytes);
    if (unit->WriteOrderStacks(out) != 0) __builtin_trap();
    // Gone without their procedures: a read order never runs here.
    for (int32_t i = 0; i < 3; ++i) unit->RemoveOrderStack(i);
  }
  return 0;
}
