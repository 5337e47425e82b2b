#pragma once
// A terminal for full-screen tests: a private tmux server with one window of
// a fixed size running one command. Keys go in with send-keys, the screen
// comes back with capture-pane. The server is killed with the session.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string shell_word(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// A new folder of its own under the test temp root; empty on failure.
inline std::string make_test_folder(const std::string &prefix)
{
    const char *base = getenv("WKP_TEST_TMP");
    std::string root = base ? base : "/tmp";
    if (system(("mkdir -p " + shell_word(root)).c_str()) != 0)
        return "";
    std::string pattern = root + "/" + prefix + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

inline std::string run_capture(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class tmux_session {
public:
    // Runs command (already quoted for the shell) in a cols x rows terminal
    // of the given type; an empty type leaves TERM unset.
    tmux_session(const std::string &folder, const std::string &command, int cols = 80,
                 int rows = 25, const std::string &term = "screen")
        : socket_(folder + "/tmux" + std::to_string(next_number()) + ".sock")
    {
        std::string line = "tmux -S " + shell_word(socket_) +
                           " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
                           std::to_string(rows) + " " +
                           shell_word((term.empty() ? "env -u TERM" : "env TERM=" + term) +
                                      " ESCDELAY=25 " + command + "; sleep 30");
        ok_ = system(line.c_str()) == 0;
    }
    ~tmux_session() { system(("tmux -S " + shell_word(socket_) + " kill-server 2>/dev/null").c_str()); }

    bool started() const { return ok_; }

    // Keys in tmux's names ("Enter", "Escape", "Down", "C-u") or literal text.
    void keys(const std::vector<std::string> &keys)
    {
        for (const std::string &key : keys)
            system(("tmux -S " + shell_word(socket_) + " send-keys " + shell_word(key)).c_str());
    }
    void text(const std::string &literal)
    {
        system(("tmux -S " + shell_word(socket_) + " send-keys -l " + shell_word(literal)).c_str());
    }

    std::string screen(bool escapes = false)
    {
        return run_capture("tmux -S " + shell_word(socket_) + " capture-pane -p" +
                           (escapes ? " -e" : "") + " 2>/dev/null");
    }

    // Waits until the screen shows text; false when it never does.
    bool wait_for(const std::string &text)
    {
        for (int i = 0; i < 400; ++i) {
            if (screen().find(text) != std::string::npos)
                return true;
            usleep(25000);
        }
        return false;
    }

    // Waits until the screen no longer shows text.
    bool wait_gone(const std::string &text)
    {
        for (int i = 0; i < 400; ++i) {
            if (screen().find(text) == std::string::npos)
                return true;
            usleep(25000);
        }
        return false;
    }

    // Waits for a result file to be written completely (ends in a line feed).
    static std::string wait_file(const std::string &path)
    {
        for (int i = 0; i < 400; ++i) {
            std::string text = read_file(path);
            if (!text.empty() && text.back() == '\n')
                return text.substr(0, text.size() - 1);
            usleep(25000);
        }
        return "(no answer)";
    }

    // The line of the screen holding text, or "".
    std::string line_with(const std::string &text)
    {
        std::istringstream in(screen());
        std::string line;
        while (std::getline(in, line))
            if (line.find(text) != std::string::npos)
                return line;
        return "";
    }

private:
    // Each session has its own server, so one that is going away never
    // meets the next.
    static int next_number()
    {
        static int number = 0;
        return ++number;
    }

    std::string socket_;
    bool ok_ = false;
};
