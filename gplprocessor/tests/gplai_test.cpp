// The engine's state word and its outputs.
#include "gplai.h"

#include <gtest/gtest.h>

#include <string>

#include "gplfile_fixture.h"

namespace {

using GplAITest = GplFileTest;

TEST_F(GplAITest, StateWord) {
  EXPECT_EQ(GplAI::classState, uint32_t{GplAI::AI_ACTIVE});
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_ACTIVE));
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_LOADING));
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_LOADING | GplAI::AI_ACTIVE));  // any of them
  // An empty mask shares no bit with the state, so the answer is false whatever is set.
  EXPECT_FALSE(GplAI::GetState(0));
}

TEST_F(GplAITest, OutputFollowsTheDebugSwitch) {
  testing::internal::CaptureStdout();
  // The debug bit is still clear, so this text must be missing from the captured output below.
  GplAI::Output("hidden %d\n", 1);
  GplAI::classState |= GplAI::AI_DEBUG_OUTPUT;
  GplAI::Output("Loaded gpl file %s.", "a.gpl");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loaded gpl file a.gpl.");
  // This output goes to the standard output only and leaves the log empty.
  EXPECT_EQ(Log(), "");
}

TEST_F(GplAITest, ErrorsReachTheLogWhateverTheSwitch) {
  // Without this precondition the test would not show that the two log outputs ignore the switch.
  ASSERT_FALSE(GplAI::GetState(GplAI::AI_DEBUG_OUTPUT));
  GplAI::ModalOutput("Error: Function $%s() not found", "Patrol");
  GplAI::LoggedOutput("\nGplError: %s, line#%d", "bad", 3);
  // Each text ends its own log line, and the leading newline of the second one does not produce an
  // empty line.
  EXPECT_EQ(Log(), "Error: Function $Patrol() not found\nGplError: bad, line#3\n");

  // Texts over 4999 characters are cut to 4999, in all three outputs.
  const std::string longText(6000, 'x');
  ClearLog();
  GplAI::ModalOutput("%s", longText.c_str());
  EXPECT_EQ(Log(), std::string(4999, 'x') + "\n");
  ClearLog();
  GplAI::LoggedOutput("%s!", longText.c_str());
  // The cut applies to the finished text, so the '!' behind the 6000 characters is lost; the
  // newline is added after the cut.
  EXPECT_EQ(Log(), std::string(4999, 'x') + "\n");
  GplAI::classState |= GplAI::AI_DEBUG_OUTPUT;
  testing::internal::CaptureStdout();
  GplAI::Output("%s", longText.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(4999, 'x'));
}

}  // namespace
