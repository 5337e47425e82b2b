/*
 * Keeps the state of a multiplayer setup in one object made on first use: player IDs and names by
 * slot, chat text, ready and go lists, and the copying of free-style options. AddToPlayerMap fills
 * slots from the front, and mUsedSlots bounds the search from ID to slot. ResetInstance replaces
 * the whole object, so a pointer taken from Instance() earlier must not be used after it.
 */
#include "gsnetworkdata.h"

#include <algorithm>

#include "dialogview.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "gs_miscgamedata.h"
#include "rgsfreestyletemplate.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvfourcc.h"

ZVString gSessionName;

namespace {
GSNetworkData* sInstance = nullptr;

// Marks an empty slot, so it cannot serve as a player ID; GetPlayerID also returns it for a slot
// out of range.
constexpr uint32_t kFreeSlot = 0xFFFFFFFFu;
constexpr int32_t kStringFreeSlot = 251;
constexpr int32_t kStringMonsters = 250;
constexpr int32_t kMonsterSlot = 7;

// Named slots hold at most kNameLength units.
std::u16string CutName(const ZVString& name) {
  std::u16string units;
  for (int32_t i = 0; i < name.length() && i < GSNetworkData::kNameLength; ++i) units += name.charAt(i);
  return units;
}
}  // namespace

// ---- handles

CNHandle::CNHandle(const CNHandle& other) : mCount(other.mCount) {
  if (mCount != nullptr) ++*mCount;
}

CNHandle& CNHandle::operator=(const CNHandle& other) {
  if (other.mCount != nullptr) ++*other.mCount;
  Release();
  mCount = other.mCount;
  return *this;
}

CNHandle::~CNHandle() { Release(); }

// The handle that brings the count to zero deletes the counter. Clearing mCount turns a second
// Release into a no-op.
void CNHandle::Release() {
  if (mCount != nullptr && --*mCount == 0) delete mCount;
  mCount = nullptr;
}

CNDPOption::CNDPOption()
    : friendlyForce(ZVMakeID("NONE")), offMapLairs(ZVMakeID("NONE")), monsterForce(ZVMakeID("NONE")),
      region(ZVMakeID("NONE")) {}

// ---- singleton

GSNetworkData::GSNetworkData() : mRandomSeed(ZVMilliTick()) { InitPlayerMap(); }

GSNetworkData::~GSNetworkData() { ClearSimpleMenu(); }

GSNetworkData* GSNetworkData::Instance() {
  if (!sInstance) sInstance = new GSNetworkData();
  return sInstance;
}

void GSNetworkData::ResetInstance() {
  // The saved game's block goes with the game that restored it.
  delete gpGSMiscSerializedGameData;
  // Cleared so that a later reset does not delete the same block twice.
  gpGSMiscSerializedGameData = nullptr;
  DeleteInstance();
  sInstance = new GSNetworkData();
}

void GSNetworkData::DeleteInstance() {
  delete sInstance;
  sInstance = nullptr;
}

// ---- player map

void GSNetworkData::InitPlayerMap() {
  mPlayerIDs.fill(kFreeSlot);
  for (std::u16string& name : mPlayerNames) name.clear();
  mUsedSlots = 0;
}

// An ID already held keeps its slot; a new one takes the first free slot. When no slot is free the
// ID is dropped and mUsedSlots stays as it was.
void GSNetworkData::AddToPlayerMap(uint32_t id) {
  for (uint32_t held : mPlayerIDs) {
    if (held == id) return;
  }
  for (uint32_t& slot : mPlayerIDs) {
    if (slot == kFreeSlot) {
      slot = id;
      ++mUsedSlots;
      return;
    }
  }
}

// Rebuilds the map from a copy so that the remaining IDs close the gap in their old order: 5, 9,
// 12 without 9 becomes 5, 12 with mUsedSlots 2. IDs behind the removed one change slot, and
// InitPlayerMap empties the stored names on the way.
void GSNetworkData::RemoveFromPlayerMap(uint32_t id) {
  const std::array<uint32_t, kSlots> old = mPlayerIDs;
  InitPlayerMap();
  for (uint32_t held : old) {
    if (held != kFreeSlot && held != id) AddToPlayerMap(held);
  }
}

void GSNetworkData::SetPlayerMapEntry(int32_t slot, uint32_t id) {
  if (slot >= 0 && slot < kSlots) mPlayerIDs[slot] = id;
}

// An unknown ID yields 0, just like the player in slot 0; FindPlayerNum returns -1 and tells the
// two apart.
int32_t GSNetworkData::GetPlayerNum(uint32_t id) const { return std::max(FindPlayerNum(id), 0); }

int32_t GSNetworkData::FindPlayerNum(uint32_t id) const {
  for (int32_t slot = 0; slot < mUsedSlots && slot < kSlots; ++slot) {
    if (mPlayerIDs[slot] == id) return slot;
  }
  return -1;
}

uint32_t GSNetworkData::GetPlayerID(int32_t slot) const {
  return slot >= 0 && slot < kSlots ? mPlayerIDs[slot] : kFreeSlot;
}

