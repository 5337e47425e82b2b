#include "gplboolean.h"

#include "gplvalueops.h"
#include "memserialblock.h"

void GplBoolean::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual:
      mValue = GplRightOperand(frame).asBOOLVAL();
      return;
    case opOr:
    case opAnd: {
      // The left operand alone decides when it is true for || and false for
      // &&; the right one is not even looked at then.
      const bool decided = op == opOr ? mValue : !mValue;
      const bool answer = decided ? mValue : GplRightOperand(frame).asBOOL();
      GplResultValue(frame).asBOOL() = answer;
      return;
    }
    case opEqual:
    case opNotEqual: {
      const bool equal = mValue == GplRightOperand(frame).asBOOLVAL();
      GplResultValue(frame).asBOOL() = op == opEqual ? equal : !equal;
      return;
    }
    default:
      GplThrowUnsupported("BOOLEAN");
  }
}

ZVString GplBoolean::FormattedType() const { return ZVString("boolean"); }
ZVString GplBoolean::FormattedValue() const { return ZVString(mValue ? "true" : "false"); }

bool GplBoolean::operator==(const GplType& other) const { return mValue == other.asBOOLVAL(); }

GplBoolean& GplBoolean::operator=(const GplType& other) {
  mValue = other.asBOOLVAL();
  return *this;
}

void GplBoolean::InitFromString(const ZVString& text) {
  if (text.isEmpty() || text.compareTo("false", ZVString::ignoreCase) == 0 || text == "0") {
    mValue = false;
  } else if (text.compareTo("true", ZVString::ignoreCase) == 0 || text == "1") {
    mValue = true;
  } else {
    throw GplException("Error initializing boolean value to %s", GplUtf8(text).c_str());
  }
}

// Process_bool stores 4 bytes, 01 00 00 00 for true, and reads any nonzero
// word as true. That 4-byte truth value is the serial block's own form, and
// every stored script value and script state record (saved games) uses it;
// a reader taking one byte would misread everything after a boolean.
void GplBoolean::SerUnserialize(MemSerialBlock& block) { block.Process_bool(mValue); }
