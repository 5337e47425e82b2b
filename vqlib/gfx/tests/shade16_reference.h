#pragma once
// The 16-bit shading definition written plainly, for the tests of the
// shading tables and of the fillers that read them: each channel scaled by
// the level's factor and limited to its maximum, no channel touching
// another.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "zvpixformat.h"

namespace shade16 {

inline uint32_t Channel(uint32_t pixel, const ZVPixFormat& f, int c) {
  const uint32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
  const int32_t shifts[3] = {f.redShift, f.greenShift, f.blueShift};
  return (pixel & masks[c]) >> shifts[c];
}

inline uint32_t Max(const ZVPixFormat& f, int c) { return Channel(0xFFFFFFFFu, f, c); }

// 0xRRGGBB reduced to the format, each channel by its top bits.
inline uint16_t Reduce(uint32_t rgb, const ZVPixFormat& f) {
  const uint32_t parts[3] = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
  const int32_t shifts[3] = {f.redShift, f.greenShift, f.blueShift};
  uint32_t p = 0;
  for (int c = 0; c < 3; ++c) {
    int bits = 0;
    while ((Max(f, c) >> bits) != 0) ++bits;
    p |= (parts[c] >> (8 - bits)) << shifts[c];
  }
  return static_cast<uint16_t>(p);
}

// Level L of 31 scales by L / 15.5.
inline double Factor(int32_t level) { return level / 15.5; }

inline std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

// Each channel of got lies within one step of min(maximum, channel ×
// factor) of pixel.
inline ::testing::AssertionResult Within(uint16_t got, uint16_t pixel, const ZVPixFormat& f, double factor) {
  static const char* const kNames[3] = {"red", "green", "blue"};
  for (int c = 0; c < 3; ++c) {
    const double want = std::fmin(static_cast<double>(Max(f, c)), Channel(pixel, f, c) * factor);
    if (std::fabs(Channel(got, f, c) - want) > 1.0)
      return ::testing::AssertionFailure() << Hex(pixel) << " × " << factor << " gave " << Hex(got) << ": "
                                           << kNames[c] << " " << Channel(got, f, c) << ", want " << want;
  }
  return ::testing::AssertionSuccess();
}

// No channel of brighter is below the same channel of darker.
inline ::testing::AssertionResult NotDarker(uint16_t brighter, uint16_t darker, const ZVPixFormat& f) {
  for (int c = 0; c < 3; ++c)
    if (Channel(brighter, f, c) < Channel(darker, f, c))
      return ::testing::AssertionFailure() << Hex(brighter) << " is darker than " << Hex(darker) << " in channel "
                                           << c;
  return ::testing::AssertionSuccess();
}

// The colours every shading test runs: white, pure red, green and blue,
// and bright sand.
constexpr uint32_t kColours[] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xE0C890};
// Light 0, 0.5, 1.0, 1.5 and 2.0 as the fillers turn them into levels.
struct Light {
  float light;
  int32_t level;
};
constexpr Light kLights[] = {{0.0f, 0}, {0.5f, 7}, {1.0f, 15}, {1.5f, 23}, {2.0f, 31}};

}  // namespace shade16
