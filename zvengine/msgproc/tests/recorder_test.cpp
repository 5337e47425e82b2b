// The recorder file: what recording writes, what a replay reads back into
// the queues and runs, how bad files end the reading, and the end of a
// replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "log_capture.h"
#include "msgtest_fixture.h"
#include "tempfolder_fixture.h"

namespace recordertest {

using Handle = UseCountedHandle<Message>;
using Strings = std::vector<std::string>;
using ByteList = std::vector<uint8_t>;

StandInGameMessage* Game(uint8_t tag) { return new StandInGameMessage(Bytes({tag})); }

ByteList BE(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

void Append(ByteList& to, const ByteList& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// The header record written at frame 0, spelled out: LE length 29, then a
// version-1 header of 29 bytes holding "autosave" and the frame.
ByteList HeaderAtFrame0() {
  ByteList h = {29, 0, 0, 0, 29, 0, 0, 0, 1, 0, 0, 0};
  for (char c : std::string("autosave")) h.push_back(static_cast<uint8_t>(c));
  Append(h, {0, 0, 0, 0, 0});
  Append(h, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  return h;
}

// An empty frame bundle's record: its big-endian length, then the bundle.
ByteList EmptyFrameRecord(uint32_t player, uint32_t frame) {
  ByteList r = BE(16);
  for (uint32_t word : {player, frame, 0u, 0u}) Append(r, BE(word));
  return r;
}

class RecorderTest : public TempHomeTest {
 protected:
  // Frames 0 to 3 of player 3 with delay 1, recorded from frame 0, the
  // sends given per frame.
  template <class Sends>
  void Record(const char* name, Sends sends) {
    TestMessageManager m(3, {3}, 1);
    RecordingOn on(m);
    ASSERT_TRUE(m.StartRecording(name));
    for (int32_t f = 0; f <= 3; ++f) m.RunFrame(f, [&] { sends(m, f); });
  }
  void RecordQuiet(const char* name) {
    Record(name, [](TestMessageManager&, int32_t) {});
  }
  // A replay by player 5, its recording read.
  std::unique_ptr<TestMessageManager> Replay(const char* name) {
    auto m = std::make_unique<TestMessageManager>(5, std::vector<uint32_t>{5}, 1);
    EXPECT_TRUE(m->StartReplay(name));
    return m;
  }
};

TEST_F(RecorderTest, FourFramesGiveTheHeaderAndFourFrameBundlesEachBehindItsLength) {
  RecordQuiet("recorder.rcd");
  ByteList expected = HeaderAtFrame0();
  for (uint32_t f = 1; f <= 4; ++f) Append(expected, EmptyFrameRecord(3, f));
  EXPECT_EQ(ReadBytes("recorder.rcd"), expected);
}

// Out-of-band bundles run in the replay's first frame, frameless ones
// never, frame bundles on their frames, all as the replaying player's; a
// frameless bundle last in the file does not end the replay early. Nothing
// is recorded again.
TEST_F(RecorderTest, AReplayRunsTheRecordedBundlesAsTheLocalPlayers) {
  Record("recorder.rcd", [](TestMessageManager& m, int32_t f) {
    if (f == 1) m.SendFramelessMessage(Game(0xF1));
    if (f == 2) {
      m.SendOBMessage(Game(0x0B));
      m.SendMessage(Game(0x21));
    }
    if (f == 3) m.SendFramelessMessage(Game(0xF3));
  });
  const ByteList recorded = ReadBytes("recorder.rcd");

  auto m = Replay("recorder.rcd");
  RecordingOn on(*m);
  for (int32_t f = 0; f <= 4; ++f) m->RunFrame(f);
  EXPECT_EQ(m->LastReplayFrame(), 4);
  EXPECT_EQ(m->executed, Strings({"f0 game t1001:0b", "f3 game t1001:21"}));
  m->CloseReplay();
  EXPECT_EQ(ReadBytes("recorder.rcd"), recorded);
}

TEST_F(RecorderTest, AHeaderOnlyRecordingSetsNoLastFrame) {
  TestMessageManager recorder(3, {3}, 1);
  ASSERT_TRUE(recorder.StartRecording("recorder.rcd"));
  auto m = Replay("recorder.rcd");
  m->ReadRecordings();
  EXPECT_EQ(m->LastReplayFrame(), 0);
  EXPECT_TRUE(m->Queue(5)->isEmpty());
  m->BeginFrame(100);  // no end applies
  m->CloseReplay();
}

// After two whole records, what follows ends the reading with a log line:
// the last frame read stands and no record length is trusted before it is
// checked against the file.
TEST_F(RecorderTest, ABadOrCutRecordEndsTheReadingAtTheLastWholeBundle) {
  RecordQuiet("recorder.rcd");
  const ByteList whole = ReadBytes("recorder.rcd");
  const ByteList firstTwo(whole.begin(), whole.end() - 40);
  const ByteList third(whole.end() - 40, whole.end() - 20);
  ByteList noBundle = BE(16);  // a bundle counting 5 messages in 16 bytes
  for (uint32_t word : {3u, 3u, 0u, 5u}) Append(noBundle, BE(word));
  struct Case {
    const char* what;
    ByteList tail;
    const char* log;
  } cases[] = {
      {"cut in the length", ByteList(third.begin(), third.begin() + 2), "record 2 cut short in its length"},
      {"cut in the bundle", ByteList(third.begin(), third.begin() + 10), "record 2 of length 16 with 6 bytes left"},
      {"length 0", BE(0), "record 2 of length 0 with 0 bytes left"},
      {"length 8", [] { ByteList t = BE(8); t.resize(4 + 16); return t; }(), "record 2 of length 8 with 16 bytes left"},
      {"length 2^31", [] { ByteList t = BE(0x80000000u); t.resize(4 + 16); return t; }(),
       "record 2 of length 2147483648 with 16 bytes left"},
      {"no bundle", noBundle, "record 2 is no bundle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteList file = firstTwo;
    Append(file, c.tail);
    WriteBytes("cut.rcd", file);
    auto m = Replay("cut.rcd");
    LogCapture log;
    m->ReadRecordings();
    EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
    EXPECT_EQ(m->LastReplayFrame(), 2);
    EXPECT_EQ(m->Queue(5)->entries(), 2u);
    m->CloseReplay();
  }
}

// A bundle whose form cannot be had.
class FormlessBundle : public MessageBundle {
 public:
  using MessageBundle::MessageBundle;
  MessageSerialBlock* Serialize() override { return nullptr; }
};

TEST_F(RecorderTest, AFileThatCannotBeOpenedOrABundleWithoutFormEndsTheRecording) {
  TestMessageManager m(3, {3}, 1);
  ASSERT_TRUE(WriteRecorderHeader("recorder.rcd", 0));
  const ByteList header = ReadBytes("recorder.rcd");
  struct Case {
    const char* what;
    const char* file;
    MessageBundle* bundle;
    const char* log;
  } cases[] = {
      {"no file", "missing.rcd", new MessageBundle(3, 7, 0), "recorder file could not be opened (bundle for frame 7)"},
      {"no form", "recorder.rcd", new FormlessBundle(3, 8, 0), "bundle could not be serialized (bundle for frame 8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseCountedHandle<MessageBundle> bundle(c.bundle);
    RecordingOn on(m);
    LogCapture log;
    bundle->RecordBundle(c.file);
    EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("recording ended"), std::string::npos);
    EXPECT_EQ(gNoRecorder, 1);
    // Ended: the next bundle is not written either.
    UseCountedHandle<MessageBundle>(new MessageBundle(3, 9, 0))->RecordBundle("recorder.rcd");
    EXPECT_EQ(ReadBytes("recorder.rcd"), header);
  }
}

TEST_F(RecorderTest, TheEndOfAReplayShowsItsMessageAndEndsTheProcessNormally) {
  RecordQuiet("recorder.rcd");
  auto m = Replay("recorder.rcd");
  for (int32_t f = 0; f <= 4; ++f) m->RunFrame(f);
  // The message reaches standard error through the log's echo.
  EXPECT_EXIT(
      {
        SetExternalErrLog([](const char* text) { std::fputs(text, stderr); });
        GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL;
        m->RunFrame(5);
      },
      ::testing::ExitedWithCode(0), "Last frame of replay reached\\.  Game will now end\\.");

  static int ended = 0;
  ended = 0;
  const ReplayEndProc previous = SetReplayEndProc([] { ++ended; });
  LogCapture log;
  m->RunFrame(5);
  EXPECT_EQ(ended, 1);
  EXPECT_NE(log.Text().find("Last frame of replay reached.  Game will now end."), std::string::npos);
  SetReplayEndProc(previous);
  m->CloseReplay();
}

TEST(RecorderNames, SlotsNameTheirFilesFromOne) {
  const struct {
    int32_t slot;
    const char* name;
  } cases[] = {{0, "recorder1.rcd"}, {7, "recorder8.rcd"}, {8, ""}, {-1, ""}};
  for (const auto& c : cases) {
    char name[MessageManager::kRecorderNameSize] = "x";
    MessageManager::GetRecorderName(name, c.slot);
    EXPECT_STREQ(name, c.name) << c.slot;
  }
}

// A multi-recorder replay reads the flagged slots in slot order, each
// bundle into its own player's queue (one without a queue is dropped);
// clean-up closes the files that are open and only those.
TEST_F(RecorderTest, MultiRecorderFilesKeepTheirPlayersAndAreReadInSlotOrder) {
  const struct {
    uint32_t player;
    int32_t lastFrame;
  } recorders[] = {{1, 3}, {2, 3}, {9, 1}};
  for (int32_t slot = 0; slot < 3; ++slot) {
    char name[MessageManager::kRecorderNameSize];
    MessageManager::GetRecorderName(name, slot);
    TestMessageManager m(recorders[slot].player, {recorders[slot].player}, 1);
    RecordingOn on(m);
    ASSERT_TRUE(m.StartRecording(name));
    for (int32_t f = 0; f <= recorders[slot].lastFrame; ++f) m.RunFrame(f);
  }
  TestMessageManager m(1, {1, 2}, 1);
  m.SetReadMultiRecorders();
  for (int32_t slot : {0, 2}) {
    char name[MessageManager::kRecorderNameSize];
    MessageManager::GetRecorderName(name, slot);
    int32_t frame = 0;
    m.MultiRecorderHandle(slot) = OpenRecording(name, &frame);
    ASSERT_GT(m.MultiRecorderHandle(slot), 0);
    m.MultiRecorderReadFlag(slot) = 1;
  }
  m.MultiRecorderHandle(1) = -1;
  LogCapture log;
  m.ReadRecordings();
  ASSERT_EQ(m.Queue(1)->entries(), 4u);
  EXPECT_EQ(m.Queue(1)->last()->GetPlayerID(), 1u);
  EXPECT_TRUE(m.Queue(2)->isEmpty());
  EXPECT_NE(log.Text().find("bundle of player 9, who has no queue, dropped"), std::string::npos);
  EXPECT_EQ(m.LastReplayFrame(), 2);  // slot 2's, read last

  const int32_t open = m.MultiRecorderHandle(0);
  m.CleanUpMessageManager();
  EXPECT_EQ(m.MultiRecorderHandle(0), 0);
  EXPECT_EQ(m.MultiRecorderHandle(1), -1);
  EXPECT_EQ(m.MultiRecorderHandle(2), 0);
  EXPECT_EQ(ZVFileSystem::Instance()->Close(open), -1);  // already closed
}

}  // namespace recordertest
