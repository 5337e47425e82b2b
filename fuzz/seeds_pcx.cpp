// Writes seeds for fuzz_pcx: 8-bit with a palette, 16-colour planes, 24-bit.
#include "picture_seeds.h"

int main(int argc, char** argv) {
  if (argc < 2) return picseed::Usage(argv[0]);
  int n = 0;
  for (const std::string& s : picseed::Pcxs()) picseed::Write(argv[1], "pcx" + std::to_string(n++), s);
  return 0;
}
