// INI texts ("DATA" resources such as "GOPT"). The game reads them with its
// own INI reader (GSINIFile over GEINIFile) as one C string: every line must
// end in CR LF (a lone line feed ends no INI word and would glue a key to the
// next line's value), the last one too, then exactly one 00.
//
// The reader passes over whatever it does not know, so a misspelt key or a
// value its key refuses would leave a setting silently at its default. kitc
// therefore runs that reader over the text, when compiling it and again on
// the bytes read back, and watches every word it is handed: each must be a
// key of the game's or the engine's keyword table standing first on its line,
// and each key must take its value.

#include <algorithm>
#include <string>
#include <vector>

#include "gsinifile.h"
#include "kitdriver.h"
#include "kitlines.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kDATA = ZVMakeID("DATA");

bool Accepts(uint32_t type) { return type == kDATA; }

bool IsKey(const char* word) {
  int32_t id = 0;
  return GEINIFile::MatchTag(word, gGSINIKeywords, &id) || GEINIFile::MatchTag(word, gGEINIKeywords, &id);
}

// A key whose value the reader opens as a file while parsing: a kit text
// must not make kitc read files of its choosing.
bool ReadsAFile(const char* word) {
  static const INITagList kFileKeys[] = {{"XmlPath", 0}, {nullptr, 0}};
  int32_t id = 0;
  return GEINIFile::MatchTag(word, kFileKeys, &id);
}

bool IsBlankOrSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '='; }

// The game's reader, watching the words its scanner hands to Parse. The
// scanner stands on the value when Parse is called; a key that took its value
// leaves it on the next word (or at the end), one that refused it right after
// the value, on a blank or a line end.
class WatchingReader : public GSINIFile {
 public:
  explicit WatchingReader(const char* text) : text_(text), next_(text) {}

  int32_t Parse(const char* word) override {
    const char* at = next_;
    while (*at == ' ' || *at == '\t') ++at;
    const char* value = mCursor;
    const bool key = IsKey(word);
    if (key && ReadsAFile(word)) {
      Fail(at, "kitc does not take \"" + std::string(word) + "\": the reader would open the file it names");
      return 0;
    }
    const int32_t result = GSINIFile::Parse(word);
    next_ = mCursor;
    if (!*word) return result;  // the empty word after a refused value
    if (!key && word[0] == '#' && LineOf(at) == 1) {
      // The scanner skips comment lines only after a line end.
      Fail(at, "a comment cannot open the text: the game's INI reader reads it as keys and values");
    } else if (!key) {
      Fail(at, FirstOnLine(at) ? "unknown INI key \"" + std::string(word) + "\""
                               : "the game's INI reader passes over \"" + std::string(word) + "\": no key takes it");
    } else if (!value) {
      Fail(at, "the key \"" + std::string(word) + "\" has no value");
    } else if (mCursor && mCursor != value && (IsBlankOrSeparator(*mCursor) || *mCursor == '\r' || *mCursor == '\n')) {
      Fail(at, "the game's INI reader refuses the value of \"" + std::string(word) + "\"");
    } else {
      keyLines_.push_back(LineOf(at));
    }
    return result;
  }

  // Lines (from 1) on which the reader met a key, rising.
  const std::vector<int32_t>& KeyLines() const { return keyLines_; }
  bool Failed() const { return line_ > 0; }
  int32_t Line() const { return line_; }
  const std::string& What() const { return what_; }

 private:
  // Stops the reader at the first fault, so nothing after it is applied.
  void Fail(const char* at, const std::string& what) {
    line_ = LineOf(at);
    what_ = what;
    mCursor = nullptr;
  }
  // CR LF, CR and LF each end a line, as the kit's line reader counts. The
  // scanner only moves on, so counting goes on from the last position.
  int32_t LineOf(const char* at) {
    if (at < counted_) {
      counted_ = text_;
      countedLines_ = 1;
    }
    for (; counted_ < at; ++counted_) {
      if (*counted_ == '\n' || (*counted_ == '\r' && counted_[1] != '\n')) ++countedLines_;
    }
    return countedLines_;
  }
  bool FirstOnLine(const char* at) const {
    for (const char* p = at; p > text_ && p[-1] != '\n' && p[-1] != '\r'; --p) {
      if (!IsBlankOrSeparator(p[-1])) return false;
    }
    return true;
  }

  const char* text_;
  const char* next_;  // where the scanner takes its next word
  const char* counted_ = text_;  // lines are counted up to here
  int32_t countedLines_ = 1;
  std::vector<int32_t> keyLines_;
  int32_t line_ = 0;
  std::string what_;
};

// Runs the game's reader over the zero-ended text; false with the first
// fault's line (from 1) and reason.
bool ReadWithGameReader(const std::string& bytes, int32_t& line, std::string& what) {
  // Keys convert their paths through the platform file system, which the
  // game has installed by the time it reads INI texts; it reads nothing.
  ZVLinuxFileSystem::Instance();
  WatchingReader reader(bytes.c_str());
  reader.Parse_Buffer(bytes.c_str());
  if (reader.Failed()) {
    line = reader.Line();
    what = reader.What();
    return false;
  }
  // Every line that holds an entry must have given the reader its key: one
  // taken as the value of the line before would be lost.
  const std::vector<std::string> lines = KitSplitRawLines(bytes.substr(0, bytes.find('\0')));
  const std::vector<int32_t>& met = reader.KeyLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t start = lines[i].find_first_not_of(" \t,=");
    if (start == std::string::npos || lines[i][start] == '#') continue;
    const int32_t n = static_cast<int32_t>(i + 1);
    if (!std::binary_search(met.begin(), met.end(), n)) {
      line = n;
      what = "the game's INI reader finds no key on this line";
      return false;
    }
  }
  return true;
}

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
  // Lines stay one for one, so the reader's lines are the source's.
  int32_t line = 0;
  std::string what;
  if (!ReadWithGameReader(r.bytes, line, what)) {
    diag = {src.path, line, what};
    return false;
  }
  r.type = src.type;
  r.id = src.id;
  r.name = src.name;
  out.push_back(std::move(r));
  return true;
}

bool Verify(const KitResource& res, const KitLookup&, KitDiag& diag) {
  const std::string& b = res.bytes;
  const bool ended = b.size() == 1 || (b.size() >= 3 && b.compare(b.size() - 3, 3, std::string("\r\n\0", 3)) == 0);
  if (!ended || b.find('\0') != b.size() - 1) {
    diag.what = "the INI text does not end in a line end and one 00";
    return false;
  }
  int32_t line = 0;
  std::string what;
  if (ReadWithGameReader(b, line, what)) return true;
  diag.what = "the INI text reads back with a fault on its line " + std::to_string(line) + ": " + what;
  return false;
}

}  // namespace

extern const KitForm kKitFormIni = {".ini", Accepts, Compile, nullptr, Verify, nullptr};
