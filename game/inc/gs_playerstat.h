#pragma once
// A player's statistics for the summary at a game's end: counters the
// rules bump where things happen, and the best hero seen. Game thread only.

#include <cstdint>

#include "zvstring.h"

class GE_Level;

// What GetHeroData answers.
struct Best_Heros_Stats_t {
  int32_t heroCount = 0;     // living heroes the player did not start with
  int32_t averageLevel = 0;  // their average level, rounded up
  int32_t levelSum = 0;
  int32_t bestLevel = 0;
  int32_t bestPlayer = 0;
  ZVString bestName;
  ZVString bestTypeName;
  // The numbers to 0; the names stay.
  void Init();
};

class GS_PlayerStat {
 public:
  GS_PlayerStat() = default;
  virtual ~GS_PlayerStat() = default;

  void HeroDied() { ++heroesDied; }
  void HenchmanDied() { ++henchmenDied; }
  // The bool is not used.
  void FlagPlaced(bool, int32_t amount) { spentOnFlags += amount; }
  // The best-hero record of the player on the level, copied into out.
  // Counting the living heroes comes later; for now it copies the record.
  void GetHeroData(GE_Level* level, int32_t player, Best_Heros_Stats_t& out);

  int32_t heroesDied = 0;
  int32_t henchmenDied = 0;
  int32_t spentOnFlags = 0;
  int32_t bestHeroLevel = 0;
  int32_t bestHeroPlayer = 0;
  ZVString bestHeroName;
  ZVString bestHeroTypeName;
};
