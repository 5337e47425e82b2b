#pragma once
// One mission: everything the random map generator needs to build a level.
//
// Stand-in: only the look-up that layout patterns call while they move
// their lairs along with their nodes is here. It answers what the template's
// unit pattern set answers for a type it does not hold: the shared fallback
// pattern, named "NoNameFound", with no nodes. The mission template proper
// (pattern sets, players, lairs, the quest file) replaces the body and
// keeps this name and signature, so no caller changes.
// Game logic thread only.

#include <cstdint>

class RGSLayoutPattern;

class RGSMissionTemplate {
 public:
  RGSMissionTemplate();
  virtual ~RGSMissionTemplate();

  // The unit pattern kept for a unit-pattern identifier (a force node's
  // type); a type without one gives the shared fallback pattern.
  RGSLayoutPattern& GetUnitPattern(uint32_t id);
};
