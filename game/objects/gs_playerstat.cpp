#include "gs_playerstat.h"

void Best_Heros_Stats_t::Init() {
  heroCount = 0;
  averageLevel = 0;
  levelSum = 0;
  bestLevel = 0;
  bestPlayer = 0;
}

void GS_PlayerStat::GetHeroData(GE_Level*, int32_t, Best_Heros_Stats_t& out) {
  out.Init();
  out.bestLevel = bestHeroLevel;
  out.bestPlayer = bestHeroPlayer;
  out.bestName = bestHeroName;
  out.bestTypeName = bestHeroTypeName;
}
