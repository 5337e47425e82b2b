// Writes seeds for fuzz_gplrun: scripts made by the script assembler that
// loop, call, return, fail and call themselves, as serial blocks without
// their length word.
#include <cstdio>
#include <string>

#include "gpl_seed_writer.h"
#include "gplscripts.h"

namespace {

void Save(const std::string& folder, const char* name, const std::string& source) {
  SaveAssembledSeed(folder, name, source);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  Save(folder, "loops.bin", gplscripts::kLoops);
  Save(folder, "selfcall.bin", gplscripts::SelfCaller());
  Save(folder, "calls.bin",
       "script add(a: integer, b: integer) : integer\n  s = opPlus a, b\n  opReturnValue s\nend\n"
       "script pick(c: integer) : float\n  t = opLessThan c, 3\n  opIf t, no\n  r = call $add(c, 2)\n"
       "  opReturnValue r\nno:\n  opReturnValue 2.75\nend\n"
       "script each(items: list)\n  local item: string\nloop:\n  opForeach item, items\n  opAdvance done\n"
       "  call $Print(item)\n  q = opDivide 10, 0\n  opRewind loop\ndone:\nend\n");
  return 0;
}
