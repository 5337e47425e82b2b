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

#include "detect.h"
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
        folder_ = make_test_folder("front");
        ASSERT_FALSE(folder_.empty());
        media_ = folder_ + "/media";
        dest_ = folder_ + "/dest/game";
        ASSERT_EQ(system(("mkdir -p " + shell_word(folder_ + "/dest")).c_str()), 0);
        write("license.txt", "LICENSE TERMS\n");
        for (int i = 1; i <= 20; ++i)
            write("f" + std::to_string(i) + ".txt", "payload " + std::to_string(i) + "\n");
        // The uninstaller that registration copies.
        write("setup.data/bin/" + std::string(detect_os()) + "/" + detect_arch() + "/uninstall",
              "#!/bin/sh\necho 1.6.1\n");
    }

    void write(const std::string &name, const std::string &content)
    {
        std::string path = media_ + "/" + name;
        std::string dir = path.substr(0, path.rfind('/'));
        ASSERT_EQ(system(("mkdir -p " + shell_word(dir)).c_str()), 0);
        std::ofstream(path) << content;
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

    // The installer's own entry on the medium, with a home folder of its own
    // (one run's records must not make the next an update); an empty
    // terminal type leaves TERM unset, which makes it use the console. The
    // screen shows "INSTALLER-EXIT=<status>" when it has ended.
    tmux_session &installer(const std::string &home, const std::string &term = "screen")
    {
        std::string home_path = folder_ + "/" + home;
        EXPECT_EQ(system(("mkdir -p " + shell_word(home_path)).c_str()), 0);
        // A display: the start of the program is offered only with one.
        std::string command = "HOME=" + shell_word(home_path) + " PAGER=cat DISPLAY=:99 " +
                              shell_word(DIALOG_DRIVER) + " " + shell_word(folder_ + "/answer") +
                              " setup " + shell_word(media_) + "; echo INSTALLER-EXIT=$?";
        session_.reset();
        session_.reset(new tmux_session(folder_, command, 80, 25, term));
        EXPECT_TRUE(session_->started());
        return *session_;
    }

    // Through the opening message, the licence and its question.
    static void past_licence(tmux_session &t)
    {
        ASSERT_TRUE(t.wait_for("You are running a"));
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("LICENSE TERMS"));
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("Do you agree with the license?"));
        t.keys({"Enter"});
    }

    // ... then the install path, typed in, up to the options list.
    void to_options(tmux_session &t, const std::string &dest)
    {
        past_licence(t);
        ASSERT_TRUE(t.wait_for("Please enter the installation path"));
        t.keys({"C-u"});
        t.text(dest);
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("Please choose the options to install"));
    }

    std::string folder_, media_, dest_;
    std::unique_ptr<tmux_session> session_;
};

// The same choices through the console and through the curses front end
// give the same tree and the same records.
TEST_F(DialogFrontEnd, WholeInstallationMatchesTheConsole)
{
    std::string body;
    for (int i = 1; i <= 20; ++i)
        body += option(i, i == 1 ? "install=\"true\"" : "");
    product("", body);

    std::string console_dest = folder_ + "/dest/console";
    tmux_session &c = installer("home1", "");
    ASSERT_TRUE(c.wait_for("Do you agree with the license?"));
    c.keys({"Enter"});
    ASSERT_TRUE(c.wait_for("Please enter the installation path"));
    c.text(console_dest);
    c.keys({"Enter"});
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(c.wait_for("Install Option " + std::to_string(i) + "?"));
        c.keys(i == 20 ? std::vector<std::string>{"y", "Enter"} : std::vector<std::string>{"Enter"});
    }
    ASSERT_TRUE(c.wait_for("Continue install?"));
    c.keys({"Enter"});
    ASSERT_TRUE(c.wait_for("INSTALLER-EXIT=0"));

    tmux_session &t = installer("home2");
    to_options(t, dest_);
    EXPECT_TRUE(t.wait_for("Help 1"));
    // Every option is offered: the last one is reached by scrolling.
    EXPECT_EQ(t.screen().find("Option 20"), std::string::npos);
    t.keys({"End"});
    ASSERT_TRUE(t.wait_for("Option 20"));
    t.keys({"Space", "Enter"});
    ASSERT_TRUE(t.wait_for("INSTALLER-EXIT=0"));

    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(exists(dest_ + "/f" + std::to_string(i) + ".txt"), i == 1 || i == 20) << i;
    auto tree = [](const std::string &dir) {
        return run_capture("cd " + shell_word(dir) + " && find . | sort");
    };
    EXPECT_EQ(tree(dest_), tree(console_dest));
    std::string console_manifest = read_file(console_dest + "/.manifest/demo.xml");
    std::string curses_manifest = read_file(dest_ + "/.manifest/demo.xml");
    for (size_t at; (at = console_manifest.find(console_dest)) != std::string::npos;)
        console_manifest.replace(at, console_dest.size(), dest_);
    EXPECT_NE(curses_manifest.find("Option 20"), std::string::npos) << curses_manifest;
    EXPECT_EQ(curses_manifest, console_manifest);
    EXPECT_TRUE(exists(folder_ + "/home2/.wkp/installed/demo.xml"));
}

