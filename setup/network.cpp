// The product web site: reachability check in a child process and the
// launch of a web browser.

#include "network.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "install.h"
#include "install_log.h"
#include "product_xml.h"
#include "scripts.h"

#include <libintl.h>

// Messages come from the installer's catalogue.
#define _(text) dgettext("setup", text)

namespace {

// One candidate browser: program is the name looked up in PATH, format the shell command in which
// fill_command replaces each %s.
struct browser_row {
    int no_display;  // 1: only without DISPLAY; 0: only with it
    const char *program;
    const char *format;
};

// Order is preference: browser_command takes the first row whose display condition holds and whose
// program is found. A trailing & puts the command in the background, so std::system returns at
// once; the last two rows have none and keep the terminal until the user quits.
const browser_row BROWSERS[] = {
    {0, "gnome-moz-remote", "gnome-moz-remote --newwin %s &"},
    {0, "netscape", "netscape -remote 'openURL(%s,new-window)' || netscape %s &"},
    {0, "galeon", "galeon %s &"},
    {0, "konqueror", "konqueror %s &"},
    {0, "mozilla", "mozilla -chrome %s || mozilla %s &"},
    {0, "opera", "opera -newwindow %s &"},
    {0, "NetPositive", "NetPositive %s &"},
    {0, "opera", "opera -page='%s' &"},
    {0, "links", "xterm -T \"Web Browser\" -e links %s &"},
    {0, "lynx", "xterm -T \"Web Browser\" -e lynx %s &"},
    {1, "links", "links %s"},
    {1, "lynx", "lynx %s"},
};

// Fills every literal "%s" of a shell command format with the address,
// quoted for the place it stands in: inside single quotes the address's own
// quotes are escaped, inside double quotes the double quotes are left for a
// single-quoted piece, elsewhere it is single-quoted. No other "%" sequence
// means anything, so the format is never a printf format.
std::string fill_command(const char *format, const char *address)
{
    std::string quoted = shell_quote(address);
    // The address without its outer quote pair, for a %s that already stands between single quotes
    // in the format.
    std::string inner = quoted.substr(1, quoted.size() - 2);
    std::string out;
    enum { PLAIN, SINGLE, DOUBLE } mode = PLAIN;
    for (const char *p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            // With address A, -page='%s' becomes -page='A', a bare %s becomes 'A', and "x%s"
            // becomes "x"'A'"", where the double quotes are closed before the address and opened
            // again after it.
            if (mode == SINGLE)
                out += inner;
            else if (mode == DOUBLE)
                out += "\"" + quoted + "\"";
            else
                out += quoted;
            ++p;
            continue;
        }
        char c = *p;
        out += c;
        // The mode follows the shell's quoting rules: outside single quotes a backslash is copied
        // together with its next character, so an escaped quote does not switch the mode.
        if (mode == PLAIN) {
            if (c == '\'')
                mode = SINGLE;
            else if (c == '"')
                mode = DOUBLE;
            else if (c == '\\' && p[1])
                out += *++p;
        } else if (mode == SINGLE) {
            if (c == '\'')
                mode = PLAIN;
        } else {
            if (c == '"')
                mode = PLAIN;
            else if (c == '\\' && p[1])
                out += *++p;
        }
    }
    return out;
}

// The port: the decimal digits at the start of text (none reads as 0);
// false when the number does not fit in 16 bits.
bool parse_port(const char *text, unsigned *port)
{
    unsigned value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        // Checking after each digit keeps value at 655359 or less, so the multiplication cannot
        // wrap however long the number is.
        value = value * 10 + static_cast<unsigned>(*text - '0');
        if (value > 65535)
            return false;
    }
    *port = value;
    return true;
}

}  // namespace

int probe_url(const char *address)
{
    std::string copy(address);
    std::string host = copy;
    unsigned port = 0;
    size_t sep = copy.find("://");
    if (sep != std::string::npos) {
        std::string scheme = copy.substr(0, sep);
        if (strcasecmp(scheme.c_str(), "file") == 0)
            return 0;
        if (strcasecmp(scheme.c_str(), "ftp") == 0)
            port = 21;
        host = copy.substr(sep + 3);
    }
    // An absolute path, with or without a scheme before it, needs no server.
    if (!host.empty() && host[0] == '/')
        return 0;
    size_t slash = host.find('/');
    if (slash != std::string::npos)
        host.resize(slash);
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
        if (!parse_port(host.c_str() + colon + 1, &port))
            return -1;
        host.resize(colon);
    }
    // Zero stands for no port given; a colon without digits after it ends up here too.
    if (port == 0)
        port = 80;

    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_aton(host.c_str(), &addr.sin_addr) == 0) {
        struct addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        struct addrinfo *found = nullptr;
        if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
            return -1;
        // The hints ask for AF_INET only, so the cast fits; just the first address found is tried.
        addr.sin_addr = reinterpret_cast<struct sockaddr_in *>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return -1;
    int result = connect(sock, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) == 0 ? 0 : -1;
    close(sock);
    return result;
}

