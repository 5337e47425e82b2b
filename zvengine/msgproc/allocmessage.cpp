/*
 * Requests the creation or removal of a unit through the message manager, and carries out the
 * creation when its message is decoded. The Send functions only hand over a message, so the level
 * is unchanged when they return.
 */
#include "allocmessage.h"

#include "ge_level.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "messagemanager.h"
#include "zverror.h"

MessageSerialBlock* LocalOnlyMessage::Serialize() { debugfail(__LINE__, __FILE__); }

void LocalOnlyMessage::DeleteSerialBlock(MessageSerialBlock*) { debugfail(__LINE__, __FILE__); }

int32_t LocalOnlyMessage::Unserialize(MessageSerialBlock*) {
  WriteErrLog("Message type %d is local only; a serialized one is refused\r\n", static_cast<int>(GetMessageTypeID()));
  return -1;
}

void SendAllocUnit(GE_Level*, int32_t listType, uint32_t objType, uint32_t unitID, uint32_t setID, ZVPoint position,
                   int32_t player, int32_t info) {
  gpMessageManagerInstance->SendMessage(
      new AllocUnitMessage(listType, objType, unitID, setID, position, player, info));
}

void SendDeallocUnit(GE_Level*, GenUnit* unit, int32_t info) {
  gpMessageManagerInstance->SendMessage(new DeallocUnitMessage(unit->GetID(), info));
}

void AllocUnit(GE_Level* level, int32_t listType, uint32_t objType, uint32_t unitID, uint32_t setID, ZVPoint position,
               int32_t player, int32_t) {
  GenUnit* unit = level->AllocUnit(listType, objType, unitID, setID, position, player, 0);
  if (!unit) return;
  bool found = false;
  // The search takes the unit and its position, so it has to follow the allocation. If no place is
  // found, the unit stays where it was allocated.
  const ZVPoint free = FindBestPos(&found, level, unit, unit->GetPos2D(), 0, 0, nullptr);
  if (found) unit->SetPos(free);
}
