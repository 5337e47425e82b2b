// INI texts ("DATA" resources such as "GOPT"). The game scans them as one C
// string: every line must end in CR LF (a lone line feed ends no INI word
// and would glue a key to the next line's value), the last one too, then
// exactly one 00.

#include <cstring>

#include "kitdriver.h"
#include "kitlines.h"
#include "zvfourcc.h"
#include "zvini.h"

namespace {

constexpr uint32_t kDATA = ZVMakeID("DATA");

bool Accepts(uint32_t type) { return type == kDATA; }

bool Compile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  const std::vector<std::string> lines = KitSplitRawLines(src.text);
  KitResource r;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\0') != std::string::npos) {
      diag = {src.path, static_cast<int32_t>(i + 1), "a 00 byte in the text"};
      return false;
    }
    r.bytes += lines[i] + "\r\n";
  }
  r.bytes += '\0';
  r.type = src.type;
  r.id = src.id;
  r.name = src.name;
  out.push_back(std::move(r));
  return true;
}

// The first word of each line that is neither blank nor a comment, as the
// source has it ("=" counts as a blank, as in the INI scanner's basic form).
std::vector<std::string> EntryKeys(const std::string& text) {
  std::vector<std::string> keys;
  for (const std::string& line : KitSplitRawLines(text)) {
    const size_t start = line.find_first_not_of(" \t=");
    if (start == std::string::npos || line[start] == '#') continue;
    keys.push_back(line.substr(start, line.find_first_of(" \t=", start) - start));
  }
  return keys;
}

// Scans the stored text line by line with the game's INI functions and
// checks it meets the keys the text holds, in order.
bool Verify(const KitResource& res, const KitLookup&, KitDiag& diag) {
  const std::string& b = res.bytes;
  const bool ended = b.size() == 1 || (b.size() >= 3 && b.compare(b.size() - 3, 3, std::string("\r\n\0", 3)) == 0);
  if (!ended || b.find('\0') != b.size() - 1) {
    diag.what = "the INI text does not end in a line end and one 00";
    return false;
  }
  const std::vector<std::string> keys = EntryKeys(b.substr(0, b.size() - 1));
  size_t found = 0;
  for (const char* pos = INIStartWord(b.c_str()); pos && *pos; pos = ININextLine(pos)) {
    char word[256];
    INICopyWord(pos, word);
    if (found >= keys.size() || keys[found].compare(0, sizeof word - 1, word) != 0) break;
    ++found;
  }
  if (found == keys.size()) return true;
  diag.what = "INI scanning does not find the key \"" + (found < keys.size() ? keys[found] : "") + "\"";
  return false;
}

}  // namespace

extern const KitForm kKitFormIni = {".ini", Accepts, Compile, nullptr, Verify, nullptr};
