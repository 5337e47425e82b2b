#pragma once
// Shared by the recorder's fuzz target and its seed writer: the small level
// the recorded commands act on (bare units 1 to 4, players 0 and 1), and
// the manager that records or replays on it.

#include <cstdint>
#include <vector>

#include "ge_level.h"
#include "levelblock_fuzz_common.h"
#include "msgtest_fixture.h"

struct RecorderWorld {
  GE_Level level{16 * 16, 16 * 16, 0, nullptr};
  std::vector<GenUnit*> units;
  TestMessageManager manager{1, {1}, 1};

  RecorderWorld() {
    level.InitObjectLists();
    units = AttachBareUnits(level, 4);
    level.CreatePlayer(0);
    level.CreatePlayer(1);
    manager.SetLevel(&level);
  }
};
