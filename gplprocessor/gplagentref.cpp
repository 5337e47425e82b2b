#include "gplagentref.h"

#include <cstdio>

#include "gplboolean.h"
#include "gplhost.h"
#include "gplvalueops.h"
#include "memserialblock.h"

void GplAgentRef::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual:
      *this = GplRightOperand(frame);
      return;
    case opEqual:
    case opNotEqual: {
      const bool equal = mAgentID == GplRightOperand(frame).asGplAgentRef().mAgentID;
      GplResultValue(frame).asBOOL() = op == opEqual ? equal : !equal;
      return;
    }
    default:
      GplThrowUnsupported("AGENT");
  }
}

GenUnit* GplAgentRef::GetUnitPtr() const {
  return mAgentID == kNullAgentID ? nullptr : GplHost::Instance()->GetAgentUnit(mAgentID);
}

ZVString GplAgentRef::FormattedType() const { return ZVString("agent"); }

ZVString GplAgentRef::FormattedValue() const {
  if (mAgentID == kNullAgentID) return ZVString("nullagent");
  // No agent is found here, so the agent's text is that of a reference
  // without one.
  char text[kGplNumberTextSize + 4];
  std::snprintf(text, sizeof text, "??#%d", mAgentID);
  return ZVString(text);
}

void GplAgentRef::Zap() {
  mAgentID = kNullAgentID;
  mAgent = nullptr;
}

bool GplAgentRef::operator==(const GplType& other) const {
  return mAgentID == const_cast<GplType&>(other).asGplAgentRef().mAgentID;
}

GplAgentRef& GplAgentRef::operator=(const GplType& other) {
  const GplAgentRef& source = const_cast<GplType&>(other).asGplAgentRef();
  mAgentID = source.mAgentID;
  mAgent = source.mAgent;
  return *this;
}

void GplAgentRef::SerUnserialize(MemSerialBlock& block) {
  block.Process_int(mAgentID);
  mAgent = nullptr;
}
