// Placeholder bodies of the manager's members that other files of this
// folder implement; each owner deletes its entries here as it lands them.
#include "gs_messagemanager.h"

// ---- decoders of the command kinds still to come
void GSMessageManager::DecodeCreateBuildingMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeDestroyBuildingMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeCreateVehicleMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeDestroyVehicleMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeUpgradeBuildingMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeCreateRewardFlagMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeDestroyRewardFlagMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodePlayerSpellMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeSetUnitNameMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeDestroyEventFlagMessage(UseCountedHandle<Message>) {}
