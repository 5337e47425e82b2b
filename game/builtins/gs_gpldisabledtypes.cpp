// The unit types a quest keeps from being built or recruited: scripts lock
// and unlock them by short name on the server level, and the build and
// recruit panels hear of every change. The game's logic thread only.
#include <cstdint>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gplexception.h"
#include "gs_builtins.h"
#include "gs_builtinsupport.h"
#include "projectfunctions.h"

namespace {

void SetTypeDisabled(GTMArgumentReference& cells, const char* builtin, bool disabled) {
  const ZVString name = GE_ArgString(cells, 1, builtin);
  GameDescData* desc = gpUnitTypeList ? gpUnitTypeList->FindName(name) : nullptr;
  if (desc == nullptr) throw GplException("%s( %s ) failed.", builtin, GplUtf8(name).c_str());
  GS_Level* level = GS_ScriptGameLevel(builtin);
  if (disabled)
    level->DisableUnitType(desc->GetID());
  else
    level->EnableUnitType(desc->GetID());
  // Sent even when nothing changed: the panels only refresh.
  GameController* controller = GameController::Instance();
  controller->ObjectChanged(static_cast<uint32_t>(controller->GetLocalPlayerNum()), STATE_CHANGE_PLAYER,
                            ATTRIB_SC_BLDG_TYPES_CHANGED, 0);
}

}  // namespace

void DisableUnitType(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  SetTypeDisabled(cells, "DisableUnitType", true);
}

void EnableUnitType(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  SetTypeDisabled(cells, "EnableUnitType", false);
}
