// Writes seeds for fuzz_pict: a picture type word and a file of that type.
#include "picture_seeds.h"

int main(int argc, char** argv) {
  if (argc < 2) return picseed::Usage(argv[0]);
  const std::pair<int, std::string> files[] = {
      {8, picseed::Bmps()[0]}, {1, picseed::Tgas()[1]}, {5, picseed::Pcxs()[0]},
      {4, picseed::Flics()[0]}, {2, picseed::Lbms()[2]}, {6, "movie"}};
  int n = 0;
  for (const auto& [type, bytes] : files) {
    std::string s;
    pictw::LE32(s, static_cast<uint32_t>(type));
    picseed::Write(argv[1], "pict" + std::to_string(n++), s + bytes);
  }
  return 0;
}
