#pragma once
// Shared by the archive fuzz targets: a private folder, the archive written
// into it under the plugin's extension, the unpacked tree removed after each
// run, and an abort procedure that unwinds instead of ending the process.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "archives.h"
#include "install.h"
#include "install_ui.h"

namespace archive_fuzz {

struct aborted {};

[[noreturn]] inline void throw_abort()
{
    throw aborted{};
}

inline prompt_response silent_prompt(const char *, prompt_response)
{
    return RESPONSE_OK;
}

inline const std::string &base_dir()
{
    // Kept for the whole process: the clean-up at exit still needs it.
    static const std::string *base = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_archiveXXXXXX";
        char *made = mkdtemp(pattern.data());
        if (!made)
            std::abort();
        set_abort_procedure(throw_abort);
        setup_ui = {};
        setup_ui.prompt = silent_prompt;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(base_dir(), ec);
        });
        return new std::string(made);
    }();
    return *base;
}

using copy_fn = int64_t (*)(install_state *, const char *, const char *, const char *,
                            xmlNodePtr, progress_callback);

inline void run(const uint8_t *data, size_t size, const char *name, copy_fn copy)
{
    const std::string &base = base_dir();
    std::string archive = base + "/" + name;
    std::string dest = base + "/out";
    FILE *f = std::fopen(archive.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    static install_state state;
    std::memset(&state, 0, sizeof state);
    std::snprintf(state.install_path, sizeof state.install_path, "%s", dest.c_str());
    current_option = nullptr;
    try {
        copy(&state, archive.c_str(), dest.c_str(), "fuzz", nullptr, nullptr);
    } catch (const aborted &) {
    }
    std::error_code ec;
    std::filesystem::remove_all(dest, ec);
    // Nothing may have landed beside the destination.
    for (const auto &entry : std::filesystem::directory_iterator(base, ec))
        if (entry.path().filename() != name)
            std::abort();
}

}  // namespace archive_fuzz
