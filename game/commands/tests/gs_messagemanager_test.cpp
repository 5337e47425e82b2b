// The game's message manager: set-up, statistics, frame pacing, the bundle
// wait, the bundle and batch forms, and the recording header.
#include "gs_messagemanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogview.h"
#include "gamecontroller.h"
#include "gs_delaymessage.h"
#include "gs_seamlog.h"
#include "zvdialogdefs.h"
#include "gsnetworkdata.h"
#include "interfacefactory.h"
#include "log_capture.h"
#include "playerresourcemessage.h"
#include "recorder_writer.h"
#include "tempfolder_fixture.h"
#include "zvclock.h"
#include "zvendian.h"
#include "zvmempool.h"

namespace gsmessagemanagertest {

using Bytes = std::vector<uint8_t>;

// The manager with its protected steps and queues in reach.
class ProbeManager : public GSMessageManager {
 public:
  using GSMessageManager::AdjustExtraWait;
  BundleQueue* Queue(uint32_t player) { return FindQueue(player); }
  // A second player, as a network game's list would hold.
  void AddPlayer(uint32_t player) {
    playerList.push_back(player);
    playerQueues[player] = new BundleQueue;
    lastHeardList[player] = static_cast<int32_t>(ZVMilliTick());
  }
  uint32_t PlayerFrameTime(uint32_t player) { return playerFrameTimes[player]; }

  // "f<frame> t<type> <payload bytes>" of every message executed.
  std::vector<std::string> executed;
  void DecodeGSMessage(UseCountedHandle<Message> message) override {
    Note(*message);
    GSMessageManager::DecodeGSMessage(message);
  }
  void DecodePlayerResourceMessage(UseCountedHandle<Message> message) override { Note(*message); }

 private:
  void Note(Message& message) {
    std::string text = "f" + std::to_string(frameNum) + " t" + std::to_string(message.GetMessageTypeID());
    MessageSerialBlock* block = message.Serialize();
    for (int32_t i = 0; block && i < block->length; ++i) text += " " + std::to_string(block->data[i]);
    if (block) message.DeleteSerialBlock(block);
    executed.push_back(text);
  }
};

Bytes Copy(void* data, int length) {
  const auto* p = static_cast<const uint8_t*>(data);
  Bytes out(p, p + length);
  DeallocMPPtr(data);
  return out;
}

uint32_t Word(const Bytes& b, size_t at) { return ZVGetBE32(b.data() + at); }

UseCountedHandle<MessageBundle> BundleWith(uint32_t player, int32_t frame, int32_t amount) {
  UseCountedHandle<MessageBundle> bundle(new MessageBundle(player, frame, 0));
  if (amount) bundle->PushMessage(UseCountedHandle<Message>(new PlayerResourceMessage(0, 1, amount, 0)));
  return bundle;
}

class GSMessageManagerTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    mSavedRecorder = gNoRecorder;
    mSavedWindow = gExecutionWindow;
    mSavedAutosave = gAutosaveConfig;
    mSavedAutosaveFrames = gFramesPerAutosave;
    GameController::SetInstance(new GameController);
    GSNetworkData::ResetInstance();
    ZVMilliTick_SetTestTime(100000);
    mManager = new ProbeManager;
    InitMessageManagerInstance(mManager);
    mManager->InitMessageManager();
  }
  void TearDown() override {
    gpMessageManagerInstance = nullptr;
    delete mManager;
    GameController::DeleteInstance();
    GSNetworkData::DeleteInstance();
    ZVMilliTick_UseRealTime();
    gNoRecorder = mSavedRecorder;
    gExecutionWindow = mSavedWindow;
    gAutosaveConfig = mSavedAutosave;
    gFramesPerAutosave = mSavedAutosaveFrames;
    TempHomeTest::TearDown();
  }
  // Interface passes that move the clock by ms each; returns the counter.
  int& CountPasses(uint32_t ms) {
    mPasses = 0;
    GameController::Instance()->SetInterfacePass([this, ms] {
      ++mPasses;
      ZVMilliTick_AdvanceTestTime(ms);
    });
    return mPasses;
  }
  // One frame in the frame loop's order, recording restarted in frame 1.
  int32_t RunFrame(int32_t frame) {
    ProbeManager& m = *mManager;
    m.BeginFrame(frame);
    m.ProcessOBBundles();
    const int32_t collected = m.CollectBundles();
    if (gNoRecorder == 0 && frame == 1) m.ClearRecorder();
    m.EndFrame(false, 0);
    m.SendBundles();
    return collected;
  }

  ProbeManager* mManager = nullptr;
  int mPasses = 0;
  int32_t mSavedRecorder = 1, mSavedWindow = 10, mSavedAutosave = 0, mSavedAutosaveFrames = 0;
};

