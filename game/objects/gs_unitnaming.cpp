#include "gs_unitnaming.h"

#include <algorithm>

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
  if (player == nullptr) return;
  const GS_PlayerStat& stats = player->GetStats();
  const uint32_t countType = GS_PlayerStat::GetCountType(unit->GetDescID());
  int32_t made = 0, received = 0;
  stats.madeCounts.Find(countType, &made);
  stats.receivedCounts.Find(countType, &received);
  const int32_t n = std::max(made + received, 1);
  unit->SetOverideName(GS_FormatString(GameController::Instance()->GetInGameString(kStringNumberedName), {longName, n}));
}
