/*
 * Stands in for the upgrade price: logs the call and returns a settable global.
 */
#include "gs_seamlog.h"
#include "gs_upgradeservices.h"

int32_t gUpgradeCostStandin = 0;

void GetUpgradeCost(GenUnit*, int32_t* cost) {
  GS_LogSeamCall("GetUpgradeCost");
  if (cost != nullptr) *cost = gUpgradeCostStandin;
}
