/*
 * Logs each Bldg_UpdateImage call by name and returns 0.
 */
#include "gs_seamlog.h"
#include "gs_unitimg.h"

int32_t Bldg_UpdateImage(GenUnit*, bool) {
  GS_LogSeamCall("Bldg_UpdateImage");
  return 0;
}
