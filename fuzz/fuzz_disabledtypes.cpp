// The level's disabled-type record over arbitrary data: whatever count it
// claims, the read ends with the bytes; a record read without error must
// write and read back the same bytes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "game_level.h"

namespace {

int32_t Read(GS_Level& level, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  return GS_ReadDisabledUnitTypes(&in, &level);
}

std::string Stored(const GS_Level& level) {
  std::ostringstream os;
  obstream out(os);
  if (GS_WriteDisabledUnitTypes(&out, level) != 0) __builtin_trap();
  return os.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  GS_Level level;
  if (Read(level, bytes) != 0) return 0;
  const std::string first = Stored(level);
  GS_Level again;
  if (Read(again, first) != 0 || Stored(again) != first) __builtin_trap();
  return 0;
}
