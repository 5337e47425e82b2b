// The console front end.

#include "console_ui.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "copy.h"
#include "detect_cdrom.h"
#include "install.h"
#include "install_run.h"
#include "install_stream.h"
#include "network.h"
#include "product_db.h"
#include "product_xml.h"
#include "register.h"
#include "scripts.h"

#include <libintl.h>
// Runs the installer's dialogue on a terminal. console_ui_probe fills the driver record with the
// slots, and most slots print, ask and return the setup_state that comes next. Questions go
// through console_prompt_line or console_prompt_yesno and end in read_answer, which also deals
// with signals and the end of input. Answers are kept in the XML tree through set_option_install
// and in the install state's paths, size and option flags, where the copy engine finds them. The
// pager command and the last progress label are shared by the whole file, and PAGER counts only
// once the probe has run.
#define _(text) dgettext("setup", text)

namespace {

constexpr size_t PAGER_SIZE = 4096;
constexpr size_t LABEL_SIZE = 200;
constexpr size_t ANSWER_SIZE = 8192;

char pager_command[PAGER_SIZE] = "more";
char last_label[LABEL_SIZE + 1] = "";

// Reads one line into buf. A signal's abort request and the end of input
// both take the abort path: nobody is left to answer.
void read_answer(char *buf, size_t size)
{
    // A request that came in before the question is acted on here, so the program does not first
    // wait for a line.
    check_abort();
    // fgets takes an int, so a larger buffer is used only up to INT_MAX.
    const int limit = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    for (;;) {
        // Cleared so that an EINTR found below belongs to this fgets call and not to an earlier
        // one.
        errno = 0;
        if (std::fgets(buf, limit, stdin)) {
            check_abort();
            return;
        }
        // Tested before clearerr and check_abort, which could change the stream flags or errno. A
        // read broken off by a signal is simply repeated; a failure of another kind, the end of
        // input included, becomes an abort request.
        const bool interrupted = std::ferror(stdin) && errno == EINTR;
        std::clearerr(stdin);
        check_abort();
        if (!interrupted)
            request_abort();
    }
}

// Only first characters count, in either case, so "yes", "Y" and "yep" are the same answer. An
// empty letter matches nothing. The casts are needed because toupper is undefined for a negative
// char.
bool same_letter(char answer, const char *letter)
{
    return letter[0] && std::toupper(static_cast<unsigned char>(answer)) ==
                            std::toupper(static_cast<unsigned char>(letter[0]));
}

// The attribute string belongs to this function, so the comparison is stored before xmlFree. An
// absent attribute is equal to no value.
bool attr_is(xmlNodePtr node, const char *name, const char *value)
{
    xmlChar *attr = xml_attr(node, name);
    bool equal = attr && std::strcmp(reinterpret_cast<const char *>(attr), value) == 0;
    xmlFree(attr);
    return equal;
}

// Presence alone decides: required="no" still counts as required.
bool has_attr(xmlNodePtr node, const char *name)
{
    xmlChar *attr = xml_attr(node, name);
    bool present = attr != nullptr;
    xmlFree(attr);
    return present;
}

// Shows a file through the pager; the path is one quoted shell word.
void page_file(const char *path)
{
    // The pager command is left unquoted so that PAGER may carry arguments, as in "less -R"; only
    // the path is quoted.
    std::string command = std::string(pager_command) + " " + shell_quote(path);
    // The pager writes to the terminal itself, so text still held in our buffer would otherwise
    // show up after it.
    std::fflush(stdout);
    int status = std::system(command.c_str());
    (void)status;  // the pager's status says nothing about the licence
    // An abort requested while the pager was open takes effect before the next question.
    check_abort();
}

// An option's own licence file: its first eula element for this host.
std::string option_eula(install_state *state, xmlNodePtr option)
{
    // Elements for another host, without text or naming an unreadable file are passed over and the
    // next one is tried. The empty result at the end means the option has no licence to agree to.
    for (xmlNodePtr node = xml_first_child(option, "eula"); node;
         node = xml_next_sibling(node, "eula")) {
        if (!match_element(state, node))
            continue;
        char file[TEXT_PATH_SIZE];
        if (!xml_first_line(state->config, node, file, sizeof file))
            continue;
        // A relative name is looked up under state->origin, an absolute one is used as written.
        std::string path = file[0] == '/' ? std::string(file)
                                           : std::string(state->origin) + "/" + file;
        if (access(path.c_str(), R_OK) == 0)
            return path;
    }
    return "";
}

// Marks the options of an exclusive group from start on as not installed.
void deselect_rest(install_state *state, xmlNodePtr start)
{
    // Covers only the siblings from start on; the earlier ones have already been through
    // console_ask_options. A null start, after the last child, does nothing.
    for (xmlNodePtr node = start; node; node = node->next)
        if (xml_is(node, "option"))
            set_option_install(state, node, "false", 1);
}

// Asks the options of an exclusive group until one is taken.
void ask_exclusive(install_state *state, const char *component, xmlNodePtr group)
{
    for (xmlNodePtr child = group->children; child; child = child->next) {
        if (!xml_is(child, "option"))
            continue;
        // A zero means this option was taken or is already installed. One that is declined, hidden
        // or meant for another host gives 1, so the group can end with nothing taken.
        if (console_ask_options(state, component, child, 1) == 0) {
            deselect_rest(state, child->next);
            return;
        }
    }
}

// The option is recorded in the installed copy of the product.
bool already_installed(install_state *state, const char *component, const char *desc)
{
    // With no product record, or when the description asks for a reinstall, nothing counts as
    // installed and every shown option is asked about.
    if (!state->product || xml_attr_is_yes(xmlDocGetRootElement(state->config), "reinstall"))
        return false;
    db_component *record = component ? pdb_find_component(state->product, component)
                                     : pdb_default_component(state->product);
    return record && pdb_find_option(record, desc);
}

// The folder whose permissions decide whether the install path can be made.
std::string nearest_folder(const char *path)
{
    char folder[INSTALL_PATH_SIZE];
    nearest_existing_path(folder, sizeof folder, path);
    struct stat st;
    // A result that still cannot be examined is cut back to its parent: "/opt/game" becomes
    // "/opt/", and a bare "game" becomes ".". The root and an empty result are left alone.
    if (stat(folder, &st) != 0 && folder[0] && std::strcmp(folder, "/") != 0) {
        char *slash = std::strrchr(folder, '/');
        if (slash)
            slash[1] = '\0';
        else
            copy_text(folder, sizeof folder, ".");
    }
    return folder;
}

// An empty folder counts as not writable. access checks the real user's permissions.
bool writable(const std::string &folder)
{
    return !folder.empty() && access(folder.c_str(), W_OK) == 0;
}

// Says why the link folder cannot be used, when it cannot.
bool link_folder_usable(const char *path)
{
    char blocking[INSTALL_PATH_SIZE];
    switch (check_link_folder(path, blocking, sizeof blocking)) {
    case LINK_FOLDER_USABLE:
        return true;
    case LINK_FOLDER_NOT_WRITABLE:
        std::printf(_("No write permission to %s\n"), path);
        break;
    case LINK_FOLDER_NOT_A_FOLDER:
        std::printf(_("%s is not a folder\n"), path);
        break;
    case LINK_FOLDER_MISSING:
        std::printf(_("%s does not exist and cannot be made\n"), path);
        break;
    }
    // Each refusal has printed its reason by now; the caller only decides between asking again and
    // giving up.
    return false;
}

// Offers the root's options as a numbered list and marks exactly one "true", which copy_tree then
// picks up and, for an option with a product attribute, hands over to that product's own setup.
// The list is printed again until the answer is a valid number or a wish to quit.
setup_state choose_meta_product(install_state *state)
{
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    for (;;) {
        std::printf("%s\n", state->desc);
        std::vector<xmlNodePtr> options;
        int def = 0;
        for (xmlNodePtr node = xml_first_child(root, "option"); node;
             node = xml_next_sibling(node, "option")) {
            options.push_back(node);
            char desc[TEXT_ENTRY_SIZE];
            option_description(state, node, desc, sizeof desc);
            std::printf("%d) %s\n", static_cast<int>(options.size()), desc);
            if (attr_is(node, "install", "true"))
                def = static_cast<int>(options.size());
        }
        // Options are numbered from 1, so 0 means none is preset. The brackets then stay empty,
        // and pressing Enter leaves by SETUP_ABORT.
        char def_text[16] = "";
        if (def)
            std::snprintf(def_text, sizeof def_text, "%d", def);
        char answer[ANSWER_SIZE];
        char first = console_prompt_line(_("Please choose the product to install, or Q to quit. "),
                                         def_text, answer, sizeof answer);
        if (!first || first == 'q' || first == 'Q')
            return SETUP_ABORT;
        // strtol reports overflow only through errno, which is why it is cleared first, and an
        // unmoved end means there were no digits. Text after the number is ignored: "2 please"
        // chooses 2.
        char *end = nullptr;
        errno = 0;
        long n = std::strtol(answer, &end, 10);
        if (errno == 0 && end != answer && n >= 1 && n <= static_cast<long>(options.size())) {
            // With three options and the answer 2, the marks become false, true, false, replacing
            // whatever the description had preset.
            for (size_t i = 0; i < options.size(); ++i)
                set_option_install(state, options[i],
                                   static_cast<long>(i) + 1 == n ? "true" : "false", 0);
            return SETUP_INSTALL;
        }
    }
}

}  // namespace

