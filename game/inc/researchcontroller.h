#pragma once
// The research panel's controller as the game objects see it: whether a
// building has finished its research items, the research table's rows and
// the price of an item. A stand-in for now: it logs its completion checks to
// the seam log, answers from the building types a test marks as still
// researching and from a table a test fills, and charges the base price.
// Game thread only.

#include <cstdint>
#include <map>
#include <set>

class GenUnit;

// One row of the research table.
struct RESEARCH_ENTRY {
  int32_t time = 0;                  // duration in game ticks
  int32_t requiredLevel = 0;         // the building level that offers it
  int32_t cost = 0;                  // base price; FigureResearchCost gives the paid one
  int32_t nameString = 0;            // in-game string naming the item
  uint32_t completionAttribute = 0;  // set to 1 on the building when done
};

class ResearchController {
 public:
  // True when the building has finished its research items up to level.
  static bool IsResearchCompleted(GenUnit* building, int32_t level);
  // The row of the item; null when the table has none.
  static RESEARCH_ENTRY* GetResearchEntry(uint32_t item);

  // ---- stand-in state: building types whose research is still open
  static std::set<uint32_t>& OpenResearchTypes();
  // ---- stand-in state: the research table, by item
  static std::map<uint32_t, RESEARCH_ENTRY>& ResearchTable();
};

// The price of an item of base price cost for the building's owner.
// Stand-in: the base price.
int32_t FigureResearchCost(int32_t cost, GenUnit* building);
