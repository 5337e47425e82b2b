#include "gsteamassignments.h"

#include "zverror.h"

namespace {

bool InRange(int32_t n) { return n >= 0 && n < TeamAssignments::kTeams; }

constexpr uint32_t kPlayerBits = (1u << TeamAssignments::kTeams) - 1;

}  // namespace

TeamAssignments::TeamAssignments() {
  mTeams[0] = 0xFFFFFFFFu;
  for (int t = 1; t < kTeams; ++t) mTeams[t] = 0;
  SetPlayerTeamNumber(7, GetUnusedTeamNumber());
}

bool TeamAssignments::IsPlayerOnTeam(int32_t player, int32_t team) const {
  if (!InRange(player) || !InRange(team)) return false;
  return (mTeams[team] >> player & 1u) != 0;
}

int32_t TeamAssignments::GetPlayerTeamNumber(int32_t player) const {
  if (!InRange(player)) return -1;
  for (int32_t t = 0; t < kTeams; ++t)
    if (mTeams[t] >> player & 1u) return t;
  debugfail(__LINE__, __FILE__);  // every player is on some team
}

void TeamAssignments::SetPlayerTeamNumber(int32_t player, int32_t team) {
  if (!InRange(player) || !InRange(team)) {
    WriteErrLog("Team number %d for player %d refused\r\n", team, player);
    return;
  }
  const uint32_t bit = 1u << player;
  mTeams[GetPlayerTeamNumber(player)] &= ~bit;
  mTeams[team] |= bit;
}

int32_t TeamAssignments::GetUnusedTeamNumber() const {
  // Only the bits of players 0 to 7 count: team 0 starts with every bit
  // set, and the bits above the players never leave it.
  for (int32_t t = 0; t < kTeams; ++t)
    if ((mTeams[t] & kPlayerBits) == 0) return t;
  // Scripts ask too, after spreading the players over every team.
  return -1;
}