// Returns 1 when this front end can serve and 0 when standard input is not a terminal; in that
// case the driver record is left untouched for another front end.
int console_ui_probe(ui_driver *driver, int *, char ***)
{
    if (!isatty(STDIN_FILENO)) {
        std::fputs(_("Standard input is not a terminal!\n"), stderr);
        return 0;
    }
    const char *pager = std::getenv("PAGER");
    // Up to 4094 characters are taken whole. A longer value gives way to "more", since a command
    // cut short would be a different command.
    if (pager && std::strlen(pager) <= PAGER_SIZE - 2)
        copy_text(pager_command, sizeof pager_command, pager);
    else
        copy_text(pager_command, sizeof pager_command, "more");
    *driver = {};
    driver->init = console_init;
    driver->express = console_express;
    driver->license = console_license;
    driver->readme = console_readme;
    driver->setup = console_setup;
    driver->update = console_update;
    driver->abort = console_abort;
    driver->prompt = console_prompt_yesno;
    driver->website = console_website;
    driver->complete = console_complete;
    return 1;
}

// Returns the first character of the answer, or 0 when it is empty. The text in brackets is also
// what Enter stands for: with def "Y/n", an empty line puts "Y/n" into buf and returns 'Y'.
char console_prompt_line(const char *prompt, const char *def, char *buf, size_t size)
{
    if (!buf || size == 0)
        return 0;
    std::printf("%s [%s] ", prompt, def ? def : "");
    std::fflush(stdout);
    buf[0] = '\0';
    read_answer(buf, size);
    // The newline is removed first, so a bare Enter has length zero and falls through to the
    // default.
    size_t len = std::strlen(buf);
    if (len > 0 && buf[len - 1] == '\n')
        buf[--len] = '\0';
    if (len == 0 && def && def[0])
        copy_text(buf, size > INT_MAX ? INT_MAX : static_cast<int>(size), def);
    return buf[0];
}

