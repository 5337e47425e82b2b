#pragma once
// The game's order kinds as a unit keeps them: one stack's stored form
// (version, count, then each order as 1, its type and its record), read
// with the game's processor installed so every game kind can be made.

#include "gs_orderstack.h"

// The game's order kinds, the game's move kinds among them.
inline constexpr uint32_t kGSFuzzOrderTypes[] = {
    kOrderMove,        kOrderMoveMissile, kOrderFollowClone, kOrderCombatSignal,    kOrderDelayedRecruit,
    kOrderRubbleRemoval, kOrderMarketDay, kOrderResearch,    kOrderWizTowerEnchant, kOrderGamble,
};

inline void GSFuzzInstallProcessor() {
  static const bool installed = (GS_OrderProcessor::InstallInstance(), true);
  (void)installed;
}
