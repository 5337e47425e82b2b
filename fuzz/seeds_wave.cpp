// Writes seeds for fuzz_wave with the project's WAVE writer: the readers'
// well-formed, odd and broken files, each once for the readers alone and
// once through the translator (selector byte first, see fuzz_wave.cpp).
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "zvwave.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  using B = ZVWaveBuilder;
  std::string samples;
  for (int i = 0; i < 64; ++i) samples += static_cast<char>(i * 5);
  const uint32_t kLIST = ZVMakeID("LIST");
  const std::vector<std::pair<const char*, std::string>> images = {
      {"pcm16", B().Format(kWAVEFormatPCM, 2, 22050, 16).Data(samples).Bytes()},
      {"mono11k", B().Format(kWAVEFormatPCM, 1, 11025, 16).Data(samples).Bytes()},
      {"fmt18", B().Format(kWAVEFormatPCM, 1, 11025, 16, 18).Data(samples).Bytes()},
      {"list", B().Format(kWAVEFormatPCM, 1, 44100, 8).Chunk(kLIST, "INFOabc").Data(samples).Bytes()},
      {"databeforefmt", B().Data(samples).Format(kWAVEFormatPCM, 2, 8000, 16).Bytes()},
      {"adpcm", B().Format(2, 1, 22050, 4, 22).Data(samples).Bytes()},
      {"notriff", B().Tag(ZVMakeID("RIFX")).Format(kWAVEFormatPCM, 1, 11025, 16).Data(samples).Bytes()},
      {"fmt14", B().Format(kWAVEFormatPCM, 1, 11025, 16, 14).Data(samples).Bytes()},
      {"datapastend", B().Format(kWAVEFormatPCM, 1, 11025, 16).Data(samples, 65).Bytes()},
  };
  for (const auto& [name, image] : images) {
    for (const char mode : {'\x00', '\x0F', '\x05'}) {
      std::ofstream file(folder + "/" + name + "_" + std::to_string(static_cast<int>(mode)) + ".bin", std::ios::binary);
      file << mode << image;
    }
  }
  return 0;
}
