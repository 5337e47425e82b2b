#pragma once
// The data of the current game as a network game would share it: the
// random seed, the play mode, the number of players, the player map (eight
// slots of IDs and names), the game options, the chat text and the handles
// to network objects. There is no network transport, so every game is a
// single-player game: the handles stay empty and the network-only
// operations are present but nothing calls them.
//
// What the rest of the game takes from here: the seed (game start, script
// random numbers, name generators), the play mode (0 no quest, 1 a quest
// runs, 2 replay), the player count, the slots' display names and whether
// chat cheats are allowed.
//
// A process-wide singleton made on first use; ResetInstance replaces it
// with a fresh one (a new seed from the millisecond clock) when the message
// manager cleans up after a game; DeleteInstance at shut-down. Game logic
// thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "zvstring.h"

class SimpleMenu;
class RGSFreeStyleTemplate;

// A reference-counted handle to a network object: copies share one count;
// the last one to go deletes the object. Nothing here ever holds one.
class CNHandle {
 public:
  CNHandle() = default;
  CNHandle(const CNHandle& other);
  CNHandle& operator=(const CNHandle& other);
  ~CNHandle();
  bool IsEmpty() const { return mCount == nullptr; }
  int32_t UseCount() const { return mCount != nullptr ? *mCount : 0; }

 private:
  void Release();
  int32_t* mCount = nullptr;
};

// An entity's ready status: its ID and ten words.
struct CNDPReadyStatus {
  uint32_t entityID = 0;
  std::array<int32_t, 10> words{};
};

// The options of a game.
struct CNDPOption {
  uint32_t friendlyForce;  // four-character pattern identifiers
  uint32_t offMapLairs;
  uint32_t monsterForce;
  uint32_t region;
  int32_t difficulty = 0;
  int32_t startingGold = 0;
  int32_t victoryGoal = 0;
  int32_t goalValue = 0;
  int32_t mapWidth = 128;  // chart cells
  int32_t mapHeight = 128;
  int32_t cheatsAllowed = 1;
  std::array<int32_t, 8> further{};
  uint32_t freestyleSeed = 0;
  CNDPOption();
};

class GSNetworkData {
 public:
  static constexpr int32_t kSlots = 8;
  static constexpr int32_t kNameLength = 22;  // UTF-16 characters

  // ---- singleton
  static GSNetworkData* Instance();
  // A fresh object in place of the current one (a new seed).
  static void ResetInstance();
  static void DeleteInstance();

  GSNetworkData(const GSNetworkData&) = delete;
  GSNetworkData& operator=(const GSNetworkData&) = delete;

  // ---- game values
  int32_t GetPlayerCount() const { return mPlayerCount; }
  void SetPlayerCount(int32_t count) { mPlayerCount = count; }
  uint32_t GetRandomSeed() const { return mRandomSeed; }
  void SetRandomSeed(uint32_t seed) { mRandomSeed = seed; }
  int32_t GetPlayMode() const { return mPlayMode; }
  void SetPlayMode(int32_t mode) { mPlayMode = mode; }
  int32_t GetNetworked() const { return mNetworked; }
  void SetNetworked(int32_t on) { mNetworked = on; }
  int32_t GetQuitAfterGame() const { return mQuitAfterGame; }
  void SetQuitAfterGame(int32_t on) { mQuitAfterGame = on; }
  int32_t GetChecksumReport() const { return mChecksumReport; }
  CNDPOption& GetOptions() { return mOptions; }
  bool CheatsAllowed() const { return mOptions.cheatsAllowed != 0; }

  // ---- player map
  void InitPlayerMap();
  // Nothing when the ID is present already or all slots are taken.
  void AddToPlayerMap(uint32_t id);
  // The remaining IDs move up in slot order; every name is cleared.
  void RemoveFromPlayerMap(uint32_t id);
  // A slot outside 0-7 changes nothing.
  void SetPlayerMapEntry(int32_t slot, uint32_t id);
  // The slot of the ID among the used slots; 0 when absent (as for slot 0).
  int32_t GetPlayerNum(uint32_t id) const;
  // The same, but -1 when the ID is in no used slot.
  int32_t FindPlayerNum(uint32_t id) const;
  // -1 (free) for a slot outside 0-7.
  uint32_t GetPlayerID(int32_t slot) const;
  int32_t GetUsedSlots() const { return mUsedSlots; }
  // The display name of a slot, UTF-8. A slot outside 0-7 is a fatal
  // internal check.
  ZVString GetPlayerName(int32_t slot) const;
  // Free slots get in-game string 251; used ones the session's name (none
  // without a network).
  void AddNamesToPlayerMap();
  // The stored name of a slot (network names); cut to 22 characters.
  void SetStoredPlayerName(int32_t slot, const ZVString& name);
  ZVString GetStoredPlayerName(int32_t slot) const;

  // ---- chat
  const ZVString& GetChatText() const { return mChatText; }
  // Appends "\n" and the text; a null text is ignored.
  void SetChatText(const char* text);
  void SetChatText(const ZVString& text);
  void ClearChatText() { mChatText = ZVString(); }

  // ---- network session (network only)
  void SetSession(const CNHandle& session);
  CNDPReadyStatus GetReadyStatus(uint32_t id);
  void SetReadyStatus(uint32_t id, const CNDPReadyStatus& status) { mReadyStatus[id] = status; }
  void DeleteReadyStatus(uint32_t id) { mReadyStatus.erase(id); }
  void ClearReadyStatus() { mReadyStatus.clear(); }
  void InitLoadOKList(uint32_t entity);
  void InitGoList(uint32_t entity);
  // The waiting message box: made once for the dialog identifier.
  void SetSimpleMenu(uint32_t dialogID);
  void ClearSimpleMenu();
  SimpleMenu* GetSimpleMenu() const { return mWaitBox; }
  void DoMultiPlayerGameInitStuff() {}

  // ---- free-style options
  static void CopyFreestyleToOptions(CNDPOption& options, const RGSFreeStyleTemplate& source);
  void CopyOptionsToFreestyle(RGSFreeStyleTemplate& target, const CNDPOption& options) const;

 private:
  GSNetworkData();
  ~GSNetworkData();

  std::deque<int32_t> mIncoming;  // never filled
  CNHandle mPlayerHandle, mEntity, mEntity2, mSession, mMasterSlave;
  std::map<uint32_t, CNDPReadyStatus> mReadyStatus;
  int32_t mPlayMode = 0;
  SimpleMenu* mWaitBox = nullptr;
  CNDPOption mOptions;
  ZVString mChatText;
  int32_t mNetworked = 0;
  uint32_t mRandomSeed;
  int32_t mPlayerCount = 1;
  std::map<uint32_t, int32_t> mLoadOK;
  std::map<uint32_t, int32_t> mGoList;
  std::array<uint32_t, kSlots> mPlayerIDs;
  std::array<std::u16string, kSlots> mPlayerNames;
  int32_t mUsedSlots = 0;
  int32_t mQuitAfterGame = 0;
  int32_t mChecksumReport = 0x31;
};

// The session name the preferences keep (entry 13).
extern ZVString gSessionName;
