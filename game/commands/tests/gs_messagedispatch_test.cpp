/*
 * Drives the message manager through numbered frames with probe commands and reads the outcome
 * from two sides: the pending flags asked for inside a frame, and the log lines written when a
 * command is decoded. A second test hands the decoder types it has no entry for and expects the
 * process to die.
 */
#include <gtest/gtest.h>

#include <string>

#include "gs_commandprobe.h"
#include "gs_messagefactory.h"
#include "gs_messagemanager.h"
#include "log_capture.h"

namespace {

using Handle = UseCountedHandle<Message>;

// The local player's commands run in the next frame (single-player delay
// 1), last sent first, each logged with its frame; until then the pending
// query sees them, in the queue and in the bundle being filled.
TEST(GameDispatch, CommandsRunTheNextFrameLastSentFirstAndArePendingUntilThen) {
  constexpr uint32_t kUnit = 0x700;
  PlayingController();
  GSMessageManager& m = *GSMessageManager::Instance();
  m.InitMessageManager();
  LogCapture log;
  RunGameFrame(m, 0, [&] {
    m.SendMessage(new CommandProbe(1005, {kUnit, 7}));
    EXPECT_EQ(m.GetPendingOrderFlags(kUnit), 0u);  // frame 0 never looks
  });
  RunGameFrame(m, 1, [&] {
    m.SendMessage(new CommandProbe(1008, {3, 0}));
    m.SendMessage(new CommandProbe(1010, {11, 0x999, 0, 0}));
    // The research bit comes from the command sent in frame 0, still queued here, and the gamble
    // bit from the one sent just above. The gamble names unit 0x999 yet counts for whichever unit
    // is asked about, so kUnit + 1 sees it too.
    EXPECT_EQ(m.GetPendingOrderFlags(kUnit), GS_PENDING_RESEARCH | GS_PENDING_GAMBLE);
    EXPECT_EQ(m.GetPendingOrderFlags(kUnit + 1), GS_PENDING_GAMBLE);
  });
  RunGameFrame(m, 2, [&] { EXPECT_EQ(m.GetPendingOrderFlags(kUnit), GS_PENDING_GAMBLE); });
  RunGameFrame(m, 3, [&] { EXPECT_EQ(m.GetPendingOrderFlags(kUnit), 0u); });

  // This is a reference to the captured text, so the message decoded directly further down shows
  // up in it as well.
  const std::string& text = log.Text();
  const size_t upgrade = text.find("Frame 1: Decoding UPGRADE_BUILDING_MESSAGE\r\n");
  const size_t guild = text.find("Frame 2: Decoding GUILD_ACTION_MESSAGE\r\n");
  const size_t cheat = text.find("Frame 2: Decoding CHEAT_CODE_MESSAGE\r\n");
  ASSERT_NE(upgrade, std::string::npos) << text;
  ASSERT_NE(guild, std::string::npos) << text;
  ASSERT_NE(cheat, std::string::npos) << text;
  // Type 1010 was sent after 1008 in frame 1, yet its line comes first in frame 2.
  EXPECT_LT(upgrade, guild);
  EXPECT_LT(guild, cheat);

  // Decoding outside a frame still logs frame 3, the last one run, but with a space before the
  // colon.
  m.DecodeGSMessage(Handle(new CommandProbe(1011, {5, 6, 1, 3})));
  EXPECT_NE(text.find("Frame 3 : Decoding EXECUTION_ADJUSTMENT_MESSAGE\r\n"), std::string::npos);
  m.CleanUpMessageManager();
  GameController::DeleteInstance();
}

TEST(GameDispatchDeathTest, ATypeOutsideTheGameTableStops) {
  GSManagerProbe m;
  // The statement runs in a child process, so m is still usable for the second check; the pattern
  // is matched against the child's error output.
  EXPECT_DEATH(m.DecodeGSMessage(Handle(new CommandProbe(1014, {}))), "gs_messagemanager");
  EXPECT_DEATH(m.DecodeGSMessage(Handle(new CommandProbe(1000, {}))), "gs_messagemanager");
}

}  // namespace
