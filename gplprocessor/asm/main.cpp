// gplasm in.gpla out.gpl: assembles a script source (and the sources it
// includes, beside it) into a compiled script file. Refusals are printed as
// "file:line: message" and nothing is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gplasm.h"
#include "zvfilesystem.h"
#include "zvlinuxglobals.h"
#include "zvstring.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gplasm in.gpla out.gpl\n");
    return 2;
  }
  const std::filesystem::path in = argv[1];
  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "gplasm: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

  GplAssembler assembler;
  // Includes are read beside the source; the assembler keeps them inside
  // its folder.
  const std::filesystem::path sourceFolder = in.parent_path();
  assembler.SetIncludeReader([&sourceFolder](const std::string& name, std::string& text) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sourceFolder / name, ec)) return false;
    std::ifstream included(sourceFolder / name, std::ios::binary);
    if (!included) return false;
    text.assign(std::istreambuf_iterator<char>(included), std::istreambuf_iterator<char>());
    return !included.bad();
  });
  if (!assembler.Assemble(source, in.filename().string())) {
    std::fprintf(stderr, "%s\n", assembler.Error().Format().c_str());
    return 1;
  }

  // The file goes through the game's file system, rooted at the output's
  // folder: written to a temporary file and renamed, under the name the game
  // looks it up by (the file system's mapping, which lower-cases it).
  std::error_code ec;
  const std::filesystem::path out = std::filesystem::absolute(argv[2], ec);
  const std::string folder = out.parent_path().string() + "/";
  pLinuxHomeDirectory = folder.c_str();
  pLinuxSavePath = folder.c_str();
  pLinuxDataDirectory = nullptr;
  ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  const bool written = !ec && assembler.WriteFile(ZVString(out.string().c_str()));
  ZVFileSystem::DeleteInstance();
  if (!written) {
    std::fprintf(stderr, "gplasm: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
