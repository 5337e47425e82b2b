// String tables ("STRT") from the "LABEL=" text form. A table has IDs when
// its first line is "<label>=<id>, <text>"; then every line must be, and each
// ID is a kit identifier (four characters, quoted when they begin with a
// digit or hold a blank, or a number below 0x1000000). Without IDs each line
// is a text. "#" starts a comment, blank lines are passed over.
//
// Each line goes through the project's own text reader on its own, so a
// line the reader takes otherwise than kitc reads it is refused at that
// line: an empty text (the reader drops it), an ID the reader's identifier
// parsing turns into something else ("1ABC" reads as the number 1).
//
// The texts as the reader gives them are then checked against the table's
// format list (kitformats.h), so a format the game would refuse at run time
// is refused here, at its line.

#include <memory>
#include <sstream>

#include "bstream.h"
#include "kitdriver.h"
#include "kitformats.h"
#include "kitlines.h"
#include "zvbufferblock.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"
#include "zvtoken.h"

namespace {

constexpr uint32_t kSTRT = ZVMakeID("STRT");

bool Accepts(uint32_t type) { return type == kSTRT; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The position after "<label>=" (and blanks), or npos when the line has no
// label.
size_t AfterLabel(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  const size_t start = i;
  while (i < line.size() && !IsBlank(line[i]) && line[i] != ',' && line[i] != '=') ++i;
  if (i == start) return std::string::npos;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i >= line.size() || line[i] != '=') return std::string::npos;
  return i + 1;
}

bool IsContent(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t");
  return start != std::string::npos && line[start] != '#';
}

std::string Narrow(const ZVString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i) & 0xFF);
  return out;
}

bool Compile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  const std::vector<std::string> lines = KitSplitRawLines(src.text);
  ZVStringStrTbl table;
  std::vector<KitTableEntry> entries;
  int withIDs = -1;  // unknown until the first line
  static const ZVString idSeps(" ,\t\r\n");
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    auto fail = [&](const std::string& what) {
      diag = {src.path, static_cast<int32_t>(n + 1), what};
      return false;
    };
    if (line.find('\0') != std::string::npos) return fail("a 00 byte in the text");
    if (!IsContent(line)) continue;
    const size_t after = AfterLabel(line);
    const bool labelled = after != std::string::npos;
    if (withIDs < 0) {
      withIDs = labelled ? 1 : 0;
      table.HasIDs(labelled);
    }
    if (labelled != (withIDs == 1))
      return fail(withIDs ? "every line of a table with IDs is <label>=<id>, <text>"
                          : "a table without IDs has no <label>= lines");
    uint32_t id = 0;
    if (labelled) {
      ZVToken tok(ZVString(line.c_str() + after), static_cast<int32_t>(line.size()) + 1);
      tok.SkipSeparators(&idSeps, nullptr, true, false);
      KitWord word;
      word.quoted = tok.Peek() == '"';
      tok.Read(&idSeps, nullptr, true);
      word.text = Narrow(tok.GetStr());
      std::string why;
      if (!KitParseId(word, id, why)) return fail(why);
    }
    ZVToken tok(ZVString(line.data(), static_cast<int>(line.size())), static_cast<int32_t>(line.size()) + 1);
    ZVBufferBlock* labels = nullptr;
    ZVStringStrTbl one(tok, 0, labelled ? &labels : nullptr, false);
    std::unique_ptr<ZVBufferBlock> ownLabels(labels);
    if (one.GetCount() != 1) return fail("the string-table reader finds no text on this line");
    if (labelled && one.GetIndexedID(0) != id)
      return fail("the string-table reader takes this ID as " + KitIdText(one.GetIndexedID(0)));
    table.Append(one.GetIndexed(0), id);
    entries.push_back({static_cast<int32_t>(n + 1), *one.GetIndexed(0)});
  }
  // Without a list, messages name the one the table would have.
  const std::string listPath =
      src.formatsPath.empty() ? src.path.substr(0, src.path.rfind('.')) + kKitFormatListEnding : src.formatsPath;
  if (!KitCheckFormats(listPath, src.formats, src.path, entries, diag)) return false;
  std::ostringstream bytes;
  {
    obstream os(bytes);
    if (!table.Serialize(os)) {
      diag = {src.path, 0, "the table does not fit the binary form"};
      return false;
    }
  }
  KitResource r;
  r.type = src.type;
  r.id = src.id;
  r.name = src.name;
  r.bytes = bytes.str();
  out.push_back(std::move(r));
  return true;
}

// The translator's table, written again, must give the stored bytes.
bool Verify(const KitResource& res, const KitLookup&, KitDiag& diag) {
  ZVStrTbl* table = LoadZVStrTbl(nullptr, res.id);
  std::ostringstream bytes;
  bool ok = false;
  if (table) {
    obstream os(bytes);
    ok = table->Serialize(os);
  }
  UnloadZVStrTbl(table);
  if (ok && bytes.str() == res.bytes) return true;
  diag.what = "the string table reads back otherwise";
  return false;
}

}  // namespace

extern const KitForm kKitFormStr = {".str", Accepts, Compile, nullptr, Verify, nullptr};
