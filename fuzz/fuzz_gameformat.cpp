// In-game strings are formats that come with the game data: any text, with
// each list of arguments the interface fills them with, must go through the
// checked formatter without touching memory it does not own. A format is
// filled exactly when it matches; one that does not comes back unchanged,
// and a filled one holds every text argument whole.
//
// Input: byte 0 picks the argument list (low four bits), a 16-bit format
// (bit 4) and 16-bit text arguments (bit 5); the rest is the format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gs_stringformat.h"
#include "zvstring.h"

namespace {

enum Kind : char { kInt = 'i', kText = 't' };

// The argument lists of the interface's texts: amounts and levels; a name;
// a name with numbers (hit points, maximum, gold, members); two names; the
// play time's minutes with its suffix.
const char* const kLists[] = {"", "i", "ii", "iii", "t", "ti", "tt", "it", "tiii", "tiiiii", "ttii"};
constexpr size_t kListCount = sizeof(kLists) / sizeof(kLists[0]);

const int32_t kInts[] = {INT32_MIN, -1, 0, 7, INT32_MAX, 1000};

ZVString FormatFrom(const uint8_t* data, size_t size, bool wide) {
  ZVString format;
  if (wide) {
    std::vector<unsigned short> units;
    for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<unsigned short>(data[i] | data[i + 1] << 8));
    units.push_back(0);
    format.copyFrom(units.data());
  } else {
    const std::string text(reinterpret_cast<const char*>(data), size);
    format.copyFrom(text.c_str());
  }
  return format;
}

// Whether the text occurs in the string, character by character.
bool Holds(const ZVString& string, const ZVString& text) {
  const int32_t n = string.length();
  const int32_t m = text.length();
  for (int32_t at = 0; at + m <= n; ++at) {
    int32_t i = 0;
    while (i < m && string.charAt(at + i) == text.charAt(i)) ++i;
    if (i == m) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const char* list = kLists[(data[0] & 0x0F) % kListCount];
  const bool wideFormat = (data[0] & 0x10) != 0;
  const bool wideTexts = (data[0] & 0x20) != 0;
  const ZVString format = FormatFrom(data + 1, size - 1, wideFormat);

  const unsigned short wideUnits[] = {'H', 0x0141, 'n', 0};
  const ZVString texts[2] = {wideTexts ? ZVString(wideUnits) : ZVString("Ann"), ZVString("Lord of the Keep")};
  std::vector<GS_FormatArg> args;
  size_t textCount = 0;
  for (size_t i = 0; list[i] != 0; ++i) {
    if (list[i] == kText)
      args.emplace_back(texts[textCount++ % 2]);
    else
      args.emplace_back(kInts[(i + data[0]) % (sizeof(kInts) / sizeof(kInts[0]))]);
  }

  const bool matches = GS_FormatMatches(format, args.data(), args.size());
  ZVString out;
  bool filled = false;
  // The formatter takes its arguments as a list written out at the call.
  switch (args.size()) {
    case 0: filled = GS_FormatString(&out, format, {}); break;
    case 1: filled = GS_FormatString(&out, format, {args[0]}); break;
    case 2: filled = GS_FormatString(&out, format, {args[0], args[1]}); break;
    case 3: filled = GS_FormatString(&out, format, {args[0], args[1], args[2]}); break;
    case 4: filled = GS_FormatString(&out, format, {args[0], args[1], args[2], args[3]}); break;
    case 6: filled = GS_FormatString(&out, format, {args[0], args[1], args[2], args[3], args[4], args[5]}); break;
    default: std::abort();
  }
  if (filled != matches) std::abort();
  if (!filled && out != format) std::abort();
  if (filled && !wideTexts) {
    for (size_t i = 0; i < textCount && i < 2; ++i)
      if (!Holds(out, texts[i])) std::abort();
  }
  return 0;
}
