// Writes seeds for fuzz_xwdimage: small captures of the capture writer in
// each of its pixel forms.
#include <cstdio>
#include <string>

#include "xwdimage.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  XwdImage image;
  image.width = 5;
  image.height = 3;
  for (int32_t i = 0; i < image.width * image.height; ++i) image.pixels.push_back(0x102030u * static_cast<uint32_t>(i));
  int n = 0;
  for (int32_t bits : {24, 32}) {
    for (bool msb : {false, true}) {
      const std::vector<uint8_t> bytes = XwdWrite(image, bits, msb);
      const std::string path = std::string(argv[1]) + "/xwd" + std::to_string(n++);
      FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
      std::fclose(f);
    }
  }
  return 0;
}
