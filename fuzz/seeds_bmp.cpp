// Writes seeds for fuzz_bmp: files of the BMP writer and of the test writer.
#include "picture_seeds.h"

int main(int argc, char** argv) {
  if (argc < 2) return picseed::Usage(argv[0]);
  int n = 0;
  for (const std::string& s : picseed::Bmps()) picseed::Write(argv[1], "bmp" + std::to_string(n++), s);
  return 0;
}
