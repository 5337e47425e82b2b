// Four-character identifier text.

#include "zvidstr.h"

#include <cstdio>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char* ZVIDToStr(uint32_t id, char* buffer) {
  constexpr size_t kBufferSize = 11;
  if (id == 0xFFFFFFFFu) {
    buffer[0] = '\0';
  } else if ((id & 0xFF000000u) == 0) {
    std::snprintf(buffer, kBufferSize, "%ld", static_cast<long>(id));
  } else {
    char c[4];
    for (int i = 0; i < 4; ++i) c[i] = static_cast<char>(id >> (8 * i));
    std::snprintf(buffer, kBufferSize, IsDigit(c[0]) ? "'%c%c%c%c'" : "%c%c%c%c", c[0], c[1], c[2], c[3]);
  }
  return buffer;
}

uint32_t StrToZVID(const char* text) {
  if (!text || !*text) return 0;
  if (IsDigit(*text)) {
    // Leading digits only; a number past the 32-bit signed range stops at its
    // top, as the decimal reader of the original host did.
    uint32_t value = 0;
    for (const char* p = text; IsDigit(*p); ++p) {
      uint32_t digit = static_cast<uint32_t>(*p - '0');
      if (value > (0x7FFFFFFFu - digit) / 10) return 0x7FFFFFFFu;
      value = value * 10 + digit;
    }
    return value;
  }
  uint32_t id = 0;
  int taken = 0;
  for (const char* p = text; *p && taken < 4; ++p) {
    if (*p == '\'' || *p == '"') continue;
    id |= static_cast<uint32_t>(static_cast<unsigned char>(*p)) << (8 * taken++);
  }
  for (; taken < 4; ++taken) id |= 0x20u << (8 * taken);
  return id;
}
