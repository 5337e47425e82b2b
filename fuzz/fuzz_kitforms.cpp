// Kit sources and manifests are read by kitc from the repository, but any
// text must give a result or a clear error, never undefined behaviour. The
// input's first line picks what reads the rest: a source ending (".pal")
// or a record form's name ("quest", "constants") runs that form for every
// resource type it accepts and for a whole file, "manifest" compiles a kit
// whose one library manifest is the rest, "lines" runs the line reader
// alone, "formats" checks a string table against a format list (the list,
// a line "--", then the table's entries one a line).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kitdriver.h"
#include "kitformats.h"
#include "kitlines.h"
#include "zvfourcc.h"

namespace {

const uint32_t kTypes[] = {ZVMakeID("PALT"), ZVMakeID("SPLT"), ZVMakeID("DATA"), ZVMakeID("STRT"),
                           ZVMakeID("TILE"), ZVMakeID("IMAG"), ZVMakeID("FONT"), ZVMakeID("WAVE"),
                           ZVMakeID("SMNU"), ZVMakeID("DMOV"), ZVMakeID("DUNT"), ZVMakeID("DTRN"),
                           ZVMakeID("DSND"), ZVMakeID("DACT")};

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A kit folder made once, with one source of each of this file's forms.
const std::string& KitFolder() {
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = "/tmp/fuzz_kitformsXXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    Write(folder + "/kit.txt", "library data/x.vrk m.txt\ncopy data/c.txt a.pal\nscript data/s.gpl s.gpla\n");
    Write(folder + "/a.pal", "0 1 2 3\n16 4 5 6 exclude\n");
    Write(folder + "/b.ini", "PixWidth 640\n");
    Write(folder + "/c.xml", "<a/>\n");
    Write(folder + "/d.str", "LABEL=TEXT, a\n");
    Write(folder + "/e.xml", "<a>\n  <LoadGPL>s.gpl</LoadGPL>\n</a>\n");
    Write(folder + "/s.gpla", "const #A = 1\n");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
  }
  return folder;
}

// Keeps each run cheap under the sanitizers: the forms allow pictures of
// 2048 x 2048 and sounds of ten minutes, which a few hundred lines of input
// turn into minutes of drawing or synthesis without reaching new code.
bool TooCostly(const std::string& ending, const std::string& text) {
  if (ending != ".shape" && ending != ".tone") return false;
  std::vector<KitLine> lines;
  KitDiag diag;
  if (!KitReadLines("f", text, lines, diag)) return false;
  if (lines.size() > 64) return true;
  uint64_t sum = 0;
  for (const KitLine& line : lines) {
    const bool size = !line.words.empty() && line.words[0].text == "size";
    uint64_t area = 1;
    for (const KitWord& w : line.words) {
      const uint64_t n = std::strtoull(w.text.c_str(), nullptr, 0);
      sum += std::min<uint64_t>(n, 1u << 30);
      if (size) area *= std::min<uint64_t>(n, 1u << 16);
    }
    if (size && area > 256 * 256) return true;
  }
  return ending == ".tone" && sum > 20000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  const std::string head = input.substr(0, eol);
  const std::string rest = eol == std::string::npos ? std::string() : input.substr(eol + 1);
  KitDiag diag;
  if (head == "lines") {
    std::vector<KitLine> lines;
    KitReadLines("f", rest, lines, diag);
    return 0;
  }
  if (head == "formats") {
    const size_t cut = rest.find("\n--\n");
    const std::string list = rest.substr(0, cut);
    std::vector<KitTableEntry> entries;
    if (cut != std::string::npos) {
      std::vector<std::string> lines = KitSplitRawLines(rest.substr(cut + 4));
      for (size_t i = 0; i < lines.size(); ++i)
        entries.push_back({static_cast<int32_t>(i + 1), ZVString(lines[i].data(), static_cast<int>(lines[i].size()))});
    }
    KitCheckFormats("f.fmt", list, "f.str", entries, diag);
    return 0;
  }
  if (head == "manifest") {
    Write(KitFolder() + "/m.txt", rest);
    std::vector<KitOutput> outputs;
    KitCompileAll(KitFolder(), outputs, diag);
    return 0;
  }
  const KitForm* form = KitFindForm(head);
  if (!form || TooCostly(head, rest)) return 0;
  KitResourceSet none;
  KitSource src;
  src.path = "f" + head;
  src.text = rest;
  src.lookup = &none;
  // The script file a data text's script loads may name.
  static const std::vector<std::string> scripts = {"data/s.gpl"};
  src.scriptFiles = &scripts;
  for (uint32_t type : kTypes) {
    if (!form->compile || !form->accepts || !form->accepts(type)) continue;
    src.type = type;
    src.id = 1;
    std::vector<KitResource> out;
    KitCompileResources(src, out, diag);
    // Under a panel's identifier a dialog is checked against the items its
    // controller fills.
    if (type == ZVMakeID("SMNU")) {
      src.id = ZVMakeID("KQ85");
      out.clear();
      KitCompileResources(src, out, diag);
    }
    // A unit type's second character names its kind (mobile unit,
    // building, ground object, reward flag): each kind reads other lines.
    if (type != ZVMakeID("DUNT")) continue;
    for (const char* id : {"AVf1", "ABf1", "AGf1", "ARf1"}) {
      src.id = ZVMakeID(id[0], id[1], id[2], id[3]);
      out.clear();
      KitCompileResources(src, out, diag);
    }
  }
  // Against an empty kit a prerequisite source stops at its first type;
  // without one it reads on to the expression checks.
  if (head == ".deps") {
    src.type = ZVMakeID("DATA");
    src.lookup = nullptr;
    std::vector<KitResource> out;
    KitCompileResources(src, out, diag);
  }
  if (form->compileFile) {
    src.type = 0;
    std::string out;
    // Directly: the record forms ("quest", "constants") are chosen by a
    // kit.txt kind, not by the source's ending.
    form->compileFile(src, out, diag);
  }
  return 0;
}
