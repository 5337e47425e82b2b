// Product scripts, child processes and the saved working folders.

#include "scripts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "detect.h"
#include "install.h"
#include "install_log.h"
#include "product_xml.h"

#include <libintl.h>

// Messages come from the installer's catalogue.
#define _(text) dgettext("setup", text)

namespace {

constexpr int MAX_CURDIRS = 10;
// A stack of saved working folders; entries below g_curdir_depth are in use. Nesting is limited to
// 10 levels.
char g_curdirs[MAX_CURDIRS][INSTALL_PATH_SIZE];
int g_curdir_depth = 0;

bool attr_equals(xmlNodePtr node, const char *name, const char *value)
{
    xmlChar *attr = xml_attr(node, name);
    // The comparison respects case, and a missing attribute equals nothing, not even an empty
    // value.
    bool equal = attr && std::strcmp(reinterpret_cast<const char *>(attr), value) == 0;
    xmlFree(attr);
    return equal;
}

// Runs the option's command and records the answer; 1 when it succeeded.
int decide_by_command(install_state *state, xmlNodePtr option)
{
    xmlChar *command = xml_attr(option, "command");
    if (!command)
        log_fatal(_("Missing 'command' attribute for an option"));
    // Any status but 0 counts as a no, including the -1 of a script that could not be written.
    int status = run_script(state, reinterpret_cast<const char *>(command), 0);
    xmlFree(command);
    // The answer replaces the value "command" in the tree, so a later walk finds "true" or "false"
    // and does not run the command again.
    xmlSetProp(option, reinterpret_cast<const xmlChar *>("install"),
               reinterpret_cast<const xmlChar *>(status == 0 ? "true" : "false"));
    return status == 0;
}

}  // namespace

// Inside single quotes the shell gives no character a meaning except the closing quote. Each quote
// in the text therefore ends the string, adds an escaped quote and starts a new string: it's
// becomes 'it'\''s'. An empty text gives '', which still counts as one word.
std::string shell_quote(const char *text)
{
    std::string quoted = "'";
    for (const char *p = text; *p; ++p) {
        if (*p == '\'')
            quoted += "'\\''";
        else
            quoted += *p;
    }
    return quoted + "'";
}

