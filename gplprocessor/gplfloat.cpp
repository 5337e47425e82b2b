/*
 * Implements the script's fractional number as a 32-bit integer that counts 1024ths, so 1.5 is
 * held as 1536. BinaryOp works on these raw numbers: assigning operators, opInc and opDec change
 * the value in place, while the others write to the frame's result cell. Both operands share one
 * scale, so sums and comparisons need no conversion.
 */
#include "gplfloat.h"

#include "gplboolean.h"
#include "gplexception.h"
#include "gplvalueops.h"
#include "memserialblock.h"

void GplFloat::BinaryOp(GTM_Frame& frame, OperationKind op) {
  const int32_t f = mValue.v;
  switch (op) {
    case opAssignEqual:
      mValue = GplRightOperand(frame).asFLOATVAL();
      return;
    case opTimesEqual:
      // A plain product would carry the scale twice: 1.5 times 2.0 is 1536 times 2048, but the
      // answer has to be 3072.
      mValue.v = FixedLPMul(f, GplRightOperand(frame).asFLOATVAL().v);
      return;
    case opDivideEqual: {
      const int32_t r = GplRightOperand(frame).asFLOATVAL().v;
      // Tested before dividing, since an integer division by zero is undefined; the throw leaves
      // the value as it was.
      if (r == 0) GplThrowDivideByZero();
      mValue.v = GplDivLP(f, r);
      return;
    }
    case opPlusEqual:
      mValue.v = GplWrapAdd(f, GplRightOperand(frame).asFLOATVAL().v);
      return;
    case opMinusEqual:
      mValue.v = GplWrapSub(f, GplRightOperand(frame).asFLOATVAL().v);
      return;
    case opEqual:
    case opNotEqual:
    case opLessThan:
    case opGreaterThan:
    case opLessThanOrEqualTo:
    case opGreaterThanOrEqualTo: {
      const int32_t r = GplRightOperand(frame).asFLOATVAL().v;
      bool answer = false;
      switch (op) {
        case opEqual: answer = f == r; break;
        case opNotEqual: answer = f != r; break;
        case opLessThan: answer = f < r; break;
        case opGreaterThan: answer = f > r; break;
        case opLessThanOrEqualTo: answer = f <= r; break;
        // Only opGreaterThanOrEqualTo can get here, because the outer cases let just six operators
        // in.
        default: answer = f >= r; break;
      }
      GplResultValue(frame).asBOOL() = answer;
      return;
    }
    case opPlus:
    case opMinus:
    case opStar:
    case opDivide: {
      const int32_t r = GplRightOperand(frame).asFLOATVAL().v;
      int32_t x = 0;
      switch (op) {
        case opPlus: x = GplWrapAdd(f, r); break;
        case opMinus: x = GplWrapSub(f, r); break;
        case opStar: x = FixedLPMul(f, r); break;
        default:
          if (r == 0) GplThrowDivideByZero();
          x = GplDivLP(f, r);
          break;
      }
      // The number in x already counts 1024ths, so it is taken over raw and not scaled again.
      GplResultValue(frame).asFLOAT() = zvFixedLP::FromRaw(x);
      return;
    }
    case opInc:
      // One whole is 1024 raw: 1536 becomes 2560, which is 2.5.
      mValue.v = GplWrapAdd(f, 1024);
      return;
    case opDec:
      mValue.v = GplWrapSub(f, 1024);
      return;
    case opNegate:
      GplResultValue(frame).asFLOAT() = zvFixedLP::FromRaw(GplWrapNeg(f));
      return;
    default:
      // The float kind reports at the interpreter's line.
      throw GplException("Unsupported operation attempted on FLOAT type");
  }
}

ZVString GplFloat::FormattedType() const { return ZVString("float"); }

ZVString GplFloat::FormattedValue() const {
  // In single precision, as the value's text has always been made.
  const float value = static_cast<float>(mValue.v) * (1.0f / 1024.0f);
  char buffer[kGplNumberTextSize];
  return ZVString(zvgcvt(value, 6, buffer));
}

bool GplFloat::operator==(const GplType& other) const { return mValue.v == other.asFLOATVAL().v; }

GplFloat& GplFloat::operator=(const GplType& other) {
  mValue = other.asFLOATVAL();
  return *this;
}

void GplFloat::InitFromString(const ZVString& text) {
  // An empty text leaves the current value in place.
  if (text.isEmpty()) return;
  mValue.v = Str2FixedLP(text);
}

// Stores the raw number, so no rounding takes place between writing and reading.
void GplFloat::SerUnserialize(MemSerialBlock& block) { block.Process_int(mValue.v); }
