#pragma once
// GSMessageManager: the game's lock-step message manager. The engine's
// MessageManager owns the bundles, queues and execution order; this class
// adds what a running game needs: the timing values from the game's INI
// keys and their per-game reset, frame pacing (the end of a frame keeps the
// interface running until the frame has lasted its time, plus an adaptive
// extra wait), the wait for every player's bundle, the game's serialized
// forms of a bundle and of a batch of bundles, the execution of the game's
// messages (types 1001-1013), execution-delay adjustment, the pause
// protocol, the recording header and the (idle) network control.
//
// There is no network transport: every game is single-player, the
// networked and host flags stay clear, and the local player's bundles
// reach its own queue through the engine's SendBundle.
//
// One instance (Instance / DeleteInstance). Game thread only.

#include <cstdint>
#include <cstdio>
#include <map>

#include "messagemanager.h"
#include "zvstring.h"

class GE_Level;
class GenUnit;
class ZVAttribList;
class ZVCRC32;

// ---- module values: configuration (INI keys and command line set them)
extern int32_t gExecutionWindow;               // frames [10]
extern int32_t gTimePerFrame;                  // ms [50]
extern int32_t gBundleFactor;                  // [2]
extern int32_t gFramesPerChecksum;             // [200]
extern int32_t gReportIfFrameLongerThan;       // ms [200]
extern int32_t gTossPlayerAfter;               // ms [60000]
extern int32_t gFramesPerExecutionAdjustment;  // [500]
extern int32_t gMaxPendingSends;               // [5]
extern int32_t gDoChecksums;                   // [0]
extern int32_t gAutosaveConfig;                // [0]
extern int32_t gFramesPerAutosave;             // [0]
// ---- module values: statistics (ms)
extern int32_t gTotalTime;
extern int32_t gTimeWaiting;
extern int32_t gHighestWait;
extern int32_t gHighestWaitFrame;
extern int32_t gChecksumTime;
extern int32_t gAutosaveTime;

class GSMessageManager : public MessageManager {
 public:
  static GSMessageManager* Instance();
  static void DeleteInstance();
  // Deletes the previous manager and installs the given one (may be null);
  // tests install one that keeps what is sent.
  static void SetInstance(GSMessageManager* manager);

  GSMessageManager();
  ~GSMessageManager() override;

  // ---- set-up and the frame
  void InitMessageManager() override;
  void InitMultiRecorders() override;
  void CleanUpMessageManager() override;
  void BeginFrame(int32_t frame) override;
  // wait: pace the frame; ms: what the frame has taken so far.
  void EndFrame(bool wait, uint32_t ms) override;

  // ---- statistics
  int32_t CalcFloatingAverage(uint32_t frameTime);
  void SetMinimumFrameTime(uint32_t frameTime);
  // Never less than TimePerFrame.
  uint32_t GetMinimumFrameTime();
  void ClearMinimumFrameTime() { minimumFrameTime = 0; }
  // The report of the game since InitMessageManager into log 3; once per
  // game, as the clean-ups after a game's end would report it again from
  // frame 0.
  void DumpPerformanceStats();

  // ---- bundle collection and forms
  int32_t WaitForIncomingBundles() override;
  void SerializeBundle(UseCountedHandle<MessageBundle> bundle, void*& data, int& length) override;
  // The engine's slot: rebuilds the bundle of a serialized form whose
  // length word is trusted (nothing outside calls it); the result is
  // dropped. RebuildBundle is the checked form.
  void UnSerializeBundle(void* data) override;
  // The bundle of a serialized form of size bytes; null when the form is
  // cut short, its length word runs past size or the bundle is unreadable.
  UseCountedHandle<MessageBundle> RebuildBundle(const void* data, uint32_t size);
  void SerializeBundleBundle(BundleQueue& bundles, void*& data, int& length);
  // The batch of size bytes from player. 0 when read; a batch whose count,
  // a length or a bundle's frame does not fit is refused (-1) whole,
  // before any bundle is queued.
  int32_t UnSerializeBundleBundle(uint32_t player, const void* data, uint32_t size);
  void PackageAndBroadcastBundle(UseCountedHandle<MessageBundle> bundle) override;
  // Both do nothing once the game's messaging was cleaned up mid-frame.
  void SendBundle(UseCountedHandle<MessageBundle> bundle) override;
  void ProcessBundles() override;
  void GetAndProcessAllPackets() override;
  void GetAndProcessAPacket() override;
  void FlushBundles() { flushRequest = 1; }

