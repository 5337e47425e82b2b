#pragma once
// Message kinds and a message manager for the lock-step tests.
//
// - FixedTestMessage: a fixed-size kind (two big-endian words in an
//   embedded serial block) of any type, counting its deaths, optionally
//   giving no serialized form.
// - StandInGameMessage (type 1001, globalmessagecreate.h) is the
//   variable-size kind; it is the one a bundle reader can rebuild.
// - TestMessageManager: the game side in memory: the player list, one queue
//   per player and the out-of-band queue, no waiting, no transport. It
//   logs every executed message with its frame, and keeps the serialized
//   form of every bundle it offers the transport (network game on). It
//   records and replays as the game side does (recorder_writer.h).
// - RecordingOn: recording switched on for a scope.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "globalmessagecreate.h"
#include "messagemanager.h"
#include "recorder_writer.h"
#include "zvendian.h"
#include "zvmempool.h"

class FixedTestMessage : public Message {
 public:
  static constexpr int32_t kPayloadSize = 8;

  explicit FixedTestMessage(int32_t type, uint32_t a = 0, uint32_t b = 0, int* deaths = nullptr)
      : mType(type), mA(a), mB(b), mpDeaths(deaths) {
    mBlock.data = static_cast<uint8_t*>(AllocMPPtr(kPayloadSize));
    if (mBlock.data) mBlock.length = kPayloadSize;
    mBlock.type = static_cast<uint16_t>(type);
    mBlock.ownsData = 1;
  }
  ~FixedTestMessage() override {
    if (mpDeaths) ++*mpDeaths;
  }

  MessageSerialBlock* Serialize() override {
    if (!mGivesForm) return nullptr;
    ZVPutBE32(mBlock.data, mA);
    ZVPutBE32(mBlock.data + 4, mB);
    return &mBlock;
  }
  void DeleteSerialBlock(MessageSerialBlock*) override {}
  int32_t Unserialize(MessageSerialBlock* block) override {
    if (block->length != kPayloadSize) return -1;
    mA = ZVGetBE32(block->data);
    mB = ZVGetBE32(block->data + 4);
    return 0;
  }
  int32_t GetMessageTypeID() override { return mType; }

  void GiveNoForm() { mGivesForm = false; }
  uint32_t A() const { return mA; }

 private:
  int32_t mType;
  uint32_t mA, mB;
  int* mpDeaths;
  bool mGivesForm = true;
  MessageSerialBlock mBlock;
};

inline std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return std::vector<uint8_t>(b); }

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Big-endian 32-bit words.
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out(words.size() * 4);
  uint8_t* p = out.data();
  for (uint32_t w : words) {
    ZVPutBE32(p, w);
    p += 4;
  }
  return out;
}

// "t1001:0102", "t1002:7": what a message says, for comparing executions.
inline std::string DescribeMessage(Message& m) {
  std::string s = "t" + std::to_string(m.GetMessageTypeID()) + ":";
  if (auto* g = dynamic_cast<StandInGameMessage*>(&m)) {
    char hex[3];
    for (uint8_t b : g->Payload()) {
      std::snprintf(hex, sizeof hex, "%02x", b);
      s += hex;
    }
  } else if (auto* f = dynamic_cast<FixedTestMessage*>(&m)) {
    s += std::to_string(f->A());
  }
  return s;
}

class TestMessageManager : public MessageManager {
 public:
  TestMessageManager(uint32_t local, std::vector<uint32_t> players, int32_t delay) : mPlayers(std::move(players)) {
    localID = local;
    executionDelay = delay;
    SetPlayerList();
    for (uint32_t p : playerList) playerQueues[p] = new BundleQueue;
    obQueue = new BundleQueue;
  }
  ~TestMessageManager() override {
    for (auto& q : playerQueues) delete q.second;
    delete obQueue;
  }

