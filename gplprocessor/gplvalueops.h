#pragma once
// What the value kinds share to carry out their operators: the operands of
// a frame and the 22.10 arithmetic of the language. Private to the runtime.

#include <cstdint>
#include <string>

#include "gplai_imp.h"
#include "gplexception.h"
#include "gpltapemachine.h"
#include "gpltype.h"
#include "gpltypecache.h"
#include "zvstring.h"

// The value cache of the script engine.
inline GplTypeCache& GplValueCache() { return *GetGplAI_Imp()->AccessGplTypeCache(); }

// Raise the script errors of a frame row without a value.
[[noreturn]] void GplThrowMissingRight();
[[noreturn]] void GplThrowMissingResult();

// The right operand and the result value of a frame. A row without a value
// raises a script error instead of being followed. Inline: every operator
// frame the interpreter runs reads them.
inline GplType& GplRightOperand(GTM_Frame& frame) {
  GplType* value = frame.GetCellValue(ROW_RIGHT);
  if (value == nullptr) GplThrowMissingRight();
  return *value;
}
inline GplType& GplResultValue(GTM_Frame& frame) {
  GplType* value = frame.GetCellValue(ROW_RESULT);
  if (value == nullptr) GplThrowMissingResult();
  return *value;
}

// Raises the located error (line -1, no source) of an unsupported operator.
[[noreturn]] void GplThrowUnsupported(const char* typeName);
[[noreturn]] void GplThrowDivideByZero();

// 32-bit two's-complement arithmetic without signed overflow.
inline int32_t GplWrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t GplWrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t GplWrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t GplWrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// An integer as a 22.10 number: shifted left by 10 in 32 bits, so in effect
// reduced to 22 bits.
inline int32_t GplLP(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) << 10); }
// The integer part of a 22.10 number, toward minus infinity.
inline int32_t GplFloorLP(int32_t x) { return x >> 10; }
// The 22.10 quotient: a times 1024 divided by b in 64 bits, truncated toward
// zero, low 32 bits kept (so it wraps like the other operators). b is not 0.
inline int32_t GplDivLP(int32_t a, int32_t b) {
  const int64_t q = (static_cast<int64_t>(a) * 1024) / b;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

// How deep the stored value being read is nested: lists within lists, and
// values within a function's arguments. Readers refuse to go deeper than
// GplList::kMaxStoredDepth, so a crafted block cannot run down the stack.
extern int32_t gGplReadDepth;
struct GplReadDepthGuard {
  GplReadDepthGuard() { ++gGplReadDepth; }
  ~GplReadDepthGuard() { --gGplReadDepth; }
  GplReadDepthGuard(const GplReadDepthGuard&) = delete;
  GplReadDepthGuard& operator=(const GplReadDepthGuard&) = delete;
};

// As strtol reads a decimal number (blanks, a sign, digits), saturated to
// 32 bits; 0 when there is no number. Works on either kind of text.
int32_t GplReadDecimal(const ZVString& text);
