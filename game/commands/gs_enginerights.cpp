// The sending player's rights over the engine's commands: every machine
// executes every player's bundle, so a command must act only on what its
// sender owns, whatever unit or player the message names.
#include "allocmessage.h"
#include "alterattributemessage.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_messagemanager.h"
#include "playerresourcemessage.h"
#include "unitmessages.h"
#include "zverror.h"

namespace {

// The unit a command of the kind names; 0 for a message of another class.
template <class Kind>
uint32_t UnitOf(UseCountedHandle<Message>& message) {
  auto* m = dynamic_cast<Kind*>(message.get());
  return m ? m->GetUnitID() : 0;
}

}  // namespace

bool GSMessageManager::ActingPlayerOwns(GenUnit* unit, const char* command) {
  const int32_t acting = GetActingGamePlayer();
  // An unknown sender owns nothing, not even the units of no player (-1).
  if (acting >= 0 && unit->GetPlayer() == acting) return true;
  WriteErrLog("Frame %d: %s by player %d refused: unit %u is player %d's\r\n", static_cast<int>(frameNum), command,
              static_cast<int>(acting), unit->GetID(), static_cast<int>(unit->GetPlayer()));
  return false;
}

bool GSMessageManager::MayCommandUnit(uint32_t unitID, const char* command) {
  GenUnit* unit = level && unitID != 0 ? level->FindUnitID(unitID) : nullptr;
  return !unit || ActingPlayerOwns(unit, command);
}

void GSMessageManager::DecodeHaltMessage(UseCountedHandle<Message> message) {
  if (MayCommandUnit(UnitOf<HaltMessage>(message), "halt")) MessageManager::DecodeHaltMessage(message);
}

void GSMessageManager::DecodeMoveMessage(UseCountedHandle<Message> message) {
  if (MayCommandUnit(UnitOf<MoveMessage>(message), "move")) MessageManager::DecodeMoveMessage(message);
}

void GSMessageManager::DecodeActionMessage(UseCountedHandle<Message> message) {
  if (MayCommandUnit(UnitOf<ActionMessage>(message), "action")) MessageManager::DecodeActionMessage(message);
}

void GSMessageManager::DecodeEnterBuildingMessage(UseCountedHandle<Message> message) {
  if (MayCommandUnit(UnitOf<EnterBuildingMessage>(message), "enter building"))
    MessageManager::DecodeEnterBuildingMessage(message);
}

void GSMessageManager::DecodeExitBuildingMessage(UseCountedHandle<Message> message) {
  if (MayCommandUnit(UnitOf<ExitBuildingMessage>(message), "exit building"))
    MessageManager::DecodeExitBuildingMessage(message);
}

void GSMessageManager::DecodeAlterAttributeMessage(UseCountedHandle<Message> message) {
  if (MayCommandUnit(UnitOf<AlterAttributeMessage>(message), "set attributes"))
    MessageManager::DecodeAlterAttributeMessage(message);
}

void GSMessageManager::DecodeAlterAttributeDeltaMessage(UseCountedHandle<Message> message) {
  if (MayCommandUnit(UnitOf<AlterAttributeDeltaMessage>(message), "attribute delta"))
    MessageManager::DecodeAlterAttributeDeltaMessage(message);
}

// A bundle may only spend its sender's own gold: nothing a player sends
// is refunded, so an earn is refused for any player.
void GSMessageManager::DecodePlayerResourceMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<PlayerResourceMessage*>(message.get());
  if (m == nullptr) return;
  if (m->GetType() != PLAYERRESOURCE_SPEND) {
    WriteErrLog("Frame %d: %s of %d for player %d refused\r\n", static_cast<int>(frameNum),
                m->GetType() == PLAYERRESOURCE_EARN ? "earn" : "resource change", static_cast<int>(m->GetAmount()),
                static_cast<int>(m->GetPlayerNum()));
    return;
  }
  if (!SentByPlayer(m->GetPlayerNum(), "Spend")) return;
  MessageManager::DecodePlayerResourceMessage(message);
}

void GSMessageManager::DecodeAlterPlayerDictionaryMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<AlterPlayerDictionaryMessage*>(message.get());
  if (m && !SentByPlayer(m->GetPlayerID(), "Player dictionary")) return;
  MessageManager::DecodeAlterPlayerDictionaryMessage(message);
}

void GSMessageManager::DecodeAllocUnitMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<AllocUnitMessage*>(message.get());
  if (m == nullptr) return;
  WriteErrLog("\r\nFrame %d: alloc of a unit of type 0x%08X by player %d refused: no command of the game makes one",
              static_cast<int>(frameNum), m->GetObjType(), static_cast<int>(GetActingGamePlayer()));
}

void GSMessageManager::DecodeDeallocUnitMessage(UseCountedHandle<Message> message) {
  auto* m = dynamic_cast<DeallocUnitMessage*>(message.get());
  if (m == nullptr) return;
  // A unit that is gone has nothing to take down either way.
  GenUnit* unit = level && m->GetUnitID() != 0 ? level->FindUnitID(m->GetUnitID()) : nullptr;
  if (unit != nullptr && ActingPlayerOwns(unit, "dealloc")) MessageManager::DecodeDeallocUnitMessage(message);
}
