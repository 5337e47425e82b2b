#pragma once
// GplAgentRef: a script reference to an agent (type 5). It names the agent
// by its identifier (-1: the null reference) and keeps the agent it last
// found only as a cache: every use looks the agent up again in the catalog
// (hasValidAgent), so a reference may outlive its agent and never touches
// a deleted or destroyed one. A deleted agent (waiting for the purge) is
// not valid.
//
// Errors: using the agent of a reference without a valid one (its
// attributes, its game-object identifier, naming it) raises a script error
// (line -1, no source); the queries answer null, false or "??".
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gpltype.h"

class GenUnit;
class GplAgent;

class GplAgentRef : public GplType {
 public:
  static constexpr int32_t kNullAgentID = -1;

  GplAgentRef() : GplType(AGENTREF) {}
  // A reference to the agent of that identifier, looked up at once.
  explicit GplAgentRef(int32_t id);
  GplAgentRef(const GplAgentRef& other) = default;
  GplAgentRef& operator=(const GplAgentRef& other) { return operator=(static_cast<const GplType&>(other)); }

  int32_t GetID() const { return mAgentID; }
  // Looks the agent up again and caches it: true when it exists and is not
  // deleted.
  bool hasValidAgent() const;
  // A valid agent that has a unit.
  bool hasValidUnit() const;
  // The agent when valid, else null.
  GplAgent* GetAgent() const;
  // The valid agent's unit (GplAgent::GetUnitPtr), else null.
  GenUnit* GetUnitPtr() const;
  // The valid agent's attribute itself (GplAgent::GetAttributePtr, which
  // raises for a name it lacks); without a valid agent: "Tried to get
  // attribute "<name>"from a non-existent agent ".
  GplType* GetAttributePtr(const ZVString& name) const;
  // The valid agent's game-object identifier, its setter and its name; each
  // raises without a valid agent.
  int32_t GetGameObjectID() const;
  void SetGameObjectID(int32_t id);
  void Name(const ZVString& name);
  // The valid agent's name, else "??".
  ZVString Name() const;

  // =, == and != by identifier; "'s" makes the frame's result the named
  // attribute of the agent itself (not a copy), so the script reads and
  // assigns it. Every other operator raises "Unsupported operation
  // attempted on AGENT type".
  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;  // "agent"
  // "nullagent" for the null reference; otherwise a text, "#" and the
  // identifier: the short name of the unit's description when the agent
  // has a unit, else the agent's name, "agent(free)" for a valid agent
  // without one, "??" without a valid agent.
  ZVString FormattedValue() const override;
  void Zap() override;  // the null reference
  bool operator==(const GplType& other) const override;  // same identifier
  // Identifier and cached agent of asGplAgentRef of the other value.
  GplAgentRef& operator=(const GplType& other) override;
  // The identifier through Process_int (-1: the null reference); read, the
  // agent is looked up in the catalog at its first use.
  void SerUnserialize(MemSerialBlock& block) override;

  GplAgentRef& asGplAgentRef() override { return *this; }

 private:
  int32_t mAgentID = kNullAgentID;
  mutable GplAgent* mAgent = nullptr;  // found by the last look-up; a cache only
};
