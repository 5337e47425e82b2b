// The recruit commands: create a mobile unit (1003) and dismiss a dead
// unit's gravestone (1004). The recruit functions decide gold, guild room
// and timing; the decoders check the sending player's rights first.
#include <cstdint>

#include "ge_level.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_messagemanager.h"
#include "vehicles.h"

// Turns recruit and dismiss requests into messages and, once GSMessageManager decodes them, into
// changes in the level. Units and buildings travel as IDs, not pointers, so each decoder looks
// them up again and copes with one that is gone. A request that passes the ownership checks ends
// in CreateVehicle, DelayedCreateVehicle or the dismiss script.
void SendCreateVehicle(GE_Level*, int32_t unitType, int32_t imageSet, ZVPoint pos, int32_t player, int32_t flags,
                       int32_t buffer, ZVAttribList attribs, uint32_t parentID) {
  GSMessageManager::Instance()->SendMessage(new CreateVehicleMessage(static_cast<uint32_t>(unitType),
                                                                     static_cast<uint32_t>(imageSet), pos, player,
                                                                     flags, buffer, attribs, parentID));
}

void SendDestroyVehicle(GE_Level*, GenUnit* unit, int32_t argument) {
  if (unit == nullptr) return;
  GSMessageManager::Instance()->SendMessage(new DestroyVehicleMessage(unit->GetID(), argument));
}

void GSMessageManager::DecodeCreateVehicleMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<CreateVehicleMessage*>(message.get());
  if (m == nullptr || level == nullptr) return;
  const int32_t acting = GetActingGamePlayer();
  // The player number comes from the message itself, so it must match the acting player before the
  // recruit functions get it.
  if (m->GetPlayer() != acting) {
    GS_LogRefusedCommand("Recruit", acting, "for another player");
    return;
  }
  // Parent 0 means the request names no building and skips this check; any other ID must resolve
  // to a unit of the acting player.
  if (m->GetParent() != 0) {
    GenUnit* guild = level->FindUnitID(m->GetParent());
    if (guild == nullptr || guild->GetPlayer() != acting) {
      GS_LogRefusedCommand("Recruit", acting, "not the player's building");
      return;
    }
  }
  // A message never recruits for free, and its starting attributes are
  // not taken: the recruit functions give the type's own.
  const int32_t flags = m->GetFlags() & ~VEHICLE_FREE;
  const ZVAttribList none;
  // Both branches pass the same arguments; the flag only picks the function.
  if ((flags & CreateVehicleMessage::kFlagDelayed) != 0)
    DelayedCreateVehicle(level, m->GetUnitType(), m->GetImageSet(), m->GetPos(), m->GetPlayer(), flags, m->GetBuffer(),
                         none, m->GetParent());
  else
    CreateVehicle(level, m->GetUnitType(), m->GetImageSet(), m->GetPos(), m->GetPlayer(), flags, m->GetBuffer(), none,
                  m->GetParent());
}

void GSMessageManager::DecodeDestroyVehicleMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<DestroyVehicleMessage*>(message.get());
  if (m == nullptr || level == nullptr) return;
  GenUnit* unit = level->FindUnitID(m->GetUnitID());
  // An ID that no longer resolves is dropped without a log entry, unlike a unit of another player.
  if (unit == nullptr) return;
  const int32_t acting = GetActingGamePlayer();
  if (unit->GetPlayer() != acting) {
    GS_LogRefusedCommand("Dismiss", acting, "not the player's unit");
    return;
  }
  GplDispatcherHandle script(ZVString("Unit_Dismiss_Gravestone"));
  script.QueueArgument_u(unit);
  script.Run();
}
