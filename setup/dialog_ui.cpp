// The installer's full-screen front end, built on the text dialog library.
// It fills the front-end driver record; each state slot shows its dialogs
// and answers the next install state.

#include "dialog_ui.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "copy.h"
#include "detect.h"
#include "detect_cdrom.h"
#include "dialog.h"
#include "install.h"
#include "install_log.h"
#include "install_run.h"
#include "network.h"
#include "product_db.h"
#include "product_xml.h"
#include "register.h"
#include "scripts.h"

namespace {

// Leads the user through an installation with full-screen text dialogs. dialog_ui_probe fills the
// driver record once the terminal and screen are usable; after that each state function shows its
// dialogs, stores the answers in install_state and returns the state to go to next. The option
// list is the core: dialog_ui_options and take_option call each other down the product's XML tree,
// marking nodes and adding to install_size. Echoing of log lines is held from the probe until
// dialog_ui_exit or dialog_ui_shutdown releases it.
char g_title[8192];
char g_last_option[200];

// Copies the value and frees the XML string, so callers have nothing to release. A missing
// attribute reads as empty text; has_attr exists to tell the two apart.
std::string attr_text(xmlNodePtr node, const char *name)
{
    xmlChar *value = xml_attr(node, name);
    std::string text = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return text;
}

// Only the exact lower-case word counts, unlike is_yes, which ignores case.
bool attr_true(xmlNodePtr node, const char *name)
{
    return attr_text(node, name) == "true";
}

bool has_attr(xmlNodePtr node, const char *name)
{
    xmlChar *value = xml_attr(node, name);
    bool present = value != nullptr;
    xmlFree(value);
    return present;
}

// Null when no configuration document is loaded, so callers must test the result before reading
// its children.
xmlNodePtr product_root(install_state *state)
{
    return state->config ? xmlDocGetRootElement(state->config) : nullptr;
}

// A null value counts as no.
bool is_yes(const char *value)
{
    return value && strcasecmp(value, "yes") == 0;
}

// RESPONSE_OK shows a message and RESPONSE_YES or RESPONSE_NO asks a question; other kinds are
// refused with RESPONSE_INVALID. The two question kinds differ only in the last argument for
// dialog_yesno, 0 or 1. Any result other than 0 is taken as no, so leaving the box in another way
// never agrees to something.
prompt_response dialog_ui_prompt(const char *text, prompt_response kind)
{
    // The height follows the line feeds in the text: two lines give 7.
    int height = count_lines(text) + 5;
    if (kind == RESPONSE_OK) {
        dialog_msgbox("Message", text, height, 50, 1);
        return RESPONSE_OK;
    }
    if (kind != RESPONSE_YES && kind != RESPONSE_NO)
        return RESPONSE_INVALID;
    return dialog_yesno("Request", text, height, 50, kind == RESPONSE_NO) == 0 ? RESPONSE_YES
                                                                              : RESPONSE_NO;
}

// Sets up what later dialogs share, the back title and cr_wrap, which also makes dialog_textbox
// break long lines. Then it shows the detected system and goes to the licence state only if a
// licence is found.
setup_state dialog_ui_init(install_state *state, int, char **, int)
{
    const char *component = get_product_component(state);
    if (component)
        snprintf(g_title, sizeof g_title, "%s / %s Installation", get_product_description(state),
                 component);
    else
        snprintf(g_title, sizeof g_title, "%s Installation", get_product_description(state));
    dialog_settings.back_title = g_title;
    dialog_settings.cr_wrap = 1;
    dialog_clear();

    int distro = state->distro;
    // The index is checked against the table's bounds first, and an entry without a name is
    // printed as empty text.
    const char *distro_name =
        distro >= 0 && distro < DISTRO_COUNT && distro_table[distro].name ? distro_table[distro].name
                                                                          : "";
    char text[1024];
    snprintf(text, sizeof text, "You are running a %s machine with %s\nDistribution: %s %d.%d",
             state->arch ? state->arch : "", state->libc ? state->libc : "", distro_name,
             state->distro_major, state->distro_minor);
    // Six rows hold two lines of text; long names wrap into more.
    int height = dialog_measure_wrapped(text, 50 - 4, nullptr) + 4;
    dialog_msgbox(g_title, text, height < 6 ? 6 : height, 50, 1);

    xmlNodePtr root = product_root(state);
    // A first figure over the whole tree. The express and product menu ways through
    // dialog_ui_setup leave it alone, while the full option list starts again from 0.
    state->install_size = root ? size_tree(state, root->children) : 0;
    return find_eula(state) ? SETUP_LICENSE : SETUP_README;
}

// The question is asked even when there is no licence to show, and anything but yes aborts. The
// viewer's result is ignored, so closing it with Esc still leads to the question.
setup_state dialog_ui_license(install_state *state)
{
    const char *eula = find_eula(state);
    if (eula) {
        std::string path = eula;  // the lookup's buffer is shared
        dialog_textbox("License Agreement", path.c_str(), -1, -1);
    }
    dialog_clear();
    if (dialog_ui_prompt("Do you agree with the license?", RESPONSE_YES) == RESPONSE_YES)
        return SETUP_README;
    return SETUP_ABORT;
}

// Reading is optional and does not affect what comes next: the class choice for a product with
// express set to yes, the options for others.
setup_state dialog_ui_readme(install_state *state)
{
    const char *readme = find_readme(state);
    if (readme) {
        // path opens the file, while shown is only for the question. Run from /mnt/cd, the file
        // /mnt/cd/README is asked about as README.
        std::string path = readme;
        std::string shown = path;
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) {
            // The slash at the end stops a mere name prefix from matching: /mnt/cd2/README is not
            // shortened when the current folder is /mnt/cd.
            std::string prefix = std::string(cwd) + "/";
            if (shown.compare(0, prefix.size(), prefix) == 0)
                shown = shown.substr(prefix.size());
        }
        dialog_clear();
        char question[256];
        snprintf(question, sizeof question, "Would you like to read the %s file ?", shown.c_str());
        if (dialog_ui_prompt(question, RESPONSE_YES) == RESPONSE_YES)
            dialog_textbox("README", path.c_str(), -1, -1);
    }
    return is_yes(get_product_express(state)) ? SETUP_CLASS : SETUP_OPTIONS;
}

