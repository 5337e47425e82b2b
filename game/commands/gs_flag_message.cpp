// Reward flags and event flags: posting a flag (1006), taking a reward flag
// down (1007) and removing an on-map message flag (1013). The decoders
// check the sending player's rights; the executor decides the rest.
#include <cstdint>

#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameviewcontroller.h"
#include "ge_level.h"
#include "ge_posfinder.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "obj_container.h"
#include "order_animate.h"
#include "rw/tvordvec.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kAttackFlag = ZVMakeID("ARA2");
constexpr int32_t kRewardFlagKind = 4;
constexpr int32_t kMessageFlagKind = static_cast<int32_t>(ZVMakeID("MSGF"));
constexpr uint32_t kChildren = 1;  // the target's overlays: its flags among them
constexpr uint32_t kFlagDisplaySet = 64;

// Takes a flag down unless it is already on its way out (a second destroy
// of the same flag in one frame).
void RemoveFlag(GenUnit* flag) {
  if (!flag->IsRemoved()) flag->Dealloc();
}

// The flag cursors post only the two flag types, found by name as they
// find them: any other type would put any unit on the map as a flag.
bool IsPlayerFlagType(uint32_t type) {
  if (gpUnitTypeList == nullptr) return false;
  for (const char* name : {"Flag_Attack", "Flag_Explore"}) {
    const GameDescData* desc = gpUnitTypeList->FindName(name);
    if (desc != nullptr && desc->GetID() == type) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- senders

void SendCreateRewardFlag(GE_Level*, int32_t flagType, int32_t imageSet, ZVPoint pos, int32_t player, int32_t flags,
                          uint32_t targetID, int32_t reward) {
  GSMessageManager::Instance()->SendMessage(new CreateRewardFlagMessage(
      static_cast<uint32_t>(flagType), static_cast<uint32_t>(imageSet), pos, player, flags, targetID, reward));
}

void SendDestroyRewardFlag(GE_Level*, GenUnit* flag, int32_t argument) {
  if (flag == nullptr) return;
  GSMessageManager::Instance()->SendMessage(new DestroyRewardFlagMessage(flag->GetID(), argument));
}

void SendDestroyEventFlag(GE_Level*, GenUnit* flag, int32_t argument) {
  if (flag == nullptr) return;
  GSMessageManager::Instance()->SendMessage(new DestroyEventFlagMessage(flag->GetID(), argument));
}

// ---------------------------------------------------------------- executors

int32_t AttackFlagPresent(GE_Level* level, int32_t player, uint32_t targetID) {
  GenUnit* target = level != nullptr ? level->FindUnitID(targetID) : nullptr;
  if (target == nullptr) return 0;
  RWTValOrderedVector<uint32_t> ids;
  if (!target->UnitContainers().FindObjType(kAttackFlag, kChildren, &ids)) return 0;
  for (size_t i = ids.entries(); i-- > 0;) {
    GenUnit* flag = level->FindUnitID(ids[i]);
    if (flag != nullptr && flag->GetPlayer() == player) return 1;
  }
  return 0;
}

void CreateRewardFlag(GE_Level* level, int32_t flagType, int32_t imageSet, ZVPoint pos, int32_t player,
                      int32_t flags, uint32_t targetID, int32_t reward) {
  if (level == nullptr) return;
  // A reward below 0 would be no offer at all; whoever asks for one gets
  // no flag.
  if (reward < 0) {
    WriteErrLog("Reward flag of player %d with reward %d refused\r\n", static_cast<int>(player),
                static_cast<int>(reward));
    return;
  }
  const uint32_t type = static_cast<uint32_t>(flagType);
  if (type == kAttackFlag && AttackFlagPresent(level, player, targetID)) return;
  GenUnit* flag = level->AllocUnit(kRewardFlagKind, type, 0, static_cast<uint32_t>(imageSet), pos, player, 0);
  if (flag == nullptr) return;

  const bool local = player == GameController::Instance()->GetLocalPlayerNum();
  GE_SoundManager::Instance()->Play(type == kAttackFlag ? ZVMakeID("PR01") : ZVMakeID("PE01"), ZVMakeID("EBE0"),
                                    false, nullptr, local);

  // A message may name the identifier the new flag just got: no unit is
  // its own parent, so that flag stands on open ground.
  GenUnit* target = level->FindUnitID(targetID);
  if (target == flag) target = nullptr;
  if (target != nullptr) flag->Attributes().Insert(ATTRIB_TargetID, target->GetAgentID());
  // The reward goes through the unit, which takes the gold from the owner.
  flag->AlterAttribute(ATTRIB_RewardCost, reward);
  flag->Attributes().Insert(ATTRIB_FlagSeekers, 0);

  // A flag is a marker, not an obstacle: where no free place is near, it
  // stays where it was posted.
  bool found = false;
  const ZVPoint free = FindBestPos(&found, level, flag, flag->GetPos2D(), 0, 0, nullptr);
  if (found) flag->SetPos(free);

  if (target != nullptr) {
    target->UnitContainers().Add(flag, target, kChildren);
    flag->SetOverlayPos(0, nullptr);
  }
  GiveAnimateOrder(flag, kFlagDisplaySet, 0, 0, 0, 0);
  GiveMinimapAnimateOrder(flag, true);

  if ((flags & CreateRewardFlagMessage::kFlagSelect) != 0 && local) {
    GameController::Instance()->UnitSelected(flag, true);
    if (gGameviewControllerInstance != nullptr)
      gGameviewControllerInstance->SetRegularViewsCursorType(ZVMakeID("Sele"), 0);
  }
}

// ---------------------------------------------------------------- decoders

void GSMessageManager::DecodeCreateRewardFlagMessage(UseCountedHandle<Message> message) {
  auto* create = dynamic_cast<CreateRewardFlagMessage*>(&*message);
  if (create == nullptr) return;
  if (!SentByPlayer(create->GetPlayer(), "Reward flag")) return;
  if (!IsPlayerFlagType(create->GetUnitType())) {
    GS_LogRefusedCommand("Reward flag", create->GetPlayer(), "not a flag type");
    return;
  }
  CreateRewardFlag(level, static_cast<int32_t>(create->GetUnitType()), static_cast<int32_t>(create->GetImageSet()),
                   create->GetPos(), create->GetPlayer(), create->GetFlags(), create->GetParentID(),
                   create->GetCost());
}

void GSMessageManager::DecodeDestroyRewardFlagMessage(UseCountedHandle<Message> message) {
  auto* destroy = dynamic_cast<DestroyRewardFlagMessage*>(&*message);
  if (destroy == nullptr || level == nullptr) return;
  GenUnit* flag = level->FindUnitID(destroy->GetUnitID());
  if (flag == nullptr) return;
  const int32_t acting = GetActingGamePlayer();
  if (flag->GetType() != kRewardFlagKind || flag->GetPlayer() != acting) {
    WriteErrLog("Removal of unit %u (kind %d, player %d) as a reward flag of player %d refused\r\n", flag->GetID(),
                static_cast<int>(flag->GetType()), static_cast<int>(flag->GetPlayer()), static_cast<int>(acting));
    return;
  }
  RemoveFlag(flag);
}

void GSMessageManager::DecodeDestroyEventFlagMessage(UseCountedHandle<Message> message) {
  auto* destroy = dynamic_cast<DestroyEventFlagMessage*>(&*message);
  if (destroy == nullptr || level == nullptr) return;
  GenUnit* flag = level->FindUnitID(destroy->GetUnitID());
  if (flag == nullptr) return;
  // Message flags belong to no player; any player may clear one, but
  // nothing else.
  if (flag->GetType() != kMessageFlagKind) {
    WriteErrLog("Removal of unit %u (kind %d) as a message flag refused\r\n", flag->GetID(),
                static_cast<int>(flag->GetType()));
    return;
  }
  RemoveFlag(flag);
}
