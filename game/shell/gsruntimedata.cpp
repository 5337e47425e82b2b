/*
 * Passes the server level to the base class, then reveals map cells for kMonsterPlayerMask if
 * there is a map.
 */
#include "gsruntimedata.h"

#include "ge_level.h"
#include "map_support.h"

void GSRuntimeData::SetServerLevel(GE_Level* level) {
  GE_RuntimeData::SetServerLevel(level);
  if (level == nullptr || level->GetMap() == nullptr) return;
  level->GetMap()->RevealRectCells(nullptr, kMonsterPlayerMask, true);
}