// Stores the choice in express_setup, which dialog_ui_setup reads. If check_install_ready reports
// a problem, Expert is preselected; choosing Recommended all the same shows the problem and
// returns SETUP_CLASS, so the question comes again.
setup_state dialog_ui_express(install_state *state)
{
    const char *problem = check_install_ready(state);
    // Copied at once, so the message shown further down does not depend on the returned pointer
    // staying valid across the dialogs.
    std::string error = problem ? problem : "";
    // Four strings per item: tag, text, initial state and help, the same layout dialog_ui_options
    // builds.
    const char *items[] = {
        "Recommended", "", problem ? "off" : "on", "Express installation using detected defaults",
        "Expert",      "", problem ? "on" : "off", "Full control over the installation parameters",
    };
    int chosen[2] = {0, 0};
    dialog_clear();
    char title[8192];
    snprintf(title, sizeof title, "Installation of %s", get_product_description(state));
    if (dialog_checklist(title, "Please select the class of installation", 9, COLS * 9 / 10, 2, 2,
                         items, 0, chosen) != 0)
        return SETUP_ABORT;
    express_setup = chosen[0];
    if (problem && express_setup) {
        char text[8192];
        snprintf(text, sizeof text,
                 "Installation could not proceed due to the following error:\n%s\nTry to use "
                 "'Expert' installation.",
                 error.c_str());
        dialog_ui_prompt(text, RESPONSE_OK);
        return SETUP_CLASS;
    }
    return SETUP_OPTIONS;
}

enum entry_kind { ENTRY_OPTION, ENTRY_EXCLUSIVE, ENTRY_COMPONENT };

// One row of the option list with the XML node it stands for. The strings are owned here because
// the checklist gets bare pointers to them.
struct list_entry {
    entry_kind kind;
    xmlNodePtr node;
    std::string tag, text, status, help;
};

// True when the installed copy of the product already holds this option.
bool already_installed(install_state *state, const char *component, const std::string &desc)
{
    // With reinstall set to yes nothing counts as installed, so those options are offered again.
    if (!state->product || is_yes(get_product_reinstall(state)))
        return false;
    // A null component means the option sits outside any component element and is looked up in the
    // product's default one.
    db_component *installed = component ? pdb_find_component(state->product, component)
                                        : pdb_default_component(state->product);
    return installed && pdb_find_option(installed, desc.c_str());
}

