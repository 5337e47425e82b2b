#pragma once
// MessageManager: the lock-step command manager. Every state-changing
// command is sent here instead of being carried out: the local player's
// commands of a frame go into a bundle due executionDelay frames later,
// which is queued for the local player (and offered to a transport); on
// the bundle's frame every player's bundle for it runs, in player-list
// order, each bundle's messages last sent first. So every machine runs the
// same commands on the same frame in the same order.
//
// Abstract: the game side derives its manager and supplies the player
// list, the queues (it creates and deletes them), the waiting step, the
// transport hooks, frame pacing and the execution of game messages (types
// 1000 and above). The engine part owns the three bundles of the frame,
// the execution order and the dispatch of engine messages (below 1000).
// One instance, published in gpMessageManagerInstance. Game thread only;
// nothing locks.
//
// A message sent after the frame bundle went out (paused, or while
// bundleHold is negative) is held and joins the next frame bundle begun:
// added to the bundle already queued it would run here only, missing from
// every other player and from the recording.
//
// The recorder: while recording is on (gNoRecorder clear) and the manager
// is not replaying, every bundle queued for the local player is appended to
// the recorder file (MessageBundle::RecordBundle). The game side starts the
// file with its header record (a MemSerialBlock file record); after it each
// bundle record is a 32-bit big-endian length and the serialized bundle. A
// replay (mode 2) reads every record back into the queues at its first
// frame; the frame after the last one read ends the game.

#include <cstdint>
#include <map>
#include <vector>

#include "messagebundle.h"
#include "zvstring.h"

class GE_Level;

using BundleQueue = RWTValDeque<UseCountedHandle<MessageBundle>>;

class MessageManager {
 public:
  MessageManager() = default;
  MessageManager(const MessageManager&) = delete;
  MessageManager& operator=(const MessageManager&) = delete;
  virtual ~MessageManager() = default;

  // ---- set-up (the game side calls the engine's first from its own)
  // Clears the eight multi-recorder handles and read flags.
  virtual void InitMessageManager();
  virtual void InitMultiRecorders() {}
  // Closes the open multi-recorder files (neither 0 nor -1).
  virtual void CleanUpMessageManager();

  // ---- the frame
  // Begins the frame's bundles; the frame bundle only while not paused and
  // bundleHold is not negative (otherwise the last one begun stays).
  // The first frame after a replay's last one shows that the replay has
  // ended and calls the replay-end procedure (SetReplayEndProc).
  virtual void BeginFrame(int32_t frame);
  virtual void EndFrame(bool wait, uint32_t ms) = 0;
  virtual void SetSingleRecorderFileHandle(int32_t& handle) { singleRecorderFileHandle = handle; }
  virtual int32_t GetSingleRecorderFileHandle() { return singleRecorderFileHandle; }
  virtual void SetLevel(GE_Level* newLevel) { level = newLevel; }

  // ---- players
  virtual std::vector<uint32_t>& GetPlayerList() { return playerList; }
  virtual void DropPlayer(uint32_t player) { droppedPlayers.push_back(player); }
  virtual int32_t IsPlayerDropped(uint32_t player);
  virtual void SetPlayerList() = 0;
  virtual uint32_t GetLocalID() { return localID; }
  // The player whose bundle is executing now (or ran last): the sender of
  // the command being decoded, which rights checks must use rather than
  // the local player. 0 before any bundle ran.
  uint32_t GetActingPlayerID() const { return actingPlayerID; }
  // The waiting step's test for one player: drops the player's bundles for
  // earlier frames and answers 1 when the oldest left is for frame; a
  // later one is logged and answers 0.
  virtual int32_t BundleReceived(uint32_t player, int32_t frame);
  // Every bundle record of one open recorder file, from its current
  // position: a single-file replay queues each as the local player's
  // (SendBundle), a multi-recorder replay as its recorder's
  // (SendMultiRecorderBundle). A record whose length is below a bundle's
  // header or beyond the rest of the file, a record cut short and a bundle
  // that cannot be read end the reading with a log line; in every case
  // lastReplayFrame becomes the highest frame of the whole bundles read (0
  // when none), so the replay ends where the recording does.
  virtual void ReadRecording(int32_t handle);
  void InitLastHeardList();

