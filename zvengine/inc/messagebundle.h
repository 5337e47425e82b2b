#pragma once
// MessageBundle: the commands of one player for one lock-step frame, itself
// a message (type 10) shared through UseCountedHandle like the messages it
// holds. The bundle owns its list; the messages are shared with whoever
// else holds a handle. Game thread only.
//
// Serialized form (what a transport would carry and the recorder keeps):
// one buffer of 32-bit words, every word big-endian, written and read byte
// by byte on every host:
//   0  playerID   4  frameNum   8  fOB (1 out-of-band)   12  message count
//   16 one record per message, first added first:
//        length L, type (the 16-bit type zero-extended), L payload bytes.
// An empty bundle is exactly 16 bytes.
//
// Reading trusts nothing: a block shorter than 16 bytes, a count above the
// records present, a record running past the end or a record whose kind
// refuses its payload refuses the whole bundle; a record of a type no
// kind builds is skipped by its length and logged.

#include <cstdint>

#include "message.h"

class ZVString;

class MessageBundle : public CompoundMessage {
 public:
  static constexpr int32_t kTypeID = 10;
  static constexpr int32_t kHeaderSize = 16;
  static constexpr int32_t kRecordHeaderSize = 8;

  MessageBundle() = default;
  MessageBundle(uint32_t playerID, int32_t frameNum, int32_t fOB)
      : mPlayerID(playerID), mFrameNum(frameNum), mOB(fOB) {}
  // Copies share the messages and have lists of their own.
  MessageBundle(const MessageBundle& other) : CompoundMessage(other) { CopyFields(other); }
  MessageBundle& operator=(const MessageBundle& other) {
    if (&other != this) Copy(other);
    return *this;
  }
  void Copy(const MessageBundle& other) {
    CopyFields(other);
    CompoundMessage::Copy(other);
  }

  void SetPlayerID(uint32_t id) { mPlayerID = id; }
  uint32_t GetPlayerID() const { return mPlayerID; }
  void SetFrameNum(int32_t frame) { mFrameNum = frame; }
  int32_t GetFrameNum() const { return mFrameNum; }
  void SetOB(int32_t ob) { mOB = ob; }
  int32_t GetOB() const { return mOB; }

  // The serialized form (type 10, owning its buffer), or null when the
  // memory for it cannot be had. A message that gives no form is left out
  // and not counted, with a log line.
  MessageSerialBlock* Serialize() override;
  void DeleteSerialBlock(MessageSerialBlock* block) override;
  // Appends the messages of a serialized form to the list, after any held
  // already. 0 when read; nonzero when the block was refused, and then
  // nothing is appended. The block's bytes need only outlive the call.
  int32_t Unserialize(MessageSerialBlock* block) override;
  int32_t GetMessageTypeID() override { return kTypeID; }
  // Appends the bundle to the recorder file (which the game side's header
  // record created) as a 32-bit big-endian length and the serialized form;
  // nothing while recording is off or the published manager replays. The
  // file is opened and closed for each record, so every bundle queued is
  // on disk at once. A file that cannot be opened or a bundle that cannot
  // be serialized ends the recording with a log line.
  virtual void RecordBundle(const ZVString& fileName);

  // The three fields and the types of the messages, last added first, to
  // the error log; the bundle keeps its messages.
  void LogBundle();

 private:
  void CopyFields(const MessageBundle& other) {
    mPlayerID = other.mPlayerID;
    mFrameNum = other.mFrameNum;
    mOB = other.mOB;
  }

  uint32_t mPlayerID = 0;
  int32_t mFrameNum = 0;  // 0 for a frameless bundle
  int32_t mOB = 0;
};

// A timing line to the error log: the frame, the reference number, the
// millisecond tick and the time since the previous call (the whole tick on
// the first).
void ElapseLog(int32_t frame, int32_t refNum);