// Decides whether an option gets a row. Each of the arch, libc and distro conditions applies only
// if its attribute is present, and the first that fails hides the option. The installed copy is
// searched by description, so that text has to be built for the last test.
bool option_listed(install_state *state, const char *component, xmlNodePtr node)
{
    if (has_attr(node, "arch") && !match_arch(state, attr_text(node, "arch").c_str()))
        return false;
    if (has_attr(node, "libc") && !match_libc(state, attr_text(node, "libc").c_str()))
        return false;
    if (has_attr(node, "distro") && !match_distro(state, attr_text(node, "distro").c_str()))
        return false;
    if (!option_is_shown(state, node))
        return false;
    char desc[4096];
    return !already_installed(state, component, option_description(state, node, desc, sizeof desc));
}

// The install attribute wins whenever it is present, whatever its value; required is looked at
// only without it. An option with install="false" and required="true" therefore starts off, yet
// dialog_ui_options still takes it.
std::string initial_state(xmlNodePtr node)
{
    const char *name = has_attr(node, "install") ? "install" : "required";
    return attr_true(node, name) ? "on" : "off";
}

// Turns the direct children of parent into rows in document order and passes over other elements.
// Only options are filtered by option_listed; groups and components always get a row. The desc
// buffer is reused for each node, which works because the entry keeps its own copy.
std::vector<list_entry> build_entries(install_state *state, const char *component,
                                      xmlNodePtr parent)
{
    std::vector<list_entry> entries;
    char desc[4096];
    for (xmlNodePtr node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const char *help;
        if (xml_is(node, "option")) {
            if (!option_listed(state, component, node))
                continue;
            help = option_help(state, node);
            entries.push_back({ENTRY_OPTION, node, "",
                               option_description(state, node, desc, sizeof desc),
                               initial_state(node), help ? help : ""});
        } else if (xml_is(node, "exclusive")) {
            // A group's own text, when it has one: it is no option, so no
            // option's description rules apply.
            help = option_help(state, node);
            if (!xml_first_line(state->config, node, desc, sizeof desc))
                desc[0] = '\0';
            // A group starts on, so its inner list opens unless the user unticks it.
            entries.push_back({ENTRY_EXCLUSIVE, node, "", desc, "on", help ? help : ""});
        } else if (xml_is(node, "component")) {
            help = option_help(state, node);
            entries.push_back({ENTRY_COMPONENT, node, "Component", attr_text(node, "name"),
                               initial_state(node), help ? help : ""});
        }
    }
    return entries;
}

// Components do not count, and conditions such as arch are not tested here. A true answer can
// therefore lead to an empty list, which dialog_ui_options accepts as done.
bool has_listable_children(xmlNodePtr node)
{
    for (xmlNodePtr child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && (xml_is(child, "option") || xml_is(child, "exclusive")))
            return true;
    return false;
}

// The option's own licence file (an "eula" child in the user's language),
// or an empty text.
std::string option_eula(install_state *state, xmlNodePtr option)
{
    std::string found;
    // The loop runs to the end, so when several elements match, the last one with a usable first
    // line wins.
    for (xmlNodePtr node = xml_first_child(option, "eula"); node;
         node = xml_next_sibling(node, "eula")) {
        xmlChar *lang = xml_attr(node, "lang");
        bool match = match_locale(reinterpret_cast<const char *>(lang));
        xmlFree(lang);
        char name[4096];
        if (match && xml_first_line(state->config, node, name, sizeof name))
            found = name;
    }
    if (found.empty())
        return "";
    char cwd[4096];
    // A relative name is resolved against the current folder: eula.txt in /mnt/cd becomes
    // /mnt/cd/eula.txt. An unreadable file gives an empty result below, which take_option reports
    // as not found.
    if (found[0] != '/' && getcwd(cwd, sizeof cwd))
        found = std::string(cwd) + "/" + found;
    return access(found.c_str(), R_OK) == 0 ? found : "";
}

// Declared ahead because take_option opens this list for an option's children, and the list calls
// take_option in turn.
int dialog_ui_options(install_state *state, const char *component, xmlNodePtr parent, int nested);

