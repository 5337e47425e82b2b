#pragma once
// The advisor's spoken hints for the local player: a low treasury, a
// kingdom without heroes, the elven and the dwarven building becoming
// available. Each is a small task polled once per game frame that acts at
// most once per period of the synchronised game tick (gGameSyncTick).
// Periods and the low-treasury amount are script constants, so the game
// data decides how talkative the advisor is. Every GS_Player owns four;
// only the local player's are polled. Game logic thread only.

#include <cstdint>

#include "gpldispatcherhandle.h"
#include "gs_recorderrors.h"

class ibstream;
class obstream;

class Pseudo_LowPriorityThread {
 public:
  static constexpr int32_t kRecordVersion = 1;

  Pseudo_LowPriorityThread() = default;
  virtual ~Pseudo_LowPriorityThread() = default;

  virtual void Init() {}
  virtual void Check() {}
  // The check's record: version 1, timeout, amount, lastChecked, operative
  // (lastFired is not kept). Both answer the stream's error code; a record
  // of another version is left unread and answers kErrBadVersion.
  virtual int32_t Serialize(obstream& out) const;
  virtual int32_t Unserialize(ibstream& in);

  static constexpr int32_t kErrBadVersion = kGSRecordUnknownVersion;

  bool isEnabled() const { return operative != 0; }
  bool isDisabled() const { return operative == 0; }
  void SetEnabled() { operative = 1; }
  void SetDisabled() { operative = 0; }
  void SetOperativeState(bool on) { operative = on ? 1 : 0; }
  int32_t GetTimeout() const { return timeout; }
  void SetTimeout(int32_t ticks) { timeout = ticks; }
  int32_t GetAmount() const { return amount; }
  int32_t GetLastFired() const { return lastFired; }
  int32_t GetLastChecked() const { return lastChecked; }

  // Not while disabled; otherwise notes the tick as the last poll and acts
  // (noting it as the last action) once more than a period has passed
  // since the last action.
  bool isThreadTimedout();

 protected:
  int32_t lastFired = 0;
  int32_t timeout = 0;
  int32_t amount = 0;
  int32_t lastChecked = 0;
  int32_t operative = 1;
};

// "RA09" while the local player's gold is below the amount.
class Thread_LowTreasury : public Pseudo_LowPriorityThread {
 public:
  Thread_LowTreasury();
  void Init() override;
  void Check() override;
  void SetTriggerAmount(int32_t gold) { amount = gold; }

 private:
  GplExpressionHandle timeoutConstant;
  GplExpressionHandle amountConstant;
};

// "RA11" while the local player owns no hero.
class Thread_NeedHeroes : public Pseudo_LowPriorityThread {
 public:
  Thread_NeedHeroes();
  void Init() override;
  void Check() override;

 private:
  GplExpressionHandle timeoutConstant;
};

// Once a building type becomes buildable for the local player: its sound,
// unless the player already has a finished building of its family; then
// the check turns itself off.
class Thread_BuildingAvailable : public Pseudo_LowPriorityThread {
 public:
  void Init() override;
  void Check() override;

 protected:
  Thread_BuildingAvailable(const char* timeoutName, uint32_t type, uint32_t sound);

 private:
  GplExpressionHandle timeoutConstant;
  uint32_t buildingType;
  uint32_t soundID;
};

// "ABc1", "RA02".
class Thread_ElvesAvailable : public Thread_BuildingAvailable {
 public:
  Thread_ElvesAvailable();
};

// "ABb1", "RA03".
class Thread_DwarvesAvailable : public Thread_BuildingAvailable {
 public:
  Thread_DwarvesAvailable();
};
