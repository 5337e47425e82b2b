/*
 * Keeps four bytes and their packed 32-bit form in step, the first byte highest: 1, 2, 3, 4 pack
 * to 0x01020304.
 */
#include "packedchar.h"

#include "zverror.h"

void PackedChar::SetChars(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
  mChars[0] = c0, mChars[1] = c1, mChars[2] = c2, mChars[3] = c3;
  // Widening to unsigned first keeps the shift defined for a first byte of 128 or more, which
  // makes the packed value negative.
  mPacked = static_cast<int32_t>(uint32_t{c0} << 24 | uint32_t{c1} << 16 | uint32_t{c2} << 8 | uint32_t{c3});
}

void PackedChar::SetLong(int32_t packed) {
  const uint32_t u = static_cast<uint32_t>(packed);
  mPacked = packed;
  mChars[0] = static_cast<uint8_t>(u >> 24);
  mChars[1] = static_cast<uint8_t>(u >> 16);
  mChars[2] = static_cast<uint8_t>(u >> 8);
  mChars[3] = static_cast<uint8_t>(u);
}

uint8_t PackedChar::GetChar(int position) const {
  ZV_CHECK(position >= 0 && position <= 3);
  return mChars[position];
}
