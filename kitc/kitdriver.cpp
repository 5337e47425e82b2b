#include "kitdriver.h"

#include "zvfourcc.h"

const char* const kKitStagingName = ".kitstage";
const char* const kKitListName = "kit.lst";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---- identifiers

bool KitParseId(const KitWord& word, uint32_t& id, std::string& why) {
  const std::string& t = word.text;
  if (!word.quoted && !t.empty() && IsDigit(t[0])) {
    uint32_t v = 0;
    for (char c : t) {
      if (!IsDigit(c)) {
        why = "identifier \"" + t + "\" is neither a number nor quoted";
        return false;
      }
      v = v * 10 + static_cast<uint32_t>(c - '0');
      if (v >= 0x1000000u) {
        why = "identifier " + t + " is not below 0x1000000";
        return false;
      }
    }
    id = v;
    return true;
  }
  if (t.size() != 4) {
    why = "identifier \"" + t + "\" has not four characters";
    return false;
  }
  for (char c : t) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) {
      why = "identifier \"" + t + "\" has a character that is not printable";
      return false;
    }
  }
  if (!word.quoted && t.find(' ') != std::string::npos) {
    why = "identifier \"" + t + "\" with a blank must be quoted";
    return false;
  }
  id = ZVMakeID(t[0], t[1], t[2], t[3]);
  return true;
}

std::string KitIdText(uint32_t id) {
  std::string s;
  bool printable = true;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((id >> (8 * i)) & 0xFF);
    if (c < 0x20 || c > 0x7E) printable = false;
    s += c;
  }
  if (printable && !IsDigit(s[0]) && s.find(' ') == std::string::npos && s.find('"') == std::string::npos) return s;
  if (printable && s.find('"') == std::string::npos && id >= 0x1000000u) return "\"" + s + "\"";
  return std::to_string(id);
}

// ---- output paths

bool KitCheckOutputPath(const std::string& path, std::string& why) {
  if (path.empty()) {
    why = "empty output path";
    return false;
  }
  if (path[0] == '/') {
    why = "output path \"" + path + "\" is not relative";
    return false;
  }
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part[0] == '.') {
      why = "output path \"" + path + "\" has an empty, hidden, \".\" or \"..\" part";
      return false;
    }
    for (char c : part) {
      const bool ok = (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '-' || c == '.';
      if (!ok) {
        why = (c >= 'A' && c <= 'Z') ? "output path \"" + path + "\" is not lower case"
                                     : "output path \"" + path + "\" has a character other than a-z 0-9 _ - .";
        return false;
      }
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (path == kKitListName || path.compare(0, 9, ".kitstage") == 0) {
    why = "output path \"" + path + "\" is kitc's own";
    return false;
  }
  return true;
}

// ---- resources compiled so far

const std::string* KitResourceSet::Find(uint32_t type, uint32_t id) const {
  for (const KitResource& r : all_)
    if (r.type == type && r.id == id) return &r.bytes;
  return nullptr;
}

bool KitResourceSet::Add(const KitResource& res) {
  if (Find(res.type, res.id)) return false;
  all_.push_back(res);
  return true;
}

// ---- compiling one source

namespace {

const KitForm* FormOf(const KitSource& src, KitDiag& diag) {
  const size_t slash = src.path.rfind('/');
  const size_t dot = src.path.rfind('.');
  const KitForm* form = nullptr;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) form = KitFindForm(src.path.substr(dot));
  if (!form) diag = {src.path, 0, "no form for this source's ending"};
  return form;
}

}  // namespace

bool KitCompileResources(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag) {
  out.clear();
  const KitForm* form = FormOf(src, diag);
  if (!form) return false;
  if (!form->compile || !form->accepts || !form->accepts(src.type)) {
    diag = {src.path, 0, "a " + std::string(form->ending) + " source cannot give a resource of type " +
                             KitIdText(src.type)};
    return false;
  }
  return form->compile(src, out, diag);
}

bool KitCompileFile(const KitSource& src, std::string& out, KitDiag& diag) {
  out.clear();
  const KitForm* form = FormOf(src, diag);
  if (!form) return false;
  if (!form->compileFile) {
    diag = {src.path, 0, "a " + std::string(form->ending) + " source gives no whole file"};
    return false;
  }
  return form->compileFile(src, out, diag);
}