namespace {

// The choices string doubles as the default answer of console_prompt_line, so it has to begin with
// the letter of def, in translations too. For RESPONSE_NO, Enter returns the 'N' of "N/y".
prompt_response ask_yes_no(const char *text, prompt_response def, bool with_help)
{
    const char *choices;
    if (def == RESPONSE_YES)
        choices = with_help ? _("Y/n/?") : _("Y/n");
    else if (def == RESPONSE_NO)
        choices = with_help ? _("N/y/?") : _("N/y");
    else {
        // No question is asked here. A caller that repeats on RESPONSE_INVALID must therefore pass
        // yes or no as def, or it would never finish.
        std::fprintf(stderr, _("Warning, invalid yesno prompt: %s\n"), text);
        return RESPONSE_INVALID;
    }
    char answer[ANSWER_SIZE];
    char first = console_prompt_line(text, choices, answer, sizeof answer);
    if (same_letter(first, _("Y")))
        return RESPONSE_YES;
    if (same_letter(first, _("N")))
        return RESPONSE_NO;
    if (with_help && first == '?')
        return RESPONSE_HELP;
    // An unclear answer is left to the caller: console_ask_options asks again, while callers that
    // only test for RESPONSE_YES treat it as a refusal.
    return RESPONSE_INVALID;
}

}  // namespace

