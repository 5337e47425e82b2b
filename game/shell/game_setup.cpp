// The language-dependent names of the description lists.
#include "game_setup.h"

#include "actiondesc.h"
#include "gamedesc.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {

// The table is released again: the list keeps copies of the names.
void SetLongNames(GameDescList* list, uint32_t tableID) {
  ZVStrTbl* names = LoadZVStrTbl(nullptr, tableID);
  if (!names) return;
  if (list) list->SetLongNames(names);
  UnloadZVStrTbl(names);
}

}  // namespace

void GameSpecificLanguageSetup() {
  SetLongNames(gpUnitTypeList, ZVMakeID("UNTN"));
  SetLongNames(gpActionTypeList, ZVMakeID("ACTN"));
}
