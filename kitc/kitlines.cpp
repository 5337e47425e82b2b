#include "kitlines.h"

#include "zvstring.h"
#include "zvtoken.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string Narrow(const ZVString& s) {
  std::string out;
  out.reserve(static_cast<size_t>(s.length()));
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i) & 0xFF);
  return out;
}

// A quotation mark opened on the line and never closed. The tokenizer would
// quietly end the word at the line end; a kit source is better refused.
bool HasOpenQuote(const std::string& raw) {
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\') {
      ++i;  // the escaped character never opens or closes
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      break;
    }
  }
  return quoted;
}

}  // namespace

std::vector<std::string> KitSplitRawLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsLineEnd(text[i])) {
      ++i;
      continue;
    }
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = ++i;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool KitReadLines(const std::string& path, const std::string& text, std::vector<KitLine>& out, KitDiag& diag) {
  out.clear();
  const std::vector<std::string> raws = KitSplitRawLines(text);
  static const ZVString seps(" \t");
  static const ZVString comments("#");
  for (size_t n = 0; n < raws.size(); ++n) {
    const std::string& raw = raws[n];
    const int32_t lineNo = static_cast<int32_t>(n + 1);
    if (raw.find('\0') != std::string::npos) {
      diag = {path, lineNo, "a 00 byte in the text"};
      return false;
    }
    if (HasOpenQuote(raw)) {
      diag = {path, lineNo, "a quotation mark is not closed"};
      return false;
    }
    // Each line gets a tokenizer of its own, so a comment or an escaped line
    // end can never carry words over into the next line.
    ZVToken tok(ZVString(raw.data(), static_cast<int>(raw.size())), static_cast<int32_t>(raw.size()) + 1);
    KitLine line;
    line.line = lineNo;
    line.raw = raw;
    for (;;) {
      tok.SkipSeparators(&seps, &comments, false, false);
      const ZVChar next = tok.Peek();
      if (next == 0) break;
      KitWord word;
      word.quoted = next == '"';
      tok.Read(&seps, &comments);
      word.text = Narrow(tok.GetStr());
      // An empty quoted word ("") gives no token: the tokenizer reads on.
      if (word.text.empty() && !word.quoted) break;
      if (!word.text.empty()) line.words.push_back(std::move(word));
    }
    if (!line.words.empty()) out.push_back(std::move(line));
  }
  return true;
}
