// Writes binary seeds for fuzz_strtbl: a selector byte 0, then a table in
// its binary form made by the table writer (kinds 0 and 2).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  for (int n = 0; n < 4; ++n) {
    ZVStringStrTbl t;
    if (n >= 2) t.HasIDs(true);
    for (int i = 0; i < n * 2; ++i) {
      ZVString s(("text " + std::to_string(i)).c_str());
      if (n == 3 && i == 1) {
        const unsigned short wide[] = {0x41, 0x263A, 0};
        s = wide;
      }
      t.Append(&s, i % 2 ? ZVMakeID("TILE") : static_cast<uint32_t>(i));
    }
    std::ostringstream os;
    {
      obstream out(os);
      t.Serialize(out);
    }
    std::ofstream file(folder + "/table" + std::to_string(n) + ".bin", std::ios::binary);
    file << '\0' << os.str();
  }
  return 0;
}
