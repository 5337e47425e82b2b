#pragma once
// GplAgentCatalog: the agents of the running game, owned by the script
// engine's implementation (GplAI::Implementation::AccessAgentCatalog). It
// starts empty; the agents, their look-ups and the per-tick scheduler join
// it with the agents.
//
// The game's logic thread only.

class GplAgentCatalog {
 public:
  GplAgentCatalog() = default;
  virtual ~GplAgentCatalog() = default;
  GplAgentCatalog(const GplAgentCatalog&) = delete;
  GplAgentCatalog& operator=(const GplAgentCatalog&) = delete;
};
