/*
 * Reads a number from a source word digit by digit, then holds it to the caller's range, with
 * separate reasons for a malformed word and for a value outside the range.
 */
#include "kitvalues.h"

bool KitParseNumber(const KitWord& word, int64_t low, int64_t high, const char* what, int64_t& value,
                    std::string& why) {
  const std::string& t = word.text;
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) ++i;
  int base = 10;
  // A bare "0x" stays decimal and fails at the x, as does "-0x10", since a sign rules out
  // hexadecimal.
  if (!negative && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16, i = 2;
  bool ok = !word.quoted && i < t.size();
  int64_t v = 0;
  for (; ok && i < t.size(); ++i) {
    const char c = t[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // Past 2^40 nothing is in any field's range; stop before overflowing.
    ok = digit >= 0 && v < (int64_t{1} << 40);
    v = v * base + digit;
  }
  if (!ok) {
    why = std::string(what) + " \"" + t + "\" is not a number";
    return false;
  }
  // value is written even when the range check then fails.
  value = negative ? -v : v;
  if (value < low || value > high) {
    why = std::string(what) + " " + t + " is not within " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  return true;
}
