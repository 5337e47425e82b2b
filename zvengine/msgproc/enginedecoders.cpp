// The message manager's decoders of the engine's message kinds.
#include "allocmessage.h"
#include "alterattributemessage.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "messagemanager.h"
#include "playerresourcemessage.h"
#include "unitmessages.h"
#include "zverror.h"

namespace {

// The message as its kind, or null for a message of another class that
// claims the type (a test's or a game's): it is not ours to read.
template <class Kind>
Kind* As(UseCountedHandle<Message>& message) {
  // The plain pointer is good only while a handle keeps the message alive; each decoder takes its
  // handle by value, which covers the whole call.
  return dynamic_cast<Kind*>(message.get());
}

// The unit of a non-zero identifier, or null.
GenUnit* Find(GE_Level* level, uint32_t id) { return id != 0 ? level->FindUnitID(id) : nullptr; }

}  // namespace

// A message of another class, a missing level or a unit that no longer exists ends the call
// quietly. The unit may well have gone between sending and decoding, as messages wait in bundles.
void MessageManager::DecodeHaltMessage(UseCountedHandle<Message> message) {
  HaltMessage* m = As<HaltMessage>(message);
  if (!m || !level) return;
  if (GenUnit* unit = Find(level, m->GetUnitID())) unit->Halt(m->GetScriptID(), m->GetInfo());
}

void MessageManager::DecodeMoveMessage(UseCountedHandle<Message> message) {
  MoveMessage* m = As<MoveMessage>(message);
  if (!m || !level) return;
  GenUnit* unit = Find(level, m->GetUnitID());
  if (!unit) return;
  if (m->GetTargetID() == 0) {
    // Target 0 means a walk to a point, and this is the one branch that reads the target point.
    unit->FollowPath(m->GetScriptID(), m->GetTargetPt(), m->GetMinRange(), m->GetInfo());
    return;
  }
  // A target that is gone: walking to the message's unused point would
  // send the unit to the map's corner.
  GenUnit* target = Find(level, m->GetTargetID());
  if (!target) return;
  // With an action, the follow call gets no ranges; minimum and maximum range count only for plain
  // following.
  if (m->GetActionID() != 0)
    unit->FollowUnitWithAction(m->GetScriptID(), target, static_cast<int32_t>(m->GetActionID()), m->GetInfo(),
                               m->GetActionPart());
  else
    unit->FollowUnit(m->GetScriptID(), target, m->GetMinRange(), m->GetMaxRange(), m->GetInfo());
}

void MessageManager::DecodeActionMessage(UseCountedHandle<Message> message) {
  ActionMessage* m = As<ActionMessage>(message);
  if (!m || !level) return;
  // Unlike a move, an action whose target is gone still starts: it receives a null target along
  // with the target point.
  if (GenUnit* unit = Find(level, m->GetUnitID()))
    unit->Action(m->GetScriptID(), static_cast<int32_t>(m->GetActionID()), Find(level, m->GetTargetID()),
                 m->GetTargetPt(), m->GetInfo());
}

void MessageManager::DecodeEnterBuildingMessage(UseCountedHandle<Message> message) {
  EnterBuildingMessage* m = As<EnterBuildingMessage>(message);
  if (!m || !level) return;
  // Only the unit has to exist. The building is passed as null when its ID is 0 or is not found.
  if (GenUnit* unit = Find(level, m->GetUnitID()))
    unit->EnterBuilding(m->GetScriptID(), Find(level, m->GetBldgID()), m->GetInfo());
}

void MessageManager::DecodeExitBuildingMessage(UseCountedHandle<Message> message) {
  ExitBuildingMessage* m = As<ExitBuildingMessage>(message);
  if (!m || !level) return;
  if (GenUnit* unit = Find(level, m->GetUnitID())) unit->ExitBuilding(m->GetScriptID(), m->GetInfo());
}

void MessageManager::DecodeAllocUnitMessage(UseCountedHandle<Message> message) {
  AllocUnitMessage* m = As<AllocUnitMessage>(message);
  if (!m || !level) return;
  // This is the free function, not the level's method of the same name: it also moves the new unit
  // to a free place.
  AllocUnit(level, m->GetListType(), m->GetObjType(), m->GetUnitID(), m->GetSetID(), m->GetOrigPos(),
            m->GetPlayer(), m->GetInfo());
}

