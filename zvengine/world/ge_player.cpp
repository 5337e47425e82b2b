/*
 * Keeps a player's resource amounts in one attribute table, which spending, earning, balance
 * queries and removal all share.
 */
#include "ge_player.h"

GE_Player::GE_Player(uint32_t faction, int32_t type) : mFaction(faction) { SetType(type); }

// An index outside 0..31 has no bit.
uint32_t GE_Player::GetRevealMask(GE_Level*) {
  // The unsigned 1 keeps the shift defined up to index 31, which gives 0x80000000.
  return mIndex >= 0 && mIndex < 32 ? 1u << mIndex : 0u;
}

bool GE_Player::Spend(uint32_t resource, int32_t amount) {
  int32_t have = 0;
  if (!mResources.Find(resource, &have) || have < amount) return false;
  // Negated as unsigned, so that even INT32_MIN does not overflow a signed value.
  mResources.AddTo(resource, static_cast<int32_t>(0u - static_cast<uint32_t>(amount)), 0, 0, 0);
  return true;
}

void GE_Player::Earn(uint32_t resource, int32_t amount) { mResources.AddTo(resource, amount, ZVATTRIB_INSERT, 0, 0); }

int32_t GE_Player::Balance(uint32_t resource) {
  int32_t have = 0;
  mResources.Find(resource, &have);
  return have;
}

bool GE_Player::CanAfford(uint32_t resource, int32_t amount) { return Balance(resource) >= amount; }

void GE_Player::Remove(uint32_t resource) { mResources.Remove(resource); }
