// Writes seeds for fuzz_flic: a file of the FLC writer and one of every
// chunk kind.
#include "picture_seeds.h"

int main(int argc, char** argv) {
  if (argc < 2) return picseed::Usage(argv[0]);
  int n = 0;
  for (const std::string& s : picseed::Flics()) picseed::Write(argv[1], "flic" + std::to_string(n++), s);
  return 0;
}
