// Writes seeds for fuzz_gplasm: the kit's own script sources as they are,
// and a few includes (nested, shared, a cycle) with their files after zero
// bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  std::error_code ec;
  // The error_code overload reports a folder that can't be opened through ec and yields an empty
  // range instead of throwing, so the include seeds below are still written when there are no kit
  // scripts.
  for (const auto& entry : std::filesystem::directory_iterator(WKP_KIT_SCRIPTS, ec)) {
    if (entry.path().extension() != ".gpla") continue;
    // The kit_ prefix keeps these names apart from the includes_ files, and overwrite_existing
    // lets the program run again over the same folder.
    std::filesystem::copy_file(entry.path(), folder + "/kit_" + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  // The '\0' pieces are added as single characters because a plain literal converted to
  // std::string would end at its first zero byte and lose the files behind it.
  const std::string includes[] = {
      std::string("include \"common/a.gpla\"\ninclude \"b.gpla\"\nscript Top() : integer\n"
                  "  r = call $Hero(#Most)\n  opReturnValue r\nend\n") +
          '\0' + "const #Most = 12\nconst #Also = #Most\n" + '\0' +
          "include \"common/a.gpla\"\nscript Hero(n: integer) : integer\n  opReturnValue n\nend\n",
      std::string("include \"x.gpla\"\n") + '\0' + "include \"../s/top.gpla\"\n",
      std::string("prototype U\n  attr Wander function\nend\nconst #N = 3\ndataset u : U\n  Wander = \"Move\"\nend\n"
                  "script Loop\n  local i: integer\nagain:\n  c = opLessThan i, #N\n  opWhile c, done\n"
                  "  opInc i\n  opRewind again\ndone:\nend\n"),
  };
  int n = 0;
  for (const std::string& seed : includes) {
    std::ofstream(folder + "/includes_" + std::to_string(n++), std::ios::binary) << seed;
  }
  return 0;
}
