// Identifier text from data files: any text must give an identifier, and the
// text form of that identifier must read back as the same value.
#include "zvidstr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  uint32_t id = StrToZVID(text.c_str());
  char buffer[11];
  ZVIDToStr(id, buffer);
  // Names with a NUL byte inside cannot come back through text.
  bool textual = (id & 0xFF000000u) == 0 || ((id & 0xFFu) && (id & 0xFF00u) && (id & 0xFF0000u));
  bool hasQuote = false;
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>(id >> (8 * i));
    if (c == '\'' || c == '"') hasQuote = true;
  }
  if (id != 0xFFFFFFFFu && textual && !hasQuote && StrToZVID(buffer) != id) std::abort();
  return 0;
}
