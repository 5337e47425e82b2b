/*
 * Works out what host the installer runs on: architecture, operating system, C library, Linux
 * distribution with its version, and home folder. The distribution and libc probes look at files
 * below a root prefix kept in this file, so detect_set_root must come before them when the target
 * is not "/"; architecture, OS and home folder ignore that prefix. SETUP_ARCH and SETUP_LIBC
 * override their probes. The home folder is looked up once and cached. The prefix, the cache and
 * the OS name buffer are static data without locking.
 */
#include "detect.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// The array size is explicit: a surplus row fails to compile, while a missing one leaves a zeroed
// row with null strings.
const distro_entry distro_table[DISTRO_COUNT] = {
    {DISTRO_NONE, "N/A", "none"},
    {DISTRO_REDHAT, "RedHat Linux (or similar)", "redhat"},
    {DISTRO_MANDRAKE, "Mandrake Linux", "mandrake"},
    {DISTRO_SUSE, "SuSE Linux", "suse"},
    {DISTRO_DEBIAN, "Debian GNU/Linux (or similar)", "debian"},
    {DISTRO_SLACKWARE, "Slackware", "slackware"},
    {DISTRO_CALDERA, "Caldera OpenLinux", "caldera"},
    {DISTRO_LINUXPPC, "Linux/PPC", "linuxppc"},
    {DISTRO_YELLOWDOG, "Yellow Dog Linux", "yellowdog"},
    {DISTRO_FREEBSD, "FreeBSD", "freebsd"},
    {DISTRO_SOLARIS, "Sun Solaris", "solaris"},
    {DISTRO_HPUX, "HP-UX", "hpux"},
    {DISTRO_IRIX, "SGI IRIX", "irix"},
    {DISTRO_SCO, "SCO UnixWare/OpenServer", "sco"},
    {DISTRO_AIX, "IBM AIX", "aix"},
};

namespace {

std::string g_root;
std::string g_home;
// Separate from g_home because an empty home is also a valid cached answer.
bool g_home_known = false;

// The path must start with '/', since the root never ends in one: "/mnt" and "/etc/issue" give
// "/mnt/etc/issue".
std::string rooted(const char *path)
{
    return g_root + path;
}

bool exists(const std::string &path)
{
    // Existence is enough, whatever the permissions.
    return access(path.c_str(), F_OK) == 0;
}

// This is the architecture of the build, so a 32-bit x86 program on a 64-bit kernel still reports
// "x86". The ppc64 test must precede ppc because 64-bit PowerPC compilers define both macros.
const char *built_arch()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__i386__)
    return "x86";
#elif defined(__powerpc64__)
    return "ppc64";
#elif defined(__powerpc__)
    return "ppc";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

// The folder Debian keeps the libc in today, empty when unknown.
const char *multiarch_dir()
{
#if defined(__x86_64__)
    return "/lib/x86_64-linux-gnu";
#elif defined(__i386__)
    return "/lib/i386-linux-gnu";
#elif defined(__aarch64__)
    return "/lib/aarch64-linux-gnu";
#elif defined(__powerpc__) && !defined(__powerpc64__)
    return "/lib/powerpc-linux-gnu";
#else
    return "";
#endif
}

