// Installing a 200 MiB payload of mixed file sizes: the copy engine (with
// its MD5 of every file) against "cp -r" followed by "md5sum", and the tar
// plugin on a .tar.gz against "tar xzf". Same payload, same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "archives.h"
#include "copy.h"
#include "install.h"
#include "install_log.h"
#include "scripts.h"

namespace {

struct Payload {
    std::string base;  // holds payload/, payload.tar.gz and the copies
    Payload()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_copyXXXXXX";
        base = mkdtemp(pattern.data());
        std::filesystem::create_directories(base + "/payload/large");
        std::filesystem::create_directories(base + "/payload/medium");
        std::filesystem::create_directories(base + "/payload/small");
        // Text-like data so gzip has work to do, as with real game data.
        uint32_t seed = 12345;
        auto fill = [&seed](std::string &data) {
            for (char &c : data) {
                seed = seed * 1103515245u + 12345u;
                c = static_cast<char>('a' + (seed >> 16) % 20);
            }
        };
        auto write = [&](const std::string &path, size_t size) {
            std::string data(size, '\0');
            fill(data);
            FILE *f = std::fopen(path.c_str(), "wb");
            std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
        };
        for (int i = 0; i < 4; ++i)  // 128 MiB
            write(base + "/payload/large/l" + std::to_string(i), 32u << 20);
        for (int i = 0; i < 1024; ++i)  // 64 MiB
            write(base + "/payload/medium/m" + std::to_string(i), 64u << 10);
        for (int i = 0; i < 2048; ++i)  // 8 MiB
            write(base + "/payload/small/s" + std::to_string(i), 4u << 10);
        sh("cd '" + base + "' && tar czf payload.tar.gz payload");
    }
    ~Payload() { std::filesystem::remove_all(base); }
    static void sh(const std::string &command)
    {
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "failed: %s\n", command.c_str());
    }
    void clean() const { std::filesystem::remove_all(base + "/out"); }
};

Payload &payload()
{
    static Payload p;
    return p;
}

install_state *make_state(const std::string &dest)
{
    static install_state state;
    std::memset(&state, 0, sizeof state);
    std::snprintf(state.install_path, sizeof state.install_path, "%s", dest.c_str());
    current_option = nullptr;
    return &state;
}

void BM_CopyEngineWithMd5(benchmark::State &st)
{
    Payload &p = payload();
    for (auto _ : st) {
        st.PauseTiming();
        p.clean();
        install_state *state = make_state(p.base + "/out");
        st.ResumeTiming();
        push_curdir(p.base.c_str());
        copy_path(state, "payload", state->install_path, nullptr, 0, nullptr, nullptr);
        pop_curdir();
    }
    p.clean();
}

void BM_CpThenMd5sum(benchmark::State &st)
{
    Payload &p = payload();
    for (auto _ : st) {
        st.PauseTiming();
        p.clean();
        st.ResumeTiming();
        Payload::sh("cd '" + p.base + "' && mkdir out && cp -r payload out/ && "
                    "find out -type f -exec md5sum {} + > /dev/null");
    }
    p.clean();
}

void BM_TarPluginTarGz(benchmark::State &st)
{
    Payload &p = payload();
    for (auto _ : st) {
        st.PauseTiming();
        p.clean();
        install_state *state = make_state(p.base + "/out");
        st.ResumeTiming();
        tar_copy(state, (p.base + "/payload.tar.gz").c_str(), state->install_path, "", nullptr,
                 nullptr);
    }
    p.clean();
}

void BM_TarXzf(benchmark::State &st)
{
    Payload &p = payload();
    for (auto _ : st) {
        st.PauseTiming();
        p.clean();
        st.ResumeTiming();
        Payload::sh("cd '" + p.base + "' && mkdir out && tar xzf payload.tar.gz -C out");
    }
    p.clean();
}

BENCHMARK(BM_CopyEngineWithMd5)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CpThenMd5sum)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TarPluginTarGz)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TarXzf)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
