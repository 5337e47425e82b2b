#pragma once
// Helpers for the install state tests: a state made straight from
// description text, the kept log lines, stub programs in a private PATH and
// a prompt that records what it was shown.

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "install.h"
#include "install_log.h"
#include "product_xml.h"
#include "setup_test_util.h"

namespace install_test {

// A state over the description text, with a fixed host: x86, glibc-2.1, no
// distribution. Free it with free_install.
inline install_state *state_from_xml(const std::string &xml, const char *arch = "x86")
{
    install_state *state = static_cast<install_state *>(std::calloc(1, sizeof(install_state)));
    state->config = product_xml_read_memory(xml.data(), static_cast<int>(xml.size()));
    state->name = strdup(get_product_name(state));
    state->desc = strdup(get_product_description(state));
    state->version = get_product_version(state) ? strdup(get_product_version(state)) : nullptr;
    state->arch = strdup(arch);
    state->libc = strdup("glibc-2.1");
    return state;
}

// Starts a fresh process log that keeps everything and echoes nothing but
// fatal messages.
inline void fresh_log()
{
    if (log_current())
        log_free(log_current());
    log_init(LOG_FATAL);
}

inline std::vector<std::string> log_lines()
{
    std::vector<std::string> lines;
    if (install_log *log = log_current())
        for (log_line *line = log->first; line; line = line->next)
            lines.emplace_back(line->text);
    return lines;
}

inline bool log_has(const std::string &text)
{
    for (const std::string &line : log_lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// An executable shell script.
inline void write_program(const std::string &path, const std::string &body)
{
    setup_test::write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// Sets or unsets an environment variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// The prompt slot: remembers every text and answers with a fixed reply.
struct PromptLog {
    static inline std::vector<std::string> texts;
    static inline std::vector<prompt_response> kinds;
    static inline prompt_response answer = RESPONSE_OK;
    static prompt_response prompt(const char *text, prompt_response kind)
    {
        texts.emplace_back(text);
        kinds.push_back(kind);
        return answer;
    }
    static void install(prompt_response reply)
    {
        texts.clear();
        kinds.clear();
        answer = reply;
        setup_ui = {};
        setup_ui.prompt = prompt;
    }
};

}  // namespace install_test
