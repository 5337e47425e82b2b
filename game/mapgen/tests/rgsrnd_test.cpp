// The shared random stream's test hook: it counts every draw and may
// replace answers without changing the stream that follows.

#include "rgsrnd.h"

#include <gtest/gtest.h>

TEST(RGSRndTest, ScriptedAnswersReplaceValuesButTheStreamStillAdvances) {
  RGSRnd_ResetTestHook();
  RGSRnd().Seed(1234);
  GLRandom plain;
  plain.Seed(1234);

  RGSRnd_ScriptAnswers({7, 3});
  EXPECT_EQ(RGSRnd().RandomN(10), 7);
  EXPECT_EQ(RGSRnd().RandomN(10), 3);
  plain.RandomN(10);
  plain.RandomN(10);
  // Unscripted again, in step with a stream that was never hooked; a bound
  // of 1 still counts as a draw.
  EXPECT_EQ(RGSRnd().RandomN(1000), plain.RandomN(1000));
  EXPECT_EQ(RGSRnd().RandomN(1), 0);
  EXPECT_EQ(RGSRnd_DrawCount(), 4);

  RGSRnd_ResetTestHook();
  EXPECT_EQ(RGSRnd_DrawCount(), 0);
  EXPECT_EQ(&RGSRnd(), &RGSRnd());
}
