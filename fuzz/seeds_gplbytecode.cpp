// Writes seeds for fuzz_gplbytecode: compiled script files made by the
// script assembler, as serial blocks without their length word.
#include <cstdio>
#include <string>

#include "gpl_seed_writer.h"
#include "gplbadtapes.h"

namespace {

// Takes the source as text, so a new seed needs only one more call in main with a file name not
// used yet.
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
  Save(folder, "empty.bin", "");
  // Covers loops, calls and constants of several kinds. In total, opForeach and opAdvance lead to
  // done when the list runs out, and opRewind returns to loop; items 1, 2 and 3 would take sum
  // from 0 to 1, 3 and 6 through add. The text given to $Print is UTF-8 with one character inside
  // Latin-1 and one outside it.
  Save(folder, "scripts.bin",
       "const #MaxGold = 500\n"
       "script add(a: integer, b: integer) : integer\n  s = opPlus a, b\n  opReturnValue s\nend\n"
       "script total(items: list) : integer\n  local sum: integer\n  local item: integer\n"
       "  opAssignEqual sum, 0\nloop:\n  opForeach item, items\n  opAdvance done\n"
       "  r = call $add(sum, item)\n  opAssignEqual sum, r\n  opRewind loop\ndone:\n  opReturnValue sum\nend\n"
       "script say(who: agentref)\n  call $Print(\"caf\xC3\xA9 \xCE\xA9\", 1.5, true, #MaxGold, COORD)\nend\n");
  // One record of each form, dataset and data, on the same prototype. Neither sets Home, and
  // Knight names its attribute twice in spellings that differ only in case.
  Save(folder, "data.bin",
       "prototype Worker\n  attr Gold integer\n  attr Name string\n  attr Home agentref\nend\n"
       "dataset Peasant : Worker\n  Gold = \"40\"\n  Name = \"Peasant\"\nend\n"
       "data Knight : Worker\n  Gold = \"1\"\n  gold = \"2\"\nend\n");
  // #Twice is spelled out frame by frame, then called from a script like any other name. Use also
  // refers to #Gold, #Warrior and #Nothing, which this source does not declare.
  Save(folder, "constants.bin",
       "const #X = 3000000\n"
       "tape \"#Twice\"\n"
       "  frame opNop 0 1 \"seed.gpla\" () [12 0 0 \"\" 0] [12 0 0 \"\" 0] [12 0 0 \"\" 0]\n"
       "  frame opPlusEqual 0 1 \"#Twice\" () [12 0 0 \"\" 0] [3 0 0 \"ab\" 0] [10 -1 0 \"\" 0]\n"
       "  frame opPlus 0 1 \"\" () [12 0 0 \"\" 0] [10 1 0 \"\" 2] [9 0 0 \"#X\" 0]\n"
       "end\n"
       "symbol \"#Twice\" 0 3\n"
       "script Use() : integer\n  opNop #X, #Gold\n  opNop #Warrior, #Nothing\n  r = call $Count(#Twice)\n"
       "  opReturnValue r\nend\n");
  // The faulty tapes the build must leave out.
  int i = 0;
  // Each faulty tape gets a file of its own. The number is its position in GplBadTapes(), so an
  // entry put in the middle renames the seeds after it.
  for (const GplBadTape& bad : GplBadTapes()) {
    const std::string name = "bad" + std::to_string(i++) + ".bin";
    Save(folder, name.c_str(), bad.source);
  }
  // Two tapes and three symbols whose names differ only in case, with Beta listed twice as a
  // symbol. The second tape gives its operation as the number 42 instead of a name.
  Save(folder, "raw.bin",
       "tape Beta\n  frame opLParen 7 -1 \"x\" (0, 3) [10 -1 0 \"\" 2] [8 0 0 \"F\" 0] [12 0 0 \"\" 0]\nend\n"
       "tape beta\n  frame 42 0 1 \"\" () [12 0 0 \"\" 0] [12 0 0 \"\" 0] [12 0 0 \"\" 0]\nend\n"
       "symbol Beta 1 1 decls 3 3 params 1\nsymbol Beta 0 2\nsymbol beta 2 0\n");
  return 0;
}
