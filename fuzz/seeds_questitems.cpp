// Writes binary seeds for fuzz_questitems: inventory records written by the
// inventory itself (items are placed through the record reader, which
// needs no units).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "ge_iotranslator.h"
#include "questiteminventory.h"
#include "zvfourcc.h"

namespace {

void PutLong(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The inventory read from the given entries, then written back.
std::string Record(const std::string& entries, uint32_t count) {
  std::string raw;
  PutLong(&raw, count);
  raw += entries;
  std::istringstream is(raw);
  ibstream in(is);
  GameUnserializeInfo readInfo(nullptr, &in);
  int level = 0;
  readInfo.target = &level;
  QuestItemInventory items;
  readInfo >> items;
  std::ostringstream os;
  {
    obstream out(os);
    GameSerializeInfo writeInfo(nullptr, &out);
    writeInfo << items;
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
  std::string entries;
  for (auto [item, holder] : {std::pair<uint32_t, uint32_t>{ZVMakeID('I', 'N', 'V', 9), 7},
                              {ZVMakeID('I', 'N', 'V', 2), 3}, {ZVMakeID('I', 'N', 'V', 9), 4}}) {
    PutLong(&entries, item);
    PutLong(&entries, holder);
  }
  std::ofstream(folder + "/three.bin", std::ios::binary) << Record(entries, 3);
  std::ofstream(folder + "/empty.bin", std::ios::binary) << Record("", 0);
  return 0;
}
