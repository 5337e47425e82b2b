/*
 * Checks how a message manager works out, announces and carries out a change of its execution
 * delay and bundle factor. The measured latency gives the wanted pair, the host puts an adjustment
 * into its frame bundle when the delay differs enough, and AlterExecutionDelay starts a transition
 * that later frames finish. The frame tests send one command per frame and look at which frames
 * find a bundle due. Tests that call PlayingController must clean up the manager first and then
 * delete the controller instance.
 */
#include "gs_delaymessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "gs_commandprobe.h"
#include "log_capture.h"

namespace {

TEST(ExecutionAdjustment, TheDelayIsTwiceTheLatencyInFrameTimes) {
  struct Case {
    int32_t latency;
    int32_t delay, factor;
  };
  // The latency is divided by the frame time of 50 in whole numbers, then doubled: 149 gives 2 and
  // a delay of 4, not 5. The result stays within 2 and 30, so 30 gives 2 and 1000 gives 30 instead
  // of 40. The factor is half the delay.
  const Case cases[] = {{500, 20, 10}, {30, 2, 1}, {1000, 30, 15}, {149, 4, 2}};
  GSManagerProbe m;
  m.SetTimePerFrame(50);
  for (const Case& c : cases) {
    m.SetLatency(c.latency);
    int32_t delay = 0, factor = 0;
    m.CalculateExecutionAdjustment(delay, factor);
    EXPECT_EQ(delay, c.delay) << c.latency;
    EXPECT_EQ(factor, c.factor) << c.latency;
  }
}

// The host measures on frame 60 (and every N frames) and sends only for a
// change of more than one frame; the latency comes from the slowest other
// player's reported time.
TEST(ExecutionAdjustment, TheHostSendsOnlyForAChangeOfMoreThanOneFrame) {
  gNoRecorder = 1;
  for (int32_t current : {18, 19, 20, 21, 22}) {
    GSManagerProbe m;
    m.SetTimePerFrame(50);
    m.SetNetworkedHost({1, 2, 3}, {{2, 500}, {3, 120}});
    m.SetExecutionDelay(current);
    // The wanted factor is 10, so it differs in every pass. With delays 19 to 21 nothing is sent
    // all the same: the delay alone decides.
    m.SetBundleFactor(9);
    m.BeginFrame(60);
    m.HostExecutionSteps();
    EXPECT_EQ(m.GetLatency(), 500);
    const bool sent = m.FrameBundle().GetMessageCount() == 1;
    EXPECT_EQ(sent, current == 18 || current == 22) << current;
    if (!sent) continue;
    auto* adjust = dynamic_cast<ExecutionAdjustmentMessage*>(&*m.FrameBundle().GetIndexed(0));
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->GetPrevExecutionDelay(), current);
    EXPECT_EQ(adjust->GetNewExecutionDelay(), 20);
    EXPECT_EQ(adjust->GetPrevBundleFactor(), 9);
    EXPECT_EQ(adjust->GetNewBundleFactor(), 10);
  }
}

// Frames 0 to last with a command every frame; the adjustment runs in frame
// 100. Answers the frames that ran without a bundle due; fails on a frame
// with a missing or a second bundle.
std::set<int32_t> RunAdjusted(GSManagerProbe& m, int32_t newDelay, int32_t newFactor, int32_t last) {
  std::set<int32_t> skipped;
  for (int32_t f = 0; f <= last; ++f) {
    RunGameFrame(m, f, [&] {
      if (f == 100) m.AlterExecutionDelay(10, newDelay, 2, newFactor);
      // A command sent in frame 0 with a delay of 10 is due in frame 10, so earlier frames have
      // nothing to receive. A stalled frame is noted as skipped and not counted as a failure.
      if (f >= 10 && m.Stall() == 0) {
        EXPECT_EQ(m.BundleReceived(m.GetLocalID(), f), 1) << "frame " << f;
      } else if (f >= 10) {
        skipped.insert(f);
      }
      m.SendMessage(new CommandProbe(1008, {static_cast<uint32_t>(f), 0}));
    });
    BundleQueue* queue = m.FindQueue(m.GetLocalID());
    // This frame's bundle has been taken by now, so one left at the front must belong to a later
    // frame.
    if (!queue->isEmpty()) {
      EXPECT_GT(queue->first()->GetFrameNum(), f) << "two bundles for frame " << f;
    }
  }
  return skipped;
}

