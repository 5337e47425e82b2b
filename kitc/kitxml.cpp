// XML texts ("DATA" resources such as "XML1", the common game data). The
// game parses them as one C string: the text begins with "<" at byte 0 (no
// byte-order mark, no blank), its last line ends in a line end, then comes
// exactly one 00. Line ends stay as written, so the parser's line numbers
// are the source's.
//
// Every "LoadGPL" element (its name without case, anywhere in the tree)
// must name a compiled script file the kit writes into data/, by its bare
// file name: the game loads it from its data folder and nothing else would
// make it.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kitdriver.h"
#include "kitlines.h"
#include "zvfourcc.h"
#include "zvxml.h"
#include "zvxmlparser.h"

namespace {

constexpr uint32_t kDATA = ZVMakeID("DATA");

bool Accepts(uint32_t type) { return type == kDATA; }

// 0 when the text parses, else the parser's line.
int32_t ParseLine(const char* text) {
  ZvXml::ElementTag root(ZVString("Root"));
  return ParseXmlBuffer(text, &root);
}

bool IsScriptLoad(const char* name, size_t length) {
  static const char kName[] = "loadgpl";
  if (length != sizeof kName - 1) return false;
  for (size_t i = 0; i < length; ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))) != kName[i]) return false;
  return true;
}

// The lines of the start tags of script loads, in document order. Comments
// and CDATA sections are passed over; in a text the reader accepts, every
// other "<" begins a tag or the declaration (a value may hold no "<"), so
// these pair one to one with the elements the tree walk finds.
std::vector<int32_t> ScriptLoadLines(const std::string& t) {
  std::vector<int32_t> lines;
  int32_t line = 1;
  const char* skipTo = nullptr;  // the end of the comment or CDATA being passed over
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\n' || (c == '\r' && (i + 1 == t.size() || t[i + 1] != '\n'))) {
      ++line;
      continue;
    }
    if (skipTo) {
      if (t.compare(i, std::strlen(skipTo), skipTo) == 0) skipTo = nullptr;
      continue;
    }
    if (c != '<') continue;
    if (t.compare(i, 4, "<!--") == 0) {
      skipTo = "-->";
    } else if (t.compare(i, 9, "<![CDATA[") == 0) {
      skipTo = "]]>";
    } else {
      const size_t end = std::min(t.find_first_of(" \t\r\n/>", i + 1), t.size());
      if (IsScriptLoad(t.data() + i + 1, end - i - 1)) lines.push_back(line);
    }
  }
  return lines;
}

void CollectScriptLoads(ZvXml::Element* element, std::vector<ZVString>& values) {
  ZvXml::ElementList* children = element->GetChildren();
  if (!children) return;
  for (size_t i = 0; i < children->entries(); ++i) {
    ZvXml::Element* child = (*children)[i];
    const ZVString& name = child->GetName();
    if (!name.isWide() && IsScriptLoad(name.data(), name.length()))
      values.push_back(static_cast<const ZVString&>(child->GetValue()));
    CollectScriptLoads(child, values);
  }
}

// The text has parsed into root.
bool CheckScriptLoads(const KitSource& src, ZvXml::Element& root, const std::string& text, KitDiag& diag) {
  std::vector<ZVString> values;
  CollectScriptLoads(&root, values);
  const std::vector<int32_t> lines = ScriptLoadLines(text);
  for (size_t i = 0; i < values.size(); ++i) {
    ZVString value(values[i]);
    value.toUTF8();
    // The game keeps only the part after the last separator, so a value
    // with a folder would load another file than the one it names.
    const std::string bare = value.data();
    const std::string path = "data/" + bare;
    const bool known = src.scriptFiles && !bare.empty() && bare.find_first_of("/\\:") == std::string::npos &&
                       std::find(src.scriptFiles->begin(), src.scriptFiles->end(), path) != src.scriptFiles->end();
    if (known) continue;
    diag = {src.path, i < lines.size() ? lines[i] : 1,
            "LoadGPL \"" + bare + "\" names no compiled script file of the kit in data/"};
    return false;
  }
  return true;
}

bool Compile(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  const std::string& t = src.text;
  const size_t zero = t.find('\0');
  if (zero != std::string::npos) {
    diag = {src.path, static_cast<int32_t>(KitSplitRawLines(t.substr(0, zero + 1)).size()), "a 00 byte in the text"};
    return false;
  }
  if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    diag = {src.path, 1, "the text begins with a byte-order mark"};
    return false;
  }
  if (t.empty() || t[0] != '<') {
    diag = {src.path, 1, "the text must begin with \"<\" at its first byte"};
    return false;
  }
  KitResource r;
  r.bytes = t;
  if (r.bytes.back() != '\n' && r.bytes.back() != '\r') r.bytes += '\n';
  r.bytes += '\0';
  ZvXml::ElementTag root(ZVString("Root"));
  if (const int32_t line = ParseXmlBuffer(r.bytes.c_str(), &root)) {
    diag = {src.path, line, "the XML reader refuses the text here"};
    return false;
  }
  if (!CheckScriptLoads(src, root, t, diag)) return false;
  r.type = src.type;
  r.id = src.id;
  r.name = src.name;
  out.push_back(std::move(r));
  return true;
}

bool Verify(const KitResource& res, const KitLookup&, KitDiag& diag) {
  const std::string& b = res.bytes;
  if (b.size() < 3 || b[0] != '<' || b.find('\0') != b.size() - 1 || (b[b.size() - 2] != '\n' && b[b.size() - 2] != '\r')) {
    diag.what = "the XML text does not end in a line end and one 00";
    return false;
  }
  if (const int32_t line = ParseLine(b.c_str())) {
    diag.what = "the XML text reads back with an error on line " + std::to_string(line);
    return false;
  }
  return true;
}

}  // namespace

extern const KitForm kKitFormXml = {".xml", Accepts, Compile, nullptr, Verify, nullptr};
