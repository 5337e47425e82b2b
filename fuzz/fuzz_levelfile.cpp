// Level files from disk: whatever the bytes, a load ends with a result
// code, and the level it produced (if any) is the caller's to delete.
//
// Input: a level file ("MAP ", "PLYR", "MTER", "GPL " blocks).
//
// The factory here makes levels of up to 128 cells a side (the generator's
// maps) and refuses larger ones, as a failing factory may: a 1024-cell
// level costs some hundred megabytes and a run per second, which would
// leave the fuzzer no time for the blocks.
#include <cstddef>
#include <cstdint>
#include <istream>

#include "bstream.h"
#include "fuzz_home.h"
#include "ge_level.h"
#include "ge_managers.h"

namespace {

constexpr int32_t kLargestSide = 128 * 32;  // world units

GE_Level* SmallLevels(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light) {
  if (width > kLargestSide || height > kLargestSide) return nullptr;
  auto* level = new GE_Level(width, height, textureSetID, light);
  level->InitObjectLists();
  return level;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FuzzMakeHome("fuzz_levelfile")) Level_SetFactory(SmallLevels);
  ZVMemReadBuf buffer(data, size);
  std::istream stream(&buffer);
  ibstream in(stream);
  GE_Level* level = nullptr;
  GE_MapIOManager::Instance()->LoadFromStream(&in, &level);
  delete level;
  return 0;
}
