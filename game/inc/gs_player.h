#pragma once
// GS_Player: the game's player: the engine's player with a name, a network
// identifier, the dead heroes awaiting a graveyard and the statistics.
// Spending and earning tell the game controller, so panels showing a
// balance redraw. The level owns its players; game thread only.

#include <cstdint>

#include "ge_player.h"
#include "gs_playerstat.h"
#include "morgue.h"
#include "zvstring.h"

class GS_Player : public GE_Player {
 public:
  GS_Player() = default;
  ~GS_Player() override = default;

  // The amount must be above 0 (a caller's fault otherwise: fatal). True
  // and a player notice with the resource as code when it was taken.
  bool Spend(uint32_t resource, int32_t amount) override;
  // The amount must be above 0; adds it and sends the notice.
  void Earn(uint32_t resource, int32_t amount) override;

  // Records a dead hero in the morgue.
  void AddToDead(const ZVString& name, uint32_t type, int32_t level);

  Morgue& GetMorgue() { return morgue; }
  GS_PlayerStat& GetStats() { return stats; }

  ZVString name;
  uint32_t networkID = 0;

 private:
  Morgue morgue;
  GS_PlayerStat stats;
};
