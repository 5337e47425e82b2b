// INI texts come from the data library and from the "-inifile" the user
// names: every scanning function must stay inside the text on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zvini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The lookups rescan the text per heading and entry: keep inputs small.
  if (size > (1u << 14)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();
  char word[16];

  const int32_t headings = INIGetHeadingCount(t);
  for (int32_t h = 0; h < headings && h < 64; ++h) {
    INICopyWord(INIFindHeaderIndex(t, h), word);
    const int32_t entries = INIGetHeaderEntryCount(t, word);
    for (int32_t e = 0; e < entries && e < 64; ++e) {
      const char* line = INIFindHeaderEntryIndex(t, word, e);
      INIGetEntryNumVal(ININextWord(line));
      INICompareEntryStr(line, "Width");
    }
    int32_t value = 0;
    INIFindHeaderNumVal(t, word, "Width", &value);
    INIFindHeaderStrDesc(t, word, 1);
  }
  INIGetHeaderEntryCount(t, nullptr);

  int steps = 0;
  for (const char* p = INIStartWordSSL(t, ",="); p && steps < 100000; ++steps) {
    INICopyWordExSS(p, word, ",=");
    INICopyWordSS(p, word, ",");
    INICopyWordS(p, word, ':');
    p = ININextWordSSL(p, ",=");
  }
  for (const char* p = INIStartWord(t); p && steps < 200000; ++steps) {
    for (const char* w = p; w && steps < 200000; ++steps) w = ININextWordS(w, ':');
    p = ININextLine(p);
  }
  for (const char* p = t; p && steps < 300000; ++steps) {
    const char* next = INICopyWordExSS(p, word, ",");
    if (next == p) INISkipChar(&next);
    p = next;
  }
  const char* c = t;
  while (c && steps++ < 400000) {
    ININextChar(c);
    INISkipChar(&c);
  }
  return 0;
}
