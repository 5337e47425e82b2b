/*
 * Keeps the one shared message manager and runs its game from setup through frame pacing to
 * teardown. InitMessageManager copies the global settings into the instance, gives each player a
 * queue and either opens a recording for replay or starts a new one. During play, EndFrame serves
 * the interface until the frame's time is used up, then spends any extra wait that AdjustExtraWait
 * has worked out from measured waits. CleanUpMessageManager prints the statistics before it resets
 * the counters they depend on. ClearRecorder and OpenRecordingForReplay share one header layout
 * and must change together.
 */
#include "gs_messagemanager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "dialogview.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gsnetworkdata.h"
#include "memserialblock.h"
#include "zvclock.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvfilesystem.h"
#include "zvmempool.h"

// The window counts frames and the frame time is in milliseconds, so these defaults give a latency
// of 10 * 50 = 500 ms. Changes reach the manager when InitMessageManager next copies them.
int32_t gExecutionWindow = 10;
int32_t gTimePerFrame = 50;
int32_t gBundleFactor = 2;
int32_t gFramesPerChecksum = 200;
int32_t gReportIfFrameLongerThan = 200;
int32_t gTossPlayerAfter = 60000;
int32_t gFramesPerExecutionAdjustment = 500;
int32_t gMaxPendingSends = 5;
int32_t gDoChecksums = 0;
int32_t gAutosaveConfig = 0;
int32_t gFramesPerAutosave = 0;
// Running totals in milliseconds, apart from the frame number. InitMessageManager zeroes them for
// each game and DumpPerformanceStats prints them.
int32_t gTotalTime = 0;
int32_t gTimeWaiting = 0;
int32_t gHighestWait = 0;
int32_t gHighestWaitFrame = 0;
int32_t gChecksumTime = 0;
int32_t gAutosaveTime = 0;

namespace {

// Owned here: SetInstance deletes the old manager before it stores another.
GSMessageManager* sInstance = nullptr;

constexpr int32_t kRecorderHeaderVersion = 1;

// The frame-time window of CalcFloatingAverage; kept across games.
constexpr int32_t kFrameTimeSlots = 10;
int32_t sFrameTimes[kFrameTimeSlots];
bool sFrameTimesFirstUse = true;

}  // namespace

GSMessageManager* GSMessageManager::Instance() {
  if (!sInstance) sInstance = new GSMessageManager;
  return sInstance;
}

void GSMessageManager::DeleteInstance() { SetInstance(nullptr); }

void GSMessageManager::SetInstance(GSMessageManager* manager) {
  // Without this test, passing the current manager again would delete it and then keep the
  // dangling pointer.
  if (manager == sInstance) return;
  // The pointer still names the old manager while its destructor runs, so an Instance() call made
  // during cleanup does not create a second one.
  delete sInstance;
  sInstance = manager;
}

MessageManager* GS_MessageManagerInstanceCallbackProc() { return GSMessageManager::Instance(); }

GSMessageManager::GSMessageManager() : framesPerExecutionAdjustment(gFramesPerExecutionAdjustment) {
  recorderName = ZVString("recorder.rcd");
  std::snprintf(autosaveName, sizeof autosaveName, "%s", "autosave");
}

GSMessageManager::~GSMessageManager() { CleanUpMessageManager(); }

