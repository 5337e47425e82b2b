#pragma once
// Fixture for the copy engine, file layer and archive tests: a private
// temporary folder holding the media ("media") and the install folder
// ("inst"), an install state over a description, one current option to
// record into, and an abort procedure that undoes the recorded files (so a
// death test can show what the undo sees).

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "install.h"
#include "install_stream.h"
#include "md5.h"
#include "install_test_util.h"
#include "plugins.h"
#include "setup_test_util.h"

namespace copy_test {

inline install_state *g_state = nullptr;

// Removes every recorded file and folder (newest first), says so on
// standard error and leaves with the abort status.
inline void undo_and_exit()
{
    if (g_state) {
        for (install_component *c = g_state->components; c; c = c->next)
            for (install_option *o = c->options; o; o = o->next) {
                for (install_file *f = o->files; f; f = f->next)
                    unlink((std::string(g_state->install_path) + "/" + f->path).c_str());
                for (install_directory *d = o->dirs; d; d = d->next)
                    rmdir((std::string(g_state->install_path) + "/" + d->path).c_str());
            }
    }
    std::fputs("undo ran\n", stderr);
    std::fflush(stderr);
    _exit(3);
}

class CopyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_test::fresh_log();
        media = tmp.path() + "/media";
        inst = tmp.path() + "/inst";
        mkdir(media.c_str(), 0755);
        use_xml("<install product=\"demo\" version=\"1.0\"/>");
        register_static_plugins();
        set_abort_procedure(undo_and_exit);
        setup_ui = {};
    }
    void TearDown() override
    {
        free_archive_plugins();
        set_abort_procedure(nullptr);
        current_option = nullptr;
        current_component = nullptr;
        g_state = nullptr;
        if (state)
            free_install(state);
    }
    // A fresh state over the description, installing into inst, with one
    // component and option to record into.
    void use_xml(const std::string &xml)
    {
        if (state)
            free_install(state);
        state = install_test::state_from_xml(xml);
        copy_text(state->install_path, sizeof state->install_path, inst.c_str());
        current_component = add_component(state, "Default", "1.0", 1);
        current_option = add_option(current_component, "Base");
        g_state = state;
    }
    // Recorded paths of the current option, newest first.
    std::vector<std::string> recorded() const
    {
        std::vector<std::string> out;
        for (install_file *f = current_option->files; f; f = f->next)
            out.emplace_back(f->path);
        return out;
    }
    install_file *record_of(const std::string &path) const
    {
        for (install_component *c = state->components; c; c = c->next)
            for (install_option *o = c->options; o; o = o->next)
                for (install_file *f = o->files; f; f = f->next)
                    if (path == f->path)
                        return f;
        return nullptr;
    }

    setup_test::TempDir tmp;
    std::string media, inst;
    install_state *state = nullptr;
};

// Forces the number of hashing threads the batches start (0: every digest
// in line, as on one core) while it lives; the CPUs decide again after.
class ForcedHashThreads {
public:
    explicit ForcedHashThreads(int count) { stream_set_hash_threads(count); }
    ~ForcedHashThreads() { stream_set_hash_threads(-1); }
    ForcedHashThreads(const ForcedHashThreads &) = delete;
    ForcedHashThreads &operator=(const ForcedHashThreads &) = delete;
};

inline std::string md5_of(const std::string &data)
{
    md5_context ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.data(), data.size());
    md5_final(&ctx);
    return md5_hex(ctx.digest);
}

inline mode_t mode_of(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

inline int run(const std::string &command)
{
    return std::system(command.c_str());
}

}  // namespace copy_test
