#pragma once
// CommandProbe: a game command of any type whose payload is the given
// big-endian words, for the tests of the manager's dispatch, pending query
// and pause poll while the command kinds themselves are written elsewhere.
// ProbeWords: the bytes of such a payload.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "message.h"
#include "zvendian.h"

inline std::vector<uint8_t> ProbeWords(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> out(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) ZVPutBE32(out.data() + 4 * i, words[i]);
  return out;
}

class CommandProbe : public Message {
 public:
  CommandProbe(int32_t type, const std::vector<uint32_t>& words) : mType(type), mBytes(ProbeWords(words)) {}

  MessageSerialBlock* Serialize() override {
    mBlock.data = mBytes.data();
    mBlock.length = static_cast<int32_t>(mBytes.size());
    mBlock.type = static_cast<uint16_t>(mType);
    return &mBlock;
  }
  void DeleteSerialBlock(MessageSerialBlock*) override {}
  int32_t Unserialize(MessageSerialBlock* block) override {
    mBytes.assign(block->data, block->data + block->length);
    return 0;
  }
  int32_t GetMessageTypeID() override { return mType; }

 private:
  int32_t mType;
  std::vector<uint8_t> mBytes;
  MessageSerialBlock mBlock;  // a view over mBytes, never owning
};

#include "gamecontroller.h"
#include "gs_messagemanager.h"

// A game manager of its own (not the singleton) whose engine values a test
// may set and read, driven frame by frame in the frame loop's order.
class GSManagerProbe : public GSMessageManager {
 public:
  using MessageManager::FindQueue;
  using GSMessageManager::HostExecutionSteps;
  using GSMessageManager::TransitionSteps;

  void SetNetworkedHost(std::vector<uint32_t> players, std::map<uint32_t, int32_t> times) {
    networkGame = 1;
    host = 1;
    playerList = std::move(players);
    reportedTimes = std::move(times);
  }
  int32_t Stall() const { return processStall; }
  int32_t Hold() const { return bundleHold; }
  MessageBundle& FrameBundle() { return *frameBundle; }
  void SetActingPlayer(uint32_t player) { actingPlayerID = player; }
};

// One frame as the frame loop runs it, without waiting for bundles: the
// controller enters its pending state and the paused flag follows it.
inline void RunGameFrame(GSMessageManager& m, int32_t frame, const std::function<void()>& sends = [] {}) {
  GameController* c = GameController::Instance();
  c->EnterPendingState();
  const bool paused = c->GetGameState() == GameController::STATE_PAUSED;
  m.SetGamePaused(paused ? 1 : 0);
  m.BeginFrame(frame);
  m.ProcessOBBundles();
  sends();
  if (!paused) m.ProcessBundles();
  m.EndFrame(false, 0);
  if (paused) m.PollForEndPause();
  m.SendBundles();
}

// A fresh game controller in the playing state.
inline GameController* PlayingController() {
  GameController::SetInstance(new GameController);
  GameController* c = GameController::Instance();
  for (auto s : {GameController::STATE_SETUP_MENUS, GameController::STATE_STARTING, GameController::STATE_PLAYING}) {
    c->SetGameState(s);
    c->EnterPendingState();
  }
  return c;
}
