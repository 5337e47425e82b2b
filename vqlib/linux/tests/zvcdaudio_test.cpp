// The CD audio service: no device, stored settings and the polling procedure.
#include "zvcdaudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One call of the polling procedure, with its arguments as received.
struct Call {
  int32_t message;
  uint32_t a, b;
};
std::vector<Call> gCalls;

// Returns 42 so that a result passed on from here differs from the 0 that stands for no call.
int32_t Record(int32_t message, uint32_t a, uint32_t b) {
  gCalls.push_back({message, a, b});
  return 42;
}
// A second procedure with its own address, for telling the installed one from another.
int32_t Other(int32_t, uint32_t, uint32_t) { return 7; }

class CDAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops the shared instance, so Instance() starts without the procedure or message of an
    // earlier test.
    ZVCDAudio::SetInstance(nullptr);
    gCalls.clear();
  }
  void TearDown() override { ZVCDAudio::Enable(false); }
};

TEST_F(CDAudioTest, ClearOnlyRemovesTheInstalledProcedure) {
  ZVCDAudio* cd = ZVCDAudio::Instance();
  cd->SetPollingCallback(Record);
  cd->ClearPollingCallback(Other);
  ZVCDAudio::PollingProc proc = nullptr;
  EXPECT_EQ(cd->GetPollingCallback(&proc), 1);
  EXPECT_EQ(proc, &Record);
  cd->ClearPollingCallback(Record);
  EXPECT_EQ(cd->GetPollingCallback(&proc), 0);
  EXPECT_EQ(proc, nullptr);
  cd->SetPollingCallback(Other);
  // A null argument removes whatever procedure is installed, not just a matching one.
  cd->ClearPollingCallback(nullptr);
  EXPECT_EQ(cd->GetPollingCallback(&proc), 0);
}

TEST_F(CDAudioTest, PendingTrackEndCallsTheProcedureOnce) {
  ZVCDAudio* cd = ZVCDAudio::Instance();
  cd->SetPollingCallback(Record);
  cd->SetPollingCallbackMessage(1);
  // The first call uses up the pending message and hands back the procedure's result; the second
  // finds nothing pending and returns 0.
  EXPECT_EQ(cd->_DoPollingCallback(), 42);
  EXPECT_EQ(cd->_DoPollingCallback(), 0);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].message, 1);
  EXPECT_EQ(gCalls[0].a, 0u);
  EXPECT_EQ(gCalls[0].b, 0u);
  cd->SetPollingCallbackMessage(2);  // other messages are only cleared
  EXPECT_EQ(cd->_DoPollingCallback(), 0);
  EXPECT_EQ(gCalls.size(), 1u);
  cd->ClearPollingCallback(nullptr);
  EXPECT_EQ(cd->_DoPollingCallback(3, 4, 5), 0);
}

TEST_F(CDAudioTest, NoMediumAndFreshInstanceAfterDisable) {
  ZVCDAudio::Enable(true);
  EXPECT_EQ(ZVCDAudio::IsEnabled(), 1);
  ZVCDAudio* cd = ZVCDAudio::Instance();
  cd->SetPollInterval(10);
  // 99 is a marker: with no medium the calls return 0 and must leave the outputs untouched.
  uint32_t count = 99;
  int32_t volume = 99;
  EXPECT_EQ(cd->TrackCount(&count), 0);
  EXPECT_EQ(cd->GetVolume(&volume), 0);
  EXPECT_EQ(count, 99u);
  EXPECT_EQ(volume, 99);
  EXPECT_EQ(cd->MediaPresent(), 0);
  EXPECT_EQ(cd->OpenDriver(), 1);
  ZVCDAudio::Enable(false);
  EXPECT_EQ(ZVCDAudio::IsEnabled(), 0);
  // The interval of 10 went with the old instance; the new one is back at 2000.
  EXPECT_EQ(ZVCDAudio::Instance()->GetPollInterval(), 2000u);
  EXPECT_EQ(ZVCDAudio::Instance()->GetRestartInterval(), 2000u);
}

TEST(CDAudioDeathTest, GetPollingCallbackWithoutOutIsFatal) {
  EXPECT_EXIT(ZVCDAudio::Instance()->GetPollingCallback(nullptr), ::testing::ExitedWithCode(255),
              "debug_chk, line [0-9]+, file zvcdaudio");
}

}  // namespace