TEST(ExecutionAdjustment, TheFirstLatencyEstimateHoldsToThirtyTwoBits) {
  PlayingController();
  // The window and the frame time are globals shared with other tests, so they are put back at the
  // end.
  const int32_t window = gExecutionWindow, frame = gTimePerFrame;
  const struct {
    int32_t window, frame, latency;
  } cases[] = {{10, 50, 500}, {INT32_MAX / 2, 50, INT32_MAX}, {-INT32_MAX / 2, 50, INT32_MIN}};
  // The estimate is window times frame time, 10 x 50 = 500. The other two products do not fit into
  // 32 bits and must stop at the nearest limit instead of wrapping round.
  for (const auto& c : cases) {
    gExecutionWindow = c.window, gTimePerFrame = c.frame;
    GSManagerProbe m;
    m.InitMessageManager();
    EXPECT_EQ(m.GetLatency(), c.latency) << c.window;
    m.CleanUpMessageManager();
  }
  gExecutionWindow = window, gTimePerFrame = frame;
  GameController::DeleteInstance();
}

TEST(ExecutionAdjustment, RaisingLeavesAGapOfTheDifference) {
  PlayingController();
  GSManagerProbe m;
  m.InitMessageManager();
  m.SetExecutionDelay(10);
  m.SetBundleFactor(2);
  LogCapture log;
  // Frame 100 still fills frame 110 with the old delay. Frame 101 is the first with the new one
  // and fills 115, so 111 to 114 stay empty.
  EXPECT_EQ(RunAdjusted(m, 14, 7, 130), std::set<int32_t>({111, 112, 113, 114}));
  EXPECT_EQ(m.GetExecutionDelay(), 14);
  EXPECT_EQ(m.GetBundleFactor(), 7);
  EXPECT_NE(log.Text().find("Execution Delay being adjusted from 10 to 14\r\n"), std::string::npos);
  EXPECT_NE(log.Text().find("BundleFactor being adjusted from 2 to 7\r\n"), std::string::npos);
  EXPECT_EQ(log.Text().find("Error"), std::string::npos);
  m.CleanUpMessageManager();
  GameController::DeleteInstance();
}

TEST(ExecutionAdjustment, LoweringTakesEffectAfterTheDifferenceWithoutAGap) {
  PlayingController();
  GSManagerProbe m;
  m.InitMessageManager();
  m.SetExecutionDelay(10);
  m.SetBundleFactor(2);
  std::vector<int32_t> delays;
  LogCapture log;
  // Stops at frame 104, the last one with the old delay. Frame 100 filled 110 and frame 105 fills
  // 111 with a delay of 6, so waiting four frames leaves neither a gap nor a double.
  EXPECT_EQ(RunAdjusted(m, 6, 3, 104), std::set<int32_t>());
  EXPECT_EQ(m.GetExecutionDelay(), 10);
  for (int32_t f = 105; f <= 125; ++f) {
    RunGameFrame(m, f, [&] {
      EXPECT_EQ(m.BundleReceived(m.GetLocalID(), f), 1) << "frame " << f;
      m.SendMessage(new CommandProbe(1008, {static_cast<uint32_t>(f), 0}));
    });
    delays.push_back(m.GetExecutionDelay());
  }
  // Four frames after the lowering started at the end of frame 101.
  EXPECT_EQ(delays[0], 6);
  EXPECT_EQ(m.GetBundleFactor(), 3);
  EXPECT_EQ(log.Text().find("Error"), std::string::npos);
  m.CleanUpMessageManager();
  GameController::DeleteInstance();
}

TEST(ExecutionAdjustment, AMismatchOrAnImpossibleValueIsDroppedAndLogged) {
  struct Case {
    int32_t prevDelay, newDelay, prevFactor, newFactor;
  };
  // Each case breaks one rule: a previous delay or factor that is not the current one, a delay of
  // 0, a factor of 0, and values above the largest delay.
  const Case cases[] = {{9, 14, 2, 7}, {10, 14, 3, 7}, {10, 0, 2, 1}, {10, 4, 2, 0}, {10, 40, 2, 20}};
  for (const Case& c : cases) {
    GSManagerProbe m;
    m.SetExecutionDelay(10);
    m.SetBundleFactor(2);
    LogCapture log;
    m.AlterExecutionDelay(c.prevDelay, c.newDelay, c.prevFactor, c.newFactor);
    // Changes take effect over several steps, so these give a wrongly accepted one time to show.
    for (int i = 0; i < 20; ++i) m.TransitionSteps();
    EXPECT_EQ(m.GetExecutionDelay(), 10) << c.prevDelay << " " << c.newDelay;
    EXPECT_EQ(m.GetBundleFactor(), 2);
    EXPECT_NE(log.Text().find("dropped"), std::string::npos);
  }
}

}  // namespace