TEST_F(GSMessageManagerTest, SinglePlayerSetUpWhateverTheExecutionWindow) {
  for (int32_t window : {10, 7}) {
    gExecutionWindow = window;
    gNoRecorder = 0;
    gAutosaveConfig = 0;
    gFramesPerAutosave = 0;
    mManager->InitMessageManager();
    SCOPED_TRACE(window);
    EXPECT_EQ(mManager->GetPlayerList(), std::vector<uint32_t>{1});
    EXPECT_EQ(mManager->GetLocalID(), 1u);
    EXPECT_EQ(mManager->GetExecutionDelay(), 1);
    EXPECT_EQ(mManager->GetLatency(), window * 50);
    EXPECT_EQ(mManager->GetPendingExecutionDelay(), window);
    EXPECT_EQ(mManager->GetPendingBundleFactor(), 2);
    EXPECT_EQ(mManager->GetTimePerFrame(), 50);
    EXPECT_EQ(gAutosaveConfig, 1);
    EXPECT_EQ(gFramesPerAutosave, 2000);
  }
}

TEST_F(GSMessageManagerTest, FloatingAverageAndMinimumFrameTime) {
  ProbeManager& m = *mManager;
  // The window outlives games: fill it first.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.CalcFloatingAverage(40), 40);
  for (int i = 0; i < 9; ++i) m.CalcFloatingAverage(60);
  EXPECT_EQ(m.GetAverageFrameTime(), 58);
  EXPECT_EQ(m.CalcFloatingAverage(60), 60);

  std::vector<uint32_t> kept;
  for (uint32_t t : {30u, 45u, 20u}) {
    m.SetMinimumFrameTime(t);
    m.SetTimePerFrame(0);
    kept.push_back(m.GetMinimumFrameTime());
  }
  EXPECT_EQ(kept, (std::vector<uint32_t>{30, 30, 20}));
  m.SetTimePerFrame(50);
  EXPECT_EQ(m.GetMinimumFrameTime(), 50u);
}

// The frame lasts its 50 ms from its start, the interface served by a pass
// every 10 ms and a sleep between them (the held clock moves by the sleep),
// not by a pass after pass.
TEST_F(GSMessageManagerTest, EndFramePacesWithInterfacePasses) {
  ProbeManager& m = *mManager;
  struct Case {
    bool wait;
    uint32_t spent, passCost;
    int passes;
    uint32_t lasted;
  };
  const Case cases[] = {
      {true, 20, 1, 3, 30},   // passes at 0, 10 and 20 ms, then sleeps to the frame's end
      {true, 20, 10, 3, 30},  // passes as long as the interval follow each other
      {true, 20, 25, 2, 50},  // slow passes: the last one ends past the frame's end
      {true, 45, 1, 1, 5},    // one pass, then a sleep of the 4 ms left
      {true, 60, 1, 0, 0},    // a frame that overran: no pass, no sleep
      {false, 0, 1, 0, 0},    // no pacing asked
  };
  for (const Case& c : cases) {
    int& passes = CountPasses(c.passCost);
    m.InitMessageManager();  // no overrun of the case before
    const uint32_t before = ZVMilliTick();
    m.EndFrame(c.wait, c.spent);
    EXPECT_EQ(passes, c.passes) << c.wait << " " << c.spent << " " << c.passCost;
    EXPECT_EQ(ZVMilliTick() - before, c.lasted) << c.wait << " " << c.spent << " " << c.passCost;
  }
  // The extra wait is paced the same way; one already over still gets one
  // pass.
  m.AdjustExtraWait(100);
  m.AdjustExtraWait(100);
  m.AdjustExtraWait(100);
  m.AdjustExtraWait(100);
  ASSERT_EQ(m.GetExtraWait(), 40);
  int& passes = CountPasses(1);
  uint32_t before = ZVMilliTick();
  m.EndFrame(true, 60);
  EXPECT_EQ(passes, 4);
  EXPECT_EQ(ZVMilliTick() - before, 40u);
  CountPasses(1000);
  m.EndFrame(true, 60);
  EXPECT_EQ(passes, 1);
}

