// Writes seeds for fuzz_zvlib: libraries made by the library writer.
#include <cstdio>
#include <fstream>
#include <string>

#include "zvlib.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  // Library n holds n * 3 entries: 0, 3, 6 and 9, so the first is empty.
  for (int n = 0; n < 4; ++n) {
    ZVLibBuilder b;
    if (n == 3) b.AddType(ZVMakeID("TILE"), 1);  // index flag
    for (int i = 0; i < n * 3; ++i) {
      const uint32_t type = (i % 2) ? ZVMakeID("PALT") : ZVMakeID("TILE");
      const std::string name = "res" + std::to_string(i) + (i == 4 ? "WithALongerName" : "");
      // Entry i carries i bytes, so entry 0 has no data and entry 3 holds "ddd". In the last
      // library entry 6 repeats entry 0's type and identifier (TILE, 0).
      b.AddEntry(type, static_cast<uint32_t>(i % 3), i == 2 ? nullptr : name.c_str(), std::string(i, 'a' + i));
    }
    std::ofstream file(folder + "/lib" + std::to_string(n) + ".vrk", std::ios::binary);
    file << b.ToBytes();
  }
  return 0;
}
