#include "gsteamassignments.h"

#include "zverror.h"

namespace {

bool InRange(int32_t n) { return n >= 0 && n < TeamAssignments::kTeams; }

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
  for (int32_t t = 0; t < kTeams; ++t)
    if (mTeams[t] == 0) return t;
  debugfail(__LINE__, __FILE__);
}