TEST_F(DialogFrontEnd, RequiredOptionsSubOptionsAndExclusiveGroups)
{
    product("", option(1, "required=\"true\"") +
                    option(2, "install=\"true\"", option(3) + option(4)) +
                    "<exclusive><help>pick one</help>Group\n" + option(5, "install=\"true\"") +
                    option(6) + "</exclusive>\n");
    tmux_session &t = installer("home");
    to_options(t, dest_);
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
    ASSERT_TRUE(t.wait_for("INSTALLER-EXIT=0"));
    struct {
        int file;
        bool installed;
    } want[] = {{1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {6, true}};
    for (auto w : want)
        EXPECT_EQ(exists(dest_ + "/f" + std::to_string(w.file) + ".txt"), w.installed) << w.file;
}

// A group without text of its own and with two options asking to be on:
// no log line lands in the lists, and the radio list marks only the first.
TEST_F(DialogFrontEnd, ExclusiveGroupWithoutTextAndTwoDefaults)
{
    product("", "<component name=\"Base\" version=\"1\">" + option(1) + "<exclusive>\n" +
                    option(2, "install=\"true\"") + option(3, "install=\"true\"") +
                    "</exclusive></component>\n");
    tmux_session &t = installer("home");
    to_options(t, dest_);
    t.keys({"Space", "Enter"});
    // The component's own list, drawn where the last one was.
    ASSERT_TRUE(t.wait_for("Option 1"));
    EXPECT_EQ(t.screen().find("description"), std::string::npos) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Option 3"));
    std::string radio = t.screen();
    size_t marks = 0;
    for (size_t at = radio.find("(X)"); at != std::string::npos; at = radio.find("(X)", at + 1))
        ++marks;
    EXPECT_EQ(marks, 1u) << radio;
    EXPECT_NE(t.line_with("Option 2").find("(X)"), std::string::npos) << radio;
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("INSTALLER-EXIT=0"));
    EXPECT_TRUE(exists(dest_ + "/f2.txt"));
    EXPECT_FALSE(exists(dest_ + "/f3.txt"));
}

// The opening box grows with its text; the last box is alone on the screen,
// and what the shell prints afterwards starts below it.
TEST_F(DialogFrontEnd, OpeningAndClosingBoxes)
{
    write("game.sh", "#!/bin/sh\necho game\n");
    product("", "<option install=\"true\">Game<files>f1.txt</files>"
                "<binary symlink=\"demo\" binpath=\"game.sh\">game.sh</binary></option>\n");
    setenv("SETUP_LIBC", "glibc-2.1 as the vendor named it in a long way", 1);
    tmux_session &t = installer("home");
    unsetenv("SETUP_LIBC");
    ASSERT_TRUE(t.wait_for("long way"));
    std::string opening = t.screen();
    std::string buttons = t.line_with("<  OK  >");
    EXPECT_EQ(buttons.find_first_not_of(" x<>OK"), std::string::npos) << opening;
    EXPECT_NE(t.line_with("Distribution:").find_last_of('x'), std::string::npos) << opening;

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
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Would you like to start now?"));
    t.keys({"n"});
    ASSERT_TRUE(t.wait_for("INSTALLER-EXIT=0"));
    std::string last = t.screen();
    EXPECT_NE(last.find("Finished"), std::string::npos) << last;
    EXPECT_EQ(last.find("start now"), std::string::npos) << last;
    EXPECT_EQ(last.find("Request"), std::string::npos) << last;
    // Below the box, not over the back title at the top.
    EXPECT_GT(last.find("INSTALLER-EXIT=0"), last.find("Finished")) << last;
}

TEST_F(DialogFrontEnd, EscapeInTheClassListAbortsLeavingNothing)
{
    product("express=\"yes\"", option(1, "install=\"true\""));
    tmux_session &t = installer("home");
    past_licence(t);
    ASSERT_TRUE(t.wait_for("Please select the class of installation"));
    EXPECT_TRUE(t.wait_for("Express installation using detected defaults"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("INSTALLER-EXIT=3"));
    EXPECT_EQ(run_capture("cd " + shell_word(folder_) + " && find dest home | sort"),
              "dest\nhome\n");
}

TEST_F(DialogFrontEnd, RefusedLicenceAborts)
{
    product("", option(1, "install=\"true\""));
    tmux_session &t = installer("home");
    ASSERT_TRUE(t.wait_for("You are running a"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("LICENSE TERMS"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Do you agree with the license?"));
    t.keys({"n"});
    ASSERT_TRUE(t.wait_for("INSTALLER-EXIT=3"));
    EXPECT_FALSE(exists(dest_));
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
