/*
 * Gives a unit an override name built from its long name and a number: the units of its type that
 * its player has made plus those received. With 2 made and 1 received the number is 3, and a sum
 * of 0 is raised to 1.
 */
#include "gs_unitnaming.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "gamecontroller.h"
#include "ge_level.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unit.h"

namespace {
constexpr int32_t kStringNumberedName = 184;
}

void GS_NameUnitByNumber(GSUnit* unit, const ZVString& longName) {
  GE_Level* level = unit->GetLevel();
  auto* player = level != nullptr ? dynamic_cast<GS_Player*>(level->GetPlayer(unit->GetPlayer())) : nullptr;
  // A unit without a level, or whose player is not a GS_Player, keeps its name.
  if (player == nullptr) return;
  const GS_PlayerStat& stats = player->GetStats();
  const uint32_t countType = GS_PlayerStat::GetCountType(unit->GetDescID());
  int32_t made = 0, received = 0;
  stats.madeCounts.Find(countType, &made);
  stats.receivedCounts.Find(countType, &received);
  // Counts come from saved records: summed wide.
  const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(int64_t{made} + received, 1, INT32_MAX));
  unit->SetOverideName(GS_FormatString(GameController::Instance()->GetInGameString(kStringNumberedName), {longName, n}));
}
