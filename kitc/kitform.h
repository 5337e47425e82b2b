#pragma once
// The kit's source forms. kitc reads a source by its ending, compiles it in
// memory into library resources or into one whole file, and after writing
// reads every output back with the project's own readers. A form never
// touches the disk: the driver owns reading sources and writing outputs.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fault found in a kit source or manifest, printed "<file>:<line>: <what>".
// The line is the source's own, also when one of the project's readers
// found the fault.
struct KitDiag {
  std::string file;
  int32_t line = 0;
  std::string what;
  std::string Text() const { return file + ":" + std::to_string(line) + ": " + what; }
};

// One resource as it goes into a library.
struct KitResource {
  uint32_t type = 0;
  uint32_t id = 0;
  std::string name;  // empty for none
  std::string bytes;
};

// What a form may look up among the resources the kit compiled before it
// (manifest order), in any library of the kit.
class KitLookup {
 public:
  virtual ~KitLookup() = default;
  virtual const std::string* Find(uint32_t type, uint32_t id) const = 0;
};

// One source as the driver hands it to a form.
struct KitSource {
  std::string path;  // as shown in messages, relative to the kit folder
  std::string text;  // the whole file
  uint32_t type = 0;  // the manifest's type; 0 when the output is a plain file
  uint32_t id = 0;
  std::string name;  // empty for none
  // The kit's compiled script files, as output paths ("data/kit.gpl"); null
  // when the source is compiled outside a kit.
  const std::vector<std::string>* scriptFiles = nullptr;
  const KitLookup* lookup = nullptr;
  // Every resource the kit's library manifests name, by type and id (the
  // bytes found are empty), known before any library compiles: a source
  // that only names other resources, never reads them, may name those of a
  // later library through it. Null when compiled outside a kit.
  const KitLookup* declared = nullptr;
  // A string table's format list (kitformats.h), which the driver reads
  // from beside the source; an empty path when there is none.
  std::string formatsPath;
  std::string formats;
  // Reads another source of the kit by its path (relative to the kit
  // folder, inside it), for a source that includes others; false when it
  // cannot. Empty when compiled outside a kit: every include is refused.
  std::function<bool(const std::string& path, std::string& text)> readSource;
};

// A source form, chosen by the source's ending. Every function returns true
// on success, else false with the diagnostic filled in.
struct KitForm {
  const char* ending;  // ".pal"
  // True when the form can give a resource of this type.
  bool (*accepts)(uint32_t type);
  // Compiles into library resources (a dialog gives its SMNU and its STRT);
  // null when the form gives no resource.
  bool (*compile)(const KitSource& src, std::vector<KitResource>& out, KitDiag& diag);
  // Compiles into a whole file (a picture, a wave); null when it gives none.
  bool (*compileFile)(const KitSource& src, std::string& out, KitDiag& diag);
  // Reads one resource back, as found again in the written library, with the
  // project's own reader; null when the driver's byte comparison suffices.
  bool (*verify)(const KitResource& res, const KitLookup& kit, KitDiag& diag);
  // The same for a whole file.
  bool (*verifyFile)(const std::string& path, const std::string& bytes, KitDiag& diag);
};

// The form for a source ending (".pal"), or null.
const KitForm* KitFindForm(const std::string& ending);

// Every form the kit knows, by position (for the read-back and the fuzz
// target, which try each).
int32_t KitFormCount();
const KitForm* KitFormAt(int32_t index);