// Slot 7 is tested first, so the monsters' name wins at any player count. With one player or none,
// slot 0 shows the sovereign's name and slot 3, say, shows string 251; with more, the stored names
// are used.
ZVString GSNetworkData::GetPlayerName(int32_t slot) const {
  ZV_CHECK(slot >= 0 && slot < kSlots);
  ZVString name;
  if (slot == kMonsterSlot) {
    name = GameController::Instance()->GetInGameString(kStringMonsters);
  } else if (mPlayerCount <= 1) {
    name = slot == 0 ? GE_GlobalData::Instance()->GetSovereignName()
                     : GameController::Instance()->GetInGameString(kStringFreeSlot);
  } else {
    name = GetStoredPlayerName(slot);
  }
  if (!name.isUTF8()) name.toUTF8();
  return name;
}

void GSNetworkData::AddNamesToPlayerMap() {
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    // A used slot would take the session member's name; there is no session.
    if (mPlayerIDs[slot] == kFreeSlot)
      mPlayerNames[slot] = CutName(GameController::Instance()->GetInGameString(kStringFreeSlot));
  }
}

void GSNetworkData::SetStoredPlayerName(int32_t slot, const ZVString& name) {
  if (slot >= 0 && slot < kSlots) mPlayerNames[slot] = CutName(name);
}

ZVString GSNetworkData::GetStoredPlayerName(int32_t slot) const {
  ZVString name;
  if (slot < 0 || slot >= kSlots) return name;
  for (char16_t unit : mPlayerNames[slot]) name.append(static_cast<ZVChar>(unit));
  return name;
}

// ---- chat

void GSNetworkData::SetChatText(const char* text) {
  if (text == nullptr) return;
  mChatText.append("\n");
  mChatText.append(text);
}

void GSNetworkData::SetChatText(const ZVString& text) {
  mChatText.append("\n");
  mChatText.append(text);
}

// ---- network session

void GSNetworkData::SetSession(const CNHandle& session) {
  mSession = session;
  ClearReadyStatus();
}

// An unknown ID is logged and then stored with -1 in words[0], so the next call finds that entry
// and does not log again.
CNDPReadyStatus GSNetworkData::GetReadyStatus(uint32_t id) {
  auto it = mReadyStatus.find(id);
  if (it != mReadyStatus.end()) return it->second;
  WriteErrLog("Error getting ready status for Entity id=%d\r\n", static_cast<int32_t>(id));
  CNDPReadyStatus status;
  status.entityID = id;
  status.words[0] = -1;
  mReadyStatus[id] = status;
  return status;
}

// Without a session the entities of the game are the ones the lists know.
void GSNetworkData::InitLoadOKList(uint32_t entity) { mLoadOK[entity] = 1; }

void GSNetworkData::InitGoList(uint32_t entity) {
  // Entities listed earlier stay in the list at 0, leaving only the given one at 1.
  for (auto& entry : mGoList) entry.second = 0;
  mGoList[entity] = 1;
}

void GSNetworkData::SetSimpleMenu(uint32_t dialogID) {
  // A box already present is kept, and another dialogID has no effect until ClearSimpleMenu has
  // run.
  if (mWaitBox == nullptr) mWaitBox = new SimpleMenu(dialogID);
}

void GSNetworkData::ClearSimpleMenu() {
  delete mWaitBox;
  mWaitBox = nullptr;
}

// ---- free-style options

void GSNetworkData::CopyFreestyleToOptions(CNDPOption& options, const RGSFreeStyleTemplate& source) {
  // Mirrors CopyOptionsToFreestyle field by field; a field added to only one of them is lost on
  // the round trip.
  options.friendlyForce = source.GetFriendlyForcePattern();
  options.monsterForce = source.GetMonsterForcePattern();
  options.offMapLairs = source.GetOffmapLairsPattern();
  options.region = source.GetRegionPattern();
  options.difficulty = source.GetDifficulty();
  options.startingGold = source.GetStartingGold();
  options.victoryGoal = source.GetGoal();
  options.goalValue = source.GetGoalValue();
  options.mapWidth = source.GetSize().x;
  options.mapHeight = source.GetSize().y;
  options.freestyleSeed = static_cast<uint32_t>(source.GetSeed());
}

void GSNetworkData::CopyOptionsToFreestyle(RGSFreeStyleTemplate& target, const CNDPOption& options) const {
  target.SetFriendlyForcePattern(options.friendlyForce);
  target.SetMonsterForcePattern(options.monsterForce);
  target.SetOffmapLairsPattern(options.offMapLairs);
  target.SetRegionPattern(options.region);
  target.SetDifficulty(options.difficulty);
  target.SetStartingGold(options.startingGold);
  target.SetGoal(options.victoryGoal);
  target.SetGoalValue(options.goalValue);
  target.SetSize(LongPoint{options.mapWidth, options.mapHeight});
  // Reverses the cast in CopyFreestyleToOptions, so a negative seed survives: -1 travels as
  // 4294967295.
  target.SetSeed(static_cast<int32_t>(options.freestyleSeed));
  // The player count comes from this object, not from the options.
  target.SetOption(mPlayerCount);
}
