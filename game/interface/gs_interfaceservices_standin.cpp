/*
 * Carries out the removal of a reward flag without asking the player, logging the call before
 * sending the order, and defines two debug display settings, both off at the start.
 */
#include "gs_interfaceservices.h"

#include <string>

#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_unit.h"
#include "gs_commands.h"
#include "gs_seamlog.h"
#include "gs_startup.h"
#include "interfacecontroller.h"
#include "keyboard.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvidstr.h"

namespace {
// A null unit is logged with id 0.
std::string UnitEntry(const char* name, GenUnit* unit) {
  return std::string(name) + " " + std::to_string(unit != nullptr ? unit->GetID() : 0);
}
}  // namespace

int32_t sgShowGameFPS = 0;
int32_t sgUseDebugFrames = 0;

// Without the confirmation dialog the flag goes at once.
void DoDestroyRewardFlag(GE_Level* level, GenUnit* flag) {
  GS_LogSeamCall(UnitEntry("DoDestroyRewardFlag", flag));
  SendDestroyRewardFlag(level, flag, 0);
}
