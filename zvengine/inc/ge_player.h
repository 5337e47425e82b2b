#pragma once
// GE_Player: one player of a level: its faction, its type (the game's
// values), its slot in the level (0 to 7, which gives the player's bit in
// every per-player mask), its resources by four-character identifier and
// its named texts. The level owns its players; the game derives its own
// player class. The game's logic thread only.

#include <cstdint>

#include "zvattriblist.h"

class GE_Level;

class GE_Player {
 public:
  GE_Player() = default;
  GE_Player(uint32_t faction, int32_t type);
  virtual ~GE_Player() = default;
  GE_Player(const GE_Player&) = delete;
  GE_Player& operator=(const GE_Player&) = delete;

  // ---- the virtual interface, in slot order
  // Bit n for the player of slot n; the level is not used.
  virtual uint32_t GetRevealMask(GE_Level* level);
  virtual void SetFaction(uint32_t faction) { mFaction = faction; }
  virtual uint32_t GetFaction() { return mFaction; }
  virtual void SetType(int32_t type) { mType = type; }
  virtual int32_t GetType() { return mType; }
  // Takes the amount when the player has at least that much; true when it
  // did. No lower clamp.
  virtual bool Spend(uint32_t resource, int32_t amount);
  // Adds, creating a missing resource; no clamp.
  virtual void Earn(uint32_t resource, int32_t amount);
  // 0 for a missing resource.
  virtual int32_t Balance(uint32_t resource);
  virtual bool CanAfford(uint32_t resource, int32_t amount);
  virtual void Remove(uint32_t resource);

  int32_t GetIndex() const { return mIndex; }
  void SetIndex(int32_t index) { mIndex = index; }
  ZVAttribList& Attributes() { return mResources; }
  ZVStringDictionary& GetDictionary() { return mDictionary; }

 private:
  uint32_t mFaction = 0;
  int32_t mType = 0;
  int32_t mIndex = 0;
  ZVAttribList mResources;
  ZVStringDictionary mDictionary;
};
