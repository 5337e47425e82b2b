/*
 * Holds a 32-bit script integer and carries out the operators that have it on their left.
 * Arithmetic and ordering mostly go through 22.10 fixed point, which lets an integer meet a float
 * operand, and results are floored back where an integer is stored. Assignment, equality and
 * remainder work on plain integers instead. Values are also set from text, as a decimal number or
 * an attribute's name.
 */
#include "gplinteger.h"

#include <limits>

#include "genattribute.h"
#include "gplboolean.h"
#include "gplvalueops.h"
#include "memserialblock.h"

namespace {

// The remainder with the sign of the dividend; by -1 it is 0 (the division
// itself would overflow for -2147483648).
int32_t Remainder(int32_t dividend, int32_t divisor) {
  if (divisor == 0) GplThrowDivideByZero();
  if (divisor == -1) return 0;
  return dividend % divisor;
}

}  // namespace

// Compound assignments, ++ and -- change mValue in place; the other kinds write the frame's result
// value. The interpreter repeats the integer-with-integer cases in its fast path, so a change to
// the arithmetic here must be made there too.
void GplInteger::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual:
      mValue = GplRightOperand(frame).asINTVAL();
      return;
    case opTimesEqual:
      mValue = GplWrapMul(mValue, GplFloorLP(GplRightOperand(frame).asFLOATVAL().v));
      return;
    case opDivideEqual: {
      const int32_t rf = GplRightOperand(frame).asFLOATVAL().v;
      const int32_t divisor = GplFloorLP(rf);
      // A float between 0 and 1 floors to 0: as much a division by zero as 0.
      if (rf == 0 || divisor == 0) GplThrowDivideByZero();
      // Dividing -2147483648 by -1 would overflow, so this divisor becomes a wrapping negation.
      if (divisor == -1) {
        mValue = GplWrapNeg(mValue);
      } else {
        // Plain integer division truncates toward zero: -7 /= 2 leaves -3.
        mValue /= divisor;
      }
      return;
    }
    case opModEqual:
      mValue = Remainder(mValue, GplRightOperand(frame).asINT());
      return;
    case opPlusEqual:
      mValue = GplWrapAdd(mValue, GplFloorLP(GplRightOperand(frame).asFLOATVAL().v));
      return;
    case opMinusEqual:
      mValue = GplWrapSub(mValue, GplFloorLP(GplRightOperand(frame).asFLOATVAL().v));
      return;
    case opEqual: {
      GplType& right = GplRightOperand(frame);
      // An integer is never == to a float, whatever the numbers.
      const bool equal = right.isA() == FLOAT ? false : mValue == right.asINT();
      GplResultValue(frame).asBOOL() = equal;
      return;
    }
    case opNotEqual:
    case opLessThan:
    case opGreaterThan:
    case opLessThanOrEqualTo:
    case opGreaterThanOrEqualTo: {
      // The 22-bit form of L against the right operand as a 22.10 number.
      const int32_t l = GplLP(mValue);
      const int32_t r = GplRightOperand(frame).asFLOATVAL().v;
      bool answer = false;
      switch (op) {
        case opNotEqual: answer = l != r; break;
        case opLessThan: answer = l < r; break;
        case opGreaterThan: answer = l > r; break;
        case opLessThanOrEqualTo: answer = l <= r; break;
        default: answer = l >= r; break;
      }
      GplResultValue(frame).asBOOL() = answer;
      return;
    }
    case opPlus:
    case opMinus:
    case opStar:
    case opDivide: {
      GplType& right = GplRightOperand(frame);
      // Both sides are raw 22.10 values in units of 1/1024, so 7 is 7168.
      const int32_t l = GplLP(mValue);
      const int32_t r = right.asFLOATVAL().v;
      int32_t x = 0;
      switch (op) {
        case opPlus: x = GplWrapAdd(l, r); break;
        case opMinus: x = GplWrapSub(l, r); break;
        case opStar: x = FixedLPMul(l, r); break;
        default:
          // The raw value is tested unfloored, so 0.5 (raw 512) divides here, while /= floors it
          // to 0 and throws.
          if (r == 0) GplThrowDivideByZero();
          x = GplDivLP(l, r);
          break;
      }
      // The right operand's type picks the result's: 7 / 2 gives raw 3584, kept as 3.5 for a float
      // or floored to 3 for an integer.
      if (right.isA() == FLOAT) {
        GplResultValue(frame).asFLOAT() = zvFixedLP::FromRaw(x);
      } else {
        GplResultValue(frame).asINT() = GplFloorLP(x);
      }
      return;
    }
    case opMod: {
      const int32_t remainder = Remainder(mValue, GplRightOperand(frame).asINT());
      GplResultValue(frame).asINT() = remainder;
      return;
    }
    case opInc:
      mValue = GplWrapAdd(mValue, 1);
      return;
    case opDec:
      mValue = GplWrapSub(mValue, 1);
      return;
    case opNegate:
      GplResultValue(frame).asINT() = GplWrapNeg(mValue);
      return;
    default:
      GplThrowUnsupported("INTEGER");
  }
}

ZVString GplInteger::FormattedType() const { return ZVString("integer"); }

ZVString GplInteger::FormattedValue() const {
  char buffer[kGplNumberTextSize];
  return ZVString(zvltoa(mValue, buffer, 10));
}

// Unlike opEqual, this has no special case for floats: it compares with whatever integer the other
// value converts to.
bool GplInteger::operator==(const GplType& other) const { return mValue == other.asINTVAL(); }

GplInteger& GplInteger::operator=(const GplType& other) {
  mValue = other.asINTVAL();
  return *this;
}

zvFixedLP GplInteger::asFLOATVAL() const { return zvFixedLP::FromRaw(GplLP(mValue)); }

// Empty text leaves the value as it was. Only a leading digit selects the decimal reading, so text
// starting with a minus sign is looked up as an attribute name, and an unknown name throws before
// mValue changes.
void GplInteger::InitFromString(const ZVString& text) {
  if (text.isEmpty()) return;
  const ZVChar first = text.charAt(0);
  if (first >= '0' && first <= '9') {
    mValue = GplReadDecimal(text);
    return;
  }
  const GenAttribute* attribute = GenAttribute::Find(text);
  if (attribute == nullptr) throw GplException("Error initializing attribute to value \"%s\"", GplUtf8(text).c_str());
  mValue = static_cast<int32_t>(attribute->GetZVID());
}

void GplInteger::SerUnserialize(MemSerialBlock& block) { block.Process_int(mValue); }
