#pragma once
// What a game-over call did for a player, for the tests of its callers
// (scripts, cheat codes): for its lifetime the level is the game's client
// level with the player as the local one and the game at play, so that
// GameOver for that player reaches the end-of-game sequence. At the end the
// sequence goes and a fresh game controller keeping notices takes over.

#include <cstdint>
#include <string>

#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "gs_interfaceservices.h"

class GameOverProbe {
 public:
  GameOverProbe(GE_Level* level, int32_t player) : mPlayer(player) {
    if (gpRuntimeData == nullptr) {
      GE_RuntimeData::SetInstance(new GE_RuntimeData());
      mOwnsRuntime = true;
    }
    mSavedClient = gpRuntimeData->GetClientLevel();
    mSavedLocal = GameController::Instance()->GetLocalPlayerNum();
    gpRuntimeData->SetClientLevel(level);
    Watch(player);
    EndGameSequence::DeleteInstance();
    Play(GameController::STATE_SETUP_MENUS);
  }
  ~GameOverProbe() {
    EndGameSequence::DeleteInstance();
    // A fresh controller out of play, with the test's local player,
    // strings and player stand-in.
    GameController* before = GameController::Instance();
    auto* after = new GameController();
    after->ResetStandIn();
    after->mStrings = before->mStrings;
    after->mLocalPlayer = before->mLocalPlayer;
    GameController::SetInstance(after);
    if (mSavedLocal >= 0) after->SetLocalPlayer(mSavedLocal);
    if (mOwnsRuntime) {
      GE_RuntimeData::DeleteInstance();
    } else {
      gpRuntimeData->SetClientLevel(mSavedClient);
    }
  }
  GameOverProbe(const GameOverProbe&) = delete;
  GameOverProbe& operator=(const GameOverProbe&) = delete;

  // Watches another player from now on.
  void Watch(int32_t player) {
    mPlayer = player;
    if (gpRuntimeData->GetClientLevel()->GetPlayer(player) == nullptr)
      gpRuntimeData->GetClientLevel()->CreatePlayer(player);
    GameController::Instance()->SetLocalPlayer(player);
  }

  // "GameOver <player> <won 1|0> <x> <y>" for the end the game was asked
  // for since the last call, "" for none; the game plays again afterwards.
  std::string Take() {
    GameController* game = GameController::Instance();
    if (game->GetPendingGameState() != GameController::STATE_GAME_OVER) return "";
    const EndGameSequence* s = EndGameSequence::Instance();
    const std::string outcome = "GameOver " + std::to_string(mPlayer) + " " + (s->GetWon() ? "1" : "0") + " " +
                                std::to_string(s->GetPosition().x) + " " + std::to_string(s->GetPosition().y);
    EndGameSequence::DeleteInstance();
    game->EnterPendingState();
    Play(GameController::STATE_SETUP_MENUS);
    return outcome;
  }

 private:
  // From the state given (reachable from the current one) to play.
  static void Play(GameController::GAME_STATE from) {
    GameController* game = GameController::Instance();
    for (auto s : {from, GameController::STATE_STARTING, GameController::STATE_PLAYING}) {
      game->SetGameState(s);
      game->EnterPendingState();
    }
  }

  int32_t mPlayer;
  bool mOwnsRuntime = false;
  GE_Level* mSavedClient = nullptr;
  int32_t mSavedLocal = -1;
};