prompt_response console_prompt_yesno(const char *text, prompt_response kind)
{
    if (kind == RESPONSE_OK) {
        std::printf(_("%s [Press Enter] "), text);
        std::fflush(stdout);
        // Any answer acknowledges; the whole line is taken so nothing of it
        // is left for the next question.
        char line[ANSWER_SIZE];
        // Each read takes at most 8191 characters, so a line of 10000 needs two rounds before the
        // newline turns up.
        do {
            line[0] = '\0';
            read_answer(line, sizeof line);
        } while (!std::strchr(line, '\n'));
        return RESPONSE_OK;
    }
    return ask_yes_no(text, kind, false);
}

prompt_response console_prompt_yesnohelp(const char *text, prompt_response def)
{
    return ask_yes_no(text, def, true);
}

// The default is no, so Enter alone does not continue.
prompt_response console_prompt_continue(const char *text)
{
    std::printf("%s\n", text);
    return console_prompt_yesno(_("Continue?"), RESPONSE_NO);
}

// Settles one option and then, if it is taken or already installed, its children. Answers go into
// the tree, and the size of each newly taken option is added to state->install_size. Children are
// asked with exclusive 0 and their results are ignored; groups below go through ask_exclusive.
int console_ask_options(install_state *state, const char *component, xmlNodePtr option,
                        int exclusive)
{
    char desc[TEXT_ENTRY_SIZE];
    for (;;) {  // a request for help comes back here
        // An option that does not apply keeps the install mark it had, and its children are not
        // visited.
        if (!match_host(state, option) || !option_is_shown(state, option))
            return 1;
        option_description(state, option, desc, sizeof desc);
        // An installed option is neither asked about nor added to the size, but its children are
        // still offered, and in an exclusive group it counts as the one taken.
        if (!already_installed(state, component, desc)) {
            prompt_response answer = RESPONSE_YES;
            bool ask = !has_attr(option, "required");
            if (!ask)
                std::printf(_("'%s' option will be installed.\n"), desc);
            // Leaves on no or help at once, and on yes when there is no licence or it is accepted.
            // A refused licence goes round again, which gives the user a chance to answer no.
            for (;;) {
                if (ask) {
                    char question[TEXT_ENTRY_SIZE + 64];
                    std::snprintf(question, sizeof question, _("Install %s?"), desc);
                    const prompt_response def =
                        attr_is(option, "install", "true") ? RESPONSE_YES : RESPONSE_NO;
                    // "?" is accepted only when the option has a help entry; otherwise it is an
                    // invalid answer and the question is repeated.
                    const bool help = option_help(state, option) != nullptr;
                    do {
                        answer = help ? console_prompt_yesnohelp(question, def)
                                      : console_prompt_yesno(question, def);
                    } while (answer == RESPONSE_INVALID);
                }
                if (answer != RESPONSE_YES)
                    break;
                std::string eula = option_eula(state, option);
                if (eula.empty())
                    break;
                page_file(eula.c_str());
                if (console_prompt_yesno(_("Do you agree with the license?"), RESPONSE_YES) ==
                    RESPONSE_YES)
                    break;
                ask = true;  // a refused licence asks, even for a required option
            }
            if (answer == RESPONSE_HELP) {
                const char *help = option_help(state, option);
                if (help && help[0])
                    std::printf("%s\n", help);
                else
                    std::fputs(_("No help available\n"), stdout);
                continue;
            }
            if (answer == RESPONSE_NO) {
                // copy_tree and size_tree go only into options marked "true", so this leaves out
                // everything below as well.
                set_option_install(state, option, "false", 1);
                return 1;
            }
            // Only an acknowledgement: the option stays chosen whatever is typed.
            if (const char *warning = option_warning(state, option))
                console_prompt_yesno(warning, RESPONSE_OK);
            set_option_install(state, option, "true", 0);
            // Covers the option's own payload alone; chosen children add theirs in their own
            // calls.
            state->install_size += size_option(state, option);
        }
        for (xmlNodePtr child = option->children; child; child = child->next) {
            if (xml_is(child, "option"))
                console_ask_options(state, component, child, 0);
            else if (xml_is(child, "exclusive"))
                ask_exclusive(state, component, child);
        }
        return exclusive ? 0 : 1;
    }
}