// An option the user keeps: its licence, its warning, its size and the
// choice among its own sub-options. 0: a licence was refused or missing
// (the list is shown again); -1: cancelled inside; 1 done.
int take_option(install_state *state, const char *component, list_entry &entry, bool chosen)
{
    xmlNodePtr node = entry.node;
    if (chosen && xml_first_child(node, "eula")) {
        std::string eula = option_eula(state, node);
        if (eula.empty()) {
            char text[8192];
            snprintf(text, sizeof text, "Option-specific EULA not found for '%s', can't toggle\n",
                     entry.text.c_str());
            dialog_msgbox("Error", text, 6, static_cast<int>(strlen(text)), 1);
            // The list is shown again from the same entries, so the changed status makes this
            // option appear unticked.
            entry.status = "off";
            return 0;
        }
        dialog_textbox("License Agreement", eula.c_str(), -1, -1);
        dialog_clear();
        if (dialog_ui_prompt("Do you agree with the license?", RESPONSE_YES) != RESPONSE_YES) {
            entry.status = "off";
            return 0;
        }
    }
    if (chosen) {
        const char *warning = option_warning(state, node);
        if (warning && *warning) {
            std::string text = entry.text + ":\n" + warning;
            dialog_ui_prompt(text.c_str(), RESPONSE_OK);
        }
    } else {
        // Reached when a required option was left unticked: the user is told, and the option is
        // installed anyway.
        char text[8192];
        snprintf(text, sizeof text, "Option '%s' is required.\n", entry.text.c_str());
        dialog_ui_prompt(text, RESPONSE_OK);
    }
    // The option is marked and counted before its sub-options are offered; the inner list then
    // adds the sizes of those the user keeps.
    set_option_install(state, node, "true", 0);
    state->install_size += size_option(state, node);
    // Sub-options are offered in their own list rather than installed unseen.
    if (has_listable_children(node) && !dialog_ui_options(state, component, node, 0))
        return -1;
    return 1;
}

// Shows the children of parent as a checklist and applies the answer row by row, returning 1 when
// done and 0 on a cancel. A cancel at any depth is passed up through the callers until
// dialog_ui_setup aborts. nested is 1 for groups and components, and 0 for the top list and the
// sub-options of an option.
int dialog_ui_options(install_state *state, const char *component, xmlNodePtr parent, int nested)
{
    std::vector<list_entry> entries = build_entries(state, component, parent);
    char title[8192];
    snprintf(title, sizeof title, "Installation of %s", get_product_description(state));
    // Taken on entry to each list, so showing an inner list again does not undo what the outer one
    // has already counted.
    uint64_t size_before = state->install_size;
    for (;;) {
        // Built anew for each round because take_option may have changed a status. The pointers
        // lead into entries, whose strings must stay untouched while the dialog is open.
        std::vector<const char *> items;
        for (const list_entry &e : entries)
            items.insert(items.end(),
                         {e.tag.c_str(), e.text.c_str(), e.status.c_str(), e.help.c_str()});
        int count = static_cast<int>(entries.size());
        // The extra element gives data() something to point at even when there are no entries.
        std::vector<int> chosen(entries.size() + 1, 0);
        dialog_clear();
        if (dialog_checklist(title, "Please choose the options to install", count + 7,
                             COLS * 9 / 10, count, count, items.data(), nested ? 0 : 1,
                             chosen.data()) != 0)
            return 0;
        if (entries.empty())
            return 1;
        // A refused licence shows the list again; what this walk counted is
        // taken back so each chosen option is counted once.
        state->install_size = size_before;
        bool again = false;
        // A refusal ends the walk at once; the rows after it are handled in the next round.
        for (size_t i = 0; i < entries.size() && !again; ++i) {
            list_entry &e = entries[i];
            bool on = chosen[i] != 0;
            switch (e.kind) {
            case ENTRY_OPTION:
                // Required options go through take_option even when unticked; the on flag tells it
                // which of the two cases it has.
                if (on || attr_true(e.node, "required")) {
                    int taken = take_option(state, component, e, on);
                    if (taken < 0)
                        return 0;
                    again = taken == 0;
                } else {
                    set_option_install(state, e.node, "false", 1);
                }
                break;
            case ENTRY_EXCLUSIVE:
                if (on) {
                    // Nothing is added to the size for the group itself; its options are counted
                    // by the inner list.
                    if (!dialog_ui_options(state, component, e.node, 1))
                        return 0;
                } else {
                    set_option_install(state, e.node, "false", 1);
                }
                break;
            case ENTRY_COMPONENT:
                if (on) {
                    // Kept in a local variable because the inner list works with a pointer to this
                    // text until it returns.
                    std::string name = attr_text(e.node, "name");
                    if (!dialog_ui_options(state, name.c_str(), e.node, 1))
                        return 0;
                } else {
                    set_option_install(state, e.node, "false", 1);
                }
                break;
            }
        }
        if (!again)
            return 1;
    }
}

