// Installing a 200 MiB payload of mixed file sizes, wall time beside child
// processes doing the same work: the copy engine (writing each file and its
// MD5, with a record per file as in a real install) against "cp -r" then
// "md5sum" of every copy, and the tar plugin on a .tar.gz against
// "tar xzf". The payload is synced to disk and the last output removed and
// synced before each timed run; before any timing, one run of each side is
// checked to give the same files, and the engine's MD5s (hashed in line and
// on threads) those of md5sum.
//
// The copy rows run twice: with the CPUs the program was started on (/0),
// and pinned to the first of them (/1), the children too, as "taskset -c N"
// would: on one core reading once and hashing as the data passes must
// still beat reading everything a second time.
//
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// so the pairs interleave.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "archives.h"
#include "copy.h"
#include "install.h"
#include "install_log.h"
#include "install_stream.h"
#include "md5.h"
#include "ratio.h"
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
        sync_disk();
    }
    ~Payload() { std::filesystem::remove_all(base); }
    static bool sh(const std::string &command)
    {
        if (std::system(command.c_str()) == 0)
            return true;
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        return false;
    }
    // Written data goes to disk now, not in the middle of a timed run.
    void sync_disk() const
    {
        int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            syncfs(fd);
            close(fd);
        }
    }
    void clean(const std::string &out = "out") const
    {
        std::filesystem::remove_all(base + "/" + out);
        sync_disk();
    }
};

Payload &payload()
{
    static Payload p;
    return p;
}

// A fresh install state into base/out with a component and option to
// record into, as the installer's run makes them.
install_state *make_state(const std::string &dest)
{
    install_state *state = static_cast<install_state *>(std::calloc(1, sizeof(install_state)));
    std::snprintf(state->install_path, sizeof state->install_path, "%s", dest.c_str());
    current_component = add_component(state, "Bench", "1.0", 1);
    current_option = add_option(current_component, "Payload");
    return state;
}

int64_t engine_copy(const Payload &p, const std::string &out, install_state **kept = nullptr)
{
    install_state *state = make_state(p.base + "/" + out);
    push_curdir(p.base.c_str());
    int64_t bytes = copy_path(state, "payload", state->install_path, nullptr, 0, nullptr, nullptr);
    pop_curdir();
    if (kept)
        *kept = state;
    else
        free_install(state);
    return bytes;
}

// One run of each side, compared: the same files from both copies and from
// tar, and the engine's recorded digests equal to md5sum's.
bool results_agree()
{
    static const bool agree = [] {
        Payload &p = payload();
        // Every digest in line, then on two threads.
        std::map<std::string, std::string> recorded[2];
        for (int threads : {0, 2}) {
            stream_set_hash_threads(threads);
            install_state *state = nullptr;
            engine_copy(p, "check_engine" + std::to_string(threads), &state);
            for (install_file *f = state->components->options->files; f; f = f->next)
                recorded[threads / 2][f->path] = md5_hex(f->md5);
            free_install(state);
        }
        stream_set_hash_threads(-1);
        bool ok = recorded[0].size() == 4 + 1024 + 2048 && recorded[0] == recorded[1];
        ok = ok && Payload::sh("cd '" + p.base + "' && mkdir check_peer && cp -r payload check_peer/ && "
                               "diff -r check_engine0/payload check_peer/payload && "
                               "diff -r check_engine2/payload check_peer/payload");
        install_state *tar_state = make_state(p.base + "/check_tar");
        ok = ok && tar_copy(tar_state, (p.base + "/payload.tar.gz").c_str(), tar_state->install_path,
                            "", nullptr, nullptr) > 0;
        free_install(tar_state);
        ok = ok && Payload::sh("cd '" + p.base + "' && diff -r check_tar/payload check_peer/payload");
        const std::string sums = p.base + "/check_sums";
        ok = ok && Payload::sh("cd '" + p.base + "/check_peer' && find payload -type f -exec md5sum {} + > '" +
                               sums + "'");
        FILE *f = std::fopen(sums.c_str(), "r");
        char hex[64], path[4096];
        size_t matched = 0;
        while (f && std::fscanf(f, "%63s %4095s", hex, path) == 2)
            matched += recorded[0].count(path) && recorded[0][path] == hex;
        if (f)
            std::fclose(f);
        ok = ok && matched == recorded[0].size();
        for (const char *dir : {"check_engine0", "check_engine2", "check_peer", "check_tar", "check_sums"})
            p.clean(dir);
        if (!ok)
            std::fprintf(stderr, "the copies or their digests differ\n");
        return ok;
    }();
    return agree;
}

void run(benchmark::State &st, void (*work)(const Payload &))
{
    Payload &p = payload();
    if (!results_agree()) {
        st.SkipWithError("results differ");
        return;
    }
    // With a range of 1 the process, and so the children it starts, runs
    // on one CPU only, the first it was allowed.
    cpu_set_t started;
    const bool pin = st.range(0) == 1 && sched_getaffinity(0, sizeof started, &started) == 0;
    if (pin) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &started)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    for (auto _ : st) {
        st.PauseTiming();
        p.clean();
        st.ResumeTiming();
        work(p);
    }
    if (pin)
        sched_setaffinity(0, sizeof started, &started);
    p.clean();
}

void BM_CopyEngineWithMd5(benchmark::State &st)
{
    run(st, [](const Payload &p) { engine_copy(p, "out"); });
}

void BM_CpThenMd5sum(benchmark::State &st)
{
    run(st, [](const Payload &p) {
        Payload::sh("cd '" + p.base + "' && mkdir out && cp -r payload out/ && "
                    "find out -type f -exec md5sum {} + > /dev/null");
    });
}

void BM_TarPluginTarGz(benchmark::State &st)
{
    run(st, [](const Payload &p) {
        install_state *state = make_state(p.base + "/out");
        tar_copy(state, (p.base + "/payload.tar.gz").c_str(), state->install_path, "", nullptr, nullptr);
        free_install(state);
    });
}

void BM_TarXzf(benchmark::State &st)
{
    run(st, [](const Payload &p) {
        Payload::sh("cd '" + p.base + "' && mkdir out && tar xzf payload.tar.gz -C out");
    });
}

BENCHMARK(BM_CopyEngineWithMd5)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CpThenMd5sum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TarPluginTarGz)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TarXzf)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const BenchRatio kRows[] = {
    {"copy engine + MD5 vs cp -r + md5sum, 200 MiB", "BM_CopyEngineWithMd5/0", "BM_CpThenMd5sum/0", 1.2,
     BenchClock::kWall},
    {"the same, both pinned to one core", "BM_CopyEngineWithMd5/1", "BM_CpThenMd5sum/1", 1.1, BenchClock::kWall},
    {"tar plugin vs tar xzf, 200 MiB .tar.gz", "BM_TarPluginTarGz/0", "BM_TarXzf/0", 1.1, BenchClock::kWall},
};

}  // namespace
