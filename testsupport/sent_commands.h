#pragma once
// What the command senders hand the message manager, for tests of the code
// that sends them (panels, cursor modes): SentCommands installs, for its
// lifetime, a game message manager that keeps every message instead of
// bundling it, also as the engine's published manager, so the engine's
// senders (player resources, attribute deltas) land there too. Nothing
// runs: a kept command never executes. The previous managers come back
// at the end (a game manager that was made lazily is made again when
// next asked for).

#include <cstdint>
#include <vector>

#include "gs_messagemanager.h"
#include "message.h"
#include "messagebundle.h"

// One command as a sender handed it over: its message type, the payload
// its serialized form carries, and the message itself for a test that
// knows its class.
struct GSSentCommand {
  int32_t type;
  std::vector<uint8_t> payload;
  UseCountedHandle<Message> message;
};

class GSRecordingMessageManager : public GSMessageManager {
 public:
  GSRecordingMessageManager() {
    // The frameless form (a pause's end) needs a bundle before any frame.
    framelessBundle = UseCountedHandle<MessageBundle>(new MessageBundle(0, 0, 0));
  }
  void BundleMessage(UseCountedHandle<Message> message) override { mKept.push_back(message); }
  void BundleOBMessage(UseCountedHandle<Message> message) override { mKept.push_back(message); }

  // Every command in send order; frameless ones after the others.
  std::vector<GSSentCommand> Commands() {
    std::vector<UseCountedHandle<Message>> all = mKept;
    for (int32_t i = 0; i < framelessBundle->GetMessageCount(); ++i) all.push_back(framelessBundle->GetIndexed(i));
    std::vector<GSSentCommand> out;
    for (UseCountedHandle<Message>& m : all) {
      GSSentCommand c{m->GetMessageTypeID(), {}, m};
      if (MessageSerialBlock* block = m->Serialize()) {
        if (block->data != nullptr && block->length > 0) c.payload.assign(block->data, block->data + block->length);
        m->DeleteSerialBlock(block);
      }
      out.push_back(std::move(c));
    }
    return out;
  }
  // The types of Commands, in the same order.
  std::vector<int32_t> Types() {
    std::vector<int32_t> types;
    for (const GSSentCommand& c : Commands()) types.push_back(c.type);
    return types;
  }
  void Clear() {
    mKept.clear();
    framelessBundle->ClearMessageList();
  }

 private:
  std::vector<UseCountedHandle<Message>> mKept;
};

class SentCommands {
 public:
  SentCommands() : mSavedEngine(gpMessageManagerInstance) {
    mEngineWasGame = dynamic_cast<GSMessageManager*>(mSavedEngine) != nullptr;
    mManager = new GSRecordingMessageManager;
    GSMessageManager::SetInstance(mManager);  // deletes a game manager made before
    gpMessageManagerInstance = mManager;
  }
  ~SentCommands() {
    GSMessageManager::DeleteInstance();
    gpMessageManagerInstance = mEngineWasGame ? nullptr : mSavedEngine;
  }
  SentCommands(const SentCommands&) = delete;
  SentCommands& operator=(const SentCommands&) = delete;

  GSRecordingMessageManager* operator->() const { return mManager; }
  GSRecordingMessageManager& Manager() const { return *mManager; }

 private:
  MessageManager* mSavedEngine;
  bool mEngineWasGame = false;
  GSRecordingMessageManager* mManager = nullptr;
};
