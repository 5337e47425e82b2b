#pragma once
// GplAgentRef: a script reference to an agent (type 5). It names the agent
// by its identifier (-1: the null reference) and keeps the agent it last
// found only as a cache, never trusted without a new look-up, so a
// reference may outlive its agent.
//
// What lives here is the value itself: identifier, reset, copying and
// comparison by identifier, its stored identifier and its texts. Resolving
// the agent (look-ups, its unit, the "'s" operator) belongs to the agents.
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
  // A reference to the agent of that identifier; the agent is found when
  // the reference is used.
  explicit GplAgentRef(int32_t id) : GplType(AGENTREF), mAgentID(id) {}
  GplAgentRef(const GplAgentRef& other) = default;
  GplAgentRef& operator=(const GplAgentRef& other) { return operator=(static_cast<const GplType&>(other)); }

  int32_t GetID() const { return mAgentID; }
  // The game unit of the agent, asked of the host (GplHost::GetAgentUnit);
  // null for the null reference or an agent without a unit.
  GenUnit* GetUnitPtr() const;

  // =, == and != by identifier; every other operator raises "Unsupported
  // operation attempted on AGENT type".
  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;  // "agent"
  // "nullagent" for the null reference; otherwise the agent's text, "#" and
  // the identifier ("??#17" while no agent is found).
  ZVString FormattedValue() const override;
  void Zap() override;  // the null reference
  bool operator==(const GplType& other) const override;  // same identifier
  // Identifier and cached agent of asGplAgentRef of the other value.
  GplAgentRef& operator=(const GplType& other) override;
  // The identifier through Process_int; the cached agent is dropped.
  void SerUnserialize(MemSerialBlock& block) override;

  GplAgentRef& asGplAgentRef() override { return *this; }

 private:
  int32_t mAgentID = kNullAgentID;
  GplAgent* mAgent = nullptr;  // found by the last look-up; a cache only
};
