// The installer's entry and its install state machine.

#include "setup_main.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console_ui.h"
#include "detect_cdrom.h"
#include "install.h"
#include "install_log.h"
#include "install_run.h"
#include "plugins.h"
#include "product_db.h"
#include "product_xml.h"
#include "register.h"
#include "scripts.h"

#include "dialog_ui.h"

#include <libintl.h>
// Runs the installer from command line to process exit. setup_main reads the options, loads the
// product description into g_install, takes the first front end whose probe answers, and hands
// over to run_states, where each step names the state that follows. init_state makes the start-up
// checks and may end the run before any question is asked. Signals only raise abort_pending; the
// check_abort calls between states and during copying are where a request takes effect, through
// abort_install. Both the normal end and the abort path leave through exit_setup, which releases
// the shared state.
#define _(text) dgettext("setup", text)

namespace {

// A relative path, looked up only after all options are read, so a -c folder applies to it.
const char DEFAULT_DESCRIPTION[] = "setup.data/setup.xml";
const char VERSION_LINE[] = "Vexa Setup version 1.6.1, built on Sep 23 2002\n";

// Owned here: setup_main creates it, exit_setup frees it and sets it back to null. The abort path
// can run without it, hence the null tests there.
install_state *g_install = nullptr;
int g_text_only = 0;
// With "-o a -o b" the list is {b, a}, and init_state enables b first. A list that is not empty
// also makes the run unattended.
std::vector<std::string> g_enabled_options;  // -o names, newest first
// Set on the first entry to abort_install. A second entry then exits at once with status 3 instead
// of starting the undo again.
bool g_aborting = false;
// Set once the install step has finished: from then on an interrupt ends
// the run but keeps what was installed (the questions after it only offer
// the web site and the program).
bool g_install_complete = false;

int graphical_probe(ui_driver *, int *, char ***)
{
    return 0;  // no graphical front end on this system
}

// The order is the order of preference: dialog is tried before the plain console, and the null
// entry ends the loop in setup_main.
const ui_probe PROBES[] = {graphical_probe, dialog_ui_probe, console_ui_probe, nullptr};

// The copy engine's progress procedure: the front end's, after a pending
// abort request has had its turn.
int report_progress(install_state *state, const char *path, uint64_t done, uint64_t size,
                    const char *label)
{
    // Polled on every progress report, so an interrupt does not have to wait for the end of a long
    // copy.
    check_abort();
    // Without an update slot the answer is 1, go on; an answer of 0 stops the file being copied.
    return setup_ui.update ? setup_ui.update(state, path, done, size, label) : 1;
}

void install_signal_handlers()
{
    struct sigaction action = {};
    action.sa_handler = abort_signal_handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for input wakes up and sees the flag.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Refusals at start-up, and a run with nothing chosen, end without
// installing, with status 1.
constexpr int STATUS_REFUSED = 1;
constexpr int STATUS_NOTHING_INSTALLED = 1;

// Gives the state that follows start-up. The front end is initialised first because every refusal
// below is shown through its prompt slot. A refusal returns SETUP_EXIT with status 1, while a
// failed requirement returns SETUP_ABORT and so ends with status 3.
setup_state init_state(install_state *state, int argc, char **argv, int *status)
{
    const int cdroms = read_cdrom_elements(state);
    // Kept until the end: the front end's choice counts only when no check below refuses and no -o
    // option was given.
    setup_state next = setup_ui.init(state, argc, argv, !g_enabled_options.empty());
    if (next == SETUP_ABORT)
        *status = 3;

    char cwd[1024];
    // Only success matters, the folder's name is not used later. Besides missing permissions, a
    // path that does not fit in 1024 bytes with its terminator fails here too.
    if (!getcwd(cwd, sizeof cwd)) {
        setup_ui.prompt(_("Unable to determine the current directory.\nPlease check the "
                          "permissions of the parent directories.\n"),
                        RESPONSE_OK);
        *status = STATUS_REFUSED;
        return SETUP_EXIT;
    }
    const char *superuser = get_product_superuser(state);
    // The effective user id counts, not the real one. The attribute has to be exactly "yes"; a
    // missing one asks for nothing.
    if (superuser && std::strcmp(superuser, "yes") == 0 && geteuid() != 0) {
        setup_ui.prompt(_("You need to run this installer as the super-user.\n"), RESPONSE_OK);
        *status = STATUS_REFUSED;
        return SETUP_EXIT;
    }
    const char *once = get_product_once(state);
    if (state->product && once && std::strcmp(once, "yes") == 0) {
        setup_ui.prompt(_("\nThis product is already installed.\nUninstall it before running "
                          "this program again.\n"),
                        RESPONSE_OK);
        *status = STATUS_REFUSED;
        return SETUP_EXIT;
    }
    // A component installation adds to a product that is already there, so it needs state->product
    // set, state->component set, and a description without component elements of its own. The
    // tests run in that order of dependence: the component is looked at only once the product is
    // known to exist.
    if (const char *component = get_product_component(state)) {
        xmlNodePtr root = xmlDocGetRootElement(state->config);
        char text[1024];
        if (xml_first_child(root, "component")) {
            setup_ui.prompt(_("\nIllegal installation: do not mix components with a component "
                              "installation.\n"),
                            RESPONSE_OK);
            *status = STATUS_REFUSED;
            return SETUP_EXIT;
        }
        if (!state->product) {
            std::snprintf(text, sizeof text,
                          _("\nYou must install %s before running this\ninstallation program.\n"),
                          state->desc);
            setup_ui.prompt(text, RESPONSE_OK);
            *status = STATUS_REFUSED;
            return SETUP_EXIT;
        }
        if (!state->component) {
            std::snprintf(text, sizeof text,
                          _("\nThe %s component is already installed.\nPlease uninstall it "
                            "beforehand.\n"),
                          component);
            setup_ui.prompt(text, RESPONSE_OK);
            *status = STATUS_REFUSED;
            return SETUP_EXIT;
        }
    }
    const char *cdrom = get_product_cdrom(state);
    // Compared without regard to case, unlike the "yes" attributes above.
    if (cdrom && strcasecmp(cdrom, "required") == 0) {
        const char *file = get_product_cdromfile(state);
        if (!file)
            log_fatal(_("The 'cdromfile' attribute is now mandatory when using the 'cdrom' "
                        "attribute."));
        // The product's own disc has to be entered before detection runs, and located after it.
        add_cdrom_entry(state, state->name, state->desc, file);
        detect_cdroms(state);
        locate_cdrom(state, state->name);
    } else if (cdroms > 0) {
        // Detection is skipped altogether when the description names no disc.
        detect_cdroms(state);
    }
    if (!check_requirements(state))
        return SETUP_ABORT;
    // Unattended run: the class, license, readme and option states are passed over. A name that
    // cannot be enabled only gives a warning, and the other names are still tried.
    if (!g_enabled_options.empty()) {
        for (const std::string &name : g_enabled_options)
            if (enable_option_by_name(state, name.c_str()) == 0)
                log_warning(_("Could not enable option: %s"), name.c_str());
        return SETUP_INSTALL;
    }
    return next;
}

// Loops until SETUP_EXIT, the only state that returns; its value is the process's exit status.
// SETUP_ABORT and unknown states leave through abort_install, which does not return.
int run_states(install_state *state, int argc, char **argv)
{
    int status = 0;
    setup_state current = SETUP_INIT;
    for (;;) {
        // Catches an interrupt that came during the previous state, for example while a question
        // was waiting for input, before the next state starts.
        check_abort();
        setup_state next;
        switch (current) {
        case SETUP_ABORT:
            // Does not return, so control cannot fall into SETUP_INIT.
            abort_install();
        case SETUP_INIT:
            next = init_state(state, argc, argv, &status);
            break;
        case SETUP_CLASS:
            next = setup_ui.express(state);
            break;
        case SETUP_LICENSE:
            next = setup_ui.license(state);
            break;
        case SETUP_README:
            next = setup_ui.readme(state);
            break;
        case SETUP_OPTIONS:
            next = setup_ui.setup(state);
            break;
        case SETUP_INSTALL:
            // Nothing chosen: no scripts, no folders, no registry entry,
            // and no word of success.
            if (!install_has_selection(state)) {
                setup_ui.prompt(_("No option was chosen, so nothing was installed.\n"),
                                RESPONSE_OK);
                // A status other than 0 also keeps the manifest test in SETUP_EXIT from changing
                // the result.
                status = STATUS_NOTHING_INSTALLED;
                next = SETUP_EXIT;
                break;
            }
            // The status of either script is not looked at here: the next state is
            // install_product's answer alone.
            run_preinstall(state);
            next = install_product(state, report_progress);
            run_postinstall(state);
            // An interrupt that came while installing still undoes it.
            check_abort();
            // Has to follow the check above. An interrupt during the postinstall script is seen
            // while this is still false, so the files are undone and the status is 3; one at the
            // web site question finds it true and ends with status 0.
            g_install_complete = true;
            break;
        case SETUP_WEBSITE:
            next = setup_ui.website(state);
            break;
        case SETUP_COMPLETE:
            next = setup_ui.complete(state);
            break;
        case SETUP_PLAY:
            // The front end is shut down before the installed program starts.
            if (setup_ui.shutdown)
                setup_ui.shutdown(state);
            next = launch_installed_program(state);
            break;
        case SETUP_EXIT:
            if (setup_ui.exit)
                setup_ui.exit(state);
            // Installed but not registered: not the success it would look like.
            if (status == 0 && unregistered_manifest())
                status = STATUS_REFUSED;
            return status;
        default:
            // A front end answered a state that does not exist.
            log_warning("Invalid install state %d", static_cast<int>(current));
            abort_install();
        }
        current = next;
    }
}

// The -v value: a decimal 0..4, else normal with a notice.
uint32_t parse_verbosity(const char *text)
{
    char *end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success, so an old value
    // would be taken for a failure.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // The whole text has to be a number: "2" passes, "2x" fails at *end, an empty argument fails
    // because end has not moved, and "7" fails the range test.
    if (errno != 0 || end == text || *end != '\0' || value < LOG_DEBUG || value > LOG_FATAL) {
        std::fputs(_("Out of range value, setting verbosity level to normal.\n"), stderr);
        return LOG_NORMAL;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

// Keep this list in step with the getopt string in setup_main. The two %s take the program name
// and the default description, in that order.
void print_usage(const char *program)
{
    std::printf(_("Usage: %s [options]\n\n"
                  "Options can be one or more of the following:\n"
                  "   -b path  Set the binary path to <path>\n"
                  "   -h       Display this help message\n"
                  "   -i path  Set the install path to <path>\n"
                  "   -c cwd   Use an alternate current directory for the install\n"
                  "   -f file  Use an alternative XML file (default %s)\n"
                  "   -n       Force the text-only user interface\n"
                  "   -o opt   Enable the option named \"opt\" from the XML file. Also enables non\n"
                  "            interactive operation. Can be used multiple times.\n"
                  "   -p pref  Specify a path prefix in the installation media.\n"
                  "   -v n     Set verbosity level to n. Available values :\n"
                  "            0: Debug  1: Quiet  2: Normal 3: Warnings 4: Fatal\n"
                  "   -V       Print the version of the setup program and exit\n"),
                program, DEFAULT_DESCRIPTION);
}

// The common way out once the plugins are registered. It copes with a null g_install, as after a
// description that failed to load.
void exit_setup(int status)
{
    if (g_install) {
        // A component record made at load time for an installation that
        // never got registered is no record of this run.
        if (!product_registered && g_install->product && g_install->component) {
            // Has to come before free_install, because the record is reached through g_install.
            pdb_remove_component(g_install->component);
            g_install->component = nullptr;
        }
        free_install(g_install);
        g_install = nullptr;
    }
    free_archive_plugins();
    unmount_cdroms();
    if (log_current())
        log_free(log_current());
    std::fflush(nullptr);
    std::exit(status);
}

void abort_signal_handler(int)
{
    // Nothing more is done here, since undoing files, prompting and freeing memory are not allowed
    // inside a signal handler.
    abort_pending = 1;
}

void abort_install()
{
    // From here on a further Ctrl-C cannot disturb the undo or the farewell.
    std::signal(SIGINT, SIG_IGN);
    if (g_aborting)
        std::exit(3);  // a failure inside the abort path itself
    g_aborting = true;
    if (g_install_complete) {
        if (setup_ui.exit && g_install)
            setup_ui.exit(g_install);
        else
            std::fputc('\n', stdout);
        std::printf(_("The installation is complete and stays in place.\n"));
        exit_setup(0);
    }
    if (setup_ui.abort && g_install)
        setup_ui.abort(g_install);
    // The undo works from the install state, so it has to run before exit_setup frees it.
    if (g_install)
        undo_install(g_install);
    exit_setup(3);
}

void setup_main(int argc, char **argv)
{
    // Files and folders made from here on get no write permission for group and others by default,
    // whatever mask the caller had.
    umask(022);
    std::setlocale(LC_ALL, "");
    bindtextdomain("setup", "setup.data/locale");
    textdomain("setup");
    detect_locale();

    // Static storage starts zeroed, so without -i or -b these are empty strings.
    static char install_path[INSTALL_PATH_SIZE];
    static char binary_path[INSTALL_PATH_SIZE];
    const char *description = DEFAULT_DESCRIPTION;
    const char *prefix = nullptr;
    uint32_t verbosity = LOG_NORMAL;
    int c;
    // "h" has no case of its own: it shares the default branch with unknown options, which prints
    // the usage and exits with status 0.
    while ((c = getopt(argc, argv, "hnc:f:v:Vi:b:o:p:")) != -1) {
        switch (c) {
        case 'b':
            copy_text(binary_path, sizeof binary_path, optarg);
            binary_path_given = 1;
            break;
        case 'c':
            // Takes effect at once, but files are opened only after the loop, so "-f a.xml -c dir"
            // and "-c dir -f a.xml" read the same file. A second relative -c starts from the first
            // one's folder.
            if (chdir(optarg) < 0) {
                std::perror(optarg);
                std::exit(3);
            }
            break;
        case 'f':
            description = optarg;
            break;
        case 'i':
            copy_text(install_path, sizeof install_path, optarg);
            install_path_given = 1;
            break;
        case 'n':
            g_text_only = 1;
            break;
        case 'o':
            g_enabled_options.insert(g_enabled_options.begin(), optarg);
            break;
        case 'p':
            prefix = optarg;
            break;
        case 'v':
            verbosity = parse_verbosity(optarg);
            break;
        case 'V':
            std::fputs(VERSION_LINE, stdout);
            std::exit(0);
        default:
            print_usage(argv[0]);
            std::exit(0);
        }
    }
    // Only tested when both were given. Nothing has been allocated yet, so a plain exit is enough.
    if (install_path_given && binary_path_given &&
        std::strcmp(install_path, binary_path) == 0) {
        std::fputs(_("Binary path must be different than the install path.\nThe binary path "
                     "must be an existing directory.\n"),
                   stderr);
        std::exit(3);
    }

    register_static_plugins();
    if (verbosity == LOG_DEBUG)
        list_archive_plugins(stderr);
    // Comes after the option loop, when the verbosity is final, and before create_install.
    log_init(verbosity);

    g_install = create_install(description, install_path, binary_path, prefix);
    if (!g_install) {
        std::fprintf(stderr, _("Couldn't load '%s'\n"), description);
        exit_setup(3);
    }

    bool found = false;
    for (const ui_probe *probe = PROBES; *probe; ++probe)
        if ((*probe)(&setup_ui, &argc, &argv)) {
            found = true;
            break;
        }
    if (!found) {
        log_print(log_current(), LOG_DEBUG, "%s", _("No UI drivers available\n"));
        // Status 2 is used for this case alone.
        exit_setup(2);
    }

    // The procedure is set before the handlers, so no recorded signal can come ahead of it. Until
    // here the three signals keep the action they had at start.
    set_abort_procedure(abort_install);
    install_signal_handlers();
    int status = run_states(g_install, argc, argv);
    g_enabled_options.clear();
    exit_setup(status);
}