setup_state console_init(install_state *state, int, char **, int)
{
    const char *component = get_product_component(state);
    if (component)
        std::printf(_("----====== %s / %s installation program ======----\n"), state->desc,
                    component);
    else
        std::printf(_("----====== %s installation program ======----\n"), state->desc);
    std::printf("\n");
    std::printf(_("You are running a %s machine with %s\n"), state->arch, state->libc);
    std::printf(_("Hit Control-C anytime to cancel this installation program.\n"));
    std::printf("\n");
    // Sums what the description has preset. console_setup starts again from zero when it asks
    // about options, but the express and meta product ways keep this figure.
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    state->install_size = size_tree(state, root->children);
    return find_eula(state) ? SETUP_LICENSE : SETUP_README;
}

setup_state console_license(install_state *state)
{
    sleep(1);
    const char *eula = find_eula(state);
    if (eula) {
        std::string path = eula;
        page_file(path.c_str());
    }
    // Asked once: anything other than a yes ends the installation.
    if (console_prompt_yesno(_("Do you agree with the license?"), RESPONSE_YES) == RESPONSE_YES)
        return SETUP_README;
    return SETUP_EXIT;
}

setup_state console_readme(install_state *state)
{
    const char *found = find_readme(state);
    if (found) {
        std::string path = found;
        // Only the question uses the shortened name: with origin "/media/cd", "/media/cd/README"
        // is shown as "README". The pager gets the full path.
        std::string shown = path;
        std::string origin = std::string(state->origin) + "/";
        if (shown.compare(0, origin.size(), origin) == 0)
            shown = shown.substr(origin.size());
        char question[256];
        std::snprintf(question, sizeof question, _("Would you like to read the %s file ?"),
                      shown.c_str());
        if (console_prompt_yesno(question, RESPONSE_YES) == RESPONSE_YES)
            page_file(path.c_str());
    }
    const char *express = get_product_express(state);
    return express && std::strcmp(express, "yes") == 0 ? SETUP_CLASS : SETUP_OPTIONS;
}

setup_state console_express(install_state *state)
{
    // A failed check does not suppress the question; it turns the default to no and, after a yes,
    // explains why express cannot go on.
    const char *error = check_install_ready(state);
    std::string reason = error ? error : "";
    prompt_response answer = console_prompt_yesno(
        _("Do you want to proceed with Express installation?"), error ? RESPONSE_NO : RESPONSE_YES);
    // console_setup reads this flag to decide whether to ask anything. After an error the flow
    // returns to SETUP_CLASS, and a new answer there overwrites it.
    express_setup = answer == RESPONSE_YES;
    if (error && express_setup) {
        char text[8192];
        std::snprintf(text, sizeof text,
                      _("Installation could not proceed due to the following error:\n%s\nTry to "
                        "use 'Expert' installation."),
                      reason.c_str());
        console_prompt_yesno(text, RESPONSE_OK);
        return SETUP_CLASS;
    }
    return SETUP_OPTIONS;
}

