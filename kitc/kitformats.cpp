/*
 * Checks a string table against its format list in two passes. The first parses the list into a
 * map from entry index to argument kinds; the second walks the table in order, looks each entry up
 * there and hands listed ones to GS_FormatMatches. The first fault ends the check, so list faults
 * are reported before table faults.
 */
#include "kitformats.h"

#include <map>

#include "gs_stringformat.h"
#include "kitlines.h"

const char* const kKitFormatListEnding = ".fmt";

namespace {

struct Listed {
  int32_t line = 0;
  std::vector<GS_FormatArg> args;
  std::string kinds;  // as written, for messages
};

// "<digits>:" below 2^31; false otherwise.
bool ParseIndex(const std::string& word, int32_t& index) {
  if (word.size() < 2 || word.back() != ':') return false;
  int64_t v = 0;
  for (size_t i = 0; i + 1 < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
    // Tested after each digit, so v cannot overflow 64 bits however long the word is.
    if (v > INT32_MAX) return false;
  }
  index = static_cast<int32_t>(v);
  return true;
}

bool HasPercent(const ZVString& text) {
  for (int32_t i = 0; i < text.length(); ++i)
    if (text.charAt(i) == '%') return true;
  return false;
}

}  // namespace

bool KitCheckFormats(const std::string& listPath, const std::string& listText, const std::string& tablePath,
                     const std::vector<KitTableEntry>& entries, KitDiag& diag) {
  std::vector<KitLine> lines;
  if (!KitReadLines(listPath, listText, lines, diag)) return false;
  std::map<int32_t, Listed> listed;
  for (const KitLine& l : lines) {
    auto fail = [&](const std::string& what) {
      diag = {listPath, l.line, what};
      return false;
    };
    int32_t index = 0;
    if (l.words[0].quoted || !ParseIndex(l.words[0].text, index))
      return fail("a format line is \"<index>: <kind> ...\", the index a number");
    if (l.words.size() < 2) return fail("entry " + std::to_string(index) + " lists no argument");
    Listed entry;
    entry.line = l.line;
    for (size_t i = 1; i < l.words.size(); ++i) {
      const std::string& kind = l.words[i].text;
      // The 0 and "" only select the GS_FormatArg type; the list itself gives no values.
      if (kind == "int")
        entry.args.emplace_back(0);
      else if (kind == "text")
        entry.args.emplace_back("");
      else
        return fail("\"" + kind + "\" is no argument kind (int or text)");
      entry.kinds += (i > 1 ? " " : "") + kind;
    }
    // Keeps every key inside the table, so the walk below reaches each listed line; with 3
    // entries, "3:" is refused.
    if (static_cast<size_t>(index) >= entries.size())
      return fail("entry " + std::to_string(index) + " is not in " + tablePath + " (" +
                  std::to_string(entries.size()) + " entries)");
    // emplace keeps the first entry and reports a repeat; entry may be moved from by then, so the
    // message uses index.
    if (!listed.emplace(index, std::move(entry)).second)
      return fail("entry " + std::to_string(index) + " is listed twice");
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const KitTableEntry& e = entries[i];
    const auto it = listed.find(static_cast<int32_t>(i));
    if (it == listed.end()) {
      if (HasPercent(e.text)) {
        diag = {tablePath, e.line, "entry " + std::to_string(i) + " holds a '%' but is no format in " + listPath};
        return false;
      }
      continue;
    }
    const Listed& l = it->second;
    if (!GS_FormatMatches(e.text, l.args.data(), l.args.size())) {
      diag = {tablePath, e.line,
              "entry " + std::to_string(i) + " does not take what " + listPath + ":" + std::to_string(l.line) +
                  " lists (" + l.kinds + ")"};
      return false;
    }
  }
  return true;
}
