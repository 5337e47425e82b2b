/*
 * A script value that refers to an agent by its identifier and finds the agent through the
 * engine's catalog when needed. The accessors go through hasValidAgent, which refreshes the cached
 * pointer, so a reference may outlive its agent. Comparison and saving use the identifier alone.
 */
#include "gplagentref.h"

#include <cstdio>

#include "gplagent.h"
#include "gplai_imp.h"
#include "gplboolean.h"
#include "gplhost.h"
#include "gplvalueops.h"
#include "memserialblock.h"

GplAgentRef::GplAgentRef(int32_t id) : GplType(AGENTREF), mAgentID(id) {
  mAgent = GetGplAI_Imp()->LookupAgent(id);
}

bool GplAgentRef::hasValidAgent() const {
  // The lookup is repeated at each call because a purge may have destroyed the agent since the
  // last one. The pointer must not be followed before this check.
  mAgent = mAgentID == kNullAgentID ? nullptr : GetGplAI_Imp()->LookupAgent(mAgentID);
  return mAgent != nullptr && !mAgent->IsDeleted();
}

bool GplAgentRef::hasValidUnit() const { return hasValidAgent() && mAgent->GetUnitPtr() != nullptr; }

GplAgent* GplAgentRef::GetAgent() const { return hasValidAgent() ? mAgent : nullptr; }

GenUnit* GplAgentRef::GetUnitPtr() const { return hasValidAgent() ? mAgent->GetUnitPtr() : nullptr; }

GplType* GplAgentRef::GetAttributePtr(const ZVString& name) const {
  if (!hasValidAgent())
    throw GplException(-1, ZVString(), "Tried to get attribute \"%s\"from a non-existent agent ", GplUtf8(name).c_str());
  return mAgent->GetAttributePtr(name);
}

int32_t GplAgentRef::GetGameObjectID() const {
  if (!hasValidAgent()) throw GplException(-1, ZVString(), "Tried to get GameObjectID for non-existent agent");
  return mAgent->GameObjectID();
}

void GplAgentRef::SetGameObjectID(int32_t id) {
  if (!hasValidAgent()) throw GplException(-1, ZVString(), "Tried to set GameObjectID on a non-existent agent");
  mAgent->GameObjectID(id);
}

void GplAgentRef::Name(const ZVString& name) {
  if (!hasValidAgent()) throw GplException(-1, ZVString(), "Tried to name a non-existent agent");
  mAgent->Name(name);
}

// Unlike the attribute and identifier accessors, this does not throw for a missing agent, so
// FormattedValue can print such a reference too.
ZVString GplAgentRef::Name() const { return hasValidAgent() ? mAgent->Name() : ZVString("??"); }

void GplAgentRef::BinaryOp(GTM_Frame& frame, OperationKind op) {
  switch (op) {
    case opAssignEqual:
      *this = GplRightOperand(frame);
      return;
    case opEqual:
    case opNotEqual: {
      // Identifiers are compared, not agents, so two references to the same deleted agent are
      // still equal.
      const bool equal = mAgentID == GplRightOperand(frame).asGplAgentRef().mAgentID;
      GplResultValue(frame).asBOOL() = op == opEqual ? equal : !equal;
      return;
    }
    case opApostrophe_s: {
      // The attribute itself: the frame does not own it (GTM_Frame).
      GplType* attribute = GetAttributePtr(GplRightOperand(frame).asSTRING());
      frame.SetCellToValue(ROW_RESULT, attribute);
      return;
    }
    default:
      GplThrowUnsupported("AGENT");
  }
}

ZVString GplAgentRef::FormattedType() const { return ZVString("agent"); }

ZVString GplAgentRef::FormattedValue() const {
  if (mAgentID == kNullAgentID) return ZVString("nullagent");
  ZVString text;
  GplUnitDescription description;
  if (const GenUnit* unit = GetUnitPtr(); unit && GplHost::Instance()->GetUnitDescription(unit, description)) {
    text = description.shortName;
  } else {
    text = Name();
    if (text.isEmpty()) text = ZVString("agent(free)");
  }
  char number[kGplNumberTextSize + 2];
  std::snprintf(number, sizeof number, "#%d", mAgentID);
  text.append(number);
  return text;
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
  // The copied pointer may be out of date; hasValidAgent replaces it before it is used.
  mAgent = source.mAgent;
  return *this;
}

void GplAgentRef::SerUnserialize(MemSerialBlock& block) {
  // Only the identifier is stored, as a pointer would mean nothing in a later session.
  block.Process_int(mAgentID);
  // Read, the agent is looked up at its first use: the catalog being
  // restored may not hold it yet, and reading must not reach the engine
  // for its unit.
  if (block.Get_serial_mode() == MemSerialBlock::UNSERIALIZER) mAgent = nullptr;
}
