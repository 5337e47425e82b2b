#include "builddependencies.h"

namespace {
ZVIDDependencyTable* gTable = nullptr;
}

ZVIDDependencyTable* BuildDependencies_GetTable() {
  if (gTable == nullptr) gTable = new ZVIDDependencyTable;
  return gTable;
}

void BuildDependencies_DeleteTable() {
  delete gTable;
  gTable = nullptr;
}

bool BuildDependencies_UpdateExistingBuildings(int32_t, uint32_t type, ZVIDDependencyList& tokens) {
  return BuildDependencies_GetTable()->CheckDependencies(type, tokens, CheckBuildingDependencyProc);
}

void CheckBuildingDependencyProc(const ZVIDDependencyList&, ZVIDDependencyQueue& stack, int32_t) {
  stack.append(DEP_FALSE);
}
