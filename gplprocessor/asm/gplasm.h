#pragma once
// GplAssembler: the project's script assembler. It turns script assembly
// text (README.md beside this file gives the language) into a compiled
// script file, standing in for the script compiler, which the system does
// not have. Tests, fuzz seed writers, benchmarks and the data kit's tool
// link it; the game never does.
//
// The file is written through the same SerUnserialize operations the
// runtime reads it with, in serializing mode: the root section (version -1)
// holding the compile-error flag 0, the tape, symbol and data sections, so
// the same text always gives the same bytes. Entries are written in the
// order the runtime's stores write them (by name), so reading a file made
// from checked forms and writing the stores back gives it byte for byte.
//
// Assemble refuses, with file and line, writing nothing: unknown mnemonics,
// operands and labels, a reference to a later frame, a prototype without
// attributes, a frame index or line above 32767, more than 254 call
// arguments, a name defined twice, a script named in the reserved list, a
// script that calls itself directly or through other scripts, a call of a
// script of the source with another number of arguments than it takes,
// and, once SetKnownFunctions has been given, a function value that names
// neither a script of the source nor a known function, and, once
// SetKnownConstants has been given, a `#Name` operand that names neither a
// constant of the source nor a known name. The raw forms
// ("tape", "symbol", "data") give stored fields as they stand, unchecked,
// for tests of malformed files.
//
// Includes: `include "path"` reads another source through the include
// reader, by the path joined to the including file's folder. Every source
// lies inside the top file's folder: an absolute path or one that climbs
// out of it is refused, and so is a file that includes itself on the way
// (a cycle); a file included a second time is passed over, so two sources
// may share one constants file. An included file's scripts carry its own
// name and lines, and refusals in it name it.
//
// One object per source; not shared between threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZVString;

struct GplAsmError {
  std::string file;
  int32_t line = 0;
  std::string message;

  // "file:line: message"
  std::string Format() const;
};

class GplAssembler {
 public:
  GplAssembler();
  ~GplAssembler();
  GplAssembler(const GplAssembler&) = delete;
  GplAssembler& operator=(const GplAssembler&) = delete;

  // Names a script may not take (the built-ins of the function set, which
  // would win over a script of their name); compared without case.
  void SetReservedNames(const std::vector<std::string>& names);
  // The functions a script may name besides its source's own scripts (the
  // built-ins); from then on a `$Name` that is neither is refused. Without
  // it every name passes, as the runtime binds names only when it loads.
  void SetKnownFunctions(const std::vector<std::string>& names);
  // The names the runtime binds a `#Name` operand to besides the source's
  // constants (the attribute dictionary's, each with its "#"); from then on
  // any other `#Name` operand is refused. Without it every name passes.
  void SetKnownConstants(const std::vector<std::string>& names);

  // Reads an included source by its name (the top file's folder, then the
  // path inside it: "scripts/common.gpla" beside "scripts/kit.gpla"); false
  // when it cannot. Without a reader every include is refused.
  using IncludeReader = std::function<bool(const std::string& name, std::string& text)>;
  void SetIncludeReader(IncludeReader reader);

  // Assembles one source. fileName names it in errors and is the source
  // file text of every script it holds. False on the first refusal; Error()
  // then says why, and nothing of the source is kept.
  bool Assemble(const std::string& source, const std::string& fileName);
  const GplAsmError& Error() const { return mError; }

  // The compiled file of the last successful Assemble: the 4-byte length
  // and the serial block. Empty when there is none.
  std::vector<uint8_t> Record() const;
  // Writes that file through the game's file system. False when there is
  // nothing assembled or the write failed.
  bool WriteFile(const ZVString& name) const;

  class Output;  // the assembled stores, in source order

 private:
  std::vector<std::string> mReserved;
  std::vector<std::string> mKnown;
  bool mCheckKnown = false;
  std::vector<std::string> mKnownConstants;
  bool mCheckConstants = false;
  IncludeReader mReader;
  std::unique_ptr<Output> mOutput;
  GplAsmError mError;
};

// Assembles a source and returns its compiled file, or an empty record with
// the refusal in error (when given). For tests and seed writers.
std::vector<uint8_t> GplAssemble(const std::string& source, const std::string& fileName = "test.gpla",
                                 GplAsmError* error = nullptr);
