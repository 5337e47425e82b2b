#pragma once
// Research: the table of research items and the research panel.
//
// - The research table maps a research button item (5000..5050) to its
//   row: duration and base price from "#" script constants, the building
//   level that offers it, the string that names it and the attribute the
//   research order sets on the building when it is done. Built on first
//   use from the scripts, freed at the end of every game (DeleteResearchMap).
//   A fixed list names the items each building family researches.
// - ResearchController ("KQ99", "KQa1", "KQa3"): a statistics window over
//   a researching building with one button per item it can research now,
//   its price (lowered by the owner's best wizards' guild) or a done mark.
//   A press sends the research command and goes back to the building's
//   own panel.
//
// The game objects ask IsResearchCompleted, the research order reads the
// rows and FigureResearchCost. Game thread only; the table has no lock.

#include <cstdint>
#include <map>

#include "statswindowcontroller.h"

class DialogView;
class GenUnit;

// One row of the research table.
struct RESEARCH_ENTRY {
  int32_t time = 0;                  // duration in game ticks
  int32_t requiredLevel = 0;         // the building level that offers it
  int32_t cost = 0;                  // base price; FigureResearchCost gives the paid one
  int32_t nameString = 0;            // in-game string naming the item
  uint32_t completionAttribute = 0;  // set to 1 on the building when done
};

class ResearchController : public StatsWindowController {
 public:
  // Also hears the local player (its treasury).
  ResearchController(DialogView* view, GenUnit* unit, uint32_t extra = 0);
  ~ResearchController() override = default;

  void Init() override;
  // A research button starts the research when the treasury can pay and
  // answers 1 (the building's own panel opens in its place); 8013 goes
  // back to that panel.
  int32_t ButtonPressed(int32_t item) override;
  // Completion attributes of the building and the treasury refresh the
  // buttons.
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // The local treasury covers the item's price for the panel's building.
  bool CanAfford(int32_t item);

  // True when the building has finished its research items: every item of
  // its family up to its level (level 0), or every item offered at that
  // level. Families without research count as finished.
  static bool IsResearchCompleted(GenUnit* building, int32_t level);
  // The row of the item; null when the table has none. Builds the table.
  static RESEARCH_ENTRY* GetResearchEntry(uint32_t item);
  // Shows, prices or marks done the one research button.
  static void SetupResearchButton(DialogView* view, GenUnit* building, int32_t item);
  // SetupResearchButton for every item of the dialog in 5000..5099.
  static void RefreshResearchButtons(DialogView* view, GenUnit* building);

  // The table by button item, as built so far; tests adjust rows here.
  static std::map<uint32_t, RESEARCH_ENTRY>& ResearchTable();
};

// Builds the table from the script constants.
void InitResearchMap();
// Frees the table; the next GetResearchEntry builds it again.
void DeleteResearchMap();
// The price of an item of base price cost for the building's owner: 5%
// less per level of the owner's best wizards' guild ("ABG").
int32_t FigureResearchCost(int32_t cost, GenUnit* building);
