// Error codes, the error log files, the fatal stop and the crash handler.
#include "zverror.h"

#include <signal.h>

#include <string>
#include <vector>

#include "platform_folders.h"
#include "zvapp.h"

namespace {

class ErrorLogTest : public PlatformFolders {
 protected:
  // The log level, the echo procedure and sEchoed are shared by the whole process, so each test
  // has to start from a known state.
  void SetUp() override {
    PlatformFolders::SetUp();
    GLErrLogLevel = 0;
    SetExternalErrLog(nullptr);
    sEchoed.clear();
  }
  void TearDown() override {
    GLErrLogLevel = 0;
    SetExternalErrLog(nullptr);
    ZVApp::DeleteInstance();
    PlatformFolders::TearDown();
  }
  // Static, because SetExternalErrLog takes a plain function pointer; the texts therefore go to a
  // static list.
  static void Echo(const char* text) { sEchoed.push_back(text); }
  static std::vector<std::string> sEchoed;
};

std::vector<std::string> ErrorLogTest::sEchoed;

TEST(ErrorCodeTest, KnownAndUnknownCodes) {
  // 29 is 0x1D, and the stored code carries it below the bits 0xC0000000, giving 0xC000001D.
  EXPECT_EQ(SetGLError(29), static_cast<int32_t>(0xC000001Du));
  EXPECT_EQ(GetLastGLError(), static_cast<int32_t>(0xC000001Du));
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {GetLastGLError(), "Write error"}, {0, "No Error"},
      {6, "Invalid handle"},             {0x2000000A, "Unexpected EOF"},
      {82, "Can'nt create file"},        {1000, "Unknown error 1000"},
  };
  for (const auto& c : cases) EXPECT_STREQ(GetGLErrorStr(c.code), c.text) << c.code;
}

TEST_F(ErrorLogTest, NothingIsWrittenWhileLoggingIsOff) {
  WriteErrLog("hello\r\n");
  EXPECT_EQ(WriteErrLog(7, "hello\r\n"), 0);
  ClearErrLogLine();
  EXPECT_FALSE(Exists(mHome + "err.log"));
  EXPECT_FALSE(Exists(mHome + "err7.log"));
}

TEST_F(ErrorLogTest, LogsGoToTheHomeFolder) {
  GLErrLog_On();
  EXPECT_EQ(GLErrLog_IsOn(), 1);
  WriteErrLog("Initing %s\r\n", "Network");
  WriteErrLog("\r\nline %d\r\n", 2);
  WriteErrLog("%s", "");  // empty texts add nothing
  EXPECT_EQ(Get(mHome + "err.log"), "Initing Network\r\n\r\nline 2\r\n");
  EXPECT_EQ(WriteErrLog(7, "seven\r\n"), 0);
  EXPECT_EQ(Get(mHome + "err7.log"), "seven\r\n");
  // Number 255 selects exe.log, where other numbers such as 7 give err7.log.
  WriteErrLog(255, "exe\r\n");
  EXPECT_EQ(Get(mHome + "exe.log"), "exe\r\n");
  WriteErrLog(3, nullptr);  // only touches the file
  EXPECT_TRUE(Exists(mHome + "err3.log"));
  // The home folder is used even though the process runs in another folder.
  EXPECT_FALSE(Exists(mCurrent + "/err.log"));
  EXPECT_EQ(GLErrLog_IsOn(), 1);
  GLErrLog_Off();
  EXPECT_EQ(GLErrLog_IsOn(), 0);
}

TEST_F(ErrorLogTest, LongTextsAreCut) {
  GLErrLog_On();
  const std::string longText(3000, 'x');
  WriteErrLog("%s", longText.c_str());
  WriteErrLog(7, "%s", longText.c_str());
  // Of 3000 characters the first 1023 are kept, in the main log and in a numbered one alike.
  EXPECT_EQ(Get(mHome + "err.log"), std::string(1023, 'x'));
  EXPECT_EQ(Get(mHome + "err7.log"), std::string(1023, 'x'));
}

TEST_F(ErrorLogTest, ExternalEchoFollowsTopicBit) {
  // Installing the procedure is not enough; nothing is echoed until GLERRLOG_EXTERNAL is set as
  // well.
  SetExternalErrLog(&ErrorLogTest::Echo);
  GLErrLog_On();
  WriteErrLog("not echoed\r\n");
  GLErrLog_SetOptions(GLERRLOG_EXTERNAL);
  WriteErrLog("echoed\r\n");
  WriteErrLog(255, "exe log is never echoed\r\n");
  WriteErrLog(4, "numbered\r\n");
  // The echo happens even when the file cannot be written.
  pLinuxHomeDirectory = nullptr;
  WriteErrLog("no file\r\n");
  EXPECT_EQ(sEchoed, (std::vector<std::string>{"echoed\r\n", "numbered\r\n", "no file\r\n"}));
  // The return value is what remains set, which also shows that adding the echo bit left logging
  // on.
  EXPECT_EQ(GLErrLog_ClearOptions(GLERRLOG_EXTERNAL), GLERRLOG_ON);
}

