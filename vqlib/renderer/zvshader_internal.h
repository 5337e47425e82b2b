#pragma once
// What DrawTriangle and the fillers share: the range checks that keep every
// float-to-fixed conversion defined, and that conversion itself.

#include <cmath>
#include <cstdint>

#include "zvshader.h"

// Every value a filler steps in 16.16 (pixels, depth, shade, texels) must
// stay below this magnitude; NaN and infinities fail the test too.
constexpr float kShaderValueLimit = 32767.0f;

inline bool ShaderValueInRange(float f) { return std::fabs(f) < kShaderValueLimit; }

// The values of v that a triangle with these flags reads. Texture
// coordinates are tested once scaled to texels (uScale = width - 1,
// vScale = height - 1); before the texture is known pass 0 to test only
// that they are finite.
inline bool ShaderVertexUsable(const ShaderVertex& v, uint32_t flags, float uScale, float vScale) {
  if (!ShaderValueInRange(v.x) || !ShaderValueInRange(v.y) || !ShaderValueInRange(v.shade)) return false;
  if ((flags & kShaderZBuffered) && !ShaderValueInRange(v.z)) return false;
  if (flags & kShaderTextured) {
    if (!std::isfinite(v.u) || !std::isfinite(v.v)) return false;
    if (!ShaderValueInRange(v.u * uScale + 0.5f) || !ShaderValueInRange(v.v * vScale + 0.5f)) return false;
  }
  return true;
}

// 16.16 by truncation toward zero (as IEEE854_Float2Fixed for the values
// the checks admit); beyond the 32-bit range the nearest end, NaN 0.
inline int32_t ShaderToFixed(float f) {
  const float s = f * 65536.0f;
  if (s >= 2147483648.0f) return INT32_MAX;
  if (s > -2147483648.0f) return static_cast<int32_t>(s);
  return s == s ? INT32_MIN : 0;
}

// The brightness level of a 16.16 shade: (shade - 1) >> 12, kept in 0..31
// so that shade 0 is darkest and shades above 2.0 stay brightest.
inline int32_t ShaderLevel(uint32_t shade) {
  const int32_t l = static_cast<int32_t>(shade - 1u) >> 12;
  return l < 0 ? 0 : (l > 31 ? 31 : l);
}
