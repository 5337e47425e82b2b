// The unit renaming command: the name a player gives a unit is set on the
// command's frame, so every machine shows the same.
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_messagemanager.h"
#include "gs_unit.h"
#include "zverror.h"

namespace {

// Nothing a player could read: spaces and control characters only.
bool IsBlank(const ZVString& name) {
  for (int32_t i = 0; i < name.length(); ++i) {
    if (name.charAt(i) > ' ') return false;
  }
  return true;
}

}  // namespace

void SendSetUnitName(uint32_t unitID, const ZVString& name) {
  auto* message = new SetUnitNameMessage(unitID);
  message->SetName(name);
  GSMessageManager::Instance()->SendMessage(message);
}

void DoSetUnitName(uint32_t unitID, const ZVString& name) {
  // A blank name would leave the unit without a label to pick it by.
  if (IsBlank(name)) return;
  GE_Level* level = GS_ServerLevel();
  auto* unit = level ? dynamic_cast<GSUnit*>(level->FindUnitID(unitID)) : nullptr;
  if (!unit) return;
  unit->SetOverideName(name);
  unit->Invalidate();
  GameController::Instance()->ObjectChanged(unitID, STATE_CHANGE_UNIT, ATTRIB_SC_NAME_CHANGED, 0);
}

void GSMessageManager::DecodeSetUnitNameMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<SetUnitNameMessage*>(message.get());
  if (!m || !level) return;
  GenUnit* unit = level->FindUnitID(m->GetUnitID());
  if (!unit || !ActingPlayerOwns(unit, "rename")) return;
  DoSetUnitName(m->GetUnitID(), m->GetName());
}
