/*
 * Turns an engine message type number into a new, empty message object of the matching class,
 * ready for Unserialize to fill. The caller gets a use-counted handle, which is null for a number
 * without a case.
 */
#include "enginemessagecreate.h"

#include "allocmessage.h"
#include "alterattributemessage.h"
#include "pausegamemessage.h"
#include "playerresourcemessage.h"
#include "unitmessages.h"

UseCountedHandle<Message> EngineMessageCreate(int32_t type) {
  Message* m = nullptr;
  switch (type) {
    case HaltMessage::kTypeID: m = new HaltMessage; break;
    case MoveMessage::kTypeID: m = new MoveMessage; break;
    case ActionMessage::kTypeID: m = new ActionMessage; break;
    case EnterBuildingMessage::kTypeID: m = new EnterBuildingMessage; break;
    case ExitBuildingMessage::kTypeID: m = new ExitBuildingMessage; break;
    case AllocUnitMessage::kTypeID: m = new AllocUnitMessage; break;
    case DeallocUnitMessage::kTypeID: m = new DeallocUnitMessage; break;
    case AlterAttributeMessage::kTypeID: m = new AlterAttributeMessage; break;
    case PauseGameMessage::kTypeID: m = new PauseGameMessage; break;
    case PlayerResourceMessage::kTypeID: m = new PlayerResourceMessage; break;
    case AlterAttributeDeltaMessage::kTypeID: m = new AlterAttributeDeltaMessage; break;
    case AlterPlayerDictionaryMessage::kTypeID: m = new AlterPlayerDictionaryMessage; break;
    // A new engine message needs a case here and another in MessageManager::DecodeEngineMessage;
    // without this one, a received bundle skips its records as unknown.
    default: break;
  }
  return UseCountedHandle<Message>(m);
}
