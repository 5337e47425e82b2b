#include "messagemanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ge_globaldata.h"
#include "log_capture.h"
#include "msgtest_fixture.h"
#include "zvclock.h"

namespace {

using Handle = UseCountedHandle<Message>;
using Strings = std::vector<std::string>;

StandInGameMessage* Game(uint8_t tag) { return new StandInGameMessage(Bytes({tag})); }

// Frames in order from first to last, sending the given tags in the frames
// named.
void RunFrames(TestMessageManager& m, int32_t first, int32_t last,
               const std::vector<std::pair<int32_t, uint8_t>>& sends = {}) {
  for (int32_t f = first; f <= last; ++f) {
    EXPECT_EQ(m.RunFrame(f, [&] {
      for (const auto& s : sends)
        if (s.first == f) m.SendMessage(Game(s.second));
    }), 1);
  }
}

TEST(MessageManagerFrames, MessagesRunExecutionDelayFramesLater) {
  TestMessageManager one(1, {1}, 1);
  RunFrames(one, 0, 4, {{2, 0x21}});
  EXPECT_EQ(one.executed, Strings({"f3 game t1001:21"}));

  LogCapture log;
  TestMessageManager ten(1, {1}, 10);
  RunFrames(ten, 0, 12, {{0, 0x10}});
  EXPECT_EQ(ten.executed, Strings({"f10 game t1001:10"}));
  EXPECT_EQ(log.Text().find("Error"), std::string::npos);
}

TEST(MessageManagerFrames, LastSentRunsFirstAndPlayersRunInListOrder) {
  TestMessageManager m(7, {7, 3}, 1);
  m.RunFrame(0, [&] {
    m.SendMessage(Game(1));
    m.SendMessage(Game(2));
    m.SendMessage(Game(3));
  });
  // Player 3's bundle for frame 1, as it would arrive.
  UseCountedHandle<MessageBundle> other(new MessageBundle(3, 1, 0));
  other->PushMessage(Handle(new StandInGameMessage(Bytes({0x31}))));
  m.Queue(3)->pushBack(other);
  m.RunFrame(1);
  EXPECT_EQ(m.executed, Strings({"f1 game t1001:03", "f1 game t1001:02", "f1 game t1001:01", "f1 game t1001:31"}));
}

// Each message is decoded with its own bundle's player as the acting one,
// out-of-band bundles included, not the local player.
TEST(MessageManagerFrames, TheActingPlayerIsTheExecutingBundles) {
  struct Acting : TestMessageManager {
    Acting() : TestMessageManager(7, {7, 3}, 1) {}
    void DecodeGSMessage(Handle) override { acting.push_back(GetActingPlayerID()); }
    std::vector<uint32_t> acting;
  } m;
  m.RunFrame(0, [&] { m.SendMessage(Game(1)); });
  UseCountedHandle<MessageBundle> other(new MessageBundle(3, 1, 0));
  other->PushMessage(Handle(Game(2)));
  m.Queue(3)->pushBack(other);
  UseCountedHandle<MessageBundle> ob(new MessageBundle(9, 0, 1));
  ob->PushMessage(Handle(Game(3)));
  m.OBQueue().pushBack(ob);
  m.RunFrame(1);
  EXPECT_EQ(m.acting, std::vector<uint32_t>({9, 7, 3}));
}

TEST(MessageManagerFrames, WhichBundlesAreSentAndQueued) {
  TestMessageManager m(5, {5}, 1);
  m.RunFrame(0);
  m.RunFrame(1);
  // An empty frame bundle every frame; empty out-of-band and frameless ones
  // nowhere.
  ASSERT_EQ(m.Queue(5)->entries(), 1u);
  EXPECT_EQ(m.Queue(5)->last()->GetFrameNum(), 2);
  EXPECT_TRUE(m.OBQueue().isEmpty());

  // A frameless bundle with a message goes to the local queue with frame 0
  // and flag 0; an out-of-band one to the out-of-band queue.
  m.BeginFrame(2);
  m.SendFramelessMessage(Game(0xF0));
  m.SendOBMessage(Game(0x0B));
  m.SendBundles();
  ASSERT_EQ(m.Queue(5)->entries(), 3u);
  MessageBundle& frameless = *m.Queue(5)->last();
  MessageSerialBlock* block = frameless.Serialize();
  EXPECT_EQ(std::vector<uint8_t>(block->data + 4, block->data + 12), std::vector<uint8_t>(8, 0));
  frameless.DeleteSerialBlock(block);
  ASSERT_EQ(m.OBQueue().entries(), 1u);
  EXPECT_EQ(m.OBQueue().first()->GetOB(), 1);
}

// A frame begun paused or holding keeps the last frame bundle, which went
// out in its own frame; when the pause or the hold ends within the frame,
// the kept bundle is not queued (nor broadcast) a second time.
TEST(MessageManagerFrames, AKeptFrameBundleGoesOutOnce) {
  const struct {
    const char* what;
    void (*begin)(TestMessageManager&);
    void (*end)(TestMessageManager&);
  } cases[] = {
      {"paused", [](TestMessageManager& m) { m.SetGamePaused(1); }, [](TestMessageManager& m) { m.SetGamePaused(0); }},
      {"held", [](TestMessageManager& m) { m.SetBundleHold(-1); }, [](TestMessageManager& m) { m.SetBundleHold(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMessageManager m(5, {5}, 1);
    m.RunFrame(0);
    ASSERT_EQ(m.Queue(5)->entries(), 1u);
    MessageBundle* kept = m.Queue(5)->last().get();
    c.begin(m);
    m.BeginFrame(1);
    c.end(m);
    m.SendBundles();
    ASSERT_EQ(m.Queue(5)->entries(), 1u);
    EXPECT_EQ(m.Queue(5)->last().get(), kept);
    // The next frame begins a new one, which goes out.
    m.BeginFrame(2);
    m.SendBundles();
    ASSERT_EQ(m.Queue(5)->entries(), 2u);
    EXPECT_EQ(m.Queue(5)->last()->GetFrameNum(), 3);
  }
}

// The combined collect-and-send step, in a frame begun paused: the kept
// bundle, sent in its own frame, runs once and is not queued again.
TEST(MessageManagerFrames, TheCombinedStepSendsAKeptFrameBundleOnce) {
  TestMessageManager m(5, {5}, 1);
  m.RunFrame(0, [&] { m.SendMessage(Game(1)); });
  ASSERT_EQ(m.Queue(5)->entries(), 1u);
  m.SetGamePaused(1);
  m.BeginFrame(1);
  m.SetGamePaused(0);
  m.CollectAndSendBundles();
  EXPECT_EQ(m.executed.size(), 1u);
  EXPECT_TRUE(m.Queue(5)->isEmpty());
}

TEST(MessageManagerFrames, OutOfBandRunsAtTheStartOfTheNextFrameWhateverItsFrame) {
  TestMessageManager m(1, {1}, 1);
  m.RunFrame(0, [&] { m.SendOBMessage(Game(0xB0)); });
  UseCountedHandle<MessageBundle> late(new MessageBundle(1, 500, 1));
  late->PushMessage(Handle(new StandInGameMessage(Bytes({0xB1}))));
  m.OBQueue().pushBack(late);
  m.RunFrame(1, [&] { EXPECT_EQ(m.executed.size(), 2u); });
  EXPECT_EQ(m.executed, Strings({"f1 game t1001:b0", "f1 game t1001:b1"}));
}

TEST(MessageManagerFrames, NothingRunsWhileProcessingStalls) {
  TestMessageManager m(1, {1}, 1);
  m.RunFrame(0, [&] { m.SendMessage(Game(1)); });
  m.SetProcessStall(2);
  m.RunFrame(1);
  EXPECT_TRUE(m.executed.empty());
  EXPECT_EQ(m.Queue(1)->entries(), 2u);
}

TEST(MessageManagerQueues, BundleReceivedDropsStaleBundlesAndLogsLaterOnes) {
  TestMessageManager m(1, {1}, 1);
  for (int32_t f : {10, 11, 12}) m.Queue(1)->pushBack(UseCountedHandle<MessageBundle>(new MessageBundle(1, f, 0)));
  EXPECT_EQ(m.BundleReceived(1, 12), 1);
  EXPECT_EQ(m.Queue(1)->entries(), 1u);

  m.Queue(1)->clear();
  m.Queue(1)->pushBack(UseCountedHandle<MessageBundle>(new MessageBundle(1, 13, 0)));
  LogCapture log;
  EXPECT_EQ(m.BundleReceived(1, 12), 0);
  EXPECT_EQ(log.Text(), "Frame Numer Mismatch: Bundle for 13 in frame 12\r\n");
  EXPECT_EQ(m.Queue(1)->entries(), 1u);
}

TEST(MessageManagerQueues, DroppedPlayersAreListedEachTime) {
  TestMessageManager m(1, {1, 2}, 1);
  m.DropPlayer(2);
  m.DropPlayer(2);
  EXPECT_EQ(m.IsPlayerDropped(2), 1);
  EXPECT_EQ(m.IsPlayerDropped(1), 0);
  m.DropPlayer(1);
  EXPECT_EQ(m.IsPlayerDropped(1), 1);
}

TEST(MessageManagerQueues, TypesGoToTheGameSideTheEngineOrNowhere) {
  TestMessageManager m(1, {1}, 1);
  LogCapture log;
  m.RunFrame(0, [&] {
    m.SendMessage(new FixedTestMessage(1, 11));
    m.SendMessage(new FixedTestMessage(999, 12));
    m.SendMessage(new FixedTestMessage(10, 13));
    m.SendMessage(new FixedTestMessage(1000, 14));
  });
  m.RunFrame(1);
  EXPECT_EQ(m.executed, Strings({"f1 game t1000:14", "f1 halt t1:11"}));
  EXPECT_NE(log.Text().find("no decoder for message type 999"), std::string::npos);
  EXPECT_NE(log.Text().find("no decoder for message type 10;"), std::string::npos);
}

TEST(MessageManagerQueues, ALaterBundleAfterTheStartUpFramesWaitsForItsFrame) {
  TestMessageManager m(1, {1, 2}, 1);
  UseCountedHandle<MessageBundle> early(new MessageBundle(2, 4, 0));
  early->PushMessage(Handle(new StandInGameMessage(Bytes({0x24}))));
  m.Queue(2)->pushBack(early);
  LogCapture log;
  RunFrames(m, 0, 4);
  EXPECT_NE(log.Text().find("Error - trying to process bundle for frame 4 in frame 1"), std::string::npos);
  EXPECT_EQ(m.executed, Strings({"f4 game t1001:24"}));
}

// In the start-up frames the waiting step drops nothing: a recorded
// bundle for an earlier frame is dropped here instead of run.
TEST(MessageManagerQueues, ABundleForAnEarlierFrameIsDroppedNotRun) {
  TestMessageManager m(1, {1}, 1);
  m.SetStartingFrameNum(5);
  UseCountedHandle<MessageBundle> stale(new MessageBundle(1, 2, 0));
  stale->PushMessage(Handle(new StandInGameMessage(Bytes({0x52}))));
  m.Queue(1)->pushBack(stale);
  LogCapture log;
  m.RunFrame(5);
  EXPECT_TRUE(m.executed.empty());
  EXPECT_TRUE(m.Queue(1)->entries() == 1u && m.Queue(1)->first()->GetFrameNum() == 6);
  EXPECT_NE(log.Text().find("bundle for frame 2 dropped in frame 5"), std::string::npos);
}

TEST(MessageManagerQueues, LogQueueLogsOldestFirstAndKeepsTheQueue) {
  TestMessageManager m(1, {1}, 1);
  for (int32_t f : {3, 4}) m.Queue(1)->pushBack(UseCountedHandle<MessageBundle>(new MessageBundle(1, f, 0)));
  LogCapture log;
  m.LogQueue(*m.Queue(1));
  const std::string& text = log.Text();
  EXPECT_EQ(text.rfind("\n\rQueue: numBundles=2\n\rIndividual bundles follow:", 0), 0u) << text;
  EXPECT_LT(text.find("frameNum=3"), text.find("frameNum=4"));
  EXPECT_EQ(m.Queue(1)->entries(), 2u);
}

// Sent after the frame bundle went out, a message joins the next frame
// bundle, so it is in what is recorded and what the others receive.
TEST(MessageManagerHeld, MessagesSentAfterTheFrameBundleWentOutJoinTheNext) {
  TestMessageManager m(1, {1}, 1);
  m.SetNetworkGame(1);
  m.RunFrame(0);
  m.SetGamePaused(1);
  m.RunFrame(1, [&] { m.SendMessage(Game(0xA1)); });
  m.RunFrame(1, [&] { m.SendMessage(Game(0xA2)); });
  m.SetGamePaused(0);
  m.RunFrame(1);
  m.SetBundleHold(-1);
  m.RunFrame(2, [&] { m.SendMessage(Game(0xA3)); });
  m.SetBundleHold(0);
  m.RunFrame(3);
  m.RunFrame(4);

  // Frame bundles offered for frames 1, 2, 4 and 5: the held messages are
  // in those for frames 2 and 4, not in the one for 1, sent before.
  std::vector<std::vector<uint8_t>> frameBundles;
  for (auto& bytes : m.outbox)
    if (ZVGetBE32(bytes.data() + 8) == 0) frameBundles.push_back(bytes);
  ASSERT_EQ(frameBundles.size(), 4u);
  MessageBundle forTwo, forFour, forOne;
  MessageSerialBlock b1(frameBundles[0].data(), static_cast<int32_t>(frameBundles[0].size()), 10, 0);
  MessageSerialBlock b2(frameBundles[1].data(), static_cast<int32_t>(frameBundles[1].size()), 10, 0);
  MessageSerialBlock b4(frameBundles[2].data(), static_cast<int32_t>(frameBundles[2].size()), 10, 0);
  ASSERT_EQ(forOne.Unserialize(&b1), 0);
  ASSERT_EQ(forTwo.Unserialize(&b2), 0);
  ASSERT_EQ(forFour.Unserialize(&b4), 0);
  EXPECT_EQ(forOne.GetFrameNum(), 1);
  EXPECT_EQ(forOne.GetMessageCount(), 0);
  EXPECT_EQ(forTwo.GetFrameNum(), 2);
  ASSERT_EQ(forTwo.GetMessageCount(), 2);
  EXPECT_EQ(DescribeMessage(*forTwo.GetIndexed(0)), "t1001:a1");
  EXPECT_EQ(forFour.GetFrameNum(), 4);
  ASSERT_EQ(forFour.GetMessageCount(), 1);
  EXPECT_EQ(DescribeMessage(*forFour.GetIndexed(0)), "t1001:a3");
  EXPECT_EQ(m.executed, Strings({"f2 game t1001:a2", "f2 game t1001:a1", "f4 game t1001:a3"}));
}

TEST(MessageManagerFrames, SendsAreStampedWithTheServerClock) {
  ZVMilliTick_SetTestTime(5000);
  GE_RuntimeData* data = GE_RuntimeData::CreateInstance();
  data->ServerClock().ResetTime();
  ZVMilliTick_SetTestTime(5040);
  data->ClientClock().ResetTime();
  TestMessageManager m(1, {1}, 1);
  m.BeginFrame(0);
  StandInGameMessage* sent[3] = {Game(1), Game(2), Game(3)};
  m.SendMessage(sent[0]);
  m.SendOBMessage(sent[1]);
  m.SendFramelessMessage(sent[2]);
  ZVMilliTick_UseRealTime();
  for (StandInGameMessage* message : sent) EXPECT_EQ(message->GetSendTime(), 40u);
}

TEST(MessageManagerDeathTest, NullInstanceAndForeignBundlesStop) {
  EXPECT_DEATH(InitMessageManagerInstance(nullptr), "file .*messagemanager");
  TestMessageManager m(1, {1}, 1);
  m.BeginFrame(0);
  EXPECT_DEATH(m.SendBundle(UseCountedHandle<MessageBundle>(new MessageBundle(2, 1, 0))), "file .*messagemanager");
  InitMessageManagerInstance(&m);
  EXPECT_EQ(gpMessageManagerInstance, &m);
  gpMessageManagerInstance = nullptr;
}

}  // namespace