// Sleeps that wake 2 ms late: a frame that overran its 50 ms makes the
// next one shorter, so that frames last 50 ms on average and the game
// keeps its speed.
TEST_F(GSMessageManagerTest, AFrameMakesUpForTheLateWakingOfTheOneBefore) {
  ProbeManager& m = *mManager;
  CountPasses(1);
  ZVPaceSleep_SetTestLateness(2);
  std::vector<uint32_t> lasted;
  for (int frame = 0; frame < 4; ++frame) {
    const uint32_t before = ZVMilliTick();
    m.EndFrame(true, 0);
    lasted.push_back(ZVMilliTick() - before);
  }
  ZVPaceSleep_SetTestLateness(0);
  EXPECT_EQ(lasted, (std::vector<uint32_t>{52, 48, 52, 48}));
  // A new game starts without the old game's debt.
  m.EndFrame(true, 0);
  m.InitMessageManager();
  const uint32_t before = ZVMilliTick();
  m.EndFrame(true, 0);
  EXPECT_EQ(ZVMilliTick() - before, 50u);
}

TEST_F(GSMessageManagerTest, ExtraWaitGrowsOnMediumWaitsAndResets) {
  ProbeManager& m = *mManager;
  std::vector<int32_t> seen;
  for (int32_t waited : {100, 100, 100, 100, 100, 10, 10, 20, 3000, 20, 3000}) {
    m.AdjustExtraWait(waited);
    seen.push_back(m.GetExtraWait());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0, 40, 80, 80, 0, 0, 0, 0, 0}));
  EXPECT_EQ(gHighestWait, 3000);
  // A bundle factor below 1 counts as 1.
  m.SetBundleFactor(0);
  m.AdjustExtraWait(100);
  m.AdjustExtraWait(100);
  EXPECT_EQ(m.GetExtraWait(), 80);
}

TEST_F(GSMessageManagerTest, BundleWaitFirstFramesAndDroppedPlayers) {
  ProbeManager& m = *mManager;
  int& passes = CountPasses(1);
  m.BeginFrame(0);
  EXPECT_EQ(m.WaitForIncomingBundles(), 1);
  EXPECT_EQ(passes, 0);
  m.SendBundles();

  m.AddPlayer(2);
  m.DropPlayer(2);
  m.BeginFrame(1);
  EXPECT_EQ(m.WaitForIncomingBundles(), 1);
  EXPECT_EQ(passes, 0);
  ASSERT_EQ(m.Queue(2)->entries(), 1u);
  EXPECT_EQ(m.Queue(2)->first()->GetFrameNum(), 1);
  EXPECT_EQ(m.Queue(2)->first()->GetMessageCount(), 0);
}

