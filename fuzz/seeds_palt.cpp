// Writes seeds for fuzz_palt: palette records made by ZVPalette::CopyTo,
// alone (form 0) and inside libraries made by ZVLibBuilder (form 1).
#include <cstdio>
#include <fstream>
#include <string>

#include "zvlib.h"
#include "zvpalette.h"

namespace {

// Fills the colours by a formula whose results are cut to a byte: entry 100 with seed 3 gets red
// 300 - 256 = 44, green 155 and blue 103. The result has kSize bytes whatever the count, even for
// an empty palette.
std::string Record(int32_t count, int seed) {
  ZVPalette p(count);
  for (int32_t i = 0; i < count; ++i)
    p.SetRGB(i, static_cast<uint8_t>(i * seed), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i ^ seed));
  p.SetRemapExclude(0, count / 4, true);
  ZVPalette_Tile_Saved_Ver1 saved;
  p.CopyTo(&saved);
  return std::string(reinterpret_cast<const char*>(saved.bytes), saved.kSize);
}

void Write(const std::string& path, char form, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << form << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  const int32_t counts[] = {0, 1, 16, 256};
  for (int n = 0; n < 4; ++n) Write(folder + "/record" + std::to_string(n), '\0', Record(counts[n], n + 3));
  // Keeps at most the first 1031 bytes of a record.
  Write(folder + "/short", '\0', Record(16, 1).substr(0, 1031));
  for (int n = 0; n < 3; ++n) {
    ZVLibBuilder b;
    for (int i = 0; i <= n; ++i) {
      // The counts rotate with n and i, so library 2 gets palettes of 16, 256 and 0 colours, of
      // which the second is cut to 40 bytes. Library 0 has one palette and so no short one.
      std::string bytes = Record(counts[(n + i) % 4], i + 1);
      if (i == 1) bytes.resize(40);  // a short one among good ones
      b.AddEntry(ZVMakeID("PALT"), static_cast<uint32_t>(i + 1), "pal", bytes);
    }
    // Each library also gets an entry of another type. Its explicit length keeps the four zero
    // bytes, which would otherwise make an empty string.
    b.AddEntry(ZVMakeID("STRT"), 9, "text", std::string("\0\0\0\0", 4));
    Write(folder + "/library" + std::to_string(n), '\1', b.ToBytes());
  }
  return 0;
}
