/*
 * Holds a script value made of an x and a y number, kept as one pair that is assigned, compared,
 * shown and stored as a unit. BinaryOp takes the right operand from the machine frame; assignment
 * changes the pair itself, while a comparison leaves it alone and puts its answer in the frame's
 * result cell.
 */
#include "gplcoord.h"

#include "gplboolean.h"
#include "gplvalueops.h"
#include "memserialblock.h"
#include "zvtoken.h"

void GplCoord::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual:
      mPair = GplRightOperand(frame).asCOORD();
      return;
    case opEqual:
    case opNotEqual: {
      const bool equal = mPair == GplRightOperand(frame).asCOORD();
      GplResultValue(frame).asBOOL() = op == opEqual ? equal : !equal;
      return;
    }
    default:
      GplThrowUnsupported("COORD");
  }
}

ZVString GplCoord::FormattedType() const { return ZVString("coord"); }

ZVString GplCoord::FormattedValue() const {
  char x[kGplNumberTextSize];
  char y[kGplNumberTextSize];
  ZVString text(zvltoa(mPair.x, x, 10));
  text.append(", ");
  text.append(zvltoa(mPair.y, y, 10));
  return text;
}

bool GplCoord::operator==(const GplType& other) const {
  return mPair == const_cast<GplType&>(other).asCOORD();
}

GplCoord& GplCoord::operator=(const GplType& other) {
  mPair = const_cast<GplType&>(other).asCOORD();
  return *this;
}

void GplCoord::InitFromString(const ZVString& text) {
  ZVToken tokens(text, 0);
  tokens.Read();
  const int32_t x = GplReadDecimal(tokens.GetStr());
  tokens.Read();
  const int32_t y = GplReadDecimal(tokens.GetStr());
  // The pair is replaced only after both tokens were read, x from the first and y from the second.
  mPair = GplCoordPair{x, y};
}

void GplCoord::SerUnserialize(MemSerialBlock& block) {
  block.Process_long(mPair.x);
  block.Process_long(mPair.y);
}
