// The manager's network control. There is no transport: the player list is
// the local player alone, and the packet hooks have nothing to do. What is
// left is observable and kept: leaving a network game clears the broadcast
// switch, so no later bundle is handed to a transport.
#include "gamecontroller.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"

void GSMessageManager::SetPlayerList() {
  localID = 1;
  playerList.clear();
  playerList.push_back(localID);
  GSNetworkData::Instance()->SetPlayerCount(1);
}

void GSMessageManager::SetRemoveSelfFromNetworkAtEndOfFrame(bool remove) {
  removeSelfAtEndOfFrame = remove ? 1 : 0;
  flushRequest = 1;
}

void GSMessageManager::RemoveSelfFromNetworkGame() { handleTraffic = 0; }

void GSMessageManager::DropAllPlayers() {
  // A copy: dropping may change the list.
  const std::vector<uint32_t> players = playerList;
  for (uint32_t player : players) {
    if (player != localID) DropPlayer(player);
  }
  SetRemoveSelfFromNetworkAtEndOfFrame(true);
}

void GSMessageManager::AlterLocalPlayerNumber(int32_t number) {
  GSNetworkData* data = GSNetworkData::Instance();
  // Only a slot that holds the ID is freed: the map answers slot 0 for an
  // ID it does not hold, which would free another player's slot.
  for (int32_t slot = 0; slot < GSNetworkData::kSlots; ++slot) {
    if (data->GetPlayerID(slot) == localID) data->SetPlayerMapEntry(slot, 0xFFFFFFFFu);
  }
  data->SetPlayerMapEntry(number, localID);
  GameController::Instance()->SetLocalPlayer(number);
}

void GSMessageManager::ProcessNetworkPacket(void*) {}
void GSMessageManager::InitMultiRecorders() {}
void GSMessageManager::ResetPlayerNumbersForReplay() {}
void GSMessageManager::GetAndProcessAllPackets() {}
void GSMessageManager::GetAndProcessAPacket() {}

void MessageManagerNetworkCallback(void* packet, void*) { GSMessageManager::Instance()->ProcessNetworkPacket(packet); }
