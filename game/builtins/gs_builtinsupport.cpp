/*
 * Turns script arguments into checked values for the built-ins, each helper reading through the
 * engine's layer and then testing the result. Callers use what comes back without a check of their
 * own, so the raise must not return.
 */
#include "gs_builtinsupport.h"

#include "game_level.h"
#include "gs_unit.h"

int32_t GS_CheckPlayerRange(int32_t value, const char* what, const char* builtin) {
  if (value < 0 || value > 7) GE_RaiseLine1("%s() was given %s number %d, outside 0-7", builtin, what, value);
  return value;
}

int32_t GS_ArgPlayer(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  return GS_CheckPlayerRange(GE_ArgInt(cells, index, builtin), "player", builtin);
}

GSUnit* GS_ArgGSUnit(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  // The cast yields null for a missing unit and for one of another class.
  auto* unit = dynamic_cast<GSUnit*>(GE_ArgUnitOrNull(cells, index, builtin));
  if (unit == nullptr) GE_RaiseLine1("%s() was given an agent without a unit", builtin);
  return unit;
}

GS_Level* GS_ScriptGameLevel(const char* builtin) {
  auto* level = dynamic_cast<GS_Level*>(GS_ServerLevel());
  if (level == nullptr) GE_RaiseLine1("%s() found no game level", builtin);
  return level;
}