TEST_F(GSMessageManagerTest, TitleBarRefreshedInTheFirstFramesOnly) {
  InterfaceFactory::Instance()->SetDialogControllerMaker(
      [](uint32_t, DialogView* view, GenUnit* unit, uint32_t extra) -> DialogController* {
        return new MainFrameController(view, unit, extra);
      });
  gMainFrameDialogView =
      GameController::Instance()->CreateDialogView(1, nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
  // A refresh sets the title's text (item 2008).
  std::vector<int32_t> refreshed;
  int32_t frame = 0;
  DialogView::SetItemMessageHook([&](DialogView&, const GSItemMessage& m) {
    if (m.item == 2008 && m.message == DLGMSG_SET_TEXT_STRING) refreshed.push_back(frame);
  });
  for (; frame <= 8; ++frame) RunFrame(frame);
  DialogView::SetItemMessageHook(nullptr);
  EXPECT_EQ(refreshed, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  GameController::Instance()->DeleteAllDialogs();
  gMainFrameDialogView = nullptr;
}

TEST_F(GSMessageManagerTest, MissingOwnBundleGivesUp) {
  ProbeManager& m = *mManager;
  int& passes = CountPasses(1000);
  LogCapture log;
  m.BeginFrame(3);  // nothing was sent for frame 3
  EXPECT_EQ(m.WaitForIncomingBundles(), 0);
  EXPECT_EQ(passes, 101);
  EXPECT_NE(log.Text().find("MessageManager: Problem with single player game getting bundles.?"), std::string::npos);
}

// The report of a one-player game in err3.log: said as such, every line
// ended, and written once: the clean-ups after the game's end (leaving to
// the menus, the manager's end) would count the game from frame 0 again.
TEST_F(GSMessageManagerTest, PerformanceReportOfAOnePlayerGameOnce) {
  for (int32_t frame = 0; frame <= 6; ++frame) RunFrame(frame);
  LogCapture log;
  mManager->DumpPerformanceStats();
  mManager->CleanUpMessageManager();
  mManager->CleanUpMessageManager();
  std::ifstream in(Path("err3.log"), std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(report.rfind("Game played with the following parameters:\r\n", 0), 0u) << report;
  for (const char* line : {"Bundle Factor = 2 bundles\r\n", "Total number of frames=7\r\n",
                           "\r\n\r\nPerformance stats follow:\r\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
  EXPECT_EQ(report.find("Network"), std::string::npos) << report;
  EXPECT_TRUE(report.ends_with("\r\n")) << report;
  // Every line break is a whole one.
  for (size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at + 1))
    EXPECT_TRUE(at > 0 && report[at - 1] == '\r') << "a bare line feed at " << at << " in\n" << report;

  // A new game is reported again.
  mManager->InitMessageManager();
  RunFrame(0);
  RunFrame(1);
  mManager->CleanUpMessageManager();
  std::ifstream again(Path("err3.log"), std::ios::binary);
  const std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_NE(second.find("Total number of frames=2\r\n"), std::string::npos) << second;
}

TEST_F(GSMessageManagerTest, EmptyBatchFormAndItsReading) {
  ProbeManager& m = *mManager;
  m.SetMinimumFrameTime(70);
  BundleQueue none;
  void* data = nullptr;
  int length = 0;
  m.SerializeBundleBundle(none, data, length);
  const Bytes batch = Copy(data, length);
  ASSERT_EQ(batch.size(), 12u);
  EXPECT_EQ(Word(batch, 0), 0u);
  EXPECT_EQ(Word(batch, 4), 0u);
  EXPECT_EQ(Word(batch, 8), 70u);
  m.SetMinimumFrameTime(90);
  EXPECT_EQ(m.GetMinimumFrameTime(), 90u);  // the batch cleared 70

  // Bundles without messages go as the empty form up to their frame.
  BundleQueue empties;
  empties.pushBack(BundleWith(1, 6, 0));
  empties.pushBack(BundleWith(1, 7, 0));
  m.SerializeBundleBundle(empties, data, length);
  const Bytes upTo7 = Copy(data, length);
  EXPECT_TRUE(empties.isEmpty());
  ASSERT_EQ(upTo7.size(), 12u);
  EXPECT_EQ(Word(upTo7, 0), 7u);

  m.AddPlayer(2);
  m.SetExecutionDelay(10);
  Bytes upTo3 = upTo7;
  ZVPutBE32(upTo3.data(), 3);
  ASSERT_EQ(m.UnSerializeBundleBundle(2, upTo3.data(), 12), 0);
  m.SetFrameNum(5);
  ASSERT_EQ(m.UnSerializeBundleBundle(2, upTo7.data(), 12), 0);
  EXPECT_TRUE(m.Queue(2)->isEmpty());  // the first frame to fill, 10, is past 7
  EXPECT_EQ(m.GetLastReceivedFrame(2), 7u);
  EXPECT_EQ(m.PlayerFrameTime(2), 90u);

  Bytes upTo12 = upTo7;
  ZVPutBE32(upTo12.data(), 12);
  ASSERT_EQ(m.UnSerializeBundleBundle(2, upTo12.data(), 12), 0);
  std::vector<int32_t> frames;
  for (size_t i = 0; i < m.Queue(2)->entries(); ++i) frames.push_back((*m.Queue(2))[i]->GetFrameNum());
  EXPECT_EQ(frames, (std::vector<int32_t>{10, 11, 12}));
}

TEST_F(GSMessageManagerTest, FullBatchRoundTripAndRefusedBatches) {
  ProbeManager& m = *mManager;
  m.AddPlayer(2);
  BundleQueue sent;
  sent.pushBack(BundleWith(2, 8, 5));
  UseCountedHandle<MessageBundle> second = BundleWith(2, 9, 6);
  second->PushMessage(UseCountedHandle<Message>(new ExecutionAdjustmentMessage(10, 14, 2, 7)));
  sent.pushBack(second);
  void* data = nullptr;
  int length = 0;
  m.SerializeBundleBundle(sent, data, length);
  const Bytes batch = Copy(data, length);
  ASSERT_EQ(Word(batch, 0), 0u);
  ASSERT_EQ(Word(batch, 4), 2u);
  EXPECT_EQ(Word(batch, 8), 50u);

  // Every damaged form is refused whole: nothing queued, nothing noted.
  const uint32_t firstLength = Word(batch, 12);
  struct Bad {
    const char* what;
    Bytes bytes;
  };
  std::vector<Bad> bad;
  bad.push_back({"cut in the header", Bytes(batch.begin(), batch.begin() + 11)});
  bad.push_back({"cut in the second bundle", Bytes(batch.begin(), batch.end() - 1)});
  Bytes count = batch;
  ZVPutBE32(count.data() + 4, 3);
  bad.push_back({"one bundle too many", count});
  Bytes huge = batch;
  ZVPutBE32(huge.data() + 4, 0x40000000);
  bad.push_back({"a count past the end", huge});
  Bytes longer = batch;
  ZVPutBE32(longer.data() + 12, 0xFFFFFFF0u);
  bad.push_back({"a length past the end", longer});
  for (int32_t frame : {-1, 2000001}) {
    BundleQueue one;
    one.pushBack(BundleWith(2, 8, 5));
    one.pushBack(BundleWith(2, frame, 6));
    m.SerializeBundleBundle(one, data, length);
    bad.push_back({frame < 0 ? "frame -1" : "frame 2000001", Copy(data, length)});
  }
  Bytes farEmpty(12, 0);
  ZVPutBE32(farEmpty.data(), 2000001);
  bad.push_back({"an empty form past the last frame", farEmpty});
  for (const Bad& b : bad) {
    EXPECT_EQ(m.UnSerializeBundleBundle(2, b.bytes.data(), static_cast<uint32_t>(b.bytes.size())), -1) << b.what;
    EXPECT_TRUE(m.Queue(2)->isEmpty()) << b.what;
    EXPECT_EQ(m.GetLastReceivedFrame(2), 0u) << b.what;
  }

  ASSERT_EQ(m.UnSerializeBundleBundle(2, batch.data(), static_cast<uint32_t>(batch.size())), 0);
  BundleQueue& got = *m.Queue(2);
  ASSERT_EQ(got.entries(), 2u);
  EXPECT_EQ(got[0]->GetFrameNum(), 8);
  EXPECT_EQ(got[1]->GetFrameNum(), 9);
  ASSERT_EQ(got[1]->GetMessageCount(), 2);
  auto* adjust = dynamic_cast<ExecutionAdjustmentMessage*>(got[1]->GetIndexed(1).get());
  ASSERT_NE(adjust, nullptr);
  EXPECT_EQ(adjust->GetNewExecutionDelay(), 14);
  EXPECT_EQ(adjust->GetNewBundleFactor(), 7);
  EXPECT_EQ(m.GetLastReceivedFrame(2), 9u);
  EXPECT_EQ(m.PlayerFrameTime(2), 50u);

  // The adjustment's payload is four words.
  MessageSerialBlock* block = adjust->Serialize();
  EXPECT_EQ(block->length, 16);
  adjust->DeleteSerialBlock(block);
  EXPECT_GT(firstLength, 0u);
}

TEST_F(GSMessageManagerTest, SerializedBundleRebuildsOnlyWhole) {
  ProbeManager& m = *mManager;
  void* data = nullptr;
  int length = 0;
  m.SerializeBundle(BundleWith(1, 4, 9), data, length);
  const Bytes form = Copy(data, length);
  ASSERT_EQ(Word(form, 0) + 4, form.size());
  UseCountedHandle<MessageBundle> back = m.RebuildBundle(form.data(), static_cast<uint32_t>(form.size()));
  ASSERT_FALSE(back.IsNull());
  EXPECT_EQ(back->GetFrameNum(), 4);
  EXPECT_EQ(back->GetMessageCount(), 1);
  for (uint32_t size : {0u, 3u, static_cast<uint32_t>(form.size() - 1)})
    EXPECT_TRUE(m.RebuildBundle(form.data(), size).IsNull()) << size;
}

TEST_F(GSMessageManagerTest, RecordingStartsAtFrameOneAndRestartsAtAutosave) {
  gNoRecorder = 0;
  ProbeManager& m = *mManager;
  m.InitMessageManager();
  ASSERT_TRUE(WriteRecorderHeader("expected1.rcd", 1));
  ASSERT_TRUE(WriteRecorderHeader("expected2001.rcd", 2001));
  const Bytes header1 = ReadBytes("expected1.rcd");

  RunFrame(0);
  RunFrame(1);
  const Bytes file = ReadBytes("recorder.rcd");
  ASSERT_GT(file.size(), header1.size() + 4);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(header1.size())), header1);
  const Bytes rest(file.begin() + static_cast<long>(header1.size()), file.end());
  UseCountedHandle<MessageBundle> recorded = m.RebuildBundle(rest.data(), static_cast<uint32_t>(rest.size()));
  ASSERT_FALSE(recorded.IsNull());
  EXPECT_EQ(Word(rest, 0) + 4, rest.size());  // the frame-1 bundle alone
  EXPECT_EQ(recorded->GetFrameNum(), 2);

  m.BeginFrame(2001);
  m.ClearRecorder();
  EXPECT_EQ(ReadBytes("recorder.rcd"), ReadBytes("expected2001.rcd"));
}

TEST_F(GSMessageManagerTest, RecordingOffOrUnwritable) {
  ProbeManager& m = *mManager;
  gNoRecorder = 1;
  m.InitMessageManager();
  RunFrame(0);
  RunFrame(1);
  m.ClearRecorder();
  EXPECT_FALSE(std::filesystem::exists(Path("recorder.rcd")));

  // A folder where the file should be: the header cannot be written.
  gNoRecorder = 0;
  std::filesystem::create_directory(Path("recorder.rcd"));
  LogCapture log;
  m.ClearRecorder();
  EXPECT_EQ(gNoRecorder, 1);
  EXPECT_NE(log.Text().find("cannot write recorder.rcd; recording is off"), std::string::npos);
  RunFrame(2);  // and the bundles are not appended
  EXPECT_TRUE(std::filesystem::is_directory(Path("recorder.rcd")));
}

TEST_F(GSMessageManagerTest, CleanUpMidFrameLeavesTheFrameHarmless) {
  ProbeManager& m = *mManager;
  RunFrame(0);
  m.BeginFrame(2);  // frame 1's bundle is not for it: the wait runs passes
  GameController::Instance()->SetInterfacePass([&m] { m.CleanUpMessageManager(); });
  EXPECT_EQ(m.WaitForIncomingBundles(), 1);  // a pass ended the game inside the wait
  m.ProcessBundles();
  m.EndFrame(false, 0);
  m.SendBundles();
  EXPECT_EQ(m.Queue(1), nullptr);
  EXPECT_EQ(GameController::Instance()->GetFrameCounter(), 0);
}

TEST_F(GSMessageManagerTest, ARecordingReplaysTheSameMessagesOnTheSameFrames) {
  SetReplayEndProc([] {});
  CountPasses(1000);  // a missing bundle gives up instead of waiting for ever
  gNoRecorder = 0;
  ProbeManager& m = *mManager;
  m.InitMessageManager();
  constexpr int32_t kFrames = 30;
  for (int32_t frame = 0; frame <= kFrames; ++frame) {
    m.BeginFrame(frame);
    // Commands from frame 1 on: the recording restarts there.
    if (frame >= 1 && frame < kFrames) {
      m.SendMessage(new PlayerResourceMessage(0, 1, frame, 0));
      if (frame % 3 == 0) m.SendMessage(new ExecutionAdjustmentMessage(1, 1, 2, 2));
    }
    EXPECT_EQ(m.CollectBundles(), 1);
    if (frame == 1) m.ClearRecorder();
    m.EndFrame(false, 0);
    m.SendBundles();
  }
  const std::vector<std::string> recorded = m.executed;
  ASSERT_EQ(recorded.size(), 29u + 9u);
  EXPECT_EQ(recorded.front().rfind("f2 ", 0), 0u);  // sent in frame 1, run in frame 2
  m.CleanUpMessageManager();

  GSNetworkData::Instance()->SetPlayMode(2);
  ProbeManager replay;
  InitMessageManagerInstance(&replay);
  replay.InitMessageManager();
  EXPECT_EQ(replay.GetMode(), 2);
  EXPECT_EQ(replay.GetStartingFrameNum(), 1);
  for (int32_t frame = 0; frame <= kFrames + 1; ++frame) {
    replay.BeginFrame(frame);
    if (frame == replay.GetStartingFrameNum()) replay.ReadRecordings();
    replay.ProcessOBBundles();
    EXPECT_EQ(replay.CollectBundles(), 1) << frame;
    replay.EndFrame(false, 0);
    replay.SendBundles();
  }
  EXPECT_EQ(replay.executed, recorded);
  replay.CleanUpMessageManager();
  InitMessageManagerInstance(mManager);
  SetReplayEndProc(nullptr);
}

}  // namespace gsmessagemanagertest
