#pragma once
// The game level's world with the advisor's script constants, a sound
// manager that records what is played, and player 0 as the local player.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advisorchecks.h"
#include "builddependencies.h"
#include "ge_soundmanager.h"
#include "gs_player.h"
#include "gslevel_fixture.h"

// Periods 100, 150, 200, 250; the low-treasury warning under 500 gold.
inline const char* const kAdvisorSource =
    "const #advisor_timeout_low_treasury = 100\n"
    "const #advisor_trigger_amount_low_treasury = 500\n"
    "const #advisor_timeout_need_heroes = 150\n"
    "const #advisor_timeout_elves_available = 200\n"
    "const #advisor_timeout_dwarves_available = 250\n";

// Keeps every PlayLocal with the tick it came at; plays nothing.
class RecordingSoundManager : public GE_SoundManager {
 public:
  struct Played {
    uint32_t sound;
    uint32_t phase;
    bool keep;
    bool positioned;
    uint32_t tick;
  };
  GE_Sound* PlayLocal(uint32_t sound, uint32_t phase, bool keep, gmVector3* position) override {
    played.push_back({sound, phase, keep, position != nullptr, gGameSyncTick});
    return nullptr;
  }
  // The ticks at which the sound was played.
  std::vector<uint32_t> TicksOf(uint32_t sound) const {
    std::vector<uint32_t> ticks;
    for (const Played& p : played)
      if (p.sound == sound) ticks.push_back(p.tick);
    return ticks;
  }
  std::vector<Played> played;
};

class AdvisorTest : public GSLevelTest {
 protected:
  std::string LevelSource() const override { return std::string(kLevelSource) + kAdvisorSource; }
  void SetUp() override {
    GSLevelTest::SetUp();
    sounds = new RecordingSoundManager;
    GE_SoundManager::SetInstance(sounds);
    local = static_cast<GS_Player*>(level->CreatePlayer(0));
    GameController::Instance()->mLocalPlayer = local;
  }
  void TearDown() override {
    GE_SoundManager::SetInstance(nullptr);
    BuildDependencies_DeleteTable();  // the building checks loaded it
    GSLevelTest::TearDown();
  }
  // One frame as the game shell drives it.
  void Frame() {
    gGameSyncTick += 50;
    level->PeriodicHPDelta();
    local->CheckAdvisors();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  RecordingSoundManager* sounds = nullptr;  // owned by the sound manager slot
  GS_Player* local = nullptr;
};