bool path_writable(const char *path)
{
    return access(path, W_OK) == 0;
}

// Settles paths and options in one of three ways: express asks nothing, a product with meta set to
// yes offers a menu of products, and otherwise the paths and options are asked for in turn. Each
// way that is not aborted ends by starting the gauge that dialog_ui_update moves.
setup_state dialog_ui_setup(install_state *state)
{
    xmlNodePtr root = product_root(state);
    xmlNodePtr top = root ? root->children : nullptr;
    bool nobinaries = get_product_nobinaries(state) != nullptr;
    if (express_setup) {
        // Express takes the menu entries without a question, provided there are binaries to make
        // them for.
        if (!nobinaries && has_binaries(top))
            state->options |= static_cast<int32_t>(INSTALL_MENU_ITEMS);
    } else if (root && is_yes(get_product_meta(state))) {
        dialog_clear();
        std::vector<xmlNodePtr> nodes;
        std::vector<std::string> texts;
        const char *preselected = nullptr;
        char desc[4096];
        // texts gets two strings per node, the description at 2 * i and the help at 2 * i + 1.
        // Pointers to them are taken only in the next loop, once texts has stopped growing,
        // because growth can move the strings.
        for (xmlNodePtr node = xml_first_child(root, "option"); node;
             node = xml_next_sibling(node, "option")) {
            nodes.push_back(node);
            texts.push_back(option_description(state, node, desc, sizeof desc));
            const char *help = option_help(state, node);
            texts.push_back(help ? help : "");
        }
        std::vector<const char *> items;
        for (size_t i = 0; i < nodes.size(); ++i) {
            items.insert(items.end(), {texts[2 * i].c_str(), "", texts[2 * i + 1].c_str()});
            // If several nodes are marked for installation, the last one is preselected.
            if (attr_true(nodes[i], "install"))
                preselected = texts[2 * i].c_str();
        }
        dialog_settings.preselected_item = preselected;
        int count = static_cast<int>(nodes.size());
        int picked = dialog_menubox("Choose the product", "Please pick a product to install",
                                    count + 6, COLS * 8 / 10, count, count, items.data());
        // The setting points into texts, so it is cleared before that vector goes out of scope.
        dialog_settings.preselected_item = nullptr;
        if (picked < 0)
            return SETUP_ABORT;
        // Every node is written, not just the picked one, so an install default in the XML cannot
        // leave a second product selected.
        for (size_t i = 0; i < nodes.size(); ++i)
            set_option_install(state, nodes[i], static_cast<int>(i) == picked ? "true" : "false", 0);
    } else {
        // Each continue starts over at the installation path. A path that was given beforehand is
        // not asked for again, so a failure caused by it has to abort; otherwise the loop would
        // repeat the same error forever.
        for (;;) {
            char path[INSTALL_PATH_SIZE + 1];
            if (!install_path_given) {
                dialog_clear();
                if (dialog_inputbox("Installation path", "Please enter the installation path", 10,
                                    50, state->install_path, 0) != 0)
                    return SETUP_ABORT;
                // Copied out because the symlink box further down returns its answer through the
                // same input_text.
                copy_text(path, sizeof path, dialog_settings.input_text);
            } else {
                copy_text(path, sizeof path, state->install_path);
            }
            expand_install_path(state, path);
            char folder[4096];
            // The installation folder may not exist yet, so write permission is tested on the
            // existing folder found for it.
            nearest_existing_path(folder, sizeof folder, state->install_path);
            if (!path_writable(folder)) {
                char text[8192];
                snprintf(text, sizeof text, "No write permission to %s\n", folder);
                dialog_clear();
                if (dialog_msgbox("Failed permissions", text, 10, static_cast<int>(strlen(text)) + 6,
                                  1) != 0 ||
                    install_path_given)
                    return SETUP_ABORT;
                continue;
            }

            // An empty symlinks_path stands for no links, and both checks below pass it over.
            if (!binary_path_given) {
                if (nobinaries) {
                    state->symlinks_path[0] = '\0';
                } else if (is_yes(get_product_promptbinaries(state))) {
                    if (dialog_ui_prompt(
                            "Do you want to install symbolic links to a directory in your path?",
                            RESPONSE_YES) != RESPONSE_YES)
                        state->symlinks_path[0] = '\0';
                } else {
                    dialog_clear();
                    if (dialog_inputbox("Symlink path",
                                        "Please enter the path in which to create the symbolic "
                                        "links",
                                        10, 50, state->symlinks_path, 0) != 0)
                        return SETUP_ABORT;
                    expand_symlinks_path(state, dialog_settings.input_text);
                }
            }
            if (state->symlinks_path[0] && strcmp(state->symlinks_path, state->install_path) == 0) {
                dialog_clear();
                dialog_msgbox("Error",
                              "Binary path must be different than the install path.\nThe binary "
                              "path must be an existing directory.\n",
                              10, 40, 1);
                // Both from the command line: asking again cannot change them.
                if (install_path_given && binary_path_given)
                    return SETUP_ABORT;
                continue;
            }
            char blocking[INSTALL_PATH_SIZE];
            link_folder_check links = state->symlinks_path[0]
                                          ? check_link_folder(state->symlinks_path, blocking,
                                                              sizeof blocking)
                                          : LINK_FOLDER_USABLE;
            if (links != LINK_FOLDER_USABLE) {
                // Each of the formats takes exactly one path, which the shared snprintf below
                // relies on.
                const char *format = links == LINK_FOLDER_NOT_WRITABLE
                                         ? "No write permission to %s\n"
                                     : links == LINK_FOLDER_NOT_A_FOLDER
                                         ? "%s is not a folder\n"
                                         : "%s does not exist and cannot be made\n";
                char text[8192];
                snprintf(text, sizeof text, format, state->symlinks_path);
                dialog_clear();
                // A given link path would fail the same way again, so it aborts here even if the
                // box was confirmed.
                if (dialog_msgbox("Error", text, 10, 50, 1) != 0 || binary_path_given)
                    return SETUP_ABORT;
                continue;
            }

            // Drops the whole-tree figure from dialog_ui_init; the option list adds only what is
            // chosen, and would otherwise count on top of it.
            state->install_size = 0;
            if (root && !dialog_ui_options(state, nullptr, root, 0))
                return SETUP_ABORT;
            dialog_clear();
            // The question comes last in the condition, so it is not shown for a product without
            // binaries.
            if (!nobinaries && has_binaries(top) &&
                dialog_ui_prompt("Do you want to install startup menu entries?", RESPONSE_YES) ==
                    RESPONSE_YES)
                state->options |= static_cast<int32_t>(INSTALL_MENU_ITEMS);
            break;
        }
    }
    dialog_settings.preselected_item = nullptr;
    dialog_clear();
    dialog_gauge_begin(10, COLS * 8 / 10);
    return SETUP_INSTALL;
}

