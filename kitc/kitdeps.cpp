// Building prerequisite sources (".deps", a "DATA" resource): which
// building types need which others before the build menu offers them.
// One building type a line, a colon, then its prerequisites in postfix
// order, "&&", "||" and "NOT" being the operators:
//     ABK1 : ABf1               # a finished farm
//     ABx1 : ABf1 ABK1 && ABy1 NOT &&
// "NOT" after a type is met while the player has no building of it at all.
//
// The game's table reader skips a line it cannot parse and reads a list
// that is no well-formed expression as never met, so a slip would only
// lock a building for good. Refused at their line instead: a word other
// than a four-character type of the letters, digits and '_' (the table pads
// shorter ones, which no kit type is), a type that is no building ("AB"
// first), a missing or loose colon, a type given twice, an empty list, an
// expression that does not leave exactly one value; and, in a kit, a type
// with no unit description (DUNT) in any of its libraries (a later one
// will do: the game reads the table once every library is open).
//
// Written as the table's own text form, one "<type> : <tokens>" line each,
// comments left out. Read back: the game's table reader, stopping at a bad
// line, must find every type with a well-formed list.

#include <set>
#include <string>
#include <vector>

#include "kitattrs.h"
#include "kitdriver.h"
#include "kitlines.h"
#include "zvfourcc.h"
#include "zviddependencytable.h"

namespace {

const uint32_t kDATA = ZVMakeID("DATA");
const uint32_t kDUNT = ZVMakeID("DUNT");
const char* const kOperators[] = {"&&", "||", "NOT"};

bool Accepts(uint32_t type) { return type == kDATA; }

bool IsOperator(const std::string& w) {
  for (const char* op : kOperators)
    if (w == op) return true;
  return false;
}

bool IsTypeWord(const KitWord& w) {
  if (w.quoted || w.text.size() != 4) return false;
  for (char c : w.text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

class DepsSource {
 public:
  DepsSource(const KitSource& src, KitDiag& diag) : src_(src), diag_(diag), attrs_(src.path, diag) {}

  bool Compile(std::string& out) {
    std::vector<KitLine> lines;
    if (!KitReadLines(src_.path, src_.text, lines, diag_)) return false;
    for (const KitLine& l : lines)
      if (!Line(l, out)) return false;
    if (out.empty()) return attrs_.Fail(0, "no building type has prerequisites");
    return true;
  }

 private:
  bool Type(const KitLine& l, const KitWord& w) {
    if (!IsTypeWord(w)) return attrs_.Fail(l.line, "\"" + w.text + "\" is no four-character type or operator");
    if (w.text.compare(0, 2, "AB") != 0) return attrs_.Fail(l.line, "\"" + w.text + "\" is no building type");
    const uint32_t id = ZVMakeID(w.text[0], w.text[1], w.text[2], w.text[3]);
    // The table names types, never reads them, and the game reads it once
    // every library is open: a type of any library of the kit will do.
    const KitLookup* kit = src_.declared != nullptr ? src_.declared : src_.lookup;
    if (kit && !kit->Find(kDUNT, id))
      return attrs_.Fail(l.line, "\"" + w.text + "\" has no unit description (DUNT) in the kit");
    return true;
  }

  bool Line(const KitLine& l, std::string& out) {
    if (l.words.size() < 2 || l.words[1].text != ":" || l.words[1].quoted)
      return attrs_.Fail(l.line, "a line is a building type, a colon and its prerequisites");
    if (l.words.size() == 2) return attrs_.Fail(l.line, "no prerequisite after the colon");
    if (!Type(l, l.words[0])) return false;
    if (!keys_.insert(l.words[0].text).second)
      return attrs_.Fail(l.line, "\"" + l.words[0].text + "\" is given twice");
    // The depth of the evaluation stack: each type pushes a value, "&&"
    // and "||" take two and give one, "NOT" turns one.
    int32_t depth = 0;
    std::string text = l.words[0].text + " :";
    for (size_t i = 2; i < l.words.size(); ++i) {
      const KitWord& w = l.words[i];
      if (!w.quoted && IsOperator(w.text)) {
        const int32_t takes = w.text == "NOT" ? 1 : 2;
        if (depth < takes) return attrs_.Fail(l.line, "\"" + w.text + "\" has too few values before it");
        depth -= takes - 1;
      } else {
        if (!Type(l, w)) return false;
        ++depth;
      }
      text += " " + w.text;
    }
    if (depth != 1) return attrs_.Fail(l.line, "the prerequisites leave " + std::to_string(depth) + " values, not one");
    out += text + "\n";
    return true;
  }

  const KitSource& src_;
  KitDiag& diag_;
  KitAttrs attrs_;
  std::set<std::string> keys_;
};

bool Compile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  KitResource r;
  {
    DepsSource source(src, diag);
    if (!source.Compile(r.bytes)) return false;
  }
  r.type = src.type;
  r.id = src.id;
  r.name = src.name;
  out.push_back(std::move(r));
  return true;
}

bool Verify(const KitResource& res, const KitLookup&, KitDiag& diag) {
  std::vector<char> text(res.bytes.begin(), res.bytes.end());
  ZVIDDependencyTable table;
  if (text.empty() ||
      table.UnSerialize_Buffer(text.data(), static_cast<int32_t>(text.size()), true) != 0) {
    diag.what = "the prerequisite table reader refuses the written text";
    return false;
  }
  size_t lines = 0;
  for (char c : res.bytes) lines += c == '\n';
  if (table.GetTable().entries() != lines) {
    diag.what = "the prerequisite table reads back with another number of types";
    return false;
  }
  const ZVIDDependencyProc any = [](const ZVIDDependencyList&, ZVIDDependencyQueue& q, int32_t) {
    q.append(DEP_TRUE);
  };
  for (const auto& entry : table.GetTable()) {
    ZVIDDependencyList work;
    if (!table.CheckDependenciesEx(entry.first, work, any).wellFormed) {
      diag.what = "a type's prerequisites read back as no well-formed expression";
      return false;
    }
  }
  return true;
}

}  // namespace

extern const KitForm kKitFormDeps = {".deps", Accepts, Compile, nullptr, Verify, nullptr};