// Express goes straight to the installation, and a meta description asks only for a product.
// Otherwise each round asks for the paths, the options and the menu entries, and ends in a
// confirmation. Input the user can correct starts the round again; a value fixed on the command
// line aborts instead, because repeating would never end.
setup_state console_setup(install_state *state)
{
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    const bool nobinaries = get_product_nobinaries(state) != nullptr;
    if (express_setup) {
        // Nobody is asked in express mode, so menu entries are on whenever the description holds a
        // binary and nobinaries is absent.
        if (!nobinaries && has_binaries(root->children))
            state->options = static_cast<int32_t>(static_cast<uint32_t>(state->options) |
                                                  INSTALL_MENU_ITEMS);
        return SETUP_INSTALL;
    }
    const char *meta = get_product_meta(state);
    if (meta && std::strcmp(meta, "yes") == 0)
        return choose_meta_product(state);

    for (;;) {
        char answer[INSTALL_PATH_SIZE];
        if (!install_path_given) {
            console_prompt_line(_("Please enter the installation path"), state->install_path,
                                answer, sizeof answer);
            // Enter takes the current path, so this is reached only when there is no default
            // either.
            if (!answer[0])
                return SETUP_ABORT;
        } else {
            std::printf(_("Install path set to: %s\n"), state->install_path);
            copy_text(answer, sizeof answer, state->install_path);
        }
        expand_install_path(state, answer);

        std::string folder = nearest_folder(state->install_path);
        if (!writable(folder)) {
            std::printf(_("No write permission to %s\n"), folder.c_str());
            if (install_path_given)
                return SETUP_ABORT;
            continue;
        }

        if (!binary_path_given) {
            // An empty answer from here on means no links. With promptbinaries the user only says
            // yes or no to the path already set; without it the path itself is asked for, and an
            // empty one aborts.
            const char *prompt_links = get_product_promptbinaries(state);
            if (nobinaries) {
                answer[0] = '\0';
            } else if (prompt_links && std::strcmp(prompt_links, "yes") == 0) {
                copy_text(answer, sizeof answer, state->symlinks_path);
                if (console_prompt_yesno(
                        _("Do you want to install symbolic links to a directory in your path?"),
                        RESPONSE_YES) != RESPONSE_YES)
                    answer[0] = '\0';
            } else {
                console_prompt_line(_("Please enter the path in which to create the symbolic "
                                      "links"),
                                    state->symlinks_path, answer, sizeof answer);
                if (!answer[0])
                    return SETUP_ABORT;
            }
        } else {
            std::printf(_("Binary path set to: %s\n"), state->symlinks_path);
            copy_text(answer, sizeof answer, state->symlinks_path);
        }
        expand_symlinks_path(state, answer);

        if (std::strcmp(state->symlinks_path, state->install_path) == 0) {
            std::printf(_("Binary path must be different than the install path.\nThe binary path "
                          "must be an existing directory.\n"));
            // Both from the command line: asking again cannot change them.
            if (install_path_given && binary_path_given)
                return SETUP_ABORT;
            continue;
        }
        // An empty link path skips the check, as no link will be made.
        if (state->symlinks_path[0] && !link_folder_usable(state->symlinks_path)) {
            if (binary_path_given)
                return SETUP_ABORT;
            continue;
        }

        // Every round asks about the options anew, so sizes from a refused round must not be added
        // twice.
        state->install_size = 0;
        for (xmlNodePtr node = root->children; node; node = node->next) {
            if (xml_is(node, "option")) {
                console_ask_options(state, nullptr, node, 0);
            } else if (xml_is(node, "exclusive")) {
                ask_exclusive(state, nullptr, node);
            } else if (xml_is(node, "component") && match_host(state, node)) {
                xmlChar *name = xml_attr(node, "name");
                const char *text = name ? reinterpret_cast<const char *>(name) : "";
                if (has_attr(node, "showname"))
                    std::printf(_("\n%s component\n\n"), text);
                for (xmlNodePtr child = node->children; child; child = child->next) {
                    if (xml_is(child, "option"))
                        console_ask_options(state, text, child, 0);
                    else if (xml_is(child, "exclusive"))
                        ask_exclusive(state, text, child);
                }
                // text points into this string, so it can be released only after the component's
                // options have been asked.
                xmlFree(name);
            }
        }

        if (!nobinaries && has_binaries(root->children)) {
            // The flag is cleared first so that a no in this round undoes a yes from an earlier
            // one.
            uint32_t flags = static_cast<uint32_t>(state->options) & ~INSTALL_MENU_ITEMS;
            if (console_prompt_yesno(_("Do you want to install startup menu entries?"),
                                     RESPONSE_YES) == RESPONSE_YES)
                flags |= INSTALL_MENU_ITEMS;
            state->options = static_cast<int32_t>(flags);
        }

        std::printf(_("Installing to %s\n"), state->install_path);
        // Whole megabytes plus one, so a small install never shows as 0: 5000000 bytes give 4 + 1
        // = 5.
        std::printf(_("%d MB available, %d MB will be installed.\n"),
                    static_cast<int>(install_free_space(state->install_path)),
                    static_cast<int>(state->install_size / 1048576 + 1));
        std::printf("\n");
        // Anything but yes goes back to the installation path.
        if (console_prompt_yesno(_("Continue install?"), RESPONSE_YES) == RESPONSE_YES)
            return SETUP_INSTALL;
    }
}