// With both counts non-zero the bar shows their ratio: 30 of 120 gives 25. Otherwise the path is
// shown with a full bar, which also keeps a zero total out of the division.
int dialog_ui_update(install_state *, const char *path, uint64_t current, uint64_t total,
                     const char *label)
{
    if (label && strncmp(label, g_last_option, sizeof g_last_option) != 0)
        copy_text(g_last_option, sizeof g_last_option, label);
    if (current && total) {
        char text[4096];
        snprintf(text, sizeof text, "Installing %s ...", label ? label : "");
        float share = static_cast<float>(current) / static_cast<float>(total);
        if (share > 1.0f)
            share = 1.0f;  // a report past the end must not overflow the percentage
        dialog_gauge("Installing...", text, static_cast<int>(share * 100.0f));
    } else {
        dialog_gauge("Installing...", path ? path : "", 100);
    }
    return 1;
}

// Closes the screen before releasing the log echo held by dialog_ui_probe; in the other order, log
// lines could print over the dialogs. The gauge is ended only while a screen is open.
int dialog_ui_exit(install_state *)
{
    if (dialog_screen_is_open())
        dialog_gauge_end();
    dialog_screen_end();
    log_hold_echo(log_current(), 0);
    return 0;
}

// Finishes through dialog_ui_exit, so the log echo is released even when there was no screen left
// for the message.
void dialog_ui_abort(install_state *state)
{
    // After a screen failure the screen is already closed: nothing to draw.
    if (dialog_screen_is_open()) {
        dialog_gauge_end();
        dialog_clear();
        dialog_msgbox("Aborting", "Install aborted - cleaning up files\n", 3, 45, 0);
    }
    dialog_ui_exit(state);
}

