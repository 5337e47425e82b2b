#pragma once
// The kit driver: reads datakit/kit.txt and the library manifests it names,
// compiles every source through its form in manifest order, and writes the
// tree safely.
//
// kit.txt, one output a line (a script may name several sources, joined in
// order; it compiles after every library):
//   library <path.vrk> <manifest.txt>   a resource library
//   picture <path.bmp> <source>         a whole file from a form that
//   wave <path.wav> <source>            makes one (.shape, .tone,
//   script <path.gpl> <source>...       .gpla)
//   quest <path.q> <source>             a quest file from a keyword text
//   constants <path.rgs> <source>       a generator constant file, likewise
//   copy <path> <source>                the source's bytes as they stand
// A library manifest, one resource a line: type, id, name (`-` for none,
// at most 15 characters), source; a ".txt" source is a description record
// of the type's kind (kitdesc.cpp). `#` starts a comment in both. A type and
// id appears once in the whole kit: forms and the read-back find resources
// by type and id in every library. Sources lie inside the kit folder; a
// script's sources may include others, read inside the first source's
// folder (datakit/scripts/README.md).
//
// Writing: every output is built in memory first. Then a staging folder
// inside the output folder receives them all, each is read back there with
// the project's readers, and each is renamed into place; outputs the old
// kit.lst names and the new one does not are removed, and kit.lst (path,
// size, CRC-32 per output) is written last. Any fault leaves the output
// folder as it was and no staging folder behind. A non-empty output folder
// without kit.lst is refused: kitc never overwrites what it did not make.
//
// Single thread. A build sets process-wide state (file search folders, home
// override, resource manager) while it reads back and restores it after.

#include <cstdint>
#include <string>
#include <vector>

#include "kitform.h"
#include "kitlines.h"

// Staging folder and list names inside the output folder.
extern const char* const kKitStagingName;  // ".kitstage"
extern const char* const kKitListName;     // "kit.lst"

// ---- identifiers
// A kit identifier word: four characters (quoted when the first is a digit
// or one is a blank, as in "RED "), or a decimal number below 0x1000000.
// Anything else is refused with the reason in why.
bool KitParseId(const KitWord& word, uint32_t& id, std::string& why);
// The identifier as a manifest would write it: four characters when
// printable, else the number.
std::string KitIdText(uint32_t id);

// ---- output paths
// Lower case, relative, '/'-separated, no empty, "." or ".." part and no
// part beginning with '.', characters a-z 0-9 _ - . only. False with the
// reason otherwise.
bool KitCheckOutputPath(const std::string& path, std::string& why);

// ---- resources compiled so far
// The resources of the kit in manifest order; a form looks up earlier ones
// through it (an image's tiles, a tile's palette).
class KitResourceSet : public KitLookup {
 public:
  const std::string* Find(uint32_t type, uint32_t id) const override;
  // False when the type and id is already there.
  bool Add(const KitResource& res);
  const std::vector<KitResource>& All() const { return all_; }

 private:
  std::vector<KitResource> all_;
};

// ---- compiling one source
// Runs the form the source's ending selects. With a type (library resource)
// the form must accept it; with type 0 the form must give a whole file.
// Messages name the source by src.path.
bool KitCompileResources(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag);
bool KitCompileFile(const KitSource& src, std::string& out, KitDiag& diag);

// ---- the whole kit
struct KitOutput {
  std::string path;   // relative to the output folder
  std::string bytes;
};

// The kit file (kit.txt unless another is given) is a plain .txt file name
// in kitDir: a folder may hold several kits that share their sources.

// Reads and compiles the kit in kitDir into memory, no disk writes.
bool KitCompileAll(const std::string& kitDir, std::vector<KitOutput>& outputs, KitDiag& diag,
                   const std::string& kitFile = "kit.txt");

// Compiles the kit in kitDir and writes it into outDir (made when missing).
// On failure the diagnostic holds the message and outDir is as it was.
bool KitBuild(const std::string& kitDir, const std::string& outDir, KitDiag& diag,
              const std::string& kitFile = "kit.txt");

// The text of kit.lst for these outputs: "<path> <size> <crc32 as 8 hex>\n"
// per output in order.
std::string KitListText(const std::vector<KitOutput>& outputs);

// Headless set-up of the process, once before a run: dummy SDL drivers.
// KitBuild itself points the home folder into its staging folder and the
// file search at the staged tree while it reads the outputs back.
void KitHeadless();
