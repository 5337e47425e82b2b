/*
 * Changes how many frames commands wait and how they are bundled while a network game runs. The
 * host derives a new delay and factor from reported times and sends them as a message; decoding it
 * leads to AlterExecutionDelay, which checks the values and only notes them as pending.
 * TransitionSteps then carries out the change over several calls, using bundleHold, processStall
 * and lowering as its countdowns.
 */
#include "gs_delaymessage.h"

#include "gs_messagemanager.h"
#include "zverror.h"

void SendExecutionAdjustmentMessgae(int32_t prevDelay, int32_t newDelay, int32_t prevFactor, int32_t newFactor) {
  GSMessageManager::Instance()->SendMessage(new ExecutionAdjustmentMessage(prevDelay, newDelay, prevFactor, newFactor));
}

void GSMessageManager::DecodeExecutionAdjustmentMessage(UseCountedHandle<Message> message) {
  auto* adjust = dynamic_cast<ExecutionAdjustmentMessage*>(&*message);
  // A message of another type is ignored.
  if (!adjust) return;
  AlterExecutionDelay(adjust->GetPrevExecutionDelay(), adjust->GetNewExecutionDelay(), adjust->GetPrevBundleFactor(),
                      adjust->GetNewBundleFactor());
}

void GSMessageManager::AlterExecutionDelay(int32_t prevDelay, int32_t newDelay, int32_t prevFactor,
                                           int32_t newFactor) {
  // A command from outside whose view of the timing is not ours (sent
  // before an earlier adjustment took effect) cannot be applied the same
  // way everywhere; dropping it leaves every machine as it was.
  if (prevDelay != executionDelay || prevFactor != bundleFactor) {
    WriteErrLog("Execution adjustment from %d/%d dropped: the delay is %d, the bundle factor %d\r\n",
                static_cast<int>(prevDelay), static_cast<int>(prevFactor), static_cast<int>(executionDelay),
                static_cast<int>(bundleFactor));
    return;
  }
  // A delay or factor below 1 would run commands in the frame they are
  // sent in, or divide the extra wait by nothing.
  if (newDelay < 1 || newFactor < 1 || newFactor > maxBundleFactor || newDelay > 2 * maxBundleFactor) {
    WriteErrLog("Execution adjustment to %d/%d dropped\r\n", static_cast<int>(newDelay), static_cast<int>(newFactor));
    return;
  }
  WriteErrLog("Execution Delay being adjusted from %d to %d\r\n", static_cast<int>(prevDelay),
              static_cast<int>(newDelay));
  WriteErrLog("BundleFactor being adjusted from %d to %d\r\n", static_cast<int>(prevFactor),
              static_cast<int>(newFactor));
  extraWait = 0;
  pendingExecutionDelay = newDelay;
  pendingBundleFactor = newFactor;
  // The delay in force is untouched until TransitionSteps sees this flag.
  adjustmentPending = 1;
}

void GSMessageManager::InitializeExecutionAdjustment() {
  // Positive when the delay grows, negative when it shrinks; TransitionSteps uses the sign of the
  // hold to tell the two cases apart.
  executionDelayDifference = pendingExecutionDelay - executionDelay;
  if (executionDelayDifference < 0) {
    flushRequest = 1;
    // The old delay stays in force for now: the next call turns this into a negative hold, and the
    // switch comes when that has counted up to 0.
    lowering = 1;
  } else if (executionDelayDifference > 0) {
    flushRequest = 1;
    // The bundles already opened under the old delay are still due; the
    // gap after them opens this many frames from now.
    bundleHold = executionDelay;
    executionDelay = pendingExecutionDelay;
    bundleFactor = pendingBundleFactor;
  }
}

void GSMessageManager::TransitionSteps() {
  if (bundleHold > 0 && --bundleHold == 0) {
    // The extra 1 is used up further down in this same call. Going from 4 to 6, the hold runs for
    // 4 calls, the stall is set to 3 and leaves here as 2, the difference.
    processStall = executionDelayDifference + 1;
    flushRequest = 1;
  }
  if (bundleHold < 0 && ++bundleHold == 0) {
    executionDelay = pendingExecutionDelay;
    bundleFactor = pendingBundleFactor;
    flushRequest = 1;
  }
  if (processStall > 0) --processStall;
  // Placed after the countdowns so that a new hold is not shortened in the call that sets it. From
  // 6 to 4 it becomes -2, and the second call after this one switches.
  if (lowering) {
    bundleHold = executionDelayDifference;
    lowering = 0;
  }
  // Last, so that lowering set in here waits for the next call.
  if (adjustmentPending) {
    InitializeExecutionAdjustment();
    adjustmentPending = 0;
  }
}

void GSMessageManager::CalculateExecutionAdjustment(int32_t& newDelay, int32_t& newFactor) {
  uint32_t minTime = GetMinimumFrameTime();
  for (uint32_t player : playerList) {
    if (player == localID) continue;
    const uint32_t reported = playerFrameTimes[player];
    // A report of 0 counts as none; otherwise it would pull the minimum down to 0.
    if (reported != 0 && reported < minTime) minTime = reported;
  }
  const uint32_t tpf = static_cast<uint32_t>(timePerFrame);
  const uint32_t estimate = static_cast<uint32_t>(latency);
  if (minTime < tpf) minTime = tpf;
  // Applied after the lower bound, so the latency wins if it is below the frame time. A latency of
  // 200 with a minTime of 50 gives factor 4 and delay 8, if maxBundleFactor allows it.
  if (minTime > estimate) minTime = estimate;
  WriteErrLog("CalculateExecutionAdjustment: minTime is %u\r\n", minTime);
  // A latency of 0 leaves nothing to divide by: the smallest factor.
  int64_t factor = minTime ? estimate / minTime : 1;
  if (factor <= 0) factor = 1;
  if (factor > maxBundleFactor) factor = maxBundleFactor;
  newFactor = static_cast<int32_t>(factor);
  // At most 2 * maxBundleFactor, the largest delay AlterExecutionDelay accepts.
  newDelay = 2 * newFactor;
}

void GSMessageManager::HostExecutionSteps() {
  if (!networkGame || frameNum == 0 || gNoRecorder == 0 || !host) return;
  const int32_t n = framesPerExecutionAdjustment;
  // Falls 50 frames ahead of an adjustment: with n = 200 at frame 150 for 200, and at frame 10 for
  // the early one at 60.
  if (n > 0 && ((frameNum + 50) % n == 0 || frameNum == 10)) PingOtherPlayers();
  if (frameNum == 60 || (n > 0 && frameNum % n == 0)) {
    int32_t largest = 0;
    for (uint32_t player : playerList) {
      if (player == localID) continue;
      const int32_t t = reportedTimes[player];
      if (t > largest) largest = t;
    }
    // The slowest player decides, held between one frame's time and 1000.
    if (largest < timePerFrame) largest = timePerFrame;
    if (largest > 1000) largest = 1000;
    latency = largest;
    int32_t newDelay = 0, newFactor = 0;
    CalculateExecutionAdjustment(newDelay, newFactor);
    // A difference of 1 is not worth a transition: 7 to 8 sends nothing, 8 to 10 does.
    if (newDelay - executionDelay > 1 || executionDelay - newDelay > 1)
      SendMessage(new ExecutionAdjustmentMessage(executionDelay, newDelay, bundleFactor, newFactor));
  }
}

void GSMessageManager::PingOtherPlayers() {}