  // ---- transport and pacing (game side)
  virtual void GetAndProcessAllPackets() = 0;
  virtual void GetAndProcessAPacket() = 0;
  virtual void BundleMessage(UseCountedHandle<Message> message);
  virtual void BundleOBMessage(UseCountedHandle<Message> message);
  // Nonzero once every player's bundle for frameNum is present, 0 to give up.
  virtual int32_t WaitForIncomingBundles() = 0;
  virtual void PackageAndBroadcastBundle(UseCountedHandle<MessageBundle> bundle) = 0;
  virtual void SerializeBundle(UseCountedHandle<MessageBundle> bundle, void*& data, int& length) = 0;
  virtual void UnSerializeBundle(void* data) = 0;

  // ---- execution
  // At most one bundle per player, for frameNum; nothing while processStall
  // is positive.
  virtual void ProcessBundles();
  virtual void DecodeGSMessage(UseCountedHandle<Message> message) = 0;
  virtual void SendBundle(UseCountedHandle<MessageBundle> bundle);
  // The engine's decoders, each given a message of its type. They act on
  // whatever unit or player the message names in the manager's level
  // (nothing without a level): with no transport there is no sender to
  // check the message against. A unit that is gone makes a unit command
  // do nothing.
  virtual void DecodeHaltMessage(UseCountedHandle<Message> message);
  // A target that is gone gives nothing; target 0 follows a path.
  virtual void DecodeMoveMessage(UseCountedHandle<Message> message);
  virtual void DecodeActionMessage(UseCountedHandle<Message> message);
  virtual void DecodeEnterBuildingMessage(UseCountedHandle<Message> message);
  virtual void DecodeExitBuildingMessage(UseCountedHandle<Message> message);
  virtual void DecodeAllocUnitMessage(UseCountedHandle<Message> message);
  virtual void DecodeDeallocUnitMessage(UseCountedHandle<Message> message);
  virtual void DecodeAlterAttributeMessage(UseCountedHandle<Message> message);
  virtual void DecodeAlterAttributeDeltaMessage(UseCountedHandle<Message> message);
  // Nothing in the engine; the game's manager gives the pause its meaning.
  virtual void DecodePauseGameMessage(UseCountedHandle<Message>) {}
  // A bad type, a missing player or an amount of 0 or below is logged and
  // dropped; a spend the player cannot afford changes nothing and is logged.
  virtual void DecodePlayerResourceMessage(UseCountedHandle<Message> message);
  // A missing player drops the message.
  virtual void DecodeAlterPlayerDictionaryMessage(UseCountedHandle<Message> message);

  // ---- sending: the manager takes the heap message over
  void SendMessage(Message* message);
  void SendOBMessage(Message* message);
  void SendFramelessMessage(Message* message);

  // ---- frame steps
  void SendBundles();
  // 1, or 0 when the waiting step gave up (the scenario ends).
  int32_t CollectBundles();
  void CollectAndSendBundles();
  void ProcessOBBundles();
  // Types 1 to 13 (but 10) to their decoders; any other is logged and
  // dropped, as recorded data can carry it.
  void DecodeEngineMessage(UseCountedHandle<Message> message);

  // The queue's bundles, oldest first, to the error log; the queue is kept.
  void LogQueue(BundleQueue& queue);

  // ---- replay
  // The recording into the queues: the single file, or the multi-recorder
  // files whose read flags are set, in slot order. The frame loop calls it
  // once, in the replay's first frame.
  void ReadRecordings();
  // A multi-recorder replay's bundle, unchanged, to the queue of the player
  // it names; a player without a queue drops it with a log line.
  void SendMultiRecorderBundle(UseCountedHandle<MessageBundle> bundle);
  void SetReadMultiRecorders() { readMultiRecorders = 1; }
  static constexpr int32_t kRecorderSlots = 8;
  // Room for the name of any slot's file and its NUL.
  static constexpr int32_t kRecorderNameSize = 16;
  // The multi-recorder file name of slot 0 to 7, "recorder1.rcd" to
  // "recorder8.rcd", into a buffer of kRecorderNameSize; another slot
  // gives an empty name.
  static void GetRecorderName(char* buffer, int32_t slot);

