// Writes seeds for fuzz_bundle: bundles as Serialize writes them, empty,
// out-of-band, and with game messages of several sizes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "globalmessagecreate.h"
#include "messagebundle.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  for (int n = 0; n < 5; ++n) {
    MessageBundle bundle(static_cast<uint32_t>(n + 1), n * 10, n == 1 ? 1 : 0);
    for (int i = 0; i < n * 2; ++i) {
      std::vector<uint8_t> payload(static_cast<size_t>((i * 5 + n) % 13));
      for (size_t b = 0; b < payload.size(); ++b) payload[b] = static_cast<uint8_t>(b * 31 + i);
      bundle.PushMessage(UseCountedHandle<Message>(new StandInGameMessage(payload)));
    }
    MessageSerialBlock* block = bundle.Serialize();
    if (!block) return 1;
    std::ofstream(folder + "/bundle" + std::to_string(n) + ".bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(block->data), block->length);
    bundle.DeleteSerialBlock(block);
  }
  return 0;
}