// Returns at once with a check that the caller must release with free_network_check, or null after
// a logged warning.
network_check *start_network_check(install_state *, const char *address)
{
    network_check *check = static_cast<network_check *>(std::malloc(sizeof(network_check)));
    if (!check) {
        log_warning(_("Out of memory, no network check"));
        return nullptr;
    }
    int fds[2];
    if (pipe(fds) < 0) {
        log_warning(_("Unable to create pipe, no network check"));
        std::free(check);
        return nullptr;
    }
    pid_t pid = fork();
    if (pid < 0) {
        log_warning(_("Fork failed, no network check"));
        close(fds[0]);
        close(fds[1]);
        std::free(check);
        return nullptr;
    }
    if (pid == 0) {
        close(fds[0]);
        char answer = probe_url(address) < 0 ? 'n' : 'y';
        ssize_t written = write(fds[1], &answer, 1);
        (void)written;
        // _exit skips the stdio buffers copied from the parent, which would otherwise be written
        // twice.
        _exit(0);
    }
    // With the parent's write end closed, the child holds the last one, so its death shows up as
    // end of file on the pipe.
    close(fds[1]);
    check->pid = pid;
    check->fd = fds[0];
    check->answer = -1;
    return check;
}

int network_check_result(network_check *check)
{
    if (!check)
        return 0;
    if (check->answer >= 0)
        return check->answer;
    // A timeout of 0 means this never waits. The result 0 therefore covers both "unreachable" and
    // "no answer yet", and a later call can still return 1.
    struct pollfd fd = {check->fd, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP)))
        return 0;
    char answer = 0;
    ssize_t got = read(check->fd, &answer, 1);
    if (got < 0)
        return 0;
    // A child that ended without a word has answered "unreachable".
    check->answer = got == 1 && answer == 'y';
    return check->answer;
}

void free_network_check(network_check *check)
{
    if (!check)
        return;
    close(check->fd);
    // Killing first keeps waitpid from lasting as long as a slow connection attempt. The child has
    // not been reaped yet, so its number cannot belong to another process.
    kill(check->pid, SIGTERM);
    waitpid(check->pid, nullptr, 0);
    std::free(check);
}

// Builds the address from the current folder, so the result depends on where the process stands
// when this is called.
const char *local_page_address(install_state *state)
{
    static char address[INSTALL_PATH_SIZE];
    const char *local = get_product_localurl(state);
    if (!local)
        return nullptr;
    char cwd[INSTALL_PATH_SIZE];
    if (!getcwd(cwd, sizeof cwd)) {
        std::perror("GetLocalURL: getcwd");
        cwd[0] = '\0';
    }
    copy_text(address, sizeof address, (std::string("file://") + cwd + "/" + local).c_str());
    return address;
}

int show_website(install_state *state, int (*launcher)(const char *address))
{
    if (!state->network)
        return -1;
    // An unanswered check counts as unreachable, so the local page is shown rather than making the
    // user wait.
    const char *address = network_check_result(state->network) ? get_product_url(state)
                                                                : local_page_address(state);
    if (!address)
        return -1;
    int result = launcher(address);
    if (result < 0)
        log_warning(_("Please visit %s"), address);
    return result;
}

int browser_command(const char *address, std::string *command)
{
    // VEXA_BROWSER overrides the table and is used as a format as well, so its %s is replaced by
    // the quoted address.
    const char *format = std::getenv("VEXA_BROWSER");
    if (!format) {
        int want = std::getenv("DISPLAY") ? 0 : 1;
        for (const browser_row &row : BROWSERS) {
            if (row.no_display == want && program_in_path(row.program)) {
                format = row.format;
                break;
            }
        }
    }
    if (!format)
        return -1;
    *command = fill_command(format, address);
    return 0;
}

int launch_browser(const char *address)
{
    std::string command;
    if (browser_command(address, &command) < 0)
        return -1;
    int status = std::system(command.c_str());
    if (status < 0)
        return -1;
    // A shell ended by a signal has no exit status and counts as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int program_in_path(const char *name)
{
    const char *path = std::getenv("PATH");
    if (!path)
        return 0;
    std::string list(path);
    size_t start = 0;
    for (;;) {
        size_t colon = list.find(':', start);
        std::string element =
            list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string folder;
        // With PATH "/bin::~/b" the folders tried are "/bin", "." for the empty element, and "b"
        // below HOME.
        if (!element.empty() && element[0] == '~') {
            const char *home = std::getenv("HOME");
            folder = std::string(home ? home : ".") + element.substr(1);
        } else {
            folder = element.empty() ? "." : element;
        }
        std::string candidate = folder + "/" + name;
        struct stat info;
        // Folders usually carry execute permission too, hence the test for a regular file.
        if (access(candidate.c_str(), X_OK) == 0 && stat(candidate.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            return 1;
        if (colon == std::string::npos)
            return 0;
        start = colon + 1;
    }
}
