/*
 * Raises the script errors common to the value operators and converts script text to UTF-8 or to a
 * 32-bit integer.
 */
#include "gplvalueops.h"

#include <limits>

void GplThrowMissingRight() { throw GplException(-1, ZVString(), "Missing right operand"); }

void GplThrowMissingResult() { throw GplException(-1, ZVString(), "Missing result value"); }

void GplThrowUnsupported(const char* typeName) {
  throw GplException(-1, ZVString(), "Unsupported operation attempted on %s type", typeName);
}

void GplThrowDivideByZero() { throw GplException(-1, ZVString(), "Divide by zero error."); }

std::string GplUtf8(const ZVString& text) {
  ZVString copy(text);
  copy.toUTF8();
  // Text that is still wide after the conversion yields an empty string.
  if (copy.isWide() || copy.length() == 0) return std::string();
  return std::string(copy.data(), static_cast<size_t>(copy.length()));
}

int32_t GplReadDecimal(const ZVString& text) {
  const int32_t n = text.length();
  int32_t i = 0;
  // strtol's blanks: space, tab, line feed, vertical tab, form feed, return.
  while (i < n && (text.charAt(i) == ' ' || (text.charAt(i) >= '\t' && text.charAt(i) <= '\r'))) ++i;
  bool negative = false;
  // Takes one sign at most, so "--5" reads as 0.
  if (i < n && (text.charAt(i) == '+' || text.charAt(i) == '-')) negative = text.charAt(i++) == '-';
  int64_t value = 0;
  // One above the largest int32_t, which is the magnitude of the smallest.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < n && text.charAt(i) >= '0' && text.charAt(i) <= '9'; ++i) {
    value = value * 10 + (text.charAt(i) - '0');
    // Clamping after each digit also keeps the 64-bit product from overflowing.
    if (value > kLimit) value = kLimit;  // saturated; more digits change nothing
  }
  if (negative) return static_cast<int32_t>(-value);
  // "9999999999" gives 2147483647 here, while "-9999999999" gave -2147483648 above.
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}
