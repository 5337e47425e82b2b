#pragma once
// The input form of fuzz_shaders, shared with its seed writer: a 12-byte
// header, then any number of 88-byte triangle records, all little-endian.
//   header: display format (low bit: 2 or 3), 3D options, texture width and
//           height (1 + byte % 64 each), texture depth (low bit: 8 or 16),
//           z-buffer width and height (bytes × 3), four clip edges (signed
//           bytes × 4), one spare byte
//   record: flags (uint32), colour (uint32), then three vertices of seven
//           float bit patterns each (x, y, z, spare, u, v, shade)

#include <cstdint>
#include <cstring>
#include <string>

#include "zvendian.h"
#include "zvshader.h"

constexpr size_t kShaderFuzzHeader = 12;
constexpr size_t kShaderFuzzRecord = 8 + 3 * 28;

inline void ShaderFuzzPutTriangle(std::string& out, uint32_t flags, uint32_t colour, const ShaderVertex (&v)[3]) {
  uint8_t b[kShaderFuzzRecord];
  ZVPutLE32(b, flags);
  ZVPutLE32(b + 4, colour);
  for (int k = 0; k < 3; ++k) {
    const float f[7] = {v[k].x, v[k].y, v[k].z, v[k].spare, v[k].u, v[k].v, v[k].shade};
    for (int i = 0; i < 7; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &f[i], 4);
      ZVPutLE32(b + 8 + 28 * k + 4 * i, bits);
    }
  }
  out.append(reinterpret_cast<const char*>(b), sizeof b);
}

inline ShaderVertex ShaderFuzzVertex(const uint8_t* b) {
  float f[7];
  for (int i = 0; i < 7; ++i) {
    const uint32_t bits = ZVGetLE32(b + 4 * i);
    std::memcpy(&f[i], &bits, 4);
  }
  return ShaderVertex{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}
