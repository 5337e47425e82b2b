#pragma once
// A two-player game for the command tests: player 0 is the local and so
// the acting player, player 1 the other side, each with kStartGold. The
// level is the client level and the level of a manager of the test's own,
// whose decoders the commands reach as another machine receives them
// (the payload read into an empty message). Sounds are recorded, not
// played. What the game reports to the local player reaches a FeedRecorder.
// A test adds its scripts through Scripts().

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "feed_recorder.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_soundmanager.h"
#include "gs_commandprobe.h"
#include "gs_player.h"
#include "gs_seamlog.h"
#include "gslevel_fixture.h"

// Keeps every sound played; plays nothing.
class CmdSoundRecorder : public GE_SoundManager {
 public:
  struct Played {
    uint32_t sound;
    uint32_t phase;
    bool positioned;
    bool local;
  };
  GE_Sound* Play(uint32_t sound, uint32_t phase, bool, gmVector3* position, bool local) override {
    played.push_back({sound, phase, position != nullptr, local});
    return nullptr;
  }
  std::vector<Played> played;
};

class TwoPlayerCommandTest : public GSLevelTest {
 protected:
  static constexpr int32_t kStartGold = 1000;

  // Constants and scripts appended to the level's source.
  virtual std::string Scripts() const { return ""; }
  std::string LevelSource() const override { return std::string(kLevelSource) + Scripts(); }

  void SetUp() override {
    GSLevelTest::SetUp();
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    GameController::Instance()->SetLocalPlayer(0);
    for (int32_t i = 0; i < 2; ++i) {
      players[i] = static_cast<GS_Player*>(level->CreatePlayer(i));
      players[i]->Earn(ATTRIB_TotalGold, kStartGold);
    }
    manager.SetLevel(level.get());
    sounds = new CmdSoundRecorder;
    GE_SoundManager::SetInstance(sounds);
    GameController::Instance()->ResetStandIn();
    feed = std::make_unique<FeedRecorder>(0);
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    feed.reset();
    GE_SoundManager::SetInstance(nullptr);
    manager.SetLevel(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
  }

  // The command as the other machines execute it.
  template <class Kind>
  void Receive(Kind&& sent) {
    using Plain = std::remove_reference_t<Kind>;
    auto* received = new Plain;
    MessageSerialBlock* block = sent.Serialize();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(received->Unserialize(block), 0);
    sent.DeleteSerialBlock(block);
    manager.DecodeGSMessage(UseCountedHandle<Message>(received));
  }

  int32_t Gold(int32_t player) { return players[player]->Balance(ATTRIB_TotalGold); }
  void SetGold(int32_t player, int32_t gold) {
    const int32_t now = Gold(player);
    if (now > gold) players[player]->Spend(ATTRIB_TotalGold, now - gold);
    if (now < gold) players[player]->Earn(ATTRIB_TotalGold, gold - now);
  }
  static bool Logged(const std::string& entry) {
    const auto& log = GS_SeamCallLog();
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  static std::vector<GSObjectChange>& Changes() { return GameController::Instance()->mChanges; }

  GS_Player* players[2] = {nullptr, nullptr};
  GSManagerProbe manager;
  std::unique_ptr<FeedRecorder> feed;  // player 0 hears
  CmdSoundRecorder* sounds = nullptr;  // owned by the sound manager slot
};
