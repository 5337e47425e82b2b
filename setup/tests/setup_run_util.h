#pragma once
// Helpers for the installer program tests: a product medium with its
// description in a private folder, a pseudo-terminal that runs the
// installer entry in a child process (questions answered as a user would
// type them), and the uninstaller run the same way. The child gets its own
// home folder, PAGER=cat and no TERM, so the console front end is used.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "detect.h"
#include "install_test_util.h"
#include "setup_main.h"
#include "setup_test_util.h"
#include "uninstall.h"

namespace setup_run {

// A medium ("media" with "setup.data/setup.xml"), a home folder, an install
// folder to be ("inst") and a binary folder ("bin") in one temporary folder.
struct Medium {
    setup_test::TempDir tmp;
    std::string media = tmp / "media";
    std::string home = tmp / "home";
    std::string inst = tmp / "inst";
    std::string bin = tmp / "bin";

    Medium()
    {
        mkdir(media.c_str(), 0755);
        mkdir(home.c_str(), 0755);
        mkdir(bin.c_str(), 0755);
        // The uninstaller that registration copies into the home folder.
        install_test::write_program(
            media + "/setup.data/bin/" + detect_os() + "/" + detect_arch() + "/uninstall",
            "echo 1.6.1\n");
    }
    void file(const std::string &rel, const std::string &data) const
    {
        setup_test::write_file(media + "/" + rel, data);
    }
    void description(const std::string &xml) const { file("setup.data/setup.xml", xml); }
};

// Child process set-up shared by the installer and the uninstaller runs.
inline void enter_child(const Medium &m)
{
    home_dir_set(m.home.c_str());
    setenv("HOME", m.home.c_str(), 1);
    setenv("PAGER", "cat", 1);
    unsetenv("TERM");
    // The installer offers to start the program only with an X display; the
    // programs here need none, and tests that want none unset it.
    setenv("DISPLAY", ":99", 1);
    unsetenv("LANG");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    if (chdir(m.media.c_str()) != 0)
        _exit(126);
}

// A child running in a pseudo-terminal. Output is collected as it comes;
// expect() waits for a text after the last one found.
class PtyRun {
public:
    PtyRun(const std::function<void()> &body)
    {
        std::fflush(nullptr);
        struct winsize size = {};
        size.ws_row = 25;
        size.ws_col = 200;
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            body();
            _exit(127);
        }
    }
    ~PtyRun()
    {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    PtyRun(const PtyRun &) = delete;
    PtyRun &operator=(const PtyRun &) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string &output() const { return out_; }

    // True once text appears; false when the child ends or stays silent
    // for long without showing it.
    bool expect(const std::string &text)
    {
        for (int idle = 0; idle < 300;) {
            size_t at = out_.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            if (!read_some(100))
                ++idle;
            if (eof_)
                return out_.find(text, seen_) != std::string::npos;
        }
        return false;
    }
    // A line of input, as typed.
    void line(const std::string &text) { send(text + "\n"); }
    void send(const std::string &bytes)
    {
        ssize_t put = write(fd_, bytes.data(), bytes.size());
        (void)put;
    }
    // Reads the rest of the output; the exit status (128 + signal when the
    // child was killed).
    int finish()
    {
        for (int idle = 0; !eof_ && idle < 300;)
            if (!read_some(100))
                ++idle;
        int status = 0;
        if (!eof_)
            kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    bool read_some(int timeout_ms)
    {
        struct pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0)
            return false;
        char chunk[4096];
        ssize_t got = read(fd_, chunk, sizeof chunk);
        if (got <= 0) {
            eof_ = true;  // EIO once the child's side is closed
            return false;
        }
        out_.append(chunk, static_cast<size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string out_;
    size_t seen_ = 0;
    bool eof_ = false;
    bool done_ = false;
};

inline std::vector<char *> arg_vector(std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// The installer entry with these arguments, in the medium's folder.
inline std::function<void()> installer(const Medium &m, std::vector<std::string> args,
                                       std::function<void()> before = {})
{
    return [&m, args, before]() mutable {
        enter_child(m);
        if (before)
            before();
        args.insert(args.begin(), "setup");
        std::vector<char *> argv = arg_vector(args);
        setup_main(static_cast<int>(args.size()), argv.data());
    };
}

// Runs the uninstaller with the arguments; its exit status. Output goes to
// the file "uninstall.out" in the temporary folder.
inline int run_uninstaller(const Medium &m, std::vector<std::string> args)
{
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        enter_child(m);
        int fd = open((m.tmp / "uninstall.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        args.insert(args.begin(), "vexa-uninstall");
        std::vector<char *> argv = arg_vector(args);
        std::fflush(nullptr);
        int status = uninstall_main(static_cast<int>(args.size()), argv.data());
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every entry below a folder, relative to it, sorted.
inline std::vector<std::string> tree(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        names.push_back(std::filesystem::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace setup_run
