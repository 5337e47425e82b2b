// The web site check against a loopback listener of the test (never the
// network), and the browser chosen from the environment and a private PATH.

#include <arpa/inet.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "install.h"
#include "install_test_util.h"
#include "network.h"

using install_test::EnvVar;
using setup_test::TempDir;

namespace {

// A TCP listener on 127.0.0.1; closing it leaves a refused port.
struct Listener {
    // Holds -1 once closed, which lets a test close early and the destructor close again without
    // harm.
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at 0, so the system picks a free one and getsockname below reads it
        // back. Fixed ports could collide with other programs.
        bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        // Nothing here accepts: the kernel completes connections into the backlog, which is enough
        // for a check that only has to connect. A check that waited for a reply would hang.
        listen(fd, 4);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/index.html"; }
};

// Waits (without a clock) until the check's child has answered.
void wait_for_answer(network_check *check)
{
    // The timeout of -1 waits as long as it takes. A child that ends without writing also wakes
    // the poll, since a hang-up is reported without being asked for.
    pollfd p = {check->fd, POLLIN, 0};
    poll(&p, 1, -1);
}

TEST(ProbeUrl, LocalAndLoopback)
{
    Listener open;
    Listener closed;
    closed.close();
    // A bare host and port is probed like a full address. File addresses in either case, plain
    // paths and an http address with an empty host but a path count as local and succeed unprobed.
    // Ports above 65535 fail, also when the number is too long for an integer, and so does an
    // address with neither host nor path.
    static const struct {
        std::string address;
        int expect;
    } cases[] = {
        {open.url(), 0},
        {"127.0.0.1:" + std::to_string(open.port), 0},
        {closed.url(), -1},
        {"file:///usr/share/doc/index.html", 0},
        {"FILE://anything", 0},
        {"/usr/share/doc/index.html", 0},
        {"http:///local/page", 0},
        {"http://127.0.0.1:70000/", -1},
        {"http://127.0.0.1:99999999999999999999/", -1},
        {"http://", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(probe_url(c.address.c_str()), c.expect) << c.address;
}

TEST(NetworkCheck, ChildAnswers)
{
    Listener open;
    Listener closed;
    closed.close();
    install_test::fresh_log();
    install_state *state = install_test::state_from_xml("<p/>");
    // Both checks run at once, each with its own child and descriptor, so the answers must not
    // mix.
    network_check *yes = start_network_check(state, open.url().c_str());
    network_check *no = start_network_check(state, closed.url().c_str());
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    wait_for_answer(yes);
    wait_for_answer(no);
    EXPECT_EQ(network_check_result(yes), 1);
    EXPECT_EQ(network_check_result(yes), 1);  // the answer is kept
    EXPECT_EQ(network_check_result(no), 0);
    free_network_check(yes);
    free_network_check(no);
    free_install(state);
}

// PATH holds nothing but the private bin folder, so only stubs can be found, and DISPLAY and
// VEXA_BROWSER start unset. The members are initialized in the order they are declared: tmp must
// come before bin, and bin before path.
struct Browser : ::testing::Test {
    TempDir tmp;
    std::string bin = tmp / "bin";
    std::string args = tmp / "args";
    EnvVar path{"PATH", bin.c_str()};
    EnvVar display{"DISPLAY", nullptr};
    EnvVar browser{"VEXA_BROWSER", nullptr};
    void SetUp() override
    {
        std::filesystem::create_directories(bin);
        install_test::fresh_log();
    }
};

TEST_F(Browser, LynxWithoutDisplay)
{
    // The stub works with this bare PATH because /bin/sh is named in full and printf is built into
    // the shell. It adds no newline, so the file holds exactly the first argument.
    install_test::write_program(bin + "/lynx", "printf '%s' \"$1\" > '" + args + "'\n");
    install_test::write_program(bin + "/links", "");
    chmod((bin + "/links").c_str(), 0644);  // not executable: not a browser
    std::string command;
    ASSERT_EQ(browser_command("http://example.org/", &command), 0);
    EXPECT_EQ(command, "lynx 'http://example.org/'");

    // The address reaches the browser as one argument and runs nothing.
    std::string hostile = "http://x/'$(touch " + tmp.path() + "/pwned)`id`\"";
    EXPECT_EQ(launch_browser(hostile.c_str()), 0);
    // An exact match shows that quotes, back-ticks and the space came through unsplit and
    // unexpanded. Reading at once relies on the lynx command running in the foreground.
    EXPECT_EQ(setup_test::read_file(args), hostile);
    EXPECT_FALSE(setup_test::exists(tmp / "pwned"));
}

TEST_F(Browser, CommandFormats)
{
    // The address goes in for each %s in single quotes, with its own quote written as '\''. Inside
    // single quotes of the format no further pair is added; inside double quotes they are closed,
    // the quoted address is put in, and they are opened again. Other percent signs stay, so %%s
    // gives a percent sign and the address.
    static const struct {
        const char *format;
        const char *expect;
    } cases[] = {
        {"mybrowser %s", "mybrowser 'http://h/a'\\''b'"},
        {"b --url=%s %d %x %%s", "b --url='http://h/a'\\''b' %d %x %'http://h/a'\\''b'"},
        {"netscape -remote 'openURL(%s,new-window)' || netscape %s &",
         "netscape -remote 'openURL(http://h/a'\\''b,new-window)' || netscape 'http://h/a'\\''b' &"},
        {"x -e \"open %s\"", "x -e \"open \"'http://h/a'\\''b'\"\""},
        {"plain", "plain"},
    };
    for (const auto &c : cases) {
        // Goes out of scope at the end of each round, which unsets the variable again.
        EnvVar format("VEXA_BROWSER", c.format);
        std::string command;
        ASSERT_EQ(browser_command("http://h/a'b", &command), 0) << c.format;
        EXPECT_EQ(command, c.expect) << c.format;
    }
}

TEST_F(Browser, TableFollowsDisplay)
{
    install_test::write_program(bin + "/lynx", "");
    // Present from the start but passed over until DISPLAY is set; then it wins over lynx and runs
    // in the background.
    install_test::write_program(bin + "/galeon", "");
    std::string command;
    ASSERT_EQ(browser_command("http://h/", &command), 0);
    EXPECT_EQ(command, "lynx 'http://h/'");
    EnvVar shown("DISPLAY", ":0");
    ASSERT_EQ(browser_command("http://h/", &command), 0);
    EXPECT_EQ(command, "galeon 'http://h/' &");
}

TEST_F(Browser, NoBrowserLeavesTheAddressInTheLog)
{
    Listener closed;
    closed.close();
    // The relative localurl is expected to be completed with the current folder.
    std::string page = "file://" + std::filesystem::current_path().string() + "/doc/index.html";
    std::string xml = "<p url='" + closed.url() + "' localurl='doc/index.html'/>";
    install_state *state = install_test::state_from_xml(xml);
    EXPECT_EQ(show_website(state, launch_browser), -1);  // no check running
    state->network = start_network_check(state, closed.url().c_str());
    ASSERT_NE(state->network, nullptr);
    // Without this the check might still be pending, and the result would depend on timing.
    wait_for_answer(state->network);
    // The site is unreachable, so the local page is chosen; the empty bin folder offers no
    // browser, and the log is all that is left.
    EXPECT_EQ(show_website(state, launch_browser), -1);
    EXPECT_TRUE(install_test::log_has("Please visit " + page)) << page;
    free_install(state);
}

TEST(ProgramInPath, Elements)
{
    TempDir tmp;
    install_test::write_program(tmp / "home/bin/tool", "");
    install_test::write_program(tmp / "plain/tool2", "");
    // A directory has execute bits too, so the search must look at the file type and not only at
    // permissions.
    std::filesystem::create_directories(tmp / "home/bin/dir.d");
    EnvVar home("HOME", (tmp / "home").c_str());
    // Covers a leading tilde taken from HOME, a missing folder that is passed over, a trailing
    // slash, a name that is absent and a directory.
    static const struct {
        std::string path;
        const char *name;
        int expect;
    } cases[] = {
        {"~/bin", "tool", 1},
        {"/nowhere:" + tmp / "plain", "tool2", 1},
        {tmp / "plain" + "/", "tool2", 1},
        {tmp / "plain", "tool", 0},
        {"~/bin", "dir.d", 0},
    };
    for (const auto &c : cases) {
        EnvVar path("PATH", c.path.c_str());
        EXPECT_EQ(program_in_path(c.name), c.expect) << c.path << " " << c.name;
    }
    // With no PATH there is no built-in default to fall back on, so even sh is not found.
    EnvVar none("PATH", nullptr);
    EXPECT_EQ(program_in_path("sh"), 0);
}

}  // namespace
