// Placeholder bodies of the manager's members that other files of this
// folder implement; each owner deletes its entries here as it lands them.
#include "gs_messagemanager.h"

// ---- dispatch, pending orders (gs_messagedispatch.cpp)
void GSMessageManager::DecodeGSMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeCreateBuildingMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeDestroyBuildingMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeCreateVehicleMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeDestroyVehicleMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeUpgradeBuildingMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeCreateRewardFlagMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeDestroyRewardFlagMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeCheatCodeMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodePlayerSpellMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeGuildActionMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeSetUnitNameMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeDestroyEventFlagMessage(UseCountedHandle<Message>) {}
uint32_t GSMessageManager::GetPendingOrderFlags(uint32_t) { return 0; }

// ---- execution-delay adjustment (gs_delaymessage.cpp)
void GSMessageManager::DecodeExecutionAdjustmentMessage(UseCountedHandle<Message>) {}
void GSMessageManager::AlterExecutionDelay(int32_t, int32_t, int32_t, int32_t) {}
void GSMessageManager::InitializeExecutionAdjustment() {}
void GSMessageManager::CalculateExecutionAdjustment(int32_t& newDelay, int32_t& newFactor) {
  newDelay = executionDelay;
  newFactor = bundleFactor;
}
void GSMessageManager::HostExecutionSteps() {}
void GSMessageManager::TransitionSteps() {}

// ---- pause (gs_pausemessage.cpp)
void GSMessageManager::DecodePauseGameMessage(UseCountedHandle<Message>) {}
void GSMessageManager::HandleBeginPause(uint32_t, uint32_t, bool) {}
void GSMessageManager::HandleEndPause(int32_t, int32_t, bool) {}
void GSMessageManager::HandleEndPauseAndExit(uint32_t, bool, bool) {}
void GSMessageManager::HandleEndPauseAndReturn(uint32_t, bool) {}
void GSMessageManager::HandleEndPauseAndLoad(bool) {}
void GSMessageManager::HandleEndPauseAndSave(int32_t, int32_t, ZVString, bool) {}
void GSMessageManager::PollForEndPause() {}

// ---- network control (gs_networkcontrol.cpp)
void GSMessageManager::SetPlayerList() {
  localID = 1;
  playerList.clear();
  playerList.push_back(localID);
}
void GSMessageManager::SetRemoveSelfFromNetworkAtEndOfFrame(bool remove) {
  removeSelfAtEndOfFrame = remove ? 1 : 0;
  flushRequest = 1;
}
void GSMessageManager::RemoveSelfFromNetworkGame() {}
void GSMessageManager::DropAllPlayers() {}
void GSMessageManager::AlterLocalPlayerNumber(int32_t) {}
void GSMessageManager::ProcessNetworkPacket(void*) {}
void GSMessageManager::ResetPlayerNumbersForReplay() {}
void GSMessageManager::InitMultiRecorders() {}
void GSMessageManager::GetAndProcessAllPackets() {}
void GSMessageManager::GetAndProcessAPacket() {}
void GSMessageManager::PingOtherPlayers() {}
void MessageManagerNetworkCallback(void* packet, void*) { GSMessageManager::Instance()->ProcessNetworkPacket(packet); }
