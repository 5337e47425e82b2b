#pragma once
// ExecutionAdjustmentMessage (type 1011): the command that changes the
// execution delay and the bundle factor. Lock-stepped like every command,
// so every machine switches on the same frame; the manager's transition
// steps (GSMessageManager::AlterExecutionDelay and what EndFrame runs)
// keep the stream of bundles without gaps or overlaps meanwhile.
//
// Payload, 16 bytes of big-endian words: previous delay, new delay,
// previous bundle factor, new bundle factor. The message owns its block.

#include <cstdint>

#include "fixedsizemessage.h"

class ExecutionAdjustmentMessage : public FixedSizeMessage {
 public:
  static constexpr int32_t kTypeID = 1011;
  static constexpr int32_t kPayloadSize = 16;

  ExecutionAdjustmentMessage() : FixedSizeMessage(kTypeID, kPayloadSize) {}
  ExecutionAdjustmentMessage(int32_t prevDelay, int32_t newDelay, int32_t prevFactor, int32_t newFactor)
      : FixedSizeMessage(kTypeID, kPayloadSize),
        mPrevDelay(prevDelay),
        mNewDelay(newDelay),
        mPrevFactor(prevFactor),
        mNewFactor(newFactor) {}

  int32_t GetPrevExecutionDelay() const { return mPrevDelay; }
  int32_t GetNewExecutionDelay() const { return mNewDelay; }
  int32_t GetPrevBundleFactor() const { return mPrevFactor; }
  int32_t GetNewBundleFactor() const { return mNewFactor; }

 private:
  void Words(PayloadWords& w) override { w(mPrevDelay)(mNewDelay)(mPrevFactor)(mNewFactor); }

  int32_t mPrevDelay = 0;
  int32_t mNewDelay = 0;
  int32_t mPrevFactor = 0;
  int32_t mNewFactor = 0;
};

// Sends the adjustment through the game's manager: it runs on every machine
// in the frame the current bundle is due.
void SendExecutionAdjustmentMessgae(int32_t prevDelay, int32_t newDelay, int32_t prevFactor, int32_t newFactor);
