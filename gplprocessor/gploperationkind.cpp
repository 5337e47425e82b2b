/*
 * Turns an operation kind into text by using the kind's number as an index into a constant table.
 * An entry pairs the kind's name with its spelling in script source, and the caller picks one of
 * the two. A number outside the table gives a fixed text instead of a read past its ends.
 */
#include "gploperationkind.h"

namespace {

struct KindText {
  const char* name;
  const char* source;
};

// Entries must stand in the order of the enum's values: entry 4 answers for kind 4, with
// "opPlusEqual" or "+=".
constexpr KindText kKinds[] = {
    {"opAssignEqual", "="},
    {"opTimesEqual", "*="},
    {"opDivideEqual", "/="},
    {"opModEqual", "%="},
    {"opPlusEqual", "+="},
    {"opMinusEqual", "-="},
    {"opInserter", "<<"},
    {"opOr", "||"},
    {"opAnd", "&&"},
    {"opEqual", "=="},
    {"opNotEqual", "!="},
    {"opLessThan", "<"},
    {"opGreaterThan", ">"},
    {"opLessThanOrEqualTo", "<="},
    {"opGreaterThanOrEqualTo", ">="},
    {"opPlus", "+"},
    {"opMinus", "-"},
    {"opStar", "*"},
    {"opDivide", "/"},
    {"opMod", "%"},
    {"opApostrophe_s", "'s"},
    {"opInc", "++"},
    {"opDec", "--"},
    {"opNegate", "-"},
    {"opNop", ""},
    {"opLocalize", ""},
    {"opReference", "declare return"},
    {"opDeclare", "declare"},
    {"opAdvance", ""},
    {"opRewind", ""},
    {"opExit", ""},
    {"opIf", "if"},
    {"opForeach", "foreach"},
    {"opWhile", "while"},
    {"opContinue", "continue"},
    {"opBreak", "break"},
    {"opReturn", "return"},
    {"opReturnValue", "return"},
    {"opLParen", "call"},
    // Not in the compiled code's name table.
    {"end of locals", "end of locals"},
    {"inline attribute read", "inline attribute read"},
    {"inline attribute set", "inline attribute set"},
    {"inline attribute add", "inline attribute add"},
};
// Catches a missing or surplus entry, but not two entries swapped.
static_assert(sizeof kKinds / sizeof kKinds[0] == kGplLastOperationKind + 1);

}  // namespace

ZVString FormatOperationKind(OperationKind kind, int source) {
  if (kind < 0 || kind > kGplLastOperationKind) return ZVString("illegal op");
  return ZVString(source ? kKinds[kind].source : kKinds[kind].name);
}
