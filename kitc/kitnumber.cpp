/*
 * Reads a whole text as one signed decimal and stores it only when it lies in the caller's range.
 */
#include "kitnumber.h"

bool KitDecimal(const std::string& text, int64_t low, int64_t high, int32_t& value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Stops a long run of digits before v can overflow 64 bits.
    if (v > INT64_C(0x100000000)) return false;
  }
  if (negative) v = -v;
  if (v < low || v > high) return false;
  value = static_cast<int32_t>(v);
  return true;
}
