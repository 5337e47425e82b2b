#pragma once
// Four syllable indices packed into one signed 32-bit code, the form a
// unit stores its generated name in: c0 in the most significant byte, c3
// in the least. Both forms are kept in step by every operation. A plain
// value; no thread rules of its own.

#include <cstdint>

class PackedChar {
 public:
  PackedChar() = default;
  PackedChar(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) { SetChars(c0, c1, c2, c3); }
  explicit PackedChar(int32_t packed) { SetLong(packed); }
  PackedChar(const PackedChar&) = default;
  PackedChar& operator=(const PackedChar&) = default;

  void SetChars(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3);
  void SetLong(int32_t packed);
  int32_t GetLong() const { return mPacked; }
  // A position above 3 is a fatal stop: callers only ever pass 0 to 3.
  uint8_t GetChar(int position) const;

 private:
  int32_t mPacked = 0;
  uint8_t mChars[4] = {0, 0, 0, 0};
};
