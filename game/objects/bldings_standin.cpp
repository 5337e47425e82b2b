/*
 * Logs each open-slot query on a building and answers no.
 */
#include "gs_seamlog.h"
#include "gs_unitkinds.h"

bool BuildingRec::HasOpenSlots() {
  GS_LogSeamCall("BuildingRec::HasOpenSlots");
  return false;
}
