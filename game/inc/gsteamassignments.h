#pragma once
// Which players form a team: one mask per team number 0 to 7, bit n set
// when player n is on that team; every player is on exactly one team.
// Players of one team are allies. A new record has players 0 to 6 on team
// 0 and player 7 (the monsters) alone on team 1.
//
// Player and team numbers outside 0 to 7 never reach the masks: queries
// answer "no" (-1 for a team number, which is what an ownerless unit with
// player -1 gets), and a change is refused and logged, since saved
// records and scripts hand numbers through unchecked. Owned by its level;
// game logic thread only.

#include <cstdint>

class TeamAssignments {
 public:
  static constexpr int kTeams = 8;

  TeamAssignments();

  bool IsPlayerOnTeam(int32_t player, int32_t team) const;
  // The lowest team holding the player; -1 for a player outside 0 to 7.
  int32_t GetPlayerTeamNumber(int32_t player) const;
  // Moves the player; refused (and logged) for numbers outside 0 to 7.
  void SetPlayerTeamNumber(int32_t player, int32_t team);
  // The lowest team without players; -1 when all eight are in use (a
  // script can get there; SetPlayerTeamNumber refuses -1).
  int32_t GetUnusedTeamNumber() const;

 private:
  uint32_t mTeams[kTeams];
};
