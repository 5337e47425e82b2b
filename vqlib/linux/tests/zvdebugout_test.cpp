/*
 * Checks that debug text reaches standard output unformatted, and that a null pointer adds
 * nothing.
 */
#include "zvdebugout.h"

#include <gtest/gtest.h>

#include <string>

TEST(DebugOutTest, WritesTheTextUnchanged) {
  testing::internal::CaptureStdout();
  GLSendStrToDebugOut("a%d\tb");
  GLSendStrToDebugOut(nullptr);
  GLSendStrToDebugOut("\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("a%d\tb\n"));
}
