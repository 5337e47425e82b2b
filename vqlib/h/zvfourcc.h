#pragma once
// Four-character identifiers: the first character sits in the lowest byte, so
// the little-endian stored form reads in character order. Never use C
// multi-character literals ('TILE'): their byte order is the reverse.

#include <cstdint>

constexpr uint32_t ZVMakeID(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// ZVMakeID("TILE"); shorter texts are padded with spaces.
template <unsigned N>
constexpr uint32_t ZVMakeID(const char (&s)[N]) {
  static_assert(N >= 1 && N <= 5, "an identifier has at most four characters");
  char c[4] = {' ', ' ', ' ', ' '};
  for (unsigned i = 0; i + 1 < N; ++i) c[i] = s[i];
  return ZVMakeID(c[0], c[1], c[2], c[3]);
}

static_assert(ZVMakeID("TILE") == 0x454C4954u);
static_assert(ZVMakeID("MAP") == 0x2050414Du);
