#pragma once
// GplAgent: the script agent of one game unit (or a free-standing agent a
// script made). Scripts and call arguments name an agent by its
// identifier (GplAgentRef), never by its address.
//
// What lives here is the identifier; the attributes, threads, unit and the
// catalog that makes, finds and deletes agents join with the agents.
//
// The game's logic thread only.

#include <cstdint>

class GplAgent {
 public:
  explicit GplAgent(int32_t id) : mID(id) {}
  GplAgent(const GplAgent&) = delete;
  GplAgent& operator=(const GplAgent&) = delete;

  int32_t GetID() const { return mID; }

 private:
  int32_t mID;
};