void GSMessageManager::InitMessageManager() {
  MessageManager::InitMessageManager();

  // Both come from the INI text and the command line: the product in 64
  // bits, held to 32.
  latency = static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(gExecutionWindow) * gTimePerFrame, INT32_MIN, INT32_MAX));
  executionDelay = gExecutionWindow;
  bundleFactor = gBundleFactor;
  timePerFrame = gTimePerFrame;
  // The pending values start equal to the active ones, so no adjustment is outstanding in frame 0.
  pendingExecutionDelay = gExecutionWindow;
  pendingBundleFactor = gBundleFactor;
  frameNum = 0;
  handleTraffic = 1;
  removeSelfAtEndOfFrame = 0;
  bundleHold = 0;
  processStall = 0;
  adjustmentPending = 0;
  executionDelayDifference = 0;
  lowering = 0;
  flushRequest = 0;
  extraWait = 0;
  paceLate = 0;
  shortOrLongCount = 0;
  mediumCount = 0;

  // Arms DumpPerformanceStats for one report. Ending a pause and cleaning up may both ask for it,
  // and only the first call prints.
  statsDue = true;
  gAutosaveTime = 0;
  gHighestWait = 0;
  gHighestWaitFrame = 0;
  gTotalTime = 0;
  gTimeWaiting = 0;
  gChecksumTime = 0;

  // The recording restarts at every autosave point.
  if (gNoRecorder == 0) {
    // This overrides any configured autosave interval. At 50 ms a frame, 2000 frames are 100
    // seconds.
    gAutosaveConfig = 1;
    gFramesPerAutosave = 2000;
  }

  // The fixed seed makes each run draw the same random sequence; otherwise the seed comes from the
  // network data.
  if (GplAI::GetState(GplAI::AI_PSEUDORANDOM))
    GetGplAI_Imp()->SeedRandomNumber(1);
  else if (mode != 2)
    GetGplAI_Imp()->SeedRandomNumber(static_cast<int32_t>(GSNetworkData::Instance()->GetRandomSeed()));

  startingFrameNum = frameNum;
  gamePaused = 0;

  networkGame = 0;
  localID = static_cast<uint32_t>(-1);
  // SetPlayerList replaces the placeholder ID and fills playerList, so it must run before
  // lastHeardList and the queue loop use them.
  SetPlayerList();
  lastHeardList[localID] = static_cast<int32_t>(ZVMilliTick());

  for (uint32_t player : playerList) {
    // A game started without the previous one cleaned up keeps no old queue.
    delete FindQueue(player);
    playerQueues[player] = new BundleQueue;
    lastReceivedFrame[player] = 0;
  }
  delete obQueue;
  obQueue = new BundleQueue;
  singleRecorderFileHandle = 0;
  lastReplayFrame = 0;

  // Play mode 2 is a replay. It is handled after the file handle and startingFrameNum are reset,
  // because OpenRecordingForReplay sets both.
  if (GSNetworkData::Instance()->GetPlayMode() == 2) {
    mode = 2;
    if (readMultiRecorders)
      InitMultiRecorders();
    else
      OpenRecordingForReplay();
  }

  // With nobody else to wait for, the delay drops from the configured window to one frame. The
  // latency computed above still reflects the full window.
  if (!networkGame && !readMultiRecorders) executionDelay = 1;

  // The bundles of frame 0 are recorded before the frame loop restarts the
  // file in frame 1: without a file they would find none and switch
  // recording off, and with an old one they would join another game's.
  if (gNoRecorder == 0 && mode != 2) ClearRecorder();
}

void GSMessageManager::OpenRecordingForReplay() {
  // Reads the header in the order ClearRecorder writes it: version, name, frame number. The
  // manager's fields change only once the whole header has been read, so a failure leaves the
  // handle at 0.
  MemSerialBlock block(MemSerialBlock::UNSERIALIZER);
  const int32_t handle = block.ReadFile(recorderName, -1);
  if (handle <= 0) {
    WriteErrLog("MessageManager: no recording to replay in %s\r\n", recorderName.data());
    return;
  }
  // As large as the buffer ClearRecorder writes from. The name itself is not used; it is read to
  // reach the frame number behind it.
  char name[sizeof autosaveName];
  int32_t start = 0;
  block.Open_header(kRecorderHeaderVersion);
  block.Process_c_str(name, static_cast<int32_t>(sizeof name));
  block.Process_long(start);
  block.Close_header();
  // Released before the error check, so the failing path frees the buffer too.
  if (void* bytes = block.GetMemoryBlock()) DeallocMPPtr(bytes);
  if (block.GetError() != 0) {
    WriteErrLog("MessageManager: the header of %s cannot be read\r\n", recorderName.data());
    ZVFileSystem::Instance()->Close(handle);
    return;
  }
  // The file stays open for the replay; CleanUpMessageManager closes it.
  singleRecorderFileHandle = handle;
  startingFrameNum = start;
}

void GSMessageManager::CleanUpMessageManager() {
  MessageManager::CleanUpMessageManager();
  // Must come before frameNum and networkGame are reset below, since the report divides by the
  // frame count and picks its title by the game type.
  DumpPerformanceStats();
  GSNetworkData* data = GSNetworkData::Instance();
  if (networkGame) data->ClearSimpleMenu();
  GSNetworkData::ResetInstance();

  mode = 0;
  frameNum = 0;
  GameController::Instance()->SetFrameCounter(0);
  GameController::Instance()->SetFirstFrameStartup(1);
  startingFrameNum = 0;
  gGameSyncTick = 0;

  // Both 0 and -1 stand for no open file.
  if (singleRecorderFileHandle != 0 && singleRecorderFileHandle != -1)
    ZVFileSystem::Instance()->Close(singleRecorderFileHandle);
  singleRecorderFileHandle = 0;
  CloseChecksumFile();

  for (uint32_t player : playerList) {
    auto it = playerQueues.find(player);
    if (it == playerQueues.end()) continue;
    delete it->second;  // releases the bundles
    // Erasing the entry lets cleanup run again, as it does in the destructor, without deleting a
    // queue twice.
    playerQueues.erase(it);
  }
  delete obQueue;
  obQueue = nullptr;
  networkGame = 0;
}

