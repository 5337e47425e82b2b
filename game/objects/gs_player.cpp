#include "gs_player.h"

#include "gamecontroller.h"
#include "zverror.h"

bool GS_Player::Spend(uint32_t resource, int32_t amount) {
  ZV_CHECK(amount > 0);
  if (!GE_Player::Spend(resource, amount)) return false;
  GameController::Instance()->ObjectChanged(static_cast<uint32_t>(GetIndex()), STATE_CHANGE_PLAYER, resource, 0);
  return true;
}

void GS_Player::Earn(uint32_t resource, int32_t amount) {
  ZV_CHECK(amount > 0);
  GE_Player::Earn(resource, amount);
  GameController::Instance()->ObjectChanged(static_cast<uint32_t>(GetIndex()), STATE_CHANGE_PLAYER, resource, 0);
}

void GS_Player::AddToDead(const ZVString& name, uint32_t type, int32_t level) { morgue.AddHero(name, type, level); }
