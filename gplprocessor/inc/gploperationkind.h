#pragma once
// The kinds of tape frames: what one instruction of compiled script code
// does. Kinds 0 to 23 are operators (their left operand's value does the
// work), 24 to 38 control kinds, 39 ends the declarations of locals, and 40
// to 42 read, set and add to a unit attribute in place of a call. The codes
// are stored in one byte of every compiled frame; a 32-bit word in memory,
// and any word is a valid enum value (codes from files are range-checked
// where they are read).

#include <cstdint>

#include "zvstring.h"

enum OperationKind : int32_t {
  opAssignEqual = 0,           // "="
  opTimesEqual = 1,            // "*="
  opDivideEqual = 2,           // "/="
  opModEqual = 3,              // "%="
  opPlusEqual = 4,             // "+="
  opMinusEqual = 5,            // "-="
  opInserter = 6,              // "<<"
  opOr = 7,                    // "||"
  opAnd = 8,                   // "&&"
  opEqual = 9,                 // "=="
  opNotEqual = 10,             // "!="
  opLessThan = 11,             // "<"
  opGreaterThan = 12,          // ">"
  opLessThanOrEqualTo = 13,    // "<="
  opGreaterThanOrEqualTo = 14, // ">="
  opPlus = 15,                 // "+"
  opMinus = 16,                // "-"
  opStar = 17,                 // "*"
  opDivide = 18,               // "/"
  opMod = 19,                  // "%"
  opApostrophe_s = 20,         // "'s": the attribute of an agent
  opInc = 21,                  // "++", one operand
  opDec = 22,                  // "--", one operand
  opNegate = 23,               // "-", one operand
  opNop = 24,
  opLocalize = 25,             // an argument into a local
  opReference = 26,            // "declare return": binds the return value
  opDeclare = 27,              // "declare": resets a local
  opAdvance = 28,              // jump
  opRewind = 29,               // jump
  opExit = 30,
  opIf = 31,                   // "if": jump when false
  opForeach = 32,              // "foreach": one step over a list
  opWhile = 33,                // "while": jump when false
  opContinue = 34,             // "continue": to the frame after a frame
  opBreak = 35,                // "break": leaves a loop over a list
  opReturn = 36,               // "return": continues at frame 3
  opReturnValue = 37,          // "return": sets the return value first
  opLParen = 38,               // "call"
  // The kinds below have no name of their own in the compiled code.
  opEndOfLocals = 39,
  opInlineAttributeRead = 40,
  opInlineAttributeSet = 41,
  opInlineAttributeAdd = 42,
};

// The highest kind a compiled file may hold.
constexpr int32_t kGplLastOperationKind = opInlineAttributeAdd;

// The kind's source text when source is not 0, its name otherwise
// ("opLParen" / "call"); "illegal op" for any code outside 0 to 42.
// Kinds 39 to 42 give a short description in either form.
ZVString FormatOperationKind(OperationKind kind, int source);