  // ---- accessors
  void SetFrameNum(int32_t frame) { frameNum = frame; }
  int32_t GetFrameNum() const { return frameNum; }
  void SetMode(int32_t newMode) { mode = newMode; }
  int32_t GetMode() const { return mode; }
  void SetStartingFrameNum(int32_t frame) { startingFrameNum = frame; }
  int32_t GetStartingFrameNum() const { return startingFrameNum; }
  void SetExecutionDelay(int32_t delay) { executionDelay = delay; }
  int32_t GetExecutionDelay() const { return executionDelay; }
  void SetBundleFactor(int32_t factor) { bundleFactor = factor; }
  int32_t GetBundleFactor() const { return bundleFactor; }
  void SetGamePaused(int32_t paused) { gamePaused = paused; }
  int32_t GetGamePaused() const { return gamePaused; }
  void SetTimePerFrame(int32_t ms) { timePerFrame = ms; }
  int32_t GetTimePerFrame() const { return timePerFrame; }
  void SetHandleTraffic(int32_t on) { handleTraffic = on; }
  int32_t GetHandleTraffic() const { return handleTraffic; }
  int32_t GetNetworkGame() const { return networkGame; }
  int32_t GetReadMulitRecorders() const { return readMultiRecorders; }
  void SetRecorderName(const ZVString& name) { recorderName = name; }
  ZVString GetRecorderName() const { return recorderName; }
  char* GetAutosaveName() { return autosaveName; }
  uint8_t* GetThreadLock() { return &threadLock; }

 protected:
  void ExecuteBundle(MessageBundle& bundle);
  BundleQueue* FindQueue(uint32_t player);

  UseCountedHandle<MessageBundle> frameBundle;
  UseCountedHandle<MessageBundle> obBundle;
  UseCountedHandle<MessageBundle> framelessBundle;
  std::map<uint32_t, BundleQueue*> playerQueues;  // the game side's queues
  BundleQueue* obQueue = nullptr;                 // the game side's queue
  std::map<uint32_t, uint32_t> playerFrameTimes;
  int32_t executionDelay = 0;
  int32_t bundleFactor = 0;
  int32_t bundleHold = 0;    // negative: no frame bundle begun or sent
  int32_t processStall = 0;  // positive: nothing executed
  int32_t startingFrameNum = 0;
  int32_t frameNum = 0;
  int32_t timePerFrame = 0;
  uint32_t localID = 0;
  uint32_t actingPlayerID = 0;  // set by ExecuteBundle and the game's pause poll
  std::vector<uint32_t> playerList;  // execution order
  std::vector<uint32_t> droppedPlayers;
  std::map<uint32_t, int32_t> lastHeardList;
  GE_Level* level = nullptr;
  int32_t gamePaused = 0;
  int32_t networkGame = 0;
  int32_t handleTraffic = 0;
  uint8_t threadLock = 0;  // no operation takes it
  char autosaveName[64] = {};
  ZVString recorderName;
  std::map<uint32_t, uint32_t> playerChecksums;
  int32_t singleRecorderFileHandle = 0;  // 0: none
  int32_t multiRecorderFileHandles[kRecorderSlots] = {};
  int32_t multiRecorderReadFlags[kRecorderSlots] = {};
  int32_t mode = 0;  // 2 while replaying
  int32_t lastReplayFrame = 0;  // highest frame read from the recording; 0 none
  int32_t readMultiRecorders = 0;

 private:
  bool frameBundleSent = false;  // the current frameBundle went out
  // Messages sent after the frame bundle went out, in send order, for the
  // next frame bundle begun.
  MessageList heldMessages;
};

extern MessageManager* gpMessageManagerInstance;

// The recording switch: 1 (off) at start; the game's "-recorder" option
// clears it. A recording that fails (the file cannot be opened, a bundle
// cannot be serialized) sets it again: a recording with a bundle missing
// would replay a different game.
extern int32_t gNoRecorder;

// What the end of a replay does after its message is shown. The default
// ends the process with status 0, a replay run to its end being a normal
// end; the game shell installs one that goes through its logged shut-down.
// A procedure that returns lets the frame go on. Null restores the default;
// the previous procedure is returned.
using ReplayEndProc = void (*)();
ReplayEndProc SetReplayEndProc(ReplayEndProc proc);
// Calls the installed procedure.
void EndReplay();
// Publishes the manager; a null one is a fatal internal check.
void InitMessageManagerInstance(MessageManager* manager);
