// Writes seeds for fuzz_palettes: a type byte (0 RIFF, 1 raw, 3 LBM, 4 PCX)
// and a palette file.
#include "picture_seeds.h"

int main(int argc, char** argv) {
  if (argc < 2) return picseed::Usage(argv[0]);
  std::string entries, raw;
  for (int i = 0; i < 16; ++i) entries += pictw::Bytes({i, i * 2, i * 3, 0});
  for (int i = 0; i < 768; ++i) raw += static_cast<char>(i);
  picseed::Write(argv[1], "riff", std::string(1, '\0') + pictw::RiffPalBytes(16, entries));
  picseed::Write(argv[1], "raw", std::string(1, '\1') + raw);
  picseed::Write(argv[1], "lbm", std::string(1, '\3') + picseed::Lbms()[0]);
  picseed::Write(argv[1], "pcx", std::string(1, '\4') + picseed::Pcx8(4, 2));
  return 0;
}
