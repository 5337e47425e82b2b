/*
 * Exercises the install log, which keeps formatted lines in a linked list and echoes some of them
 * to standard output. The threshold given to log_init decides the echo, not what is kept, so the
 * tests capture the output and count the list separately. The level helpers write to the current
 * log, which log_init sets, while log_print takes its log as an argument.
 */
#include "install_log.h"

#include <gtest/gtest.h>
#include <string>

#include "setup_test_util.h"

namespace {

// Freeing the current log after each test lets the next one start without any, which
// MessagesBeforeTheLogAreDropped depends on.
struct LogTest : ::testing::Test {
    void TearDown() override { log_free(log_current()); }
};

TEST_F(LogTest, ThresholdDecidesWhatIsEchoed)
{
    install_log *log = log_init(LOG_WARNING);
    ASSERT_NE(log, nullptr);
    testing::internal::CaptureStdout();
    log_debug("debug %d", 0);
    log_quiet("quiet");
    log_normal("normal");
    log_warning("warning %s", "w");
    // log_print adds no newline, unlike the level helpers, so the text brings its own.
    log_print(log, LOG_FATAL, "fatal\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning w\nfatal\n");

    int count = 0;
    for (log_line *line = log->first; line; line = line->next)
        ++count;
    EXPECT_EQ(count, 5);
}

// While the curses screen is open nothing is echoed; closing it shows the
// warnings that were held back.
TEST_F(LogTest, HeldEchoShowsWarningsOnRelease)
{
    install_log *log = log_init(LOG_NORMAL);
    log_normal("before");
    testing::internal::CaptureStdout();
    // While held, a fatal line still comes out at once, a warning waits for the release, and a
    // normal line is kept but not echoed later.
    log_hold_echo(log, 1);
    log_normal("normal while held");
    log_warning("warning while held");
    log_print(log, LOG_FATAL, "fatal\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fatal\n");
    testing::internal::CaptureStdout();
    log_hold_echo(log, 0);
    log_normal("after");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning while held\nafter\n");

    int count = 0;
    for (log_line *line = log->first; line; line = line->next)
        ++count;
    EXPECT_EQ(count, 5);  // every line is kept
}

TEST_F(LogTest, MessagesBeforeTheLogAreDropped)
{
    testing::internal::CaptureStdout();
    log_warning("nobody hears this");
    EXPECT_EQ(log_print(nullptr, LOG_FATAL, "nor this"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log_current(), nullptr);
}

TEST_F(LogTest, LongLinesAreCut)
{
    install_log *log = log_init(LOG_FATAL);
    std::string text(10000, 'z');
    // Cutting is not an error: the call returns 0 and the line keeps LOG_LINE_SIZE - 1 characters.
    EXPECT_EQ(log_print(log, LOG_NORMAL, "%s", text.c_str()), 0);
    log_normal("%s", text.c_str());
    ASSERT_NE(log->first, nullptr);
    EXPECT_EQ(std::string(log->first->text), std::string(LOG_LINE_SIZE - 1, 'z'));
    ASSERT_NE(log->first->next, nullptr);
    EXPECT_EQ(std::string(log->first->next->text).size(), size_t(LOG_LINE_SIZE - 1));
}

TEST_F(LogTest, SaveWritesKeptLinesInOrder)
{
    setup_test::TempDir dir;
    install_log *log = log_init(LOG_FATAL);
    log_normal("one");
    log_debug("two");
    log_warning("three");
    std::string path = dir / "setup.log";
    setup_test::write_file(path, "old content that goes away\n");
    // Saving replaces the old content and writes the debug line too, although the threshold is
    // LOG_FATAL.
    ASSERT_EQ(log_save(log, path.c_str()), 0);
    EXPECT_EQ(setup_test::read_file(path), "one\ntwo\nthree\n");
    EXPECT_EQ(log_save(log, (dir / "no/such/folder/x").c_str()), -1);
    EXPECT_EQ(log_save(nullptr, path.c_str()), 0);
}

TEST_F(LogTest, FatalEndsTheProcess)
{
    // The empty pattern accepts any output, so this checks just that the process ends.
    EXPECT_DEATH(
        {
            log_init(LOG_NORMAL);
            log_fatal("cannot go on: %s", "disk full");
        },
        "");
}

}  // namespace
