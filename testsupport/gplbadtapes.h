#pragma once
// Compiled-script sources, in the assembler's raw form, each holding one
// faulty tape named "Bad" beside a good script "Good" (which calls Bad).
// The tape-machine build must leave Bad out with an error and build Good;
// the tests check that, and the fuzz seed writer stores them as seeds.
// Frame faults are in frame 2.

#include <string>
#include <vector>

struct GplBadTape {
  const char* rule;
  const char* reason;  // the end of the build's log line for it
  std::string source;
};

namespace gplbadtapes {

inline const char* const kNone = "[12 0 0 \"\" 0]";

inline std::string Good() { return "script Good()\n  call $Bad()\nend\n"; }

// A function tape "Bad" with a symbol whose frame 2 is the given frame.
inline std::string Function(const std::string& frame2) {
  const std::string n = kNone;
  return "tape Bad\n"
         "  frame opAdvance 3 1 \"bad.gpla\" () " +
         n + " " + n + " " + n +
         "\n"
         "  frame opNop 0 1 \"Bad\" () [1 5 0 \"\" 0] " +
         n + " " + n +
         "\n"
         "  frame " +
         frame2 +
         "\n"
         "end\n"
         "symbol Bad 0 1\n" +
         Good();
}

// An opPlus frame whose left operand is the given cell.
inline std::string PlusWithLeft(const std::string& left) {
  return "opPlus 0 3 \"\" () " + std::string(kNone) + " " + left + " [1 1 0 \"\" 0]";
}

// A call of $Good with the given argument offsets.
inline std::string CallWithOffsets(const std::string& offsets) {
  return "opLParen 0 3 \"\" (" + offsets + ") " + std::string(kNone) + " [8 0 0 \"Good\" 0] " + kNone;
}

inline std::string Kind(const std::string& op, int operand) {
  const std::string n = kNone;
  return op + " " + std::to_string(operand) + " 3 \"\" () [1 0 0 \"\" 0] " + n + " " + n;
}

}  // namespace gplbadtapes

inline std::vector<GplBadTape> GplBadTapes() {
  using namespace gplbadtapes;
  const std::string n = kNone;
  return {
      {"a reference to the frame itself", "frame 2: a reference to this frame or a later one",
       Function(PlusWithLeft("[10 2 0 \"\" 2]"))},
      {"a reference to a later frame", "frame 2: a reference to this frame or a later one",
       Function(PlusWithLeft("[10 3 0 \"\" 2]"))},
      {"a reference to another frame's left row", "frame 2: a reference to a row other than a frame's result",
       Function(PlusWithLeft("[10 1 0 \"\" 0]"))},
      {"a reference to row 3 of the frame itself", "frame 2: a reference to a row outside 0 to 2",
       Function(PlusWithLeft("[10 -1 0 \"\" 3]"))},
      {"a reference to frame -2", "frame 2: a reference to a frame below 0",
       Function(PlusWithLeft("[10 -2 0 \"\" 2]"))},
      {"a call without argument offsets", "frame 2: a call without argument offsets", Function(CallWithOffsets(""))},
      {"a call whose first offset is another frame", "frame 2: a call whose first argument offset is not its own frame",
       Function(CallWithOffsets("1, 2"))},
      {"a call offset beyond the frames built", "frame 2: a call argument offset beyond the frames built",
       Function(CallWithOffsets("2, 3"))},
      {"a call offset below 0", "frame 2: a call argument offset beyond the frames built",
       Function(CallWithOffsets("2, -1"))},
      {"a jump target below 0", "frame 2: a jump target below 0", Function(Kind("opAdvance", -1))},
      {"an opIf target below 0", "frame 2: a jump target below 0", Function(Kind("opIf", -7))},
      {"an opLocalize index below 0", "frame 2: an argument index below 0", Function(Kind("opLocalize", -1))},
      {"op 40", "frame 2: an inline attribute kind", Function(Kind("40", 0))},
      {"op 41", "frame 2: an inline attribute kind", Function(Kind("41", 0))},
      {"op 42", "frame 2: an inline attribute kind", Function(Kind("42", 0))},
      {"a tape of one frame that is no function", "it has one frame only",
       "tape Bad\n  frame opNop 0 1 \"bad.gpla\" () " + n + " " + n + " " + n + "\nend\n" + Good()},
      {"a function without a symbol", "it has no symbol",
       "tape Bad\n  frame opAdvance 1 1 \"bad.gpla\" () " + n + " " + n + " " + n + "\nend\n" + Good()},
      {"an expression without a symbol", "it has no symbol",
       "tape Bad\n  frame opNop 0 1 \"bad.gpla\" () " + n + " " + n + " " + n +
           "\n  frame opAssignEqual 0 1 \"#Bad\" () [1 1 0 \"\" 0] [1 0 0 \"\" 0] [1 1 0 \"\" 0]\nend\n" + Good()},
  };
}
