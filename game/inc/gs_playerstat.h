#pragma once
// A player's statistics for the summary at a game's end: counters the
// rules bump where things happen, the gold earned and spent, the best hero
// seen, and per-type counts of units made and received (which also number
// the names of new units). Game thread only.

#include <cstdint>

#include "gs_recorderrors.h"
#include "zvattriblist.h"
#include "zvstring.h"

class GE_Level;
class GS_Level;
class GS_Player;
class GameController;
class ibstream;
class obstream;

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
  GS_PlayerStat(const GS_PlayerStat&) = default;
  GS_PlayerStat& operator=(const GS_PlayerStat&) = default;
  virtual ~GS_PlayerStat() = default;

  // ---- counting, where the events happen
  void BuildingBuilt(int32_t cost, uint32_t type);
  void HeroRecruited(int32_t cost, uint32_t type);
  void HenchmanSpawned(uint32_t type);
  void SpentOnBuildings(int32_t amount) { spentOnBuildings += amount; }
  void SpentOnSpells(int32_t amount) { spentOnSpells += amount; }
  void SpellCast(int32_t amount) { spentOnSpells += amount; }
  // The bool is not used.
  void FlagPlaced(bool, int32_t amount) { spentOnFlags += amount; }
  // Only an amount above 0 counts.
  void AddGoldTotalEarned(int32_t amount);
  void BuildingDestroyed() { ++buildingsDestroyed; }
  void HeroDied() { ++heroesDied; }
  void HenchmanDied() { ++henchmenDied; }
  void TripToGutter() { ++tripsToGutter; }

  // ---- queries
  int32_t GetAllSpent() const;
  // The player's living buildings on the level whose first stage is built.
  int32_t GetBuildingCount(GE_Level* level, int32_t player) const;
  // Counts the player's living heroes it did not start with, and raises
  // the best-hero record from them (it never falls); out gets both.
  void GetHeroData(GE_Level* level, int32_t player, Best_Heros_Stats_t& out);
  void SetBestData(Best_Heros_Stats_t& out) const;
  // A building counts as its base building, "AVj2" as "AVj1".
  static uint32_t GetCountType(uint32_t type);

  // ---- the record (version 3; 1 and 2 are read). Each returns the
  // stream's error code; a version it does not know is read no further
  // than its version word and answers kErrorBadVersion, so a record that
  // holds this one stops instead of reading on misaligned.
  static constexpr int32_t kErrorBadVersion = kGSRecordUnknownVersion;
  static constexpr int32_t kVersion = 3;
  int32_t Serialize(obstream& out) const;
  int32_t Unserialize(ibstream& in);

  int32_t buildingsBuilt = 0;
  int32_t buildingsDestroyed = 0;
  int32_t heroesRecruited = 0;
  int32_t heroesDied = 0;
  int32_t bestHeroLevel = 0;
  int32_t bestHeroPlayer = 0;
  ZVString bestHeroName;
  ZVString bestHeroTypeName;
  int32_t henchmenDied = 0;
  int32_t tripsToGutter = 0;
  int32_t goldEarned = 0;  // starting gold included
  int32_t spentOnResearch = 0;
  int32_t spentOnBuildings = 0;
  int32_t spentOnHeroes = 0;
  int32_t spentOnSpells = 0;
  int32_t spentOnFlags = 0;
  int32_t startingGold = 0;
  ZVAttribList madeCounts;      // by count type: made by the player
  ZVAttribList receivedCounts;  // by count type: placed or handed over

 private:
  void CountMade(uint32_t type);
};

// The lines of the summary chart, in order.
enum StatTypes : int32_t {
  STAT_GoldTitle = 0,
  STAT_GoldEarned,
  STAT_GoldBalance,
  STAT_StartingGold,
  STAT_GoldSpent,
  STAT_SpentOnResearch,
  STAT_SpentOnBuildings,
  STAT_SpentOnHeroes,
  STAT_SpentOnSpells,
  STAT_SpentOnFlags,
  STAT_Blank1,
  STAT_BuildingsTitle,
  STAT_BuildingsBuilt,
  STAT_BuildingsDestroyed,
  STAT_BuildingsStanding,
  STAT_Blank2,
  STAT_HeroesTitle,
  STAT_HeroesRecruited,
  STAT_HeroesDied,
  STAT_HeroesLiving,
  STAT_HeroesAverageLevel,
  STAT_Blank3,
  STAT_TripsToGutter,
  STAT_Blank4,
  STAT_HenchmenDied,
  STAT_Blank5,
  STAT_Count
};

// Writes the summary line of the type into out; a type outside 0 to 25
// leaves out as it is.
void GS_PlayerStat_GetString(int32_t type, ZVString* out, GS_PlayerStat& stats, GameController& controller,
                             GS_Level* level, GS_Player* player);