  // ---- game messages
  void DecodeGSMessage(UseCountedHandle<Message> message) override;
  void DecodeCreateBuildingMessage(UseCountedHandle<Message> message);
  void DecodeDestroyBuildingMessage(UseCountedHandle<Message> message);
  void DecodeCreateVehicleMessage(UseCountedHandle<Message> message);
  void DecodeDestroyVehicleMessage(UseCountedHandle<Message> message);
  void DecodeUpgradeBuildingMessage(UseCountedHandle<Message> message);
  void DecodeCreateRewardFlagMessage(UseCountedHandle<Message> message);
  void DecodeDestroyRewardFlagMessage(UseCountedHandle<Message> message);
  void DecodeCheatCodeMessage(UseCountedHandle<Message> message);
  void DecodePlayerSpellMessage(UseCountedHandle<Message> message);
  void DecodeGuildActionMessage(UseCountedHandle<Message> message);
  void DecodeExecutionAdjustmentMessage(UseCountedHandle<Message> message);
  void DecodeSetUnitNameMessage(UseCountedHandle<Message> message);
  void DecodeDestroyEventFlagMessage(UseCountedHandle<Message> message);
  uint32_t GetPendingOrderFlags(uint32_t unitID);
  // The game player number of the acting player (GetActingPlayerID): the
  // controller's local player when not networked; -1 for a bundle whose
  // player is not in the player map, whose commands are all refused.
  int32_t GetActingGamePlayer();
  // The rights of the sending player: true when the unit is the acting
  // player's; otherwise false and one log line naming the command.
  bool ActingPlayerOwns(GenUnit* unit, const char* command);
  // True when a command for the player comes from that player; otherwise
  // logs one line naming the command (what) and answers false.
  bool SentByPlayer(int32_t player, const char* what);

  // ---- the engine's commands, limited to the sending player's units and
  // player; an earn of resources from a bundle is refused (no game command
  // earns that way)
  void DecodeHaltMessage(UseCountedHandle<Message> message) override;
  void DecodeMoveMessage(UseCountedHandle<Message> message) override;
  void DecodeActionMessage(UseCountedHandle<Message> message) override;
  void DecodeEnterBuildingMessage(UseCountedHandle<Message> message) override;
  void DecodeExitBuildingMessage(UseCountedHandle<Message> message) override;
  void DecodeAlterAttributeMessage(UseCountedHandle<Message> message) override;
  void DecodeAlterAttributeDeltaMessage(UseCountedHandle<Message> message) override;
  void DecodePlayerResourceMessage(UseCountedHandle<Message> message) override;
  void DecodeAlterPlayerDictionaryMessage(UseCountedHandle<Message> message) override;
  // No game command makes a unit out of nothing: an alloc from a bundle is
  // refused; a dealloc only takes the sender's own unit.
  void DecodeAllocUnitMessage(UseCountedHandle<Message> message) override;
  void DecodeDeallocUnitMessage(UseCountedHandle<Message> message) override;

  // ---- execution-delay adjustment
  void AlterExecutionDelay(int32_t prevDelay, int32_t newDelay, int32_t prevFactor, int32_t newFactor);
  void InitializeExecutionAdjustment();
  void CalculateExecutionAdjustment(int32_t& newDelay, int32_t& newFactor);
  void PingOtherPlayers();

  // ---- pause
  void DecodePauseGameMessage(UseCountedHandle<Message> message) override;
  void HandleBeginPause(uint32_t player, uint32_t flags, bool show);
  void HandleEndPause(int32_t speed, int32_t autosave, bool show);
  void HandleEndPauseAndExit(uint32_t player, bool show, bool second);
  void HandleEndPauseAndReturn(uint32_t player, bool show);
  void HandleEndPauseAndLoad(bool flag);
  void HandleEndPauseAndSave(int32_t speed, int32_t autosave, ZVString name, bool flag);
  void PollForEndPause();

  // ---- checksums, autosave, recording
  void ClearRecorder();
  // Writes the autosave game; true once one is written. This game writes
  // none.
  bool DoAutosave() { return false; }
  void DoChecksums() {}
  // The state's checksum after this frame: appended to "recorder.chk"
  // while recording; while replaying compared with the recorded one, and a
  // difference (or a file that ends first) dumps the state to log 30 and
  // ends the program through the checksum stop.
  void DoRecorderChecksum();
  // The map, every player, every global unit, the vehicles and every order
  // stack into the register. Reads only: the game plays on unchanged.
  void CalculateSum(ZVCRC32& crc);
  // The state's dump block (see BuildCSFailureData) written to log logNum
  // as text; a block cut short ends the text with a line saying so.
  void DumpCSFailureData(void* data, int32_t size, int32_t logNum);
  void WaitForSums();
  // Without a transport no packet ever comes: nothing is waited for, and
  // result is the first player whose reported checksum differs from value,
  // -1 when every report agrees.
  void GetCSFailureMessage(uint32_t value, int32_t& result);
  // A player's report of size bytes (header version 1: player, checksum),
  // kept under the player; a report that cannot be read is logged and
  // dropped.
  void DoChecksumNetworkProcessing(const void* data, int32_t size);
  // The state as DumpCSFailureData reads it, in new pool memory (the
  // caller frees it with DeallocMPPtr), and its size; null without a level.
  void* BuildCSFailureData(int32_t& size);
  // A reported checksum; false when the player has sent none.
  bool GetPlayerChecksum(uint32_t player, uint32_t& sum) const;
  void BroadcastSum(uint32_t&) {}
  void SendCSFailureMessage(void*, int32_t) {}