void GSMessageManager::BeginFrame(int32_t frame) {
  MessageManager::BeginFrame(frame);
  // Decoding an end of pause raises this flag. The display is switched off here, at the start of
  // the next frame, and the flag is lowered so the message goes out once.
  if (pauseDisplay) {
    if (gMainFrameDialogView) gMainFrameDialogView->SendItemMessage(9005, 10, 0, 0);
    pauseDisplay = 0;
  }
}

void GSMessageManager::EndFrame(bool wait, uint32_t ms) {
  // `ms` is the time the frame had used before this call. With a 50 ms target and 20 ms used,
  // about 30 ms are left to wait, less the overrun carried from the previous frame.
  const uint32_t start = ZVMilliTick();
  const uint32_t target = static_cast<uint32_t>(timePerFrame);
  if (networkGame && frameNum != 0 && gNoRecorder) HostExecutionSteps();
  if (!gamePaused) TransitionSteps();
  if (!wait) return;
  GameController* controller = GameController::Instance();
  // The interface keeps being served while the frame waits, a pass every
  // few milliseconds with a sleep between: a loop of bare passes would
  // burn a core for nothing.
  const uint32_t frameEnd = target - std::min(paceLate, target);
  // The overrun is now part of frameEnd, capped at the target so the unsigned subtraction cannot
  // wrap: a target of 50 and an overrun of 3 end this frame at 47. Clearing it keeps it from being
  // charged twice.
  paceLate = 0;
  // The time already spent counts: the frame began `ms` before `start`.
  bool served = false;
  // Unsigned tick differences stay correct when the millisecond counter wraps.
  while (ms + (ZVMilliTick() - start) < frameEnd) {
    const uint32_t passStart = ZVMilliTick();
    controller->ProcessInterface();
    const uint32_t now = ZVMilliTick();
    ZVPaceSleep(ZVPaceWait(ms + (now - start), frameEnd, now - passStart, kZVPaceEveryMs));
    // Only a frame that waited here records an overrun. One that was already too long on entry
    // leaves paceLate at 0, so slow frames are not followed by rushed ones.
    served = true;
  }
  // On a busy machine a sleep wakes a little late; the next frame makes up
  // for what this one overran, so the game keeps its speed.
  if (served) paceLate = std::min(ms + (ZVMilliTick() - start) - frameEnd, kZVPaceEveryMs);
  if (extraWait != 0) {
    const uint32_t t0 = ZVMilliTick();
    const auto budget = static_cast<uint32_t>(extraWait);
    // At least one interface pass runs, however small the extra wait is.
    do {
      const uint32_t passStart = ZVMilliTick();
      controller->ProcessInterface();
      const uint32_t now = ZVMilliTick();
      ZVPaceSleep(ZVPaceWait(now - t0, budget, now - passStart, kZVPaceEveryMs));
    } while (ZVMilliTick() - t0 < budget);
  }
}

int32_t GSMessageManager::CalcFloatingAverage(uint32_t frameTime) {
  const int32_t t = static_cast<int32_t>(frameTime);
  // The first sample fills the whole window, so the average does not climb from zero. After a
  // first 50, a sample of 150 gives (9 * 50 + 150) / 10 = 60.
  if (sFrameTimesFirstUse) {
    std::fill(sFrameTimes, sFrameTimes + kFrameTimeSlots, t);
    sFrameTimesFirstUse = false;
  } else {
    std::copy(sFrameTimes + 1, sFrameTimes + kFrameTimeSlots, sFrameTimes);
    sFrameTimes[kFrameTimeSlots - 1] = t;
  }
  // Ten 32-bit samples can exceed 32 bits, so they are summed in 64.
  int64_t sum = 0;
  for (int32_t slot : sFrameTimes) sum += slot;
  averageFrameTime = static_cast<int32_t>(sum / kFrameTimeSlots);
  return averageFrameTime;
}

