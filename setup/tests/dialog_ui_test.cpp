// The curses front end: whole installations driven through tmux (the test
// driver runs the install states as the installer does), and the probe.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dialog_ui.h"
#include "tmux_session.h"

namespace {

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class DialogFrontEnd : public testing::Test {
protected:
    void SetUp() override
    {
        const char *base = getenv("WKP_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ASSERT_EQ(system(("mkdir -p " + shell_word(root)).c_str()), 0);
        std::string pattern = root + "/frontXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        folder_ = buf.data();
        media_ = folder_ + "/media";
        dest_ = folder_ + "/dest/game";
        ASSERT_EQ(system(("mkdir -p " + shell_word(media_ + "/setup.data") + " " +
                          shell_word(folder_ + "/dest")).c_str()),
                  0);
        write("license.txt", "LICENSE TERMS\n");
        for (int i = 1; i <= 20; ++i)
            write("f" + std::to_string(i) + ".txt", "payload " + std::to_string(i) + "\n");
    }

    void write(const std::string &name, const std::string &content)
    {
        std::ofstream(media_ + "/" + name) << content;
    }

    void product(const std::string &attributes, const std::string &body)
    {
        write("setup.data/setup.xml", "<install product=\"demo\" desc=\"Demo Game\" version=\"1.0\" "
                                      "nobinaries=\"yes\" " + attributes + ">\n" +
                                          "<eula>license.txt</eula>\n" + body + "</install>\n");
    }

    static std::string option(int i, const std::string &attrs = "", const std::string &inner = "")
    {
        return "<option " + attrs + ">Option " + std::to_string(i) + "<help>Help " +
               std::to_string(i) + "</help><files>f" + std::to_string(i) + ".txt</files>" + inner +
               "</option>\n";
    }

    tmux_session &start()
    {
        // A home of its own: the installed-product records of one case must
        // not make the next one an update.
        std::string command = "HOME=" + shell_word(folder_) + " " + shell_word(DIALOG_DRIVER) + " " + shell_word(folder_ + "/answer") +
                              " ui " + shell_word(media_);
        session_.reset(new tmux_session(folder_, command, 80, 25));
        EXPECT_TRUE(session_->started());
        return *session_;
    }

    std::string answer() { return tmux_session::wait_file(folder_ + "/answer"); }

    // Through the opening message, the licence and its question, to the
    // install path, which is typed in.
    void to_options(tmux_session &t)
    {
        ASSERT_TRUE(t.wait_for("You are running a"));
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("LICENSE TERMS"));
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("Do you agree with the license?"));
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("Please enter the installation path"));
        t.keys({"C-u"});
        t.text(dest_);
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("Please choose the options to install"));
    }

    std::string folder_, media_, dest_;
    std::unique_ptr<tmux_session> session_;
};

TEST_F(DialogFrontEnd, WholeInstallationWithTwentyOptions)
{
    std::string body;
    for (int i = 1; i <= 20; ++i)
        body += option(i, i == 1 ? "install=\"true\"" : "");
    product("", body);
    tmux_session &t = start();
    to_options(t);
    EXPECT_TRUE(t.wait_for("Help 1"));
    // Every option is offered: the last one is reached by scrolling.
    EXPECT_EQ(t.screen().find("Option 20"), std::string::npos);
    t.keys({"End"});
    ASSERT_TRUE(t.wait_for("Option 20"));
    t.keys({"Space", "Enter"});
    EXPECT_EQ(answer(), "0 2 3 4 5 7 9");
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(exists(dest_ + "/f" + std::to_string(i) + ".txt"), i == 1 || i == 20) << i;
    EXPECT_TRUE(exists(dest_ + "/license.txt"));
    std::string manifest = read_file(dest_ + "/.manifest/demo.xml");
    EXPECT_NE(manifest.find("Option 20"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("f20.txt"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("f2.txt"), std::string::npos) << manifest;
}

TEST_F(DialogFrontEnd, RequiredOptionsSubOptionsAndExclusiveGroups)
{
    product("", option(1, "required=\"true\"") +
                    option(2, "install=\"true\"", option(3) + option(4)) +
                    "<exclusive><help>pick one</help>Group\n" + option(5, "install=\"true\"") +
                    option(6) + "</exclusive>\n");
    tmux_session &t = start();
    to_options(t);
    t.keys({"Space", "Enter"});  // untick the required first option
    ASSERT_TRUE(t.wait_for("Option 'Option 1' is required."));
    t.keys({"Enter"});
    // The chosen option's sub-options come in their own list.
    ASSERT_TRUE(t.wait_for("Option 3"));
    EXPECT_NE(t.screen().find("[ ]"), std::string::npos);
    t.keys({"2", "Space", "Enter"});
    // The group is a radio list: marking the second clears the first.
    ASSERT_TRUE(t.wait_for("(X)"));
    ASSERT_TRUE(t.wait_for("Option 6"));
    t.keys({"2", "Space", "Enter"});
    EXPECT_EQ(answer(), "0 2 3 4 5 7 9");
    struct {
        int file;
        bool installed;
    } want[] = {{1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {6, true}};
    for (auto w : want)
        EXPECT_EQ(exists(dest_ + "/f" + std::to_string(w.file) + ".txt"), w.installed) << w.file;
}

TEST_F(DialogFrontEnd, EscapeInTheClassListAbortsLeavingNothing)
{
    product("express=\"yes\"", option(1, "install=\"true\""));
    tmux_session &t = start();
    ASSERT_TRUE(t.wait_for("You are running a"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("LICENSE TERMS"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Do you agree with the license?"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Please select the class of installation"));
    EXPECT_TRUE(t.wait_for("Express installation using detected defaults"));
    t.keys({"Escape"});
    EXPECT_EQ(answer(), "0 2 3 1 -1 aborted");
    EXPECT_FALSE(exists(dest_));
    EXPECT_FALSE(exists(folder_ + "/dest/game"));
}

TEST_F(DialogFrontEnd, RefusedLicenceAborts)
{
    product("", option(1, "install=\"true\""));
    tmux_session &t = start();
    ASSERT_TRUE(t.wait_for("You are running a"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("LICENSE TERMS"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Do you agree with the license?"));
    t.keys({"n"});
    EXPECT_EQ(answer(), "0 2 -1 aborted");
}

TEST(DialogFrontEndProbe, NeedsATerminal)
{
    int saved = dup(0);
    int null_fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(null_fd, 0);
    dup2(null_fd, 0);
    ui_driver driver{};
    int argc = 0;
    char **argv = nullptr;
    EXPECT_EQ(dialog_ui_probe(&driver, &argc, &argv), 0);
    EXPECT_EQ(driver.init, nullptr);
    dup2(saved, 0);
    close(saved);
    close(null_fd);
}

TEST(DialogFrontEndProbe, CountLines)
{
    EXPECT_EQ(count_lines(""), 1);
    EXPECT_EQ(count_lines("one"), 1);
    EXPECT_EQ(count_lines("a\nb\n"), 3);
}

TEST(DialogScreen, EndOfInputAborts)
{
    // Input that ends (no terminal to read from) takes the abort path
    // instead of spinning on the failed read.
    const char *base = getenv("WKP_TEST_TMP");
    std::string out = std::string(base ? base : "/tmp") + "/eof-answer";
    std::string command = "TERM=vt100 setsid -w " + shell_word(DIALOG_DRIVER) + " " +
                          shell_word(out) + " input abc </dev/null 2>&1 >/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        err.append(chunk, n);
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_NE(err.find("End of input."), std::string::npos) << err;
}

}  // namespace
