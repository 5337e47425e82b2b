// Teams: the start layout, moves between teams, and numbers outside 0 to 7.

#include "gsteamassignments.h"

#include <gtest/gtest.h>

#include <string>

#include "log_capture.h"

namespace {

// The team of every player 0 to 7 as digits, read through IsPlayerOnTeam
// alone, with '+' where a player sits on more than one team and '-' on none.
std::string Layout(const TeamAssignments& t) {
  std::string s;
  for (int p = 0; p < 8; ++p) {
    char c = '-';
    for (int team = 0; team < 8; ++team)
      if (t.IsPlayerOnTeam(p, team)) c = c == '-' ? static_cast<char>('0' + team) : '+';
    s += c;
  }
  return s;
}

TEST(TeamAssignments, NewRecordPutsTheMonstersAlone) {
  TeamAssignments t;
  EXPECT_EQ(Layout(t), "00000001");
  EXPECT_EQ(t.GetPlayerTeamNumber(7), 1);
  EXPECT_EQ(t.GetUnusedTeamNumber(), 2);
}

TEST(TeamAssignments, MovesKeepOneTeamPerPlayerAndFreeEmptiedTeams) {
  TeamAssignments t;
  t.SetPlayerTeamNumber(3, 0);  // its own team: nothing changes
  EXPECT_EQ(Layout(t), "00000001");

  t.SetPlayerTeamNumber(2, 5);
  t.SetPlayerTeamNumber(4, 5);
  EXPECT_EQ(Layout(t), "00505001");
  EXPECT_EQ(t.GetPlayerTeamNumber(4), 5);
  EXPECT_EQ(t.GetUnusedTeamNumber(), 2);

  // Emptying team 1 frees the lowest number again.
  t.SetPlayerTeamNumber(7, 5);
  EXPECT_EQ(Layout(t), "00505005");
  EXPECT_EQ(t.GetUnusedTeamNumber(), 1);
}

TEST(TeamAssignments, NumbersOutsideTheEightAreRefused) {
  TeamAssignments t;
  LogCapture log;
  const struct {
    int32_t player, team;
  } refused[] = {{0, 8}, {8, 1}, {-1, 1}, {2, -1}, {31, 0}, {0, 32}};
  for (const auto& c : refused) {
    t.SetPlayerTeamNumber(c.player, c.team);
    EXPECT_FALSE(t.IsPlayerOnTeam(c.player, c.team)) << c.player << " " << c.team;
  }
  EXPECT_EQ(Layout(t), "00000001");
  EXPECT_NE(log.Text().find("Team number 8 for player 0 refused"), std::string::npos) << log.Text();

  // Ownerless units have player -1: no team, and no one's ally.
  EXPECT_EQ(t.GetPlayerTeamNumber(-1), -1);
  EXPECT_EQ(t.GetPlayerTeamNumber(8), -1);
  EXPECT_FALSE(t.IsPlayerOnTeam(-1, 0));
  EXPECT_FALSE(t.IsPlayerOnTeam(8, 0));  // team 0's mask starts with every bit set
}

// Only players 0 to 7 make a team used (team 0 keeps the bits above them
// for good), and eight full teams answer -1 instead of stopping: scripts
// ask for a new team whatever the teams are.
TEST(TeamAssignments, TheUnusedTeamCountsOnlyThePlayers) {
  const struct {
    const char* what;
    int32_t teams[8];  // per player
    int32_t unused;
  } cases[] = {
      {"every player a team of its own", {0, 1, 2, 3, 4, 5, 6, 7}, -1},
      {"team 0 left by every player", {1, 2, 3, 4, 5, 6, 7, 7}, 0},
      {"all on team 3", {3, 3, 3, 3, 3, 3, 3, 3}, 0},
      {"all but team 5 used", {0, 1, 2, 3, 4, 6, 7, 7}, 5},
  };
  for (const auto& c : cases) {
    TeamAssignments t;
    for (int32_t p = 0; p < 8; ++p) t.SetPlayerTeamNumber(p, c.teams[p]);
    EXPECT_EQ(t.GetUnusedTeamNumber(), c.unused) << c.what;
  }
}

}  // namespace
