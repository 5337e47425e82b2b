#pragma once
// The data of the current game as a network game would share it. There is
// no network transport, so every game is a single-player game; what the
// rest of the game takes from here is the random seed (game start, script
// random numbers, name generators) and the number of players.
//
// For now this holds only those two values: the player count (1) and the
// seed, taken from the millisecond clock when the object is made. Tests
// fix the seed with SetRandomSeed. The table of player slots, the chat and
// the game options come with the message manager's side of the game.
//
// A process-wide singleton made on first use and deleted by DeleteInstance
// (shut-down, tests). Game logic thread only.

#include <cstdint>

class GSNetworkData {
 public:
  static GSNetworkData* Instance();
  static void DeleteInstance();

  GSNetworkData(const GSNetworkData&) = delete;
  GSNetworkData& operator=(const GSNetworkData&) = delete;

  int32_t GetPlayerCount() const { return mPlayerCount; }
  // The game's set-up (and tests) name how many players take part.
  void SetPlayerCount(int32_t count) { mPlayerCount = count; }
  uint32_t GetRandomSeed() const { return mRandomSeed; }
  void SetRandomSeed(uint32_t seed) { mRandomSeed = seed; }

 private:
  GSNetworkData();
  ~GSNetworkData() = default;

  uint32_t mRandomSeed;
  int32_t mPlayerCount = 1;
};