// Always returns 1, so this front end never stops an item by itself.
int console_update(install_state *, const char *path, uint64_t current, uint64_t total,
                   const char *label)
{
    const char *name = label ? label : "";
    // Compares the 200 characters last_label has room for, so a longer label does not print its
    // heading again at each report.
    if (std::strncmp(name, last_label, LABEL_SIZE) != 0) {
        copy_text(last_label, sizeof last_label, name);
        std::printf(_("Installing %s ...\n"), last_label);
    }
    if (current && total) {
        float percent = static_cast<float>(current) / static_cast<float>(total) * 100.0f;
        if (percent > 1e6f)  // a report past its size must still convert safely
            percent = 1e6f;
        // The carriage return lets the next report overwrite this line. For 3 of 4 bytes it shows
        // 75%.
        std::printf(" %3d%% - %s\r", static_cast<int>(percent), path);
    }
    else
        std::printf(" %s\r", path);
    // A finished item keeps its line. The 0 of 0 report that copy_script sends before a script
    // also ends up here.
    if (current == total)
        std::printf("\n");
    std::fflush(stdout);
    return 1;
}

void console_abort(install_state *)
{
    std::printf("\n");
    std::printf(_("Install aborted - cleaning up files\n"));
    std::fflush(stdout);
}

setup_state console_website(install_state *state)
{
    std::printf(_("Thank you for installing %s!\n"), state->desc);
    const char *text = get_product_website_text(state);
    if (text)
        std::printf("%s\n", text);
    else
        std::printf(_("Please visit our website for updates and support.\n"));
    std::fflush(stdout);
    sleep(2);
    const char *auto_url = get_product_auto_url(state);
    // With "true" the browser is started without a question.
    if (std::strcmp(auto_url, "true") == 0 ||
        console_prompt_yesno(_("Would you like to launch web browser?"), RESPONSE_YES) ==
            RESPONSE_YES)
        show_website(state, launch_browser);
    return SETUP_COMPLETE;
}

setup_state console_complete(install_state *state)
{
    std::printf("\n");
    if (const char *manifest = unregistered_manifest())
        std::printf(_("The product is installed in %s but could not be registered, so its "
                      "uninstall script will not work.\nTo remove it, run: vexa-uninstall %s\n"),
                    state->install_path, shell_quote(manifest).c_str());
    else
        std::printf(_("Installation complete.\n"));
    // Leaves before the start question, since a yes could not be carried out.
    if (state->play_binary && state->play_command[0] && !display_available()) {
        // Without X the program would have no window to open.
        std::printf(_("There is no X display here (DISPLAY is not set), so %s is not started "
                      "now.\nStart it with %s in a graphical session.\n"),
                    state->desc, state->play_command);
        return SETUP_EXIT;
    }
    if (state->play_binary && state->play_command[0] &&
        console_prompt_yesno(_("Would you like to start now?"), RESPONSE_YES) == RESPONSE_YES) {
        // Root gets one more question, whose default is no; other users go straight on to
        // SETUP_PLAY.
        if (getuid() != 0)
            return SETUP_PLAY;
        return console_prompt_continue(
                   _("If you run the program as root, the preferences will be stored in\nroot's "
                     "home directory instead of your user account directory.")) == RESPONSE_YES
                   ? SETUP_PLAY
                   : SETUP_EXIT;
    }
    return SETUP_EXIT;
}