  // ---- network control
  void SetPlayerList() override;
  void SetRemoveSelfFromNetworkAtEndOfFrame(bool remove);
  bool GetRemoveSelfFromNetworkAtEndOfFrame() const { return removeSelfAtEndOfFrame != 0; }
  void RemoveSelfFromNetworkGame();
  void DropAllPlayers();
  void AlterLocalPlayerNumber(int32_t number);
  int32_t IsHost() const { return host; }
  void ProcessNetworkPacket(void* packet);
  void ResetPlayerNumbersForReplay();

  // ---- read-outs
  int32_t GetLatency() const { return latency; }
  void SetLatency(int32_t ms) { latency = ms; }
  int32_t GetAverageFrameTime() const { return averageFrameTime; }
  int32_t GetPendingExecutionDelay() const { return pendingExecutionDelay; }
  int32_t GetPendingBundleFactor() const { return pendingBundleFactor; }
  int32_t GetExtraWait() const { return extraWait; }
  int32_t GetPausingPlayer() const { return pausingPlayer; }
  int32_t GetFlushRequest() const { return flushRequest; }
  uint32_t GetLastReceivedFrame(uint32_t player) { return lastReceivedFrame[player]; }

 protected:
  // True when the unit named is gone (the engine's decoder then does
  // nothing) or is the acting player's.
  bool MayCommandUnit(uint32_t unitID, const char* command);
  // The adaptive extra wait after a frame's wait for bundles of waited ms.
  void AdjustExtraWait(int32_t waited);
  // The network host's measurement and sending (EndFrame step 2).
  void HostExecutionSteps();
  // The delay-transition steps (EndFrame step 3).
  void TransitionSteps();
  // True while the queues exist: CleanUpMessageManager mid-frame deletes
  // them and the frame's remaining steps do nothing.
  bool QueuesLive() const { return obQueue != nullptr; }
  void CloseChecksumFile();
  // A replay's start: the recording opened past its header record, the
  // header's frame the starting frame. An unreadable file leaves no handle.
  void OpenRecordingForReplay();

  int32_t latency = 0;
  int32_t averageFrameTime = 0;
  int32_t framesPerExecutionAdjustment = 0;
  int32_t adjustmentPending = 0;
  int32_t pendingExecutionDelay = 0;
  int32_t pendingBundleFactor = 0;
  int32_t maxBundleFactor = 15;
  int32_t executionDelayDifference = 0;
  int32_t lowering = 0;
  int32_t flushRequest = 0;
  std::map<uint32_t, uint32_t> lastReceivedFrame;
  int32_t extraWait = 0;
  // How far (ms, at most one pass interval) the last frame's wait overran
  // its end: the next frame is that much shorter.
  uint32_t paceLate = 0;
  int32_t shortWaitBound = 20;
  int32_t longWaitBound = 3000;
  int32_t shortOrLongCount = 0;
  int32_t mediumCount = 0;
  double waitShare = 0.8;
  uint32_t minimumFrameTime = 0;
  int32_t pausingPlayer = -1;
  int32_t pauseDisplay = 0;
  std::map<uint32_t, int32_t> reportedTimes;
  std::map<uint32_t, bool> waitingForPlayer;
  int32_t removeSelfAtEndOfFrame = 0;
  // "recorder.chk" through the file system (home folder), 0 when closed;
  // read while replaying, written while recording.
  int32_t checksumFile = 0;
  int32_t host = 0;
  bool statsDue = false;  // a game ran since the last report
};

// How a replay whose checksums part from the recording ends: the
// checksum-failure box, then exit(-1); tests install their own, told the
// frame. Answers the previous.
using GSChecksumStopProc = void (*)(int32_t frame);
GSChecksumStopProc GS_SetChecksumStopProc(GSChecksumStopProc proc);

// The singleton as the engine sees it (InitMessageManagerInstance).
MessageManager* GS_MessageManagerInstanceCallbackProc();
// What a transport would register: the packet to the singleton.
void MessageManagerNetworkCallback(void* packet, void* user);
