// Writes seeds for fuzz_lbm: PBM and ILBM forms, plain and packed.
#include "picture_seeds.h"

int main(int argc, char** argv) {
  if (argc < 2) return picseed::Usage(argv[0]);
  int n = 0;
  for (const std::string& s : picseed::Lbms()) picseed::Write(argv[1], "lbm" + std::to_string(n++), s);
  return 0;
}
