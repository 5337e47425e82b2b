#pragma once
// Hot keys: every key the in-game key processing does not handle itself
// goes to the hot-key manager, which asks its three lists in a fixed order:
// - the building list: F1 steps through the local player's palaces;
// - the spell list: "0" to "9" enter the spell bound to them; control and a
//   number key binds the spell being aimed;
// - the fast list: F2 to F8 recall a unit or a view position; control and
//   the key binds the current selection or the main view's position.
// A list answers 1 when the key belongs to it (also when nothing else
// happens) and 0 when not; the keyboard clears a used key.
//
// The manager is made at the first routed key of a game and deleted at the
// game's shut-down, so every game starts with the default bindings. It owns
// its three lists. Game thread only.

#include <cstdint>
#include <map>

#include "zvpoint.h"

class GE_Level;
class GenUnit;

// One binding: a key and what it names. An identifier of 0 names nothing;
// a location of (-1, -1) is none.
class HotKey {
 public:
  HotKey() = default;
  HotKey(int32_t key, uint32_t id, LongPoint location = {-1, -1}) : mKey(key), mID(id), mLocation(location) {}
  virtual ~HotKey() = default;
  HotKey(const HotKey&) = default;
  HotKey& operator=(const HotKey&) = default;

  int32_t GetKey() const { return mKey; }
  uint32_t GetID() const { return mID; }
  LongPoint GetLocation() const { return mLocation; }

 private:
  int32_t mKey = 0;
  uint32_t mID = 0;
  LongPoint mLocation{-1, -1};
};

class HotKeyList {
 public:
  virtual ~HotKeyList() = default;
  // Modifiers as the keyboard holds them: nonzero while shift, control or
  // alt is down. 1 when the key belongs to the list, else 0.
  virtual int32_t HandleKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt) = 0;

  // 0 when the key has no binding.
  uint32_t DecodeKey(int32_t key) const;
  // (-1, -1) when the key has no binding.
  LongPoint DecodeKeyLocation(int32_t key) const;
  // Replaces an existing binding of the key.
  void AddHotKey(const HotKey& hotKey);
  void AddHotKey(int32_t key, uint32_t id) { AddHotKey(HotKey(key, id)); }
  // Each form clears what the other sets.
  void ModifyHotKey(int32_t key, uint32_t id) { AddHotKey(HotKey(key, id)); }
  void ModifyHotKey(int32_t key, LongPoint location) { AddHotKey(HotKey(key, 0, location)); }
  void DeleteHotKey(int32_t key) { mKeys.erase(key); }

 private:
  std::map<int32_t, HotKey> mKeys;
};

// F1: the local player's palaces (kind "ABJ"), remembering the one reached
// last.
class BuildingHotKeyList : public HotKeyList {
 public:
  BuildingHotKeyList();
  int32_t HandleKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt) override;

  void SetLatestID(int32_t key, uint32_t unitID) { mLatestIDs[key] = unitID; }
  // 0 when none.
  uint32_t GetLatestID(int32_t key) const;

 private:
  std::map<int32_t, uint32_t> mLatestIDs;
};

// "0" to "9": spell modes, bound at first to placeholders that name no
// spell.
class SpellHotKeyList : public HotKeyList {
 public:
  SpellHotKeyList();
  int32_t HandleKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt) override;
};

// F2 to F8: a unit or a main-view position, bound at first to placeholders.
class FastHotKeyList : public HotKeyList {
 public:
  FastHotKeyList();
  int32_t HandleKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt) override;
};

class HotKeyManager {
 public:
  // Made on first use with the default lists.
  static HotKeyManager* Instance();
  // Deletes the current manager (if any) and installs the given one.
  static void SetInstance(HotKeyManager* manager);
  static void DeleteInstance() { SetInstance(nullptr); }

  HotKeyManager() = default;
  virtual ~HotKeyManager() = default;
  HotKeyManager(const HotKeyManager&) = delete;
  HotKeyManager& operator=(const HotKeyManager&) = delete;

  // The first list that binds the key answers; 0 when none does.
  int32_t RouteKeyPress(int32_t key, int32_t shift, int32_t control, int32_t alt);

 private:
  BuildingHotKeyList mBuildings;
  SpellHotKeyList mSpells;
  FastHotKeyList mFast;
};

// The unit the keys act on: the level's first selected mobile unit, else
// its first selected building; null when neither.
GenUnit* GetFirstSelectedUnit(GE_Level* level);