void MessageManager::DecodeDeallocUnitMessage(UseCountedHandle<Message> message) {
  DeallocUnitMessage* m = As<DeallocUnitMessage>(message);
  if (!m || !level) return;
  GenUnit* unit = Find(level, m->GetUnitID());
  // A unit can be found and yet be marked removed; the test keeps a second message for it from
  // running Dealloc again.
  if (unit && !unit->IsRemoved()) unit->Dealloc();
}

void MessageManager::DecodeAlterAttributeMessage(UseCountedHandle<Message> message) {
  AlterAttributeMessage* m = As<AlterAttributeMessage>(message);
  if (!m || !level) return;
  if (GenUnit* unit = Find(level, m->GetUnitID())) unit->AlterAttribute(m->GetAttribList());
}

void MessageManager::DecodeAlterAttributeDeltaMessage(UseCountedHandle<Message> message) {
  AlterAttributeDeltaMessage* m = As<AlterAttributeDeltaMessage>(message);
  if (!m || !level) return;
  // The sum starts from the attribute's value now, not when the message was sent, so deltas add
  // up: 10 with +5 and then -3 ends at 12. A missing attribute counts as 0.
  GenUnit* unit = Find(level, m->GetUnitID());
  if (!unit) return;
  // 32-bit wrap-around, as attribute arithmetic is everywhere.
  const auto value = static_cast<int32_t>(static_cast<uint32_t>(unit->GetAttribDef(m->GetAttribID(), 0)) +
                                          static_cast<uint32_t>(m->GetDelta()));
  const int32_t lower = m->GetLowerBound(), upper = m->GetUpperBound();
  // Equal bounds switch the limits off. Otherwise a result outside them cancels the change and is
  // not clamped: with bounds 0 and 100, a value of 95 and a delta of 10 give 105, so the attribute
  // stays at 95.
  if (lower != upper && (value < lower || value > upper)) return;
  unit->AlterAttribute(m->GetAttribID(), value);
}

void MessageManager::DecodePlayerResourceMessage(UseCountedHandle<Message> message) {
  PlayerResourceMessage* m = As<PlayerResourceMessage>(message);
  if (!m) return;
  WriteErrLog("Decoding PlayerResourceMessage: Amount = %d\r\n", static_cast<int>(m->GetAmount()));
  // Without a level the player is null as well, so both cases end in the refusal below.
  GE_Player* player = level ? level->GetPlayer(m->GetPlayerNum()) : nullptr;
  const int32_t type = m->GetType();
  // The game's players stop the program on an amount of 0 or below.
  if ((type != PLAYERRESOURCE_EARN && type != PLAYERRESOURCE_SPEND) || !player || m->GetAmount() <= 0) {
    WriteErrLog("PlayerResourceMessage: type %d, player %d, amount %d refused\r\n", static_cast<int>(type),
                static_cast<int>(m->GetPlayerNum()), static_cast<int>(m->GetAmount()));
    return;
  }
  // Only EARN and SPEND get past the check above, so the other branch is always a spend. A spend
  // that fails is logged and not retried.
  if (type == PLAYERRESOURCE_EARN) {
    player->Earn(m->GetResourceID(), m->GetAmount());
  } else if (!player->Spend(m->GetResourceID(), m->GetAmount())) {
    WriteErrLog("PlayerResourceMessage: player %d cannot afford %d\r\n", static_cast<int>(m->GetPlayerNum()),
                static_cast<int>(m->GetAmount()));
  }
}

void MessageManager::DecodeAlterPlayerDictionaryMessage(UseCountedHandle<Message> message) {
  AlterPlayerDictionaryMessage* m = As<AlterPlayerDictionaryMessage>(message);
  if (!m) return;
  GE_Player* player = level ? level->GetPlayer(m->GetPlayerID()) : nullptr;
  if (!player) {
    WriteErrLog("AlterPlayerDictionaryMessage: no player %d; dropped\r\n", static_cast<int>(m->GetPlayerID()));
    return;
  }
  // Assignment replaces what the key held, so of two messages for one key the later one to run
  // wins.
  player->GetDictionary()[m->GetDataKey()] = m->GetDataValue();
}
