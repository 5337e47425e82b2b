// Writes seeds for fuzz_textbox: six bytes choosing the box (flags, frame
// width and height, selection anchor and end, mode; see fuzz_textbox.cpp)
// followed by texts with inline colour codes, good and malformed, line
// breaks of every kind, tabs, long words, and 16-bit text.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Box(uint8_t flags, uint8_t width, uint8_t height, uint8_t anchor, uint8_t end, uint8_t mode,
                const std::string& text) {
  std::string s{static_cast<char>(flags), static_cast<char>(width), static_cast<char>(height),
                static_cast<char>(anchor), static_cast<char>(end), static_cast<char>(mode)};
  return s + text;
}

// The text as little-endian 16-bit units.
std::string Wide(const std::u16string& text) {
  std::string s;
  for (char16_t c : text) {
    s.push_back(static_cast<char>(c & 0xFF));
    s.push_back(static_cast<char>(c >> 8));
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  Write(dir + "seed_codes", Box(0x00, 80, 60, 0, 0, 0, "\x01" "FF0000abc \x02" "00ff00def\x01" "0000FFghi"));
  Write(dir + "seed_bad_code", Box(0x10, 60, 40, 2, 9, 0, "ab\x01" "12x456cd ef\x02" "g"));
  Write(dir + "seed_breaks", Box(0x09, 50, 80, 1, 4, 0, "a\n\nb\r\nc\n\rd\r\re  \n  f\tg"));
  Write(dir + "seed_long_word", Box(0x21, 20, 40, 0, 30, 4, "abcdefghijklmnopqrstuvwxyz short words"));
  Write(dir + "seed_centred_shadow", Box(0x07, 90, 100, 5, 5, 0x08, "one two three four five six seven eight"));
  Write(dir + "seed_borrowed", Box(0x02, 70, 30, 0, 3, 2, "\x01" "FFFFFFkept as text"));
  Write(dir + "seed_wide", Box(0x10, 70, 50, 1, 3, 1, Wide(u"\x01" "00FF00\u263A wide \x02" "zz text")));
  return 0;
}
