// Writes binary seeds for fuzz_playerrecords: a selector byte (0 player,
// 1 statistics, 2 advisor check), then a record written by the objects
// themselves.
#include <cstdio>
#include <string>

#include "advisorchecks.h"
#include "bstream.h"
#include "game_level.h"
#include "gs_player.h"
#include "gs_playerstat.h"
#include "seed_selected.h"
#include "zvfourcc.h"

// Fills one player and writes it whole, then its statistics and one advisor check alone, so the
// smaller seeds carry the same values as the player's record. The changes must therefore come
// before the first write.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  GS_Level level;
  level.GetTeamAssignments()->SetPlayerTeamNumber(1, 4);
  GS_Player player;
  // The index matches the player number given team 4 above, in the level that is handed to
  // Serialize.
  player.SetIndex(1);
  player.AddToDead(ZVString("Alda"), ZVMakeID("HVW1"), 3);
  player.GetStats().goldEarned = 900;
  player.GetStats().bestHeroName = ZVString("Brom");
  player.GetStats().BuildingBuilt(100, ZVMakeID("ABc2"));
  player.GetStats().HeroRecruited(50, ZVMakeID("AVh1"));
  player.ElvesCheck().SetDisabled();
  player.DwarvesCheck().SetTimeout(400);
  WriteSelectedSeed(folder + "/player.bin", '\0', [&](obstream& out) { player.Serialize(&level, out); });
  WriteSelectedSeed(folder + "/stats.bin", '\1', [&](obstream& out) { player.GetStats().Serialize(out); });
  // This is the check with the timeout of 400; the disabled one is not written on its own.
  WriteSelectedSeed(folder + "/check.bin", '\2', [&](obstream& out) { player.DwarvesCheck().Serialize(out); });
  return 0;
}
