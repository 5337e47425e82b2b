/*
 * Decides whether the buildings a player owns meet the prerequisites of a type. A query loads the
 * table on first use, records the player's buildings in a file-wide map, then has the table
 * evaluate the type's tokens with a callback that reads that map. The census must come before the
 * evaluation, and the map holds one player's check at a time.
 */
#include "builddependencies.h"

#include <map>

#include "game_misc_globals.h"
#include "ge_globaldata.h"
#include "ge_gplhost.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "obj_list.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

ZVIDDependencyTable* gTable = nullptr;

// The census of the check in progress: one player's buildings by type.
std::map<uint32_t, BUILDING_EXISTANCE_TYPE> theExistingBuildings;

constexpr uint32_t kNotToken = ZVMakeID('N', 'O', 'T', ' ');
constexpr uint32_t kBuildingListID = 0;

void LoadTable(ZVIDDependencyTable& table) {
  if (table.UnSerialize_Resource(ZVMakeID("DATA"), ZVMakeID("BDEP")) == kZVIDDepDataError)
    WriteErrLog("Building dependencies: the BDEP resource holds no text; no building has prerequisites\r\n");
}

// The level being played: the run-time data's, else the script host's.
GE_Level* CurrentLevel() {
  GE_Level* level = gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr;
  return level != nullptr ? level : GE_GplHost::GetServerLevel();
}

void TakeCensus(int32_t player) {
  // Cleared before the early returns, so a check without a level or building list sees an empty
  // census, not the previous player's.
  theExistingBuildings.clear();
  GE_Level* level = CurrentLevel();
  if (level == nullptr || level->ObjLists() == nullptr) return;
  ObjList* buildings = level->ObjLists()->FindID_Deref(kBuildingListID);
  if (buildings == nullptr) return;
  for (ObjList::iterator it = buildings->Begin(); it != buildings->End(); ++it) {
    auto* unit = static_cast<GenUnit*>(it->object);
    if (unit->GetHealthState() > 2 || unit->GetPlayer() != player) continue;
    BUILDING_EXISTANCE_TYPE& state = theExistingBuildings[unit->GetDescID()];
    // One finished building settles the type: a finished and an unfinished one give
    // BUILDING_FINISHED in either order.
    if (unit->GetAttribDef(ATTRIB_CurrentStageBuilt, 0) != 0)
      state = BUILDING_FINISHED;
    else if (state != BUILDING_FINISHED)
      state = BUILDING_EXISTS;
  }
}

}  // namespace

ZVIDDependencyTable* BuildDependencies_GetTable() {
  // The table stays even when its resource holds no text, so later queries neither reload it nor
  // log the error again until BuildDependencies_DeleteTable.
  if (gTable == nullptr) {
    gTable = new ZVIDDependencyTable;
    LoadTable(*gTable);
  }
  return gTable;
}

void BuildDependencies_DeleteTable() {
  delete gTable;
  gTable = nullptr;
}

bool BuildDependencies_UpdateExistingBuildings(int32_t player, uint32_t type, ZVIDDependencyList& tokens) {
  const ZVIDDependencyTable table(*BuildDependencies_GetTable());
  TakeCensus(player);
  // The table leaves the list alone for a type without prerequisites.
  tokens.clear();
  // A malformed list is logged by the table and counts as not met.
  return table.CheckDependenciesEx(type, tokens, CheckBuildingDependencyProc).met;
}

void CheckBuildingDependencyProc(const ZVIDDependencyList& tokens, ZVIDDependencyQueue& stack, int32_t index) {
  const auto found = theExistingBuildings.find(tokens[static_cast<size_t>(index)]);
  const int32_t existence = found == theExistingBuildings.end() ? 0 : found->second;
  const size_t next = static_cast<size_t>(index) + 1;
  // NOT follows its operand, so the next token tells how strict to be. A building still under
  // construction gives DEP_FALSE as a plain prerequisite but DEP_TRUE before NOT.
  if (next < tokens.entries() && tokens[next] == kNotToken)
    stack.append(existence != 0 ? DEP_TRUE : DEP_FALSE);
  else
    stack.append(existence == BUILDING_FINISHED ? DEP_TRUE : DEP_FALSE);
}
