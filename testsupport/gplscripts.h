#pragma once
// Script sources in the assembler's text for the interpreter's tests and
// the run fuzzer's seeds.

#include <string>

namespace gplscripts {

// The scripts return the elements they visited, then the loop variable as
// the loop left it.
inline const char* const kLoops =
    "script walk(items: list) : list\n"
    "  local item: integer\n"
    "  local seen: list\n"
    "  opAssignEqual item, -1\n"
    "loop:\n"
    "  opForeach item, items\n"
    "  opAdvance done\n"
    "  opInserter seen, item\n"
    "  opRewind loop\n"
    "done:\n"
    "  opInserter seen, item\n"
    "  opReturnValue seen\n"
    "end\n"
    "script dropVisited(items: list) : list\n"
    "  local item: integer\n"
    "  local seen: list\n"
    "loop:\n"
    "  opForeach item, items\n"
    "  opAdvance done\n"
    "  opInserter seen, item\n"
    "  opMinusEqual items, item\n"
    "  opRewind loop\n"
    "done:\n"
    "  opInserter seen, items\n"
    "  opReturnValue seen\n"
    "end\n"
    "script dropNext(items: list) : list\n"
    "  local item: integer\n"
    "  local seen: list\n"
    "loop:\n"
    "  opForeach item, items\n"
    "  opAdvance done\n"
    "  opInserter seen, item\n"
    "  n = opPlus item, 1\n"
    "  opMinusEqual items, n\n"
    "  opRewind loop\n"
    "done:\n"
    "  opInserter seen, items\n"
    "  opReturnValue seen\n"
    "end\n"
    "script firstOnly(items: list) : list\n"
    "  local item: integer\n"
    "  local seen: list\n"
    "loop:\n"
    "  opForeach item, items\n"
    "  opAdvance done\n"
    "  opInserter seen, item\n"
    "  opBreak loop\n"
    "  opRewind loop\n"
    "done:\n"
    "  opReturnValue seen\n"
    "end\n";

// A function tape that calls itself (the assembler refuses to write one):
// Rec(n) calls Rec(n - 1) while n > 0, then returns n. All activations
// share one set of cells.
inline std::string SelfCaller() {
  const std::string n = "[12 0 0 \"\" 0]";
  auto frame = [&](const std::string& op, int operand, const std::string& offsets, const std::string& result,
                   const std::string& left, const std::string& right) {
    return "  frame " + op + " " + std::to_string(operand) + " 1 \"\" (" + offsets + ") " + result + " " + left +
           " " + right + "\n";
  };
  return "tape Rec\n" + frame("opAdvance", 4, "", n, n, n) + frame("opNop", 0, "", n, n, n) +
         frame("opNop", 0, "", n, n, n) + frame("opAdvance", 12, "", n, n, n) +  // 3
         frame("opLocalize", 1, "", "[1 0 0 \"\" 0]", n, n) +                  // 4: n
         frame("opReference", 0, "", n, "[1 0 0 \"\" 0]", n) +                 // 5
         frame("39", 0, "", n, n, n) +                                          // 6
         frame("opGreaterThan", 0, "", n, "[10 4 0 \"\" 2]", "[1 0 0 \"\" 0]") +  // 7
         frame("opIf", 11, "", n, "[10 7 0 \"\" 2]", n) +                        // 8
         frame("opMinus", 0, "", n, "[10 4 0 \"\" 2]", "[1 1 0 \"\" 0]") +       // 9
         frame("opLParen", 0, "10, 9", n, "[8 0 0 \"Rec\" 0]", n) +              // 10
         frame("opAssignEqual", 0, "", n, "[10 5 0 \"\" 2]", "[10 4 0 \"\" 2]") +  // 11
         "end\nsymbol Rec 0 1\n";
}

}  // namespace gplscripts
