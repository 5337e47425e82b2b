#pragma once
// Building prerequisites: which finished buildings a building type needs
// and which buildings bar it, from the "DATA" "BDEP" text of the open
// libraries, evaluated over a census of one player's buildings on the
// current level. Game thread only; one check at a time (the census is
// shared by the check in progress and its callback).

#include <cstdint>

#include "zviddependencytable.h"

// A census entry: no entry means the player has no building of the type.
enum BUILDING_EXISTANCE_TYPE : int32_t {
  BUILDING_EXISTS = 1,    // at least one, none finished
  BUILDING_FINISHED = 2,  // at least one finished
};

// The process-wide table, loaded on the first call; never null. A missing
// resource gives an empty table, and so does an empty one (with a log
// line); neither is looked for again until the table is deleted.
ZVIDDependencyTable* BuildDependencies_GetTable();
void BuildDependencies_DeleteTable();

// True when the player may build the type as far as prerequisites go;
// tokens receive the type's prerequisite list (empty without one). A
// malformed list is not met.
bool BuildDependencies_UpdateExistingBuildings(int32_t player, uint32_t type, ZVIDDependencyList& tokens);

// The table's callback: one truth value for tokens[index]: with "NOT"
// after it, whether any building of the type exists; else whether a
// finished one does.
void CheckBuildingDependencyProc(const ZVIDDependencyList& tokens, ZVIDDependencyQueue& stack, int32_t index);
