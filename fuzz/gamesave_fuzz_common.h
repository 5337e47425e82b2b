#pragma once
// The saved game's fuzz target and its seed writer share this: the first
// byte picks the block (0 to 3 the game data block of version 1, 2, 3 or
// 5, 4 the name generators' block); the rest is the block's body, which
// the target puts behind a header of that version.

#include <cstdint>
#include <memory>

#include "game_level.h"
#include "ge_musicmanager.h"
#include "gs_player.h"

inline constexpr int32_t kGameSaveVersions[] = {1, 2, 3, 5};
inline constexpr int kGameSaveNameBlock = 4;
inline constexpr int kGameSaveSelectors = 5;

// Music requests go nowhere: no device is opened while fuzzing.
class GameSaveQuietMusic : public GE_MusicManager {
 public:
  void Play(int32_t, bool) override {}
};

// A fresh game level with players 0 and 7, as a saved game is read into.
inline std::unique_ptr<GS_Level> GameSaveLevel() {
  auto level = std::make_unique<GS_Level>();
  level->CreatePlayer(0);
  level->CreatePlayer(7);
  return level;
}