// Runs "fgrep GLIBC_2.1 <file>" without a shell, output discarded.
bool file_names_glibc21(const std::string &file)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char *argv[] = {"fgrep", "GLIBC_2.1", file.c_str(), nullptr};
    pid_t pid;
    // Only the spawn itself is reported here; the search result arrives later through the exit
    // status.
    int rc = posix_spawnp(&pid, "fgrep", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait, so EINTR retries; giving up there would leave the child
    // unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // fgrep exits with 0 on a match, 1 on none and 2 on an error, so an unreadable file counts as
    // no match. The text is a plain substring: GLIBC_2.17 matches too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void detect_set_root(const char *root)
{
    g_root = root ? root : "";
    // Turns "/mnt/" into "/mnt" and "/" into an empty prefix, which means the running system.
    while (!g_root.empty() && g_root.back() == '/')
        g_root.pop_back();
}

const char *detect_arch()
{
    const char *env = std::getenv("SETUP_ARCH");
    return env ? env : built_arch();
}

// The result lives in a static buffer that the next call rewrites.
const char *detect_os()
{
    static char name[sizeof(utsname::sysname)];
    utsname u;
    if (uname(&u) != 0)
        std::snprintf(name, sizeof name, "%s", "Linux");
    else if (std::strcmp(u.sysname, "OpenUNIX") == 0)
        std::snprintf(name, sizeof name, "%s", "SCO_SV");
    else
        std::snprintf(name, sizeof name, "%s", u.sysname);
    return name;
}

const char *detect_libc()
{
    const char *env = std::getenv("SETUP_LIBC");
    if (env)
        return env;
    std::string candidates[3] = {rooted("/lib/libc.so.6"), rooted("/lib/libc.so.6.1")};
    if (*multiarch_dir())
        candidates[2] = rooted(multiarch_dir()) + "/libc.so.6";
    // The first existing candidate decides and later ones are not tried. The third stays empty
    // when no multiarch folder is known, hence the empty check.
    for (const std::string &file : candidates) {
        if (!file.empty() && exists(file))
            return file_names_glibc21(file) ? "glibc-2.1" : "glibc-2.0";
    }
    return "libc5";
}

// The password entry of the effective user wins over HOME. The pointer refers to the cached
// string, so a later home_dir_set can invalidate it.
const char *home_dir()
{
    if (!g_home_known) {
        const passwd *pw = getpwuid(geteuid());
        const char *env = std::getenv("HOME");
        if (pw && pw->pw_dir)
            g_home = pw->pw_dir;
        else if (env)
            g_home = env;
        else
            g_home.clear();
        g_home_known = true;
    }
    return g_home.c_str();
}

// Null drops the cache, and the next home_dir call looks the folder up again.
void home_dir_set(const char *path)
{
    g_home_known = path != nullptr;
    g_home = path ? path : "";
}

bool file_contains(const char *file, const char *text)
{
    FILE *in = std::fopen(file, "r");
    if (!in)
        return false;
    // Pieces of up to 255 characters, as lines are read; the piece boundary
    // is carried over so a text split across two pieces is still found.
    char piece[256];
    std::string line;
    bool found = false;
    size_t keep = std::strlen(text);  // enough of a line to hold a split match
    while (!found && std::fgets(piece, sizeof piece, in)) {
        line += piece;
        if (line.find(text) != std::string::npos)
            found = true;
        if (!line.empty() && line.back() == '\n')
            line.clear();
        else if (line.size() > keep)
            line.erase(0, line.size() - keep);  // a line without end stays small
    }
    std::fclose(in);
    return found;
}

void read_release_version(const char *file, int *major, int *minor)
{
    *major = 0;
    *minor = 0;
    FILE *in = std::fopen(file, "r");
    if (!in)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        const char *p = line;
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // Blank lines are skipped; the first line with text settles the result, even without
        // digits.
        if (!*p)
            continue;
        while (*p && !std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p) {
            // Digits only, so an absurdly long number cannot overflow.
            long values[2] = {0, 0};
            for (int i = 0; i < 2; ++i) {
                if (!std::isdigit(static_cast<unsigned char>(*p)))
                    break;
                while (std::isdigit(static_cast<unsigned char>(*p))) {
                    // The largest value let through, 99999999, grows to at most 999999999, which
                    // fits an int. Further digits are consumed but dropped.
                    if (values[i] < 100000000)
                        values[i] = values[i] * 10 + (*p - '0');
                    ++p;
                }
                // "release 7.2" gives 7 and 2, while "7" alone leaves the minor at 0.
                if (*p != '.')
                    break;
                ++p;
            }
            *major = static_cast<int>(values[0]);
            *minor = static_cast<int>(values[1]);
        }
        break;
    }
    std::fclose(in);
}

int detect_distro(int *major, int *minor)
{
    struct probe {
        const char *file;
        int index;
    };
    // Order matters: the first existing file wins, so a system with both the Mandrake and RedHat
    // files is reported as Mandrake.
    static const probe probes[] = {
        {"/etc/mandrake-release", DISTRO_MANDRAKE},
        {"/etc/SuSE-release", DISTRO_SUSE},
        {"/etc/yellowdog-release", DISTRO_YELLOWDOG},
        {"/etc/redhat-release", DISTRO_REDHAT},
        {"/etc/debian_version", DISTRO_DEBIAN},
        {"/etc/slackware-version", DISTRO_SLACKWARE},
    };
    for (const probe &p : probes) {
        std::string file = rooted(p.file);
        if (!exists(file))
            continue;
        int index = p.index;
        if (index == DISTRO_REDHAT && file_contains(file.c_str(), "Linux/PPC"))
            index = DISTRO_LINUXPPC;
        read_release_version(file.c_str(), major, minor);
        return index;
    }
    // Caldera is recognised by the login banner's text, tried only after every release file is
    // absent.
    std::string issue = rooted("/etc/issue");
    if (file_contains(issue.c_str(), "OpenLinux")) {
        read_release_version(issue.c_str(), major, minor);
        return DISTRO_CALDERA;
    }
    return DISTRO_NONE;
}