void GSMessageManager::SetMinimumFrameTime(uint32_t frameTime) {
  // Zero means that nothing has been measured yet.
  if (minimumFrameTime == 0 || frameTime < minimumFrameTime) minimumFrameTime = frameTime;
}

uint32_t GSMessageManager::GetMinimumFrameTime() {
  // The answer is never below the configured pace: a measured 30 with a frame time of 50 returns
  // 50.
  return std::max(minimumFrameTime, static_cast<uint32_t>(timePerFrame));
}

void GSMessageManager::DumpPerformanceStats() {
  if (!statsDue) return;
  statsDue = false;
  // Frames count from 0; the added one also keeps the averages from dividing by zero when a game
  // ends in its first frame.
  const int32_t frames = frameNum + 1;
  const int32_t plain = gTotalTime - gAutosaveTime - gChecksumTime;
  ClearErrLog(3);
  WriteErrLog(3, networkGame != 0 ? "Network game played with the following parameters:\r\n"
                                  : "Game played with the following parameters:\r\n");
  WriteErrLog(3, "Execution Window = %d frames\r\n", static_cast<int>(executionDelay));
  WriteErrLog(3, "Time per Frame = %dms\r\n", static_cast<int>(timePerFrame));
  WriteErrLog(3, "Bundle Factor = %d bundles\r\n", static_cast<int>(gBundleFactor));
  WriteErrLog(3, "\r\nPerformance stats follow:\r\n");
  WriteErrLog(3, "Total time played=%d\r\n", static_cast<int>(gTotalTime));
  WriteErrLog(3, "Total number of frames=%d\r\n", static_cast<int>(frames));
  WriteErrLog(3, "Average time per frame=%f\r\n", static_cast<double>(gTotalTime) / frames);
  WriteErrLog(3, "Total time spent waiting for other players=%d\r\n", static_cast<int>(gTimeWaiting));
  WriteErrLog(3, "Average time spent waiting for other players=%f\r\n", static_cast<double>(gTimeWaiting) / frames);
  WriteErrLog(3, "The highest wait was %dms in frame %d\r\n", static_cast<int>(gHighestWait),
              static_cast<int>(gHighestWaitFrame));
  WriteErrLog(3, "Total time spent Checksumming=%d\r\n", static_cast<int>(gChecksumTime));
  WriteErrLog(3, "Total time spent Autosaving=%d\r\n", static_cast<int>(gAutosaveTime));
  WriteErrLog(3, "Total time played without Checksumming or autosaving=%d\r\n", static_cast<int>(plain));
  WriteErrLog(3, "Average time per frame without Checksumming or autosaving=%f\r\n",
              static_cast<double>(plain) / frames);
}

void GSMessageManager::AdjustExtraWait(int32_t waited) {
  if (waited > gHighestWait) {
    gHighestWait = waited;
    gHighestWaitFrame = frameNum;
  }
  gTimeWaiting += waited;
  // A factor below 1 (never set by the game) must not divide.
  const int32_t factor = std::max(bundleFactor, 1);
  // Only waits strictly between the bounds count as medium. With a factor of 2, the fourth medium
  // wait and those after it each add waited * waitShare / 2 to extraWait. Two short or long waits
  // in a row set it back to 0; a single one does not restart the medium count.
  if (waited > shortWaitBound && waited < longWaitBound) {
    if (++mediumCount >= 2 * factor)
      extraWait = static_cast<int32_t>(extraWait + static_cast<double>(waited) * waitShare / factor);
    shortOrLongCount = 0;
  } else if (++shortOrLongCount >= factor) {
    extraWait = 0;
    mediumCount = 0;
  }
}

void GSMessageManager::ClearRecorder() {
  MemSerialBlock block(MemSerialBlock::SERIALIZER);
  // The current frame goes into the header and becomes startingFrameNum when the recording is
  // replayed.
  int32_t frame = frameNum;
  block.Open_header(kRecorderHeaderVersion);
  block.Process_c_str(autosaveName, static_cast<int32_t>(sizeof autosaveName));
  block.Process_long(frame);
  block.Close_header();
  if (gNoRecorder != 0) return;
  if (!block.WriteFile(recorderName, MSB_FILE_REPLACE)) {
    // A recording without its header could not be replayed.
    WriteErrLog("MessageManager: cannot write %s; recording is off\r\n", recorderName.data());
    // This is a global switch, so recording stays off beyond this manager until something sets it
    // back.
    gNoRecorder = 1;
    return;
  }
  CloseChecksumFile();
}