// An auto URL value of exactly "true" opens the browser without asking. The next state is
// SETUP_COMPLETE either way.
setup_state dialog_ui_website(install_state *state)
{
    dialog_clear();
    const char *auto_url = get_product_auto_url(state);
    if ((auto_url && strcmp(auto_url, "true") == 0) ||
        dialog_ui_prompt("Would you like to launch a Web browser?", RESPONSE_YES) == RESPONSE_YES)
        show_website(state, launch_browser);
    return SETUP_COMPLETE;
}

// Ends the gauge started by dialog_ui_setup before drawing its own boxes. SETUP_PLAY needs a start
// command, a display and a yes; all other cases show a closing box and return SETUP_EXIT.
setup_state dialog_ui_complete(install_state *state)
{
    dialog_gauge_end();
    dialog_clear();
    if (const char *manifest = unregistered_manifest()) {
        // Said in a box that waits: the screen stays as it is when the
        // installer ends, and the way to remove the product must be read.
        char text[8192];
        // The manifest is quoted so that the command can be copied into a shell as shown, even if
        // the path contains blanks.
        snprintf(text, sizeof text,
                 "The product is installed in %s but could not be registered, so its "
                 "uninstall script will not work.\nTo remove it, run:\nvexa-uninstall %s\n",
                 state->install_path, shell_quote(manifest).c_str());
        dialog_msgbox("Not registered", text, -1, -1, 1);
        dialog_clear();
    }
    const bool playable = state->play_binary && state->play_command[0];
    if (playable && display_available() &&
        dialog_ui_prompt("Installation complete!\nWould you like to start now?", RESPONSE_YES) ==
            RESPONSE_YES)
        return SETUP_PLAY;
    // The question's box would show around the last one.
    dialog_clear();
    if (playable && !display_available()) {
        // Without X the program would have no window to open.
        char text[8192];
        snprintf(text, sizeof text,
                 "Installation complete!\nThere is no X display here (DISPLAY is not set), so "
                 "%s is not started now. Start it with %s in a graphical session.",
                 state->desc, state->play_command);
        dialog_msgbox("Finished", text, -1, -1, 0);
    } else {
        dialog_msgbox("Finished", "Installation complete!", 3, 45, 0);
    }
    return SETUP_EXIT;
}

// doupdate sends pending curses output to the terminal before the screen is closed. The log echo
// is released last, as in dialog_ui_exit.
int dialog_ui_shutdown(install_state *)
{
    dialog_clear();
    doupdate();
    dialog_screen_end();
    log_hold_echo(log_current(), 0);
    return 0;
}

}  // namespace

// Counts line feeds plus one: two words with a line feed between them give 2, and null or empty
// text gives 1. A line feed at the very end adds a line too. Wrapping is not considered, so a long
// line still counts once.
int count_lines(const char *text)
{
    int lines = 1;
    for (const char *p = text; p && *p; ++p)
        if (*p == '\n')
            ++lines;
    return lines;
}

// Returns 1 only if standard input is a terminal and the screen could be opened. On 0 neither the
// driver record nor the log echo has been touched, because both are changed only after the two
// tests.
int dialog_ui_probe(ui_driver *driver, int *, char ***)
{
    if (!isatty(0))
        return 0;
    if (!dialog_screen_init())
        return 0;
    // Log lines would print over the dialogs.
    log_hold_echo(log_current(), 1);
    driver->init = dialog_ui_init;
    driver->express = dialog_ui_express;
    driver->license = dialog_ui_license;
    driver->readme = dialog_ui_readme;
    driver->setup = dialog_ui_setup;
    driver->update = dialog_ui_update;
    driver->abort = dialog_ui_abort;
    driver->idle = nullptr;
    driver->prompt = dialog_ui_prompt;
    driver->website = dialog_ui_website;
    driver->complete = dialog_ui_complete;
    driver->exit = dialog_ui_exit;
    driver->shutdown = dialog_ui_shutdown;
    driver->is_graphical = 0;
    return 1;
}
