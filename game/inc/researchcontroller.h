#pragma once
// The research panel's controller as the game objects see it: whether a
// building has finished its research items. A stand-in for now: it logs
// its calls to the seam log and answers from the building types a test
// marks as still researching. Game thread only.

#include <cstdint>
#include <set>

class GenUnit;

class ResearchController {
 public:
  // True when the building has finished its research items up to level.
  static bool IsResearchCompleted(GenUnit* building, int32_t level);

  // ---- stand-in state: building types whose research is still open
  static std::set<uint32_t>& OpenResearchTypes();
};
