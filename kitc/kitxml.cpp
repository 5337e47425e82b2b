// XML texts ("DATA" resources such as "XML1", the common game data). The
// game parses them as one C string: the text begins with "<" at byte 0 (no
// byte-order mark, no blank), its last line ends in a line end, then comes
// exactly one 00. Line ends stay as written, so the parser's line numbers
// are the source's.

#include "kitdriver.h"
#include "kitlines.h"
#include "zvfourcc.h"
#include "zvxmlparser.h"

namespace {

constexpr uint32_t kDATA = ZVMakeID("DATA");

bool Accepts(uint32_t type) { return type == kDATA; }

// 0 when the text parses, else the parser's line.
int32_t ParseLine(const char* text) {
  ZvXml::ElementTag root(ZVString("Root"));
  return ParseXmlBuffer(text, &root);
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
  if (const int32_t line = ParseLine(r.bytes.c_str())) {
    diag = {src.path, line, "the XML reader refuses the text here"};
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
