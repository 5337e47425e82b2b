// The quest item inventory's record over arbitrary data: whatever count it
// claims, the read ends with the bytes; a record read without error must
// write and read back the same bytes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "ge_iotranslator.h"
#include "questiteminventory.h"

namespace {

// The reader only asks whether there is a level to read into.
int gLevelStandIn = 0;

int32_t Read(QuestItemInventory& items, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  GameUnserializeInfo info(nullptr, &in);
  info.target = &gLevelStandIn;
  info >> items;
  return in.GetError();
}

std::string Stored(const QuestItemInventory& items) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(nullptr, &out);
  info << items;
  if (out.GetError() != 0) __builtin_trap();
  return os.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  QuestItemInventory items;
  if (Read(items, bytes) != 0) return 0;
  const std::string first = Stored(items);
  QuestItemInventory again;
  if (Read(again, first) != 0 || Stored(again) != first) __builtin_trap();
  return 0;
}
