// Writes seeds for fuzz_tga: raw, run-length and colour-mapped files.
#include "picture_seeds.h"

int main(int argc, char** argv) {
  if (argc < 2) return picseed::Usage(argv[0]);
  int n = 0;
  for (const std::string& s : picseed::Tgas()) picseed::Write(argv[1], "tga" + std::to_string(n++), s);
  return 0;
}