TEST_F(ErrorLogTest, ClearErrLogLineRemovesTheLastLine) {
  // The cut takes the last line and the whole run of line breaks before it. A text that ends in a
  // break has an empty last line, so only that break goes and "abc" stays.
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"first\r\nabc", "first"},
      {"first\r\nabc\r\n", "first\r\nabc"},
      {"first\n\n\r\nabc", "first"},
      {"abc", ""},
      {"", ""},
  };
  GLErrLog_On();
  for (const auto& c : cases) {
    Put(mHome + "err.log", c.before);
    ClearErrLogLine();
    EXPECT_EQ(Get(mHome + "err.log"), c.after) << c.before;
  }
}

TEST_F(ErrorLogTest, ClearAndResetActOnTheFiles) {
  GLErrLog_On();
  Put(mHome + "err.bak", "older");
  Put(mHome + "err.log", "old");
  Put(mHome + "err7.log", "seven");
  // Number 0 is the main log: it becomes err.bak and replaces the older backup. Log 7 below is
  // simply removed.
  ClearErrLog(0);
  EXPECT_FALSE(Exists(mHome + "err.log"));
  EXPECT_EQ(Get(mHome + "err.bak"), "old");
  ClearErrLog(7);
  EXPECT_FALSE(Exists(mHome + "err7.log"));

  Put(mHome + "err5.log", "0123456789");
  // Cuts the file to its first 4 bytes.
  ResetErrLogPosition(5, 4);
  EXPECT_EQ(Get(mHome + "err5.log"), "0123");
}

TEST_F(ErrorLogTest, ErrorMsgIsLogged) {
  GLErrLog_On();
  // A null message adds nothing, so the log holds just the second text.
  ErrorMsg(nullptr);
  ErrorMsg("Version# mismatch %d", 3);
  EXPECT_EQ(Get(mHome + "err.log"), "Version# mismatch 3");
}

// ---- Fatal stop and crash handler (in forked children) ----

using ErrorLogDeathTest = ErrorLogTest;

// The architecture is the build's own.
std::string CrashReportHeader() {
  return std::string("Tolvane: The Orvalin Realm Game DEMO 1.0.0, built on ") + strLinuxArch + "\n";
}

TEST_F(ErrorLogDeathTest, FatalExitsWithFailureAndWritesTheReport) {
  // The pattern is matched against the child's error output, so braces are escaped. There the
  // message stands directly before "This is a BUG".
  EXPECT_EXIT(fatal("bad %s", "thing"), ::testing::ExitedWithCode(255),
              std::string("built on ") + strLinuxArch +
                  "\nbad thingThis is a BUG, please report it to .*\nStack dump:\n\\{\n.*\\}\n");
  // Written by the child and read here by the parent. The file has the same header but goes on
  // without the message "bad thing".
  const std::string report = Get(mHome + "backtrace.txt");
  EXPECT_EQ(report.rfind(CrashReportHeader() + "This is a BUG", 0), 0u) << report;
  EXPECT_NE(report.find("Stack dump:\n{\n\t"), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 3), "}\n\n");
}

TEST_F(ErrorLogDeathTest, FailedCheckGoesThroughFatal) {
  EXPECT_EXIT(ZV_CHECK(1 + 1 == 3), ::testing::ExitedWithCode(255),
              "debug_chk, line [0-9]+, file .*zverror_test.cpp");
}

TEST_F(ErrorLogDeathTest, CrashSignalsEndWithFailure) {
  // The exit code is 128 plus the signal number, so SIGSEGV, 11 on Linux, ends with 139.
  const struct {
    int sig;
    const char* lead;
  } cases[] = {
      {SIGSEGV, "Segmentation Fault: "},
      {SIGFPE, "SIGFPE caught: "},
      {SIGABRT, "SIGABRT caught: "},
      {SIGQUIT, "SIGQUIT caught: "},
  };
  for (const auto& c : cases) {
    const std::string expected = std::string("built on ") + strLinuxArch + "\n" + c.lead +
                                 "\"My service ends.....\"\n\nThis is a BUG.*\nStack dump:\n\\{\n";
    EXPECT_EXIT(
        {
          wkp_install_crash_handlers();
          raise(c.sig);
        },
        ::testing::ExitedWithCode(128 + c.sig), expected)
        << c.lead;
  }
  EXPECT_EQ(Get(mHome + "backtrace.txt").rfind(CrashReportHeader() + "This is a BUG", 0), 0u);
}

}  // namespace
