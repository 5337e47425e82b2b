// Keyword texts (dialog templates, track lists, chat input) come from data
// files and the player: the tokenizer and the keyword tables must stop
// cleanly on any bytes, in every mode.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "zvtoken.h"

namespace {

const ZVTokenTranslateEntry kKeywords[] = {{"BUTTON", 1}, {"text", 2}, {"x12", 3}, {nullptr, 0}};

void ReadAll(ZVToken& token, uint8_t flags) {
  const ZVString seps(" =,\t\r\n");
  const ZVString comments("#;");
  const ZVTokenTranslateList list(kKeywords);
  for (int i = 0; i < 20000; ++i) {
    if (flags & 0x40) {
      token.SkipSeparators(flags & 1 ? &seps : nullptr, flags & 2 ? &comments : nullptr, flags & 4, flags & 8);
    }
    token.Read(flags & 1 ? &seps : nullptr, flags & 2 ? &comments : nullptr, flags & 4, flags & 8, flags & 0x10,
               flags & 0x20, flags & 0x80);
    int32_t value = 0;
    list.TranslateTokenOrValue(token, &value);
    if (token.GetError() != 0) break;
    if (token.GetStr().length() == 0) {
      if (!token.IsEOL()) break;
      token.Read(nullptr, flags & 2 ? &comments : nullptr);  // over the line end
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  ZVToken fromBuffer(text.c_str(), static_cast<int32_t>(text.size()));
  ReadAll(fromBuffer, flags);
  // A length of 0 asks for a terminated buffer: a zero unit for 16-bit text.
  // Three zero bytes hold an aligned zero unit whatever the text's length.
  const std::string terminated = text + std::string(3, '\0');
  ZVToken fromTerminated(terminated.c_str(), 0);
  ReadAll(fromTerminated, flags);
  ZVToken fromString(ZVString(text.data(), static_cast<int>(text.size())), 0);
  ReadAll(fromString, flags);

  std::istringstream stream(text);
  ZVString word;
  for (int i = 0; i < 20000 && stream >> word; ++i) {
  }
  return 0;
}