  void EndFrame(bool, uint32_t) override {}
  void SetPlayerList() override { playerList = mPlayers; }
  void GetAndProcessAllPackets() override {}
  void GetAndProcessAPacket() override {}
  int32_t WaitForIncomingBundles() override {
    if (frameNum < startingFrameNum + executionDelay) return 1;
    int32_t all = 1;
    for (uint32_t p : playerList)
      if (!BundleReceived(p, frameNum)) all = 0;
    if (!all) ++missingFrames;
    return 1;
  }
  void PackageAndBroadcastBundle(UseCountedHandle<MessageBundle> bundle) override {
    MessageSerialBlock* block = bundle->Serialize();
    outbox.emplace_back(block->data, block->data + block->length);
    bundle->DeleteSerialBlock(block);
  }
  void SerializeBundle(UseCountedHandle<MessageBundle>, void*&, int&) override {}
  // data: a std::vector<uint8_t> holding a serialized bundle.
  void UnSerializeBundle(void* data) override {
    auto& bytes = *static_cast<std::vector<uint8_t>*>(data);
    UseCountedHandle<MessageBundle> bundle(new MessageBundle);
    MessageSerialBlock view(bytes.data(), static_cast<int32_t>(bytes.size()), MessageBundle::kTypeID, 0);
    if (bundle->Unserialize(&view) == 0 && Queue(bundle->GetPlayerID())) Queue(bundle->GetPlayerID())->pushBack(bundle);
  }
  void DecodeGSMessage(UseCountedHandle<Message> message) override { Log("game", *message); }
  void DecodeHaltMessage(UseCountedHandle<Message> message) override { Log("halt", *message); }

  // Starts the recorder file at the current frame, as the game side does
  // at the first frame of play.
  bool StartRecording(const ZVString& name) {
    recorderName = name;
    return WriteRecorderHeader(name, frameNum);
  }
  // Replay set-up as the game side does it: mode 2, the file open past its
  // header record, the header's frame the starting frame. False when the
  // file cannot be read.
  bool StartReplay(const ZVString& name) {
    mode = 2;
    lastReplayFrame = 0;
    int32_t frame = 0;
    const int32_t handle = OpenRecording(name, &frame);
    if (handle < 0) return false;
    singleRecorderFileHandle = handle;
    startingFrameNum = frame;
    return true;
  }
  void CloseReplay() {
    if (singleRecorderFileHandle > 0) ZVFileSystem::Instance()->Close(singleRecorderFileHandle);
    singleRecorderFileHandle = 0;
  }
  int32_t LastReplayFrame() const { return lastReplayFrame; }
  int32_t& MultiRecorderHandle(int32_t slot) { return multiRecorderFileHandles[slot]; }
  int32_t& MultiRecorderReadFlag(int32_t slot) { return multiRecorderReadFlags[slot]; }

  // One frame in the frame loop's order; sends run where the interface
  // pass would. Answers CollectBundles' result.
  template <class Sends>
  int32_t RunFrame(int32_t frame, Sends sends) {
    BeginFrame(frame);
    if (mode == 2 && frame == startingFrameNum) ReadRecordings();
    ProcessOBBundles();
    sends();
    const int32_t collected = CollectBundles();
    EndFrame(false, 0);
    SendBundles();
    return collected;
  }
  int32_t RunFrame(int32_t frame) {
    return RunFrame(frame, [] {});
  }

  BundleQueue* Queue(uint32_t player) { return FindQueue(player); }
  BundleQueue& OBQueue() { return *obQueue; }
  void SetProcessStall(int32_t n) { processStall = n; }
  void SetBundleHold(int32_t n) { bundleHold = n; }
  void SetNetworkGame(int32_t on) {
    networkGame = on;
    handleTraffic = on;
  }

  std::vector<std::string> executed;  // "f<frame> <decoder> <message>"
  std::vector<std::vector<uint8_t>> outbox;
  int missingFrames = 0;

 private:
  void Log(const char* decoder, Message& m) {
    executed.push_back("f" + std::to_string(frameNum) + " " + decoder + " " + DescribeMessage(m));
  }

  std::vector<uint32_t> mPlayers;
};

// Recording switched on (and the manager published, whose mode the
// recorder asks) while it lives.
class RecordingOn {
 public:
  explicit RecordingOn(MessageManager& manager) : mSaved(gpMessageManagerInstance) {
    gNoRecorder = 0;
    gpMessageManagerInstance = &manager;
  }
  ~RecordingOn() {
    gNoRecorder = 1;
    gpMessageManagerInstance = mSaved;
  }
  RecordingOn(const RecordingOn&) = delete;
  RecordingOn& operator=(const RecordingOn&) = delete;

 private:
  MessageManager* mSaved;
};
