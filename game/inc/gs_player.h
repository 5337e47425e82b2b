#pragma once
// GS_Player: the game's player: the engine's player with the advisor's four
// checks, a name, a network identifier, the dead heroes awaiting a
// graveyard and the statistics. Spending and earning tell the game
// controller, so panels showing a balance redraw; gold earned is counted
// in the statistics whatever the resource. It answers the best finished
// building of a family, whether a spell may be cast, the first guild with
// room, and for whom its units reveal the map. The level owns its players;
// game thread only.

#include <cstdint>

#include "advisorchecks.h"
#include "ge_player.h"
#include "gs_playerstat.h"
#include "morgue.h"
#include "zvstring.h"

class GE_Level;
class GenUnit;
class ibstream;
class obstream;

class GS_Player : public GE_Player {
 public:
  static constexpr int32_t kRecordVersion = 3;
  static constexpr int32_t kErrBadVersion = kGSRecordUnknownVersion;
  static constexpr int32_t kErrBadTeam = kGSRecordBadValue;

  // The checks read their periods from the script constants, so the
  // compiled scripts are loaded first.
  GS_Player();
  ~GS_Player() override = default;

  // The amount must be above 0 (a caller's fault otherwise: fatal). True
  // and a player notice with the resource as code when it was taken.
  bool Spend(uint32_t resource, int32_t amount) override;
  // The amount must be above 0; adds it, sends the notice and counts it as
  // gold earned.
  void Earn(uint32_t resource, int32_t amount) override;

  // Its own bit, and those of team mates (among the game's players) that
  // share visibility; only its own for the monster player (7). The
  // level is the server level when null.
  uint32_t GetRevealMask(GE_Level* level) override;
  // When sharing visibility: what team mates among players 0 to 3 have
  // revealed becomes revealed to this player too.
  void RevealShared();

  // The highest level among this player's finished buildings of a family
  // (a type without its level character; "ALL" for every family) on the
  // client level; 0 when none. An upgrade under way counts the level
  // below. The first building of the best level goes to *unit.
  int32_t GetHighestBuildingLevel(uint32_t family, GenUnit** unit = nullptr);
  // Whether the player's buildings allow the spell; never for an
  // identifier that does not begin with "Sp", nor one the table lacks.
  bool CanCast(uint32_t spellID, GenUnit** unit = nullptr);
  // The first finished guild of this player with room; null when none.
  GenUnit* GetFreeGuild();

  void ClearMorgue() { morgue.ClearAll(); }
  // Records a dead hero in the morgue.
  void AddToDead(const ZVString& name, uint32_t type, int32_t level);

  Morgue& GetMorgue() { return morgue; }
  GS_PlayerStat& GetStats() { return stats; }
  const ZVString& GetName() const { return name; }
  void SetName(const ZVString& value) { name = value; }
  uint32_t GetNetworkID() const { return networkID; }
  void SetNetworkID(uint32_t id) { networkID = id; }

  Thread_LowTreasury& LowTreasuryCheck() { return lowTreasuryCheck; }
  Thread_NeedHeroes& NeedHeroesCheck() { return needHeroesCheck; }
  Thread_ElvesAvailable& ElvesCheck() { return elvesCheck; }
  Thread_DwarvesAvailable& DwarvesCheck() { return dwarvesCheck; }
  // The local player's per-frame poll: the four checks in order.
  void CheckAdvisors();

  // The player's record: version 3, the morgue, the statistics, the elven
  // and dwarven checks, the team number on the level. Versions 1 and 2
  // have no team number; a stored team outside 0 to 7 is refused with
  // kErrBadTeam and another version with kErrBadVersion, read no further,
  // so a record holding this one stops instead of reading on misaligned.
  // Each answers the stream's error code otherwise.
  int32_t Serialize(GE_Level* level, obstream& out);
  int32_t Unserialize(GE_Level* level, ibstream& in);
  // The morgue, statistics and the two checks without a version word.
  int32_t Unserialize_Unversioned(GE_Level* level, ibstream& in);

 private:
  Thread_LowTreasury lowTreasuryCheck;
  Thread_NeedHeroes needHeroesCheck;
  Thread_ElvesAvailable elvesCheck;
  Thread_DwarvesAvailable dwarvesCheck;

 public:
  // Public as the level's player factory sets them.
  ZVString name;
  uint32_t networkID = 0;

 private:
  Morgue morgue;
  GS_PlayerStat stats;
};
