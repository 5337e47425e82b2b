#pragma once
// Type identifiers of script values and the expression type codes of
// compiled operands, with the two helpers that relate them.
//
// A value's type identifier (GplTypeID) names its kind; an expression type
// code (ExpressionType) describes an operand cell of the compiled code and a
// row of the typing table. Codes 0 to 8 are the value kinds under the same
// numbers; 9 to 12 are operands that are no value of their own. Both are
// 32-bit words in memory, and any word is a valid enum value: codes read from
// files are range-checked where they are read, not assumed.

#include <cstdint>

#include "zvstring.h"

enum GplTypeID : int32_t {
  NULLTYPE = 0,
  INTEGER = 1,
  FLOAT = 2,
  STRING = 3,
  LIST = 4,
  AGENTREF = 5,
  BOOLEAN = 6,
  COORD = 7,
  FUNCTION = 8,
  // 9 is not used.
  UNKNOWTYPE = 10,  // names no kind
};

enum ExpressionType : int32_t {
  EXPR_NULL = 0,
  EXPR_INTEGER = 1,
  EXPR_FLOAT = 2,
  EXPR_STRING = 3,
  EXPR_LIST = 4,
  EXPR_AGENT = 5,
  EXPR_BOOLEAN = 6,
  EXPR_COORD = 7,
  EXPR_FUNCTION = 8,
  EXPR_UNRESOLVED = 9,  // a "#" name bound after all tapes are built
  EXPR_REFERENCE = 10,  // a cell of this or an earlier frame
  EXPR_UNDEFINED = 11,  // an operand without a value
  EXPR_NONE = 12,       // no operand, or no type (a missing typing row)
};

// The highest code a compiled file may hold.
constexpr int32_t kGplLastExpressionType = EXPR_NONE;

// Codes 0 to 8 give the identifiers 0 to 8; every other code UNKNOWTYPE.
GplTypeID ExpressionTypeToGplTypeID(ExpressionType type);

// "null", "integer", "float", "string", "list", "agent", "boolean",
// "coord", "function", then "unknowntype" (9), "reference" (10),
// "undefined" (11) and "unknowntype" for 12 and every other code.
ZVString FormatExpressionType(ExpressionType type);

// Number-to-text helpers of the value kinds. Each writes into the caller's
// buffer, which holds at least kGplNumberTextSize characters, and returns it.
constexpr int kGplNumberTextSize = 32;
// The value as printf "%d" writes it. Base 10 only: any other base is a
// fatal internal check.
char* zvltoa(int32_t value, char* buffer, int base);
// The value as printf "%f" writes it (six digits after the point); the digit
// count is not used. A text longer than the buffer is cut.
char* zvgcvt(double value, int digits, char* buffer);
