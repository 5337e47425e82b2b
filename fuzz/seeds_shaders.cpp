// Writes seeds for fuzz_shaders: a few triangles of every drawing flag
// value over the destination, in both windings, with and without a
// covering z-buffer.
#include <cstdio>
#include <fstream>
#include <string>

#include "shader_fuzz_input.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const ShaderVertex a{2.5f, 1.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  const ShaderVertex b{60.0f, 20.5f, 20.0f, 0.0f, 1.0f, 0.3f, 2.0f};
  const ShaderVertex c{10.0f, 45.0f, 5.0f, 0.0f, 0.2f, 1.5f, 0.25f};
  int n = 0;
  for (unsigned header = 0; header < 4; ++header) {
    // Formats 2 and 3, 8- and 16-bit textures, a z-buffer covering the
    // destination or a small one, the whole destination as clip.
    std::string s = {static_cast<char>(header & 1), static_cast<char>(header & 2), 63, 31,
                     static_cast<char>(header >> 1), static_cast<char>(header & 2 ? 22 : 5), 16, 0, 0, 16, 12, 0};
    for (uint32_t flags : {0u, 3u, 4u, 5u, 6u, 7u, 2u}) {
      const ShaderVertex front[3] = {a, b, c}, back[3] = {a, c, b};
      ShaderFuzzPutTriangle(s, flags, 0xF81Fu, front);
      ShaderFuzzPutTriangle(s, flags, 0x07E0u, back);
    }
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << s;
  }
  return 0;
}
