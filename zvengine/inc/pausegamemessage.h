#pragma once
// PauseGameMessage (type 9): the pause command. The engine gives its
// fields no meaning and its decoder does nothing; the game fills and
// reads them (the game speed travels as the frame rate).
//
// Payload, 24 + L bytes (32-bit words): action, sender, flags, frame rate,
// frames per autosave, L, then the file name as L bytes of UTF-8 without
// a terminator. Reading refuses a name longer than the bytes after it.

#include <cstdint>

#include "message.h"
#include "zvstring.h"

// The actions; which ones mean anything is the game's affair.
enum PAUSEGAME_ACTION : int32_t {
  PAUSEGAME_BEGIN = 0,
  PAUSEGAME_END = 1,
  PAUSEGAME_END_AND_LEAVE = 4,
  PAUSEGAME_END_AND_RETURN = 5,
};

class PauseGameMessage : public Message {
 public:
  static constexpr int32_t kTypeID = 9;
  static constexpr int32_t kHeaderSize = 24;

  PauseGameMessage() = default;
  PauseGameMessage(PAUSEGAME_ACTION action, uint32_t senderID, const ZVString& filename, uint32_t flags,
                   uint32_t frameRate, uint32_t framesPerAutosave)
      : mAction(action),
        mSenderID(senderID),
        mFilename(filename),
        mFlags(flags),
        mFrameRate(frameRate),
        mFramesPerAutosave(framesPerAutosave) {}

  // A fresh block each time, freed by DeleteSerialBlock; null without memory.
  MessageSerialBlock* Serialize() override;
  void DeleteSerialBlock(MessageSerialBlock* block) override;
  int32_t Unserialize(MessageSerialBlock* block) override;
  int32_t GetMessageTypeID() override { return kTypeID; }

  PAUSEGAME_ACTION GetAction() const { return mAction; }
  uint32_t GetSenderID() const { return mSenderID; }
  ZVString GetFilename() const { return mFilename; }
  uint32_t GetFlags() const { return mFlags; }
  uint32_t GetFrameRate() const { return mFrameRate; }
  uint32_t GetFramesPerAutosave() const { return mFramesPerAutosave; }

 private:
  PAUSEGAME_ACTION mAction = PAUSEGAME_BEGIN;
  uint32_t mSenderID = 0;
  ZVString mFilename;
  uint32_t mFlags = 0;
  uint32_t mFrameRate = 0;
  uint32_t mFramesPerAutosave = 0;
};
