/*
 * Compiles a kit folder into game files and puts them in place. The kit's list file is read into
 * one Kit in memory: libraries, copies and plain files are made in line order, scripts once the
 * other outputs exist, and each compile gets a lookup into the resources made so far.
 * KitCompileAll stops there and hands the bytes over. KitBuild goes on: it writes a staging folder
 * inside the output folder, reads it back through the game's own resource manager, renames the
 * files to their places and then removes what the previous kit.lst named and this one doesn't.
 * Faults travel up as one KitDiag with a false result, and the first one ends the run.
 */
#include "kitdriver.h"
#include "kitformats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "zvapp.h"
#include "zvcrc32.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"

const char* const kKitStagingName = ".kitstage";
const char* const kKitListName = "kit.lst";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---- identifiers

bool KitParseId(const KitWord& word, uint32_t& id, std::string& why) {
  // An unquoted word that starts with a digit is read as decimal, so 1abc is refused but "1abc" in
  // quotes is a four-character identifier. Numbers end below 0x1000000, which keeps them apart
  // from four-character identifiers, whose bytes are all at least 0x20.
  const std::string& t = word.text;
  if (!word.quoted && !t.empty() && IsDigit(t[0])) {
    uint32_t v = 0;
    for (char c : t) {
      if (!IsDigit(c)) {
        why = "identifier \"" + t + "\" is neither a number nor quoted";
        return false;
      }
      // This can't overflow: v is below 0x1000000 before the step, so the largest result is
      // 16777215 * 10 + 9 = 167772159, which fits 32 bits and is then caught by the range check.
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
  // The first character is the lowest byte. Bytes from 0x80 up fail the test whether char is
  // signed (negative, so below 0x20) or unsigned (above 0x7E).
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((id >> (8 * i)) & 0xFF);
    if (c < 0x20 || c > 0x7E) printable = false;
    s += c;
  }
  // The bare form is used just where KitParseId would read it back unquoted. A leading digit or a
  // blank needs quotes, as in "1abc", and a quote character among the four leaves the decimal
  // number.
  if (printable && !IsDigit(s[0]) && s.find(' ') == std::string::npos && s.find('"') == std::string::npos) return s;
  if (printable && s.find('"') == std::string::npos && id >= 0x1000000u) return "\"" + s + "\"";
  return std::to_string(id);
}

// ---- output paths

bool KitCheckOutputPath(const std::string& path, std::string& why) {
  // A path is taken apart at its slashes, and each part must be non-empty, not begin with a dot
  // and use the small character set. So "a//b", "a/" and "../a" are refused while
  // "gfx/title-1.bmp" passes. OldListPaths uses the same check before old files are removed, so
  // loosening it also widens what KitBuild may delete.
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
  // The name kit.lst passes the character check, so it has to be refused by name: an output there
  // would collide with the list KitBuild writes. The whole path is compared, so "sub/kit.lst" is
  // still allowed.
  if (path == kKitListName || path.compare(0, 9, ".kitstage") == 0) {
    why = "output path \"" + path + "\" is kitc's own";
    return false;
  }
  return true;
}

// ---- resources compiled so far

const std::string* KitResourceSet::Find(uint32_t type, uint32_t id) const {
  // Null means there is no such resource; a resource without bytes still gives a pointer to its
  // empty string. The pointer is lent and leads into the stored resource.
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
  // The form is asked whether it can give src.type before it runs, so the caller must set the type
  // first. Forms that make whole files but no resources have no compile function and are refused
  // here too.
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

// ---- reading the kit

namespace {

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Opening a folder for reading succeeds on Linux, so the type is checked on the open descriptor
  // and anything but a regular file is refused. An empty file is a success with empty text.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal may interrupt the read before any byte arrives; that is tried again and isn't taken
    // for a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Sources live inside the kit folder: relative, no "..".
bool IsInsidePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Whole parts are compared, so "a..b/c" is allowed and "a/../c" is not.
    if (part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The kinds of whole files a kit.txt line may name, by the ending the
// output must have.
// The record forms read keyword texts (".txt") and are chosen by the kind
// itself, under a form name that no source ending can match.
struct FileKind {
  const char* word;
  const char* ending;
  const char* form;  // null: by the source's ending
};
// The first two words of a row tie a kind to its output ending. With a null form the source's
// ending picks the compiler; "quest" and "constants" name theirs, since a .txt ending alone
// couldn't tell the two apart.
constexpr FileKind kFileKinds[] = {{"picture", ".bmp", nullptr},
                                   {"wave", ".wav", nullptr},
                                   {"script", ".gpl", nullptr},
                                   {"quest", ".q", "quest"},
                                   {"constants", ".rgs", "constants"}};

// Where each resource of the kit came from, for messages and read-back.
struct Origin {
  std::string manifest;
  int32_t line = 0;
  const KitForm* form = nullptr;
};

// The two vectors run in parallel: origins[i] tells which manifest line made resources[i].
// ReadBack indexes both with the same number, so they must grow together.
struct Library {
  std::string path;
  std::vector<KitResource> resources;
  std::vector<Origin> origins;
};

struct FileOutput {
  std::string path;
  const KitForm* form = nullptr;  // none for a copy
};

// The type and id of every resource line of the kit's manifests.
class KitDeclared : public KitLookup {
 public:
  // The result only says whether a manifest line names the resource. The bytes aren't known at
  // that time, so a hit points to one shared empty string that callers must not take for the
  // content.
  const std::string* Find(uint32_t type, uint32_t id) const override {
    static const std::string kNone;
    return ids_.count({type, id}) != 0 ? &kNone : nullptr;
  }
  void Add(uint32_t type, uint32_t id) { ids_.insert({type, id}); }

 private:
  std::set<std::pair<uint32_t, uint32_t>> ids_;
};

// The whole kit in memory.
struct Kit {
  std::vector<KitOutput> outputs;
  std::vector<Library> libraries;
  std::vector<FileOutput> files;
  KitResourceSet all;
  // Every "script" output kit.txt names, known before any library compiles:
  // the game data's script loads must name one.
  std::vector<std::string> scripts;
  // Every resource line of every library manifest, likewise.
  KitDeclared declared;
};

// Lookups see the library being compiled first, then the kit's others.
class LibraryLookup : public KitLookup {
 public:
  // Both containers are held by reference and must outlive the lookup. A pointer found in the
  // library's own vector is good only until that vector grows, so a lookup serves one source and
  // new resources are added after its compile has returned.
  LibraryLookup(const std::vector<KitResource>& own, const KitResourceSet& all) : own_(own), all_(all) {}
  const std::string* Find(uint32_t type, uint32_t id) const override {
    for (const KitResource& r : own_)
      if (r.type == type && r.id == id) return &r.bytes;
    return all_.Find(type, id);
  }

 private:
  const std::vector<KitResource>& own_;
  const KitResourceSet& all_;
};

const KitForm* FormForPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  return KitFindForm(path.substr(dot));
}

bool AnyFormAccepts(uint32_t type) {
  // Lets CompileLibrary tell a type that no form knows from a known type given to the wrong kind
  // of source, which get different messages.
  for (int32_t i = 0; i < KitFormCount(); ++i) {
    const KitForm* f = KitFormAt(i);
    if (f && f->accepts && f->accepts(type)) return true;
  }
  return false;
}

bool ReadSource(const std::string& kitDir, const std::string& file, int32_t line, const std::string& source,
                std::string& text, KitDiag& diag) {
  if (!IsInsidePath(source)) {
    diag = {file, line, "source \"" + source + "\" is not inside the kit folder"};
    return false;
  }
  if (!ReadWholeFile(kitDir + "/" + source, text)) {
    diag = {file, line, "cannot read source \"" + source + "\""};
    return false;
  }
  return true;
}

// Notes the type and id of each resource line of a manifest. A line or
// manifest that cannot be read is passed over: compiling it reports it.
void DeclareLibrary(const std::string& kitDir, const std::string& manifest, KitDeclared& declared) {
  // Runs for each library before the first one compiles, so a source can ask about resources of
  // later lines and later libraries. Only the pair on the line is noted: what a form makes
  // besides, such as a dialog's string table, is not.
  std::string text;
  std::vector<KitLine> lines;
  KitDiag ignored;
  if (!IsInsidePath(manifest) || !ReadWholeFile(kitDir + "/" + manifest, text) ||
      !KitReadLines(manifest, text, lines, ignored))
    return;
  for (const KitLine& l : lines) {
    uint32_t type = 0, id = 0;
    std::string why;
    if (l.words.size() == 4 && KitParseId(l.words[0], type, why) && KitParseId(l.words[1], id, why))
      declared.Add(type, id);
  }
}

// Makes a library's resources line by line. A source's lookup finds what earlier lines of this
// manifest and earlier libraries gave, so a form that needs another resource's bytes needs that
// line to come first; src.declared answers for the whole kit but knows no bytes. On failure lib is
// left partly filled and the caller drops it.
bool CompileLibrary(const std::string& kitDir, const std::string& manifest, Kit& kit, Library& lib,
                    KitDiag& diag) {
  std::string text;
  std::vector<KitLine> lines;
  if (!ReadWholeFile(kitDir + "/" + manifest, text)) {
    diag = {manifest, 0, "cannot read the manifest"};
    return false;
  }
  if (!KitReadLines(manifest, text, lines, diag)) return false;
  for (const KitLine& l : lines) {
    auto fail = [&](const std::string& what) {
      diag = {manifest, l.line, what};
      return false;
    };
    if (l.words.size() != 4) return fail("a resource line is: type, id, name (- for none), source");
    uint32_t type = 0, id = 0;
    std::string why;
    if (!KitParseId(l.words[0], type, why)) return fail("type: " + why);
    // A type has to be a four-character identifier. KitParseId also takes numbers, and those are
    // below 0x1000000, so the first test sorts them out.
    if (type < 0x1000000u || !AnyFormAccepts(type)) return fail("unknown type " + l.words[0].text);
    if (!KitParseId(l.words[1], id, why)) return fail(why);
    std::string name = l.words[2].text;
    // Only a bare - stands for no name; a quoted "-" is a name of one character.
    if (name == "-" && !l.words[2].quoted) name.clear();
    if (name.size() >= static_cast<size_t>(kZVLibNameSize))
      return fail("name \"" + name + "\" is longer than 15 characters");
    const std::string& source = l.words[3].text;
    const KitForm* form = FormForPath(source);
    if (!form) return fail("no form reads a source like \"" + source + "\"");
    if (!form->compile || !form->accepts || !form->accepts(type))
      return fail("a " + std::string(form->ending) + " source cannot give a resource of type " + KitIdText(type));
    std::string srcText;
    if (!ReadSource(kitDir, manifest, l.line, source, srcText, diag)) return false;
    LibraryLookup lookup(lib.resources, kit.all);
    KitSource src;
    src.path = source;
    src.text = std::move(srcText);
    src.type = type;
    src.id = id;
    src.name = name;
    src.scriptFiles = &kit.scripts;
    src.lookup = &lookup;
    src.declared = &kit.declared;
    // A string table's format list lies beside it; none means no entry is a
    // format.
    if (EndsWith(source, ".str")) {
      // The four characters of ".str" are cut off and the list's ending is put in their place, so
      // "text/main.str" looks for its list as "text/main" plus that ending. formatsPath stays
      // empty when there is none.
      const std::string list = source.substr(0, source.size() - 4) + kKitFormatListEnding;
      if (ReadWholeFile(kitDir + "/" + list, src.formats)) src.formatsPath = list;
    }
    std::vector<KitResource> made;
    if (!form->compile(src, made, diag)) return false;
    // One source may give several resources. Each is added before the next is tested, so two equal
    // ones from the same source are caught as well as clashes with earlier lines or libraries.
    for (const KitResource& r : made) {
      // Once in the whole kit, not only per library: forms and read-back
      // look resources up by type and id in every library.
      bool twice = kit.all.Find(r.type, r.id) != nullptr;
      for (const KitResource& old : lib.resources) twice = twice || (old.type == r.type && old.id == r.id);
      if (twice) return fail(KitIdText(r.type) + " " + KitIdText(r.id) + " is already in the kit");
      if (r.name.size() >= static_cast<size_t>(kZVLibNameSize))
        return fail("name \"" + r.name + "\" is longer than 15 characters");
      lib.resources.push_back(r);
      lib.origins.push_back({manifest, l.line, form});
    }
  }
  return true;
}

// Lines in a text: its newlines, one more when the last line has none.
int32_t LineCount(const std::string& text) {
  // Examples: "a\nb" has 2 lines, "a\n" has 1 and an empty text has 0.
  int32_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// A script output: its sources joined in order into one text, compiled
// once every library is (a script's checks look at the kit's resources). A
// fault's line is given back to the source it lies in.
struct PendingScript {
  // An index and not a pointer, because kit.outputs keeps growing, and may move its elements,
  // before the script is compiled.
  size_t output = 0;
  int32_t line = 0;  // in kit.txt
  const KitForm* form = nullptr;
  std::vector<std::string> sources;
};

bool CompileScript(const std::string& kitDir, const std::string& list, const PendingScript& p, Kit& kit,
                   KitDiag& diag) {
  KitSource src;
  src.path = p.sources.front();
  std::vector<int32_t> starts;  // each source's first line in the joined text, less one
  for (const std::string& source : p.sources) {
    std::string text;
    if (!ReadSource(kitDir, list, p.line, source, text, diag)) return false;
    // Without this newline the last line of one source would run into the first line of the next,
    // and the line numbers in starts would be off by one from there on.
    if (!text.empty() && text.back() != '\n') text += '\n';
    starts.push_back(LineCount(src.text));
    src.text += text;
  }
  src.lookup = &kit.all;
  // Includes: the assembler keeps them inside the first source's folder;
  // the kit folder is checked here again.
  src.readSource = [&kitDir](const std::string& path, std::string& text) {
    return IsInsidePath(path) && ReadWholeFile(kitDir + "/" + path, text);
  };
  if (p.form->compileFile(src, kit.outputs[p.output].bytes, diag)) return true;
  if (diag.file == src.path) {
    for (size_t i = p.sources.size(); i-- > 0;) {
      if (diag.line > starts[i]) {
        diag.file = p.sources[i];
        diag.line -= starts[i];
        break;
      }
    }
  }
  return false;
}

// Works in passes. The first two collect script names and declared resources, so that libraries
// can be checked against things made later. The main pass makes outputs in line order but only
// reserves a place for each script, and the last pass fills those places when kit.all holds the
// resources of every library.
bool CompileKit(const std::string& kitDir, const std::string& list, Kit& kit, KitDiag& diag) {
  std::string text;
  if (!ReadWholeFile(kitDir + "/" + list, text)) {
    diag = {list, 0, "cannot read " + kitDir + "/" + list};
    return false;
  }
  std::vector<KitLine> lines;
  if (!KitReadLines(list, text, lines, diag)) return false;
  for (const KitLine& l : lines)
    if (l.words.size() >= 3 && l.words[0].text == "script") kit.scripts.push_back(l.words[1].text);
  for (const KitLine& l : lines)
    if (l.words.size() == 3 && l.words[0].text == "library") DeclareLibrary(kitDir, l.words[2].text, kit.declared);
  std::set<std::string> paths;
  std::vector<PendingScript> scripts;
  for (const KitLine& l : lines) {
    auto fail = [&](const std::string& what) {
      diag = {list, l.line, what};
      return false;
    };
    // A script may join several sources.
    const bool script = !l.words.empty() && l.words[0].text == "script";
    if (l.words.size() != 3 && !(script && l.words.size() > 3))
      return fail("an output line is: kind, output path, source");
    const std::string& kind = l.words[0].text;
    const std::string& path = l.words[1].text;
    const std::string& source = l.words[2].text;
    std::string why;
    if (!KitCheckOutputPath(path, why)) return fail(why);
    if (!paths.insert(path).second) return fail("output \"" + path + "\" is named twice");
    KitOutput out;
    out.path = path;
    if (kind == "library") {
      if (!EndsWith(path, ".vrk")) return fail("a library's path ends in .vrk");
      if (!IsInsidePath(source)) return fail("manifest \"" + source + "\" is not inside the kit folder");
      Library lib;
      lib.path = path;
      // CompileLibrary reads the manifest again. This early read is there so that an unreadable
      // one is reported at the list's line that names it.
      if (!ReadWholeFile(kitDir + "/" + source, text)) return fail("cannot read manifest \"" + source + "\"");
      if (!CompileLibrary(kitDir, source, kit, lib, diag)) return false;
      ZVLibBuilder builder;
      for (const KitResource& r : lib.resources)
        builder.AddEntry(r.type, r.id, r.name.empty() ? nullptr : r.name.c_str(), r.bytes);
      out.bytes = builder.ToBytes();
      // The library joins kit.all only when it is complete, and before it is moved away below.
      // Add's result needs no check: CompileLibrary has already refused any type and id that
      // kit.all or the library itself holds.
      for (const KitResource& r : lib.resources) kit.all.Add(r);
      kit.libraries.push_back(std::move(lib));
    } else if (kind == "copy") {
      if (!ReadSource(kitDir, list, l.line, source, out.bytes, diag)) return false;
      kit.files.push_back({path, nullptr});
    } else {
      const FileKind* fk = nullptr;
      for (const FileKind& k : kFileKinds)
        if (kind == k.word) fk = &k;
      if (!fk) return fail("unknown output kind \"" + kind + "\"");
      if (!EndsWith(path, fk->ending)) return fail("a " + kind + "'s path ends in " + fk->ending);
      const KitForm* form = fk->form ? KitFindForm(fk->form) : FormForPath(source);
      if (!form || !form->compileFile) return fail("no form makes a " + kind + " from \"" + source + "\"");
      if (script) {
        // The size before the push_back below is the index this script's output is about to get.
        // Its bytes stay empty until CompileScript fills them, and the reserved place keeps
        // kit.lst in the order of the kit's lines.
        PendingScript p{kit.outputs.size(), l.line, form, {}};
        for (size_t i = 2; i < l.words.size(); ++i) {
          if (!IsInsidePath(l.words[i].text))
            return fail("source \"" + l.words[i].text + "\" is not inside the kit folder");
          p.sources.push_back(l.words[i].text);
        }
        scripts.push_back(std::move(p));
        kit.files.push_back({path, form});
        kit.outputs.push_back(std::move(out));
        continue;
      }
      KitSource src;
      src.path = source;
      if (!ReadSource(kitDir, list, l.line, source, src.text, diag)) return false;
      // Unlike a script, such a file is compiled at once, so its lookup finds only the libraries
      // listed above it.
      src.lookup = &kit.all;
      if (!form->compileFile(src, out.bytes, diag)) return false;
      kit.files.push_back({path, form});
    }
    kit.outputs.push_back(std::move(out));
  }
  for (const PendingScript& p : scripts)
    if (!CompileScript(kitDir, list, p, kit, diag)) return false;
  return true;
}


// ---- writing

std::string Hex8(uint32_t v) {
  // Always eight digits, filled from the right: 0x2a gives "0000002a".
  static const char digits[] = "0123456789abcdef";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 0xF];
  return s;
}

// Writes the whole file or fails: a short write (a full disk, a file-size
// limit) is an error, never a cut file.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too; trying again could loop forever without progress. A
    // short write, by contrast, just moves done forward.
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a write error only at close, so its result decides as well.
  return ::close(fd) == 0;
}

bool MakeFolders(const std::string& path) {
  // The outcome is judged by whether the folder is there afterwards and not by the error code, so
  // a folder that already exists is a success.
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The paths an old kit.lst names; lines that are no valid output path are
// passed over (the file is outside data: it must never steer a removal).
std::vector<std::string> OldListPaths(const std::string& text) {
  std::vector<std::string> paths;
  for (const std::string& line : KitSplitRawLines(text)) {
    // A line of kit.lst is path, size and checksum with blanks between them. Output paths can't
    // contain a blank, so the text before the first one is the whole path.
    const std::string path = line.substr(0, line.find(' '));
    std::string why;
    if (KitCheckOutputPath(path, why)) paths.push_back(path);
  }
  return paths;
}

// The process-wide file search and home, set for a read-back and put back
// after it.
class Headless {
 public:
  // The globals get pointers into home_ and data_, so the object must live as long as they are in
  // use; this is also why it can't be copied. The file system is set before the library manager is
  // set up, and the destructor takes them down in the opposite order.
  Headless(const std::string& home, const std::string& data) : home_(home), data_(data) {
    savedHome_ = pLinuxHomeDirectory;
    savedSave_ = pLinuxSavePath;
    savedData_ = pLinuxDataDirectory;
    pLinuxHomeDirectory = home_.c_str();
    pLinuxSavePath = home_.c_str();
    pLinuxDataDirectory = data_.c_str();
    ZVLinuxApp_SetHomeOverride(home_.c_str());
    ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
    ZVLibManager_InitCommonProcessing();
  }
  ~Headless() {
    ZVLibManager::SetInstance(nullptr);
    ZVFileSystem::DeleteInstance();
    ZVLinuxApp_SetHomeOverride(nullptr);
    pLinuxHomeDirectory = savedHome_;
    pLinuxSavePath = savedSave_;
    pLinuxDataDirectory = savedData_;
  }
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

 private:
  std::string home_, data_;
  const char* savedHome_;
  const char* savedSave_;
  const char* savedData_;
};

// Reads every staged output back: libraries through the resource manager
// (each resource found by type and id with the bytes kitc made, then the
// form's own reader), whole files from the disk.
bool ReadBack(const Kit& kit, const std::string& stage, KitDiag& diag) {
  // The staging folder plays the game's data folder, and home and save path lead to .home inside
  // it, so the read-back doesn't use the user's own home and what lands there goes away with the
  // stage.
  Headless headless(stage + "/.home/", stage + "/");
  ZVLibManager* manager = ZVLibManager::Instance();
  std::vector<ZVLibHeader*> opened;
  // The libraries are all opened before the first resource is checked, because a form's verify may
  // need a resource that lies in another one.
  for (const Library& lib : kit.libraries) {
    ZVLibHeader* header = manager->AddLibrary(ZVString(lib.path.c_str()));
    if (!header) {
      diag = {lib.path, 0, "the written library does not open"};
      return false;
    }
    opened.push_back(header);
  }
  for (size_t n = 0; n < kit.libraries.size(); ++n) {
    const Library& lib = kit.libraries[n];
    for (size_t i = 0; i < lib.resources.size(); ++i) {
      const KitResource& r = lib.resources[i];
      const Origin& o = lib.origins[i];
      auto fail = [&](const std::string& what) {
        diag = {o.manifest, o.line, what};
        return false;
      };
      const std::string what = KitIdText(r.type) + " " + KitIdText(r.id);
      ZVLibDataEntry* entry = opened[n]->FindDataEntry(r.type, r.id, ZVLIB_BY_ID);
      if (!entry) return fail(what + " is missing from the written library");
      // A faulty entry could give a negative size, which would become a huge number as size_t; it
      // is taken as 0 here and then fails the size comparison.
      std::string bytes(static_cast<size_t>(std::max(entry->GetDataSize(), 0)), '\0');
      // The order matters: the data is loaded only after the size has proved equal, so the buffer
      // fits what is read into it.
      if (entry->GetDataSize() != static_cast<int32_t>(r.bytes.size()) ||
          opened[n]->LoadDataToPtr(entry->GetDataOffset(), entry->GetDataSize(), bytes.data()) != 0 ||
          bytes != r.bytes)
        return fail(what + " reads back with other bytes");
      // The builder was given null for a resource without a name, so a null name read back equals
      // the empty one.
      const std::string name = entry->Name() ? entry->Name() : "";
      if (name != r.name) return fail(what + " reads back with another name");
      if (o.form && o.form->verify) {
        KitDiag d;
        if (!o.form->verify(r, kit.all, d)) {
          // A diagnostic without a file gets the manifest line that made the resource; one that
          // names a file is passed on as it is.
          diag = d.file.empty() ? KitDiag{o.manifest, o.line, d.what} : d;
          return false;
        }
      }
    }
  }
  for (size_t i = 0; i < kit.files.size(); ++i) {
    const FileOutput& f = kit.files[i];
    const KitOutput* out = nullptr;
    // Found by path and not by index, because kit.outputs also holds the libraries and kit.files
    // doesn't.
    for (const KitOutput& o : kit.outputs)
      if (o.path == f.path) out = &o;
    std::string bytes;
    if (!out || !ReadWholeFile(stage + "/" + f.path, bytes) || bytes != out->bytes) {
      diag = {f.path, 0, "the written file reads back with other bytes"};
      return false;
    }
    if (f.form && f.form->verifyFile) {
      KitDiag d;
      if (!f.form->verifyFile(stage + "/" + f.path, bytes, d)) {
        diag = d.file.empty() ? KitDiag{f.path, 0, d.what} : d;
        return false;
      }
    }
  }
  return true;
}

bool IsEmptyFolder(const std::string& path) {
  // An error counts as not empty, so a folder that can't be read is left alone.
  std::error_code ec;
  return fs::is_empty(path, ec) && !ec;
}

// Removes now empty folders from the file's folder up to (not including)
// the output folder.
void RemoveEmptyParents(const std::string& outDir, std::string rel) {
  // For "a/b/c.bmp" it tries a/b and then a, and ends when ParentOf gives an empty string. The
  // first folder that still holds something ends the walk, since its parents then aren't empty
  // either.
  for (rel = ParentOf(rel); !rel.empty(); rel = ParentOf(rel)) {
    const std::string folder = outDir + "/" + rel;
    if (!IsEmptyFolder(folder)) return;
    std::error_code ec;
    fs::remove(folder, ec);
  }
}

// The kit file: a plain ".txt" file name in the kit folder itself.
bool CheckKitFile(const std::string& kitFile, KitDiag& diag) {
  const bool plain = EndsWith(kitFile, ".txt") && kitFile.size() > 4 && kitFile[0] != '.' &&
                     kitFile.find('/') == std::string::npos && kitFile.find('\\') == std::string::npos;
  if (!plain) diag = {kitFile, 0, "the kit file is a .txt file name in the kit folder"};
  return plain;
}

}  // namespace

bool KitCompileAll(const std::string& kitDir, std::vector<KitOutput>& outputs, KitDiag& diag,
                   const std::string& kitFile) {
  outputs.clear();
  // Everything stays in memory: nothing is written and the read-back checks don't run. outputs is
  // filled only on success and is empty after a failure.
  Kit kit;
  if (!CheckKitFile(kitFile, diag) || !CompileKit(kitDir, kitFile, kit, diag)) return false;
  outputs = std::move(kit.outputs);
  return true;
}

std::string KitListText(const std::vector<KitOutput>& outputs) {
  std::string text;
  for (const KitOutput& o : outputs) {
    // The list gives each output's path, size in bytes and checksum, in the order of outputs.
    // OldListPaths relies on the path coming first with a blank after it.
    const uint32_t crc = CalculateBufferCRC(o.bytes.data(), static_cast<int32_t>(o.bytes.size()));
    text += o.path + " " + std::to_string(o.bytes.size()) + " " + Hex8(crc) + "\n";
  }
  return text;
}

// Compiling comes before the output folder is looked at, so a fault in a source changes nothing on
// disk. The stage lies inside the output folder to keep the later renames within one file system,
// where a rename replaces the target in one step.
bool KitBuild(const std::string& kitDir, const std::string& outDir, KitDiag& diag, const std::string& kitFile) {
  Kit kit;
  if (!CheckKitFile(kitFile, diag) || !CompileKit(kitDir, kitFile, kit, diag)) return false;

  auto fail = [&](const std::string& what) {
    diag = {outDir, 0, what};
    return false;
  };
  std::error_code ec;
  const std::string listPath = outDir + "/" + kKitListName;
  const std::string stage = outDir + "/" + kKitStagingName;
  std::string oldList;
  bool created = false;
  const bool hasList = ReadWholeFile(listPath, oldList);
  if (fs::exists(outDir, ec)) {
    if (!fs::is_directory(outDir, ec)) return fail("the output folder is not a folder");
    // A staging folder a killed run left behind is kitc's own.
    bool onlyStage = true;
    // Without a kit.lst the folder is accepted only if it is empty or holds nothing but a staging
    // folder; otherwise files that kitc didn't make could be overwritten.
    for (const auto& e : fs::directory_iterator(outDir, ec))
      if (e.path().filename() != kKitStagingName) onlyStage = false;
    if (!hasList && !onlyStage) return fail("the output folder is not empty and has no kit.lst: kitc did not make it");
    fs::remove_all(stage, ec);
  } else if (!MakeFolders(outDir)) {
    return fail("cannot make the output folder");
  } else {
    created = true;
  }

  // A failure leaves the folder as it was: no staging, and no folder at all
  // when this run made it.
  auto abandon = [&](const std::string& what) {
    std::error_code e;
    fs::remove_all(created ? outDir : stage, e);
    return fail(what);
  };
  if (!MakeFolders(stage + "/.home")) return abandon("cannot make the staging folder");
  for (const KitOutput& o : kit.outputs) {
    const std::string path = stage + "/" + o.path;
    if (!MakeFolders(ParentOf(path)) || !WriteWholeFile(path, o.bytes))
      return abandon("cannot write " + o.path + ": " + std::strerror(errno));
  }
  const std::string newList = KitListText(kit.outputs);
  if (!WriteWholeFile(stage + "/" + kKitListName, newList))
    return abandon(std::string("cannot write ") + kKitListName + ": " + std::strerror(errno));
  // This must stand before the first rename: until it succeeds, the outputs of the former build
  // are untouched. ReadBack has already filled in diag, so the clean-up is done here and not
  // through abandon, which would replace the message.
  if (!ReadBack(kit, stage, diag)) {
    fs::remove_all(created ? outDir : stage, ec);
    return false;
  }

  for (const KitOutput& o : kit.outputs) {
    const std::string target = outDir + "/" + o.path;
    if (!MakeFolders(ParentOf(target)) || ::rename((stage + "/" + o.path).c_str(), target.c_str()) != 0)
      return abandon("cannot move " + o.path + " into place: " + std::strerror(errno));
  }
  std::set<std::string> kept;
  for (const KitOutput& o : kit.outputs) kept.insert(o.path);
  // Old outputs go only after the new ones are in place, and a path in both lists is skipped,
  // because by now it holds the new file. A file that is already gone is no error.
  for (const std::string& old : OldListPaths(oldList)) {
    if (kept.count(old)) continue;
    fs::remove(outDir + "/" + old, ec);
    RemoveEmptyParents(outDir, old);
  }
  // The list is moved last, so the new kit.lst appears only when every file it names is in place.
  if (::rename((stage + "/" + kKitListName).c_str(), listPath.c_str()) != 0)
    return abandon(std::string("cannot move ") + kKitListName + " into place: " + std::strerror(errno));
  fs::remove_all(stage, ec);
  return true;
}

void KitHeadless() {
  // SDL reads these variables when its video and audio parts start, so this has to be called
  // before that. The last argument makes the dummy drivers win over values already set in the
  // environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}
