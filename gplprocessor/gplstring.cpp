/*
 * Implements the string value of the script engine: assignment, appending, comparison, joining and
 * storage. BinaryOp fetches the right operand from the frame and either changes mText or writes a
 * new value into the frame's result. The comparison operators and operator== both go through
 * CompareText, so they agree on ignoring the case of a to z.
 */
#include "gplstring.h"

#include <utility>

#include "gplboolean.h"
#include "gplvalueops.h"
#include "memserialblock.h"

namespace {

// Changes a to z alone; other characters, accented letters included, compare by their code.
ZVChar Upper(ZVChar c) { return (c >= 'a' && c <= 'z') ? static_cast<ZVChar>(c - 'a' + 'A') : c; }

}  // namespace

// The first differing character decides. If one text begins with the other, the shorter sorts
// first: "ab" against "ABC" gives -1.
int GplString::CompareText(const ZVString& a, const ZVString& b) {
  const int32_t na = a.length();
  const int32_t nb = b.length();
  for (int32_t i = 0; i < na && i < nb; ++i) {
    const ZVChar ca = Upper(a.charAt(i));
    const ZVChar cb = Upper(b.charAt(i));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

const char* GplString::c_str() const { return mText.isWide() ? mText._trueDataPtr() : mText.data(); }

void GplString::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual: {
      ZVString text(GplRightOperand(frame).asSTRING());
      mText = std::move(text);
      return;
    }
    case opPlusEqual: {
      // A copy first: the right operand may be this very value (s += s).
      const ZVString text(GplRightOperand(frame).asSTRING());
      mText.append(text);
      return;
    }
    case opEqual:
    case opNotEqual:
    case opLessThan:
    case opGreaterThan:
    case opLessThanOrEqualTo:
    case opGreaterThanOrEqualTo: {
      const int order = CompareText(mText, GplRightOperand(frame).asSTRING());
      bool answer = false;
      switch (op) {
        case opEqual: answer = order == 0; break;
        case opNotEqual: answer = order != 0; break;
        case opLessThan: answer = order < 0; break;
        case opGreaterThan: answer = order > 0; break;
        case opLessThanOrEqualTo: answer = order <= 0; break;
        default: answer = order >= 0; break;
      }
      GplResultValue(frame).asBOOL() = answer;
      return;
    }
    case opPlus:
    case opApostrophe_s: {
      // Joined in a copy, so the left operand keeps its text.
      ZVString text(mText);
      // With operands a and b, opApostrophe_s gives a'b where opPlus gives ab.
      if (op == opApostrophe_s) text.append('\'');
      text.append(GplRightOperand(frame).asSTRING());
      GplResultValue(frame).asSTRING() = std::move(text);
      return;
    }
    default:
      GplThrowUnsupported("STRING");
  }
}

ZVString GplString::FormattedType() const { return ZVString("string"); }

bool GplString::operator==(const GplType& other) const { return CompareText(mText, other.asSTRINGVAL()) == 0; }

GplString& GplString::operator=(const GplType& other) {
  mText = other.asSTRINGVAL();
  return *this;
}

void GplString::SerUnserialize(MemSerialBlock& block) { block.Process_stl_string(mText); }