// Starts the program with one argument and waits for it. Returns its exit code, or 1 when it could
// not be started, could not be waited for or was ended by a signal, so 1 alone does not tell these
// cases apart.
int run_command(install_state *state, const char *program, const char *arg, int report_errors)
{
    pid_t pid = fork();
    if (pid < 0) {
        // A child that never ran has not succeeded.
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        char *argv[3] = {const_cast<char *>(program), const_cast<char *>(arg), nullptr};
        // Returns only on failure. A program name without a "/" is searched for in PATH.
        execvp(program, argv);
        if (report_errors) {
            std::perror("execv");
            std::fprintf(stderr, _("Command: %s\n"), program);
        }
        // _exit leaves out the exit handlers and the stdio buffers inherited from the parent,
        // whose pending output would otherwise appear twice.
        _exit(1);
    }
    int status = 0;
    for (;;) {
        // Polls instead of blocking, so that the interface can be served while the child runs.
        // Without an idle hook or a state it sleeps 10 ms between polls.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (setup_ui.idle && state)
            setup_ui.idle(state);
        else
            usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Wraps the script in a temporary shell file that first exports the SETUP_* values, runs that file
// through run_command and deletes it. Returns the exit code, or -1 when the file could not be made
// or written.
int run_script(install_state *state, const char *script, int arg)
{
    // A script that names a file of the media runs as that file; anything
    // else is shell text of the description, which is run as it stands.
    std::string line = script;
    // The whole text is tested as one file name, so "check.sh --fast" normally fails the test and
    // runs as shell text.
    if (script[0] && access(script, R_OK) == 0) {
        std::string path = script;
        // A bare name such as "check.sh" would be searched for in PATH by the shell; with the
        // working folder in front it is found where access saw it.
        if (script[0] != '/') {
            char cwd[INSTALL_PATH_SIZE];
            if (getcwd(cwd, sizeof cwd))
                path = std::string(cwd) + "/" + script;
            else
                std::perror("run_script: getcwd");
        }
        // "$@" hands the wrapper's own argument on to the file.
        line = shell_quote(path.c_str()) + " \"$@\"";
    }

    std::string templ = std::string(state->install_path) + "/tmp_script_XXXXXX";
    // mkstemp replaces the X's in place, so templ then holds the real name. If the install folder
    // does not exist yet or cannot be written to, /tmp is tried.
    int fd = mkstemp(templ.data());
    if (fd < 0) {
        templ = "/tmp/tmp_script_XXXXXX";
        fd = mkstemp(templ.data());
    }
    if (fd < 0)
        return -1;
    FILE *file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(templ.c_str());
        return -1;
    }
    const char *cdrom = state->cdroms && state->cdroms->mounted ? state->cdroms->mounted : "";
    const char *distro = state->distro > DISTRO_NONE && state->distro < DISTRO_COUNT
                             ? distro_table[state->distro].short_name
                             : "";
    // Values of the description and the user's paths are quoted, so none of
    // them can change what the script runs.
    std::fprintf(file,
                 "#!/bin/sh\nSETUP_PRODUCTNAME=%s\nSETUP_PRODUCTVER=%s\nSETUP_INSTALLPATH=%s\n"
                 "SETUP_SYMLINKSPATH=%s\nSETUP_CDROMPATH=%s\nSETUP_DISTRO=%s\n"
                 "export SETUP_PRODUCTNAME SETUP_PRODUCTVER SETUP_INSTALLPATH SETUP_SYMLINKSPATH "
                 "SETUP_CDROMPATH SETUP_DISTRO\n%s\n",
                 shell_quote(state->name ? state->name : "").c_str(),
                 shell_quote(state->version ? state->version : "").c_str(),
                 shell_quote(state->install_path).c_str(),
                 shell_quote(state->symlinks_path).c_str(), shell_quote(cdrom).c_str(),
                 shell_quote(distro).c_str(), line.c_str());
    // mkstemp creates the file without execute permission, and execvp would refuse it.
    fchmod(fd, 0755);
    // Flushing before the check brings out write errors such as a full disk, so a truncated script
    // is never run.
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    // The file must be closed before it is run: Linux refuses to execute a file that is still open
    // for writing.
    std::fclose(file);
    if (!written) {
        unlink(templ.c_str());
        return -1;
    }
    // A negative arg stands for the install path, as the pre- and postinstall scripts use it; 0 is
    // passed as the text "0".
    std::string argument = arg < 0 ? std::string(state->install_path) : std::to_string(arg);
    int status = run_command(state, templ.c_str(), argument.c_str(), 1);
    unlink(templ.c_str());
    return status;
}

// Runs the matching requirements in document order and stops at the first that fails, so at most
// one message is shown. Returns 1 when none failed, else 0.
int check_requirements(install_state *state)
{
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    for (xmlNodePtr node = xml_first_child(root, "require"); node;
         node = xml_next_sibling(node, "require")) {
        if (!match_element(state, node))
            continue;
        xmlChar *command = xml_attr(node, "command");
        if (!command)
            log_fatal(_("XML: 'require' tag doesn't have a mandatory 'command' attribute"));
        int status = run_script(state, reinterpret_cast<const char *>(command), 0);
        xmlFree(command);
        if (status == 0)
            continue;
        std::string message;
        xmlChar *text = xml_element_text(state->config, node);
        const char *cursor = reinterpret_cast<const char *>(text);
        char line[TEXT_ENTRY_SIZE];
        while (text_list_next(&cursor, line, sizeof line)) {
            if (line[0])
                message += std::string(line) + "\n";
        }
        xmlFree(text);
        if (message.size() > TEXT_ENTRY_SIZE - 1)
            message.resize(TEXT_ENTRY_SIZE - 1);
        // A requirement without text fails without a prompt, but the result is still 0.
        if (!message.empty() && setup_ui.prompt)
            setup_ui.prompt(message.c_str(), RESPONSE_OK);
        return 0;
    }
    return 1;
}

// Walks the options depth first and settles those marked "command". In an exclusive group it stops
// after the first selected option: if the second of three succeeds, the third's command is not run
// and its attribute stays "command". Components and nested options are walked as ordinary groups.
void resolve_command_options(install_state *state, xmlNodePtr element, int exclusive)
{
    if (!element)
        return;
    bool selected = false;
    for (xmlNodePtr node = element->children; node; node = node->next) {
        if (xml_is(node, "option")) {
            if (attr_equals(node, "install", "command")) {
                if (decide_by_command(state, node))
                    selected = true;
            } else if (attr_equals(node, "install", "true")) {
                selected = true;
            }
            // Suboptions are settled even when their parent was not selected, and before an
            // exclusive group is left.
            resolve_command_options(state, node, 0);
            if (exclusive && selected)
                return;
        } else if (xml_is(node, "component")) {
            resolve_command_options(state, node, 0);
        } else if (xml_is(node, "exclusive")) {
            resolve_command_options(state, node, 1);
        }
    }
}

int option_is_shown(install_state *state, xmlNodePtr option)
{
    xmlChar *show = xml_attr(option, "show");
    if (!show)
        return 1;
    int shown;
    // Only "false", in any case, is decided without a process. Other values run as a script on
    // each call, so "true" works through the shell command of that name.
    if (strcasecmp(reinterpret_cast<const char *>(show), "false") == 0)
        shown = 0;
    else
        shown = run_script(state, reinterpret_cast<const char *>(show), 0) == 0;
    xmlFree(show);
    return shown;
}

int run_preinstall(install_state *state)
{
    const char *script = get_product_preinstall(state);
    // A product without such a script counts as success. The -1 makes the install path the
    // script's first argument.
    return script ? run_script(state, script, -1) : 0;
}

int run_postinstall(install_state *state)
{
    const char *script = get_product_postinstall(state);
    return script ? run_script(state, script, -1) : 0;
}

void push_curdir(const char *folder)
{
    if (g_curdir_depth == MAX_CURDIRS) {
        std::fputs(_("ERROR: Too many curdirs. FIX IT!\n"), stderr);
        return;
    }
    if (!getcwd(g_curdirs[g_curdir_depth], INSTALL_PATH_SIZE)) {
        std::perror("getcwd");
        // With no folder saved, the matching pop fails in chdir, reports it and stays where it is.
        g_curdirs[g_curdir_depth][0] = '\0';
    }
    // Counted before chdir and whatever its result, so the later pop removes this entry and not an
    // outer one.
    ++g_curdir_depth;
    if (chdir(folder) < 0)
        std::fprintf(stderr, _("chdir(push: %s): %s\n"), folder, std::strerror(errno));
}

void pop_curdir()
{
    // A pop without a saved folder changes nothing.
    if (g_curdir_depth == 0)
        return;
    --g_curdir_depth;
    const char *folder = g_curdirs[g_curdir_depth];
    if (chdir(folder) < 0)
        std::fprintf(stderr, _("chdir(pop: %s): %s\n"), folder, std::strerror(errno));
}
