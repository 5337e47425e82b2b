// Building the install state from the product description and the command
// line, and the description readers the entry and the front ends use on it.

#include "install.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "detect.h"
#include "install_log.h"
#include "network.h"
#include "product_db.h"
#include "product_xml.h"
#include "scripts.h"

#include <libintl.h>

// Messages come from the installer's catalogue.
#define _(text) dgettext("setup", text)

namespace {

// Texts handed out by the readers below live in buffers of this size.
constexpr int READER_BUFFER_SIZE = 8192;

// Null becomes an empty string, so a field filled through here gets its own heap copy and
// free_install can release it without caring where the text came from. Callers that must keep
// "absent" apart from "empty" test for null first, as create_install does for the version.
char *dup_text(const char *text)
{
    char *copy = strdup(text ? text : "");
    if (!copy)
        log_fatal(_("Out of memory"));
    return copy;
}

// The next pointer is read before the node is freed, since the node's memory may not be touched
// afterwards. The other list teardowns here follow the same order. A null list is simply empty.
void free_files(install_file *file)
{
    while (file) {
        install_file *next = file->next;
        std::free(file->path);
        std::free(file->symlink);
        std::free(file);
        file = next;
    }
}

void free_options(install_option *option)
{
    while (option) {
        install_option *next = option->next;
        free_files(option->files);
        for (install_directory *dir = option->dirs; dir;) {
            install_directory *n = dir->next;
            std::free(dir->path);
            std::free(dir);
            dir = n;
        }
        // A binary's file pointer is neither freed nor read here: it points into the option's file
        // list, which free_files has already released above.
        for (install_binary *bin = option->binaries; bin;) {
            install_binary *n = bin->next;
            std::free(bin->symlink);
            std::free(bin->desc);
            std::free(bin->menu);
            std::free(bin->name);
            std::free(bin->icon);
            std::free(bin);
            bin = n;
        }
        std::free(option->name);
        std::free(option);
        option = next;
    }
}

// The licence or README: the deprecated root attribute, then the last
// top-level element of that name whose lang matches.
const char *find_document(const install_state *state, const char *element,
                          const char *deprecated, const char *duplicate)
{
    // One buffer serves both the licence and the README, so the path from one call is overwritten
    // by the next successful lookup of either kind. A caller that needs both at once must copy the
    // first.
    static char result[READER_BUFFER_SIZE];
    char file[TEXT_PATH_SIZE] = "";
    bool attr_seen = false, seen = false;
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    xmlChar *attr = xml_attr(root, element);
    if (attr) {
        copy_text(file, sizeof file, reinterpret_cast<const char *>(attr));
        xmlFree(attr);
        log_warning("%s", deprecated);
        attr_seen = seen = true;
    }
    // Each matching element overwrites file, so a later match replaces an earlier one and also the
    // deprecated attribute. An element without a lang attribute passes a null value, which
    // match_locale accepts for every locale.
    for (xmlNodePtr node = xml_first_child(root, element); node;
         node = xml_next_sibling(node, element)) {
        xmlChar *lang = xml_attr(node, "lang");
        bool match = match_locale(reinterpret_cast<const char *>(lang));
        xmlFree(lang);
        if (!match)
            continue;
        if (attr_seen)
            log_warning("%s", duplicate);
        xml_first_line(state->config, node, file, sizeof file);
        seen = true;
    }
    if (!seen)
        return nullptr;
    // The name is taken relative to the folder the installer was loaded from: origin "/media/disc"
    // and file "eula.txt" give "/media/disc/eula.txt". A file that cannot be read is reported as
    // null, just like a missing entry.
    copy_text(result, sizeof result, (std::string(state->origin) + "/" + file).c_str());
    return access(result, R_OK) == 0 ? result : nullptr;
}

// Sets install on the element and the options below it; through_groups
// also reaches the options of exclusive groups below.
void set_install_recursive(xmlNodePtr option, const char *value, bool through_groups)
{
    // The choice is stored as an attribute in the parsed description in memory, so code that reads
    // the tree later sees it. xmlSetProp replaces an existing value or adds the attribute.
    xmlSetProp(option, reinterpret_cast<const xmlChar *>("install"),
               reinterpret_cast<const xmlChar *>(value));
    for (xmlNodePtr child = option->children; child; child = child->next) {
        if (xml_is(child, "option"))
            set_install_recursive(child, value, through_groups);
        else if (through_groups && xml_is(child, "exclusive"))
            for (xmlNodePtr member = xml_first_child(child, "option"); member;
                 member = xml_next_sibling(member, "option"))
                set_install_recursive(member, value, through_groups);
    }
}

// Compares names of options directly under parent and, by recursion, under components and
// exclusive groups. Options nested in another option are not compared; they change only along with
// a matching parent. The result counts matching options, not the nested ones switched on with
// them: the same name in two components gives 2.
int enable_options_below(install_state *state, xmlNodePtr parent, const char *name)
{
    int count = 0;
    for (xmlNodePtr node = parent->children; node; node = node->next) {
        if (xml_is(node, "option")) {
            char text[TEXT_ENTRY_SIZE];
            xml_first_line(state->config, node, text, sizeof text);
            if (std::strcmp(text, name) == 0) {
                // Not through exclusive groups: that would choose all of them.
                set_install_recursive(node, "true", false);
                ++count;
            }
        } else if (xml_is(node, "component") || xml_is(node, "exclusive")) {
            count += enable_options_below(state, node, name);
        }
    }
    return count;
}

}  // namespace

// Replaces a leading "~" or "~user" with the home folder and copies other paths unchanged. With
// home "/home/u", "~/games" has an empty user and the tail "/games", giving "/home/u/games";
// "~bob/x" looks up bob and keeps "/x". Returns 0, or -1 when no home folder was found.
int expand_home(const install_state *, const char *path, char *out, int size)
{
    if (path[0] != '~') {
        copy_text(out, size, path);
        return 0;
    }
    const char *rest = path + 1;
    const char *slash = std::strchr(rest, '/');
    std::string user = slash ? std::string(rest, static_cast<size_t>(slash - rest)) : rest;
    const char *tail = slash ? slash : "";
    std::string home;
    int status = 0;
    if (user.empty()) {
        home = home_dir();
        if (home.empty()) {
            log_warning(_("Couldn't find your home directory"));
            status = -1;
        }
    } else {
        struct passwd *pw = getpwnam(user.c_str());
        if (pw && pw->pw_dir) {
            home = pw->pw_dir;
        } else {
            log_warning(_("Couldn't find home directory for %s"), user.c_str());
            status = -1;
        }
    }
    // Reached after a failed lookup too: home is then empty, so out receives only the tail,
    // "/games" for "~/games". Callers that care must check the status, not the text.
    copy_text(out, size, (home + tail).c_str());
    return status;
}

void expand_install_path(install_state *state, const char *path)
{
    std::string copy(path);  // path may be the buffer itself
    expand_home(state, copy.c_str(), state->install_path, sizeof state->install_path);
}

// As with the install path, the copy lets a caller pass symlinks_path itself, which expand_home
// would otherwise read while writing to it.
void expand_symlinks_path(install_state *state, const char *path)
{
    std::string copy(path);
    expand_home(state, copy.c_str(), state->symlinks_path, sizeof state->symlinks_path);
}

// Returns null when memory runs out or the description cannot be read; otherwise the caller owns
// the state and releases it with free_install. The order matters: the description comes first,
// then the name, which both the product lookup and the default install path need, then the
// overrides.
install_state *create_install(const char *config_file, const char *install_path,
                              const char *binary_path, const char *prefix)
{
    // Zeroed memory leaves the lists empty and the optional pointers null, which is what
    // free_install tests for.
    install_state *state = static_cast<install_state *>(std::calloc(1, sizeof(install_state)));
    if (!state) {
        std::fputs(_("Out of memory\n"), stderr);
        return nullptr;
    }
    state->config = product_xml_read_file(config_file);
    if (!state->config) {
        // A plain free is enough at this point, because the state owns nothing else yet.
        std::free(state);
        return nullptr;
    }

    state->name = dup_text(get_product_name(state));
    state->desc = dup_text(get_product_description(state));
    // Kept null when absent, unlike the neighbouring texts; the component code below substitutes
    // "" where it needs a string.
    state->version = get_product_version(state) ? dup_text(get_product_version(state)) : nullptr;
    state->update_url = dup_text(get_product_update_url(state));
    state->arch = dup_text(detect_arch());
    state->libc = dup_text(detect_libc());
    int major = 0, minor = 0;
    state->distro = detect_distro(&major, &minor);
    state->distro_major = major;
    state->distro_minor = minor;
    // The number indexes distro_table on the next line, so anything outside 0 to DISTRO_COUNT - 1
    // is replaced before it is used.
    if (state->distro < 0 || state->distro >= DISTRO_COUNT)
        state->distro = DISTRO_NONE;
    log_quiet(_("Detected distribution: %s %d.%d"), distro_table[state->distro].name, major, minor);

    // A name with "/" would be taken for a manifest path by the database.
    if (state->name[0] && !std::strchr(state->name, '/'))
        state->product = pdb_open(state->name);

    // The origin is the base folder for the licence and README lookups. A failure is reported but
    // does not stop the set-up; origin is then empty.
    if (!getcwd(state->origin, sizeof state->origin)) {
        std::perror("create_install: getcwd");
        state->origin[0] = '\0';
    }
    state->args = dup_text(get_product_args(state));

    // The default folder plus the product name: "/usr/local/games" and "demo" give
    // "/usr/local/games/demo". A "~" in the configured default is expanded here.
    expand_install_path(state, (std::string(get_default_install_path(state)) + "/" +
                                state->name).c_str());
    copy_text(state->symlinks_path, sizeof state->symlinks_path, "/usr/local/bin");
    state->play_command[0] = '\0';

    // The flag and the pointer must both be set for the command line to replace the default
    // computed above.
    if (install_path_given && install_path)
        copy_text(state->install_path, sizeof state->install_path, install_path);
    // Precedence for the link folder: the command line first, then the binarypath attribute, then
    // the "/usr/local/bin" set above.
    if (binary_path_given && binary_path)
        copy_text(state->symlinks_path, sizeof state->symlinks_path, binary_path);
    else if (get_product_attr(state, "binarypath"))
        // Expanded here as the install path is: with -o or express nobody
        // types it again, and a literal "~" would make a folder of that name.
        expand_symlinks_path(state, get_product_attr(state, "binarypath"));
    copy_text(state->prefix, sizeof state->prefix, prefix ? prefix : "");

    // Placed after the command-line handling so that the recorded root of an installed product
    // wins over a path given there. The flag is global and stays set after this state is freed.
    if (state->product) {
        // The front ends do not ask where an installed product lives.
        install_path_given = 1;
        copy_text(state->install_path, sizeof state->install_path,
                  pdb_info(state->product)->root);
    }

    const char *component = get_product_component(state);
    // A component is registered only on top of an installed product. If the product already has
    // it, state->component stays null, so a non-null value means this run added it.
    if (component && state->product) {
        if (!pdb_find_component(state->product, component))
            state->component = pdb_add_component(state->product, component,
                                                 state->version ? state->version : "");
    }

    if (get_product_url(state))
        state->network = start_network_check(state, get_product_url(state));

    // Runs last, so the option pass over the description starts with the host data, paths and
    // product record already filled in.
    resolve_command_options(state, xmlDocGetRootElement(state->config), 0);
    return state;
}

// Accepts null. Releases the state with everything it owns, so texts, list nodes and XML nodes
// obtained from it must not be used afterwards.
void free_install(install_state *state)
{
    if (!state)
        return;
    while (state->components) {
        install_component *next = state->components->next;
        free_options(state->components->options);
        std::free(state->components->name);
        std::free(state->components->version);
        std::free(state->components);
        state->components = next;
    }
    // Both globals may point into the lists just freed, so they are cleared before another state
    // is built.
    current_component = nullptr;
    current_option = nullptr;
    while (state->cdroms) {
        cdrom_entry *next = state->cdroms->next;
        std::free(state->cdroms->id);
        std::free(state->cdroms->name);
        std::free(state->cdroms->file);
        std::free(state->cdroms->mounted);
        std::free(state->cdroms);
        state->cdroms = next;
    }
    if (state->network)
        free_network_check(state->network);
    if (state->product)
        pdb_close(state->product);
    if (state->config)
        xmlFreeDoc(state->config);
    // Fields that may be null, such as version and play_binary, need no test, because free ignores
    // null.
    std::free(state->name);
    std::free(state->desc);
    std::free(state->version);
    std::free(state->update_url);
    std::free(state->play_binary);
    std::free(state->arch);
    std::free(state->libc);
    std::free(state->args);
    std::free(state);
}

// Returns a path, not the document's text, or null when there is no matching, readable file. The
// path lies in the buffer shared with find_readme.
const char *find_eula(const install_state *state)
{
    return find_document(
        state, "eula",
        _("The 'eula' attribute is deprecated, please use the 'eula' element from now on."),
        _("Duplicate matching EULA entries in XML file!"));
}

const char *find_readme(const install_state *state)
{
    return find_document(
        state, "readme",
        _("The 'readme' attribute is deprecated, please use the 'readme' element from now on."),
        _("Duplicate matching README entries in XML file!"));
}

// Starts with the option's own text and replaces it with the first matching translation that has
// text. Without a usable buf the result lies in a static buffer that the next such call
// overwrites.
const char *option_description(const install_state *state, xmlNodePtr option, char *buf,
                               int size)
{
    static char fallback[READER_BUFFER_SIZE];
    if (!buf || size <= 0) {
        buf = fallback;
        size = sizeof fallback;
    }
    // Caps larger buffers, the static one included, so descriptions have the same limit whichever
    // buffer is used.
    if (size > TEXT_ENTRY_SIZE)
        size = TEXT_ENTRY_SIZE;
    // An option without text of its own returns here, before any translation is considered.
    if (!xml_first_line(state->config, option, buf, size)) {
        log_warning(_("XML: option listed without description"));
        return buf;
    }
    for (xmlNodePtr node = xml_first_child(option, "lang"); node;
         node = xml_next_sibling(node, "lang")) {
        xmlChar *lang = xml_attr(node, "lang");
        if (!lang)
            log_fatal(_("XML: 'lang' tag does not have a mandatory 'lang' attribute"));
        bool match = match_locale(reinterpret_cast<const char *>(lang));
        if (match) {
            // The translation is read into a separate buffer, so an empty one leaves the default
            // text in buf intact. The loop then warns and tries the next lang element.
            char text[TEXT_ENTRY_SIZE];
            if (xml_first_line(state->config, node, text, sizeof text)) {
                // The break skips the free at the end of the loop, so lang is released here. The
                // warning path still needs it as the locale name when no locale is set.
                xmlFree(lang);
                copy_text(buf, size, text);
                break;
            }
            log_warning(_("XML: option listed without translated description for locale '%s'"),
                        current_locale() ? current_locale()
                                         : reinterpret_cast<const char *>(lang));
        }
        xmlFree(lang);
    }
    return buf;
}

// The deprecated attribute serves only as a fallback: the first help element whose filters match
// overwrites it and ends the search. The result is null when neither exists, and otherwise stays
// valid until the next call.
const char *option_help(const install_state *state, xmlNodePtr option)
{
    static char help[READER_BUFFER_SIZE];
    bool found = false;
    xmlChar *attr = xml_attr(option, "help");
    if (attr) {
        log_warning(_("The 'help' attribute is deprecated, please use the 'help' element from now "
                    "on."));
        copy_text(help, sizeof help, reinterpret_cast<const char *>(attr));
        xmlFree(attr);
        found = true;
    }
    for (xmlNodePtr node = xml_first_child(option, "help"); node;
         node = xml_next_sibling(node, "help")) {
        if (match_element(state, node)) {
            xml_first_line(state->config, node, help, sizeof help);
            return help;
        }
    }
    return found ? help : nullptr;
}

// Uses the first warn element whose filters match and joins its lines, where the help reader takes
// a single line. The static buffer is reused by the next call.
const char *option_warning(const install_state *state, xmlNodePtr option)
{
    static char warning[READER_BUFFER_SIZE];
    for (xmlNodePtr node = xml_first_child(option, "warn"); node;
         node = xml_next_sibling(node, "warn")) {
        if (!match_element(state, node))
            continue;
        copy_text(warning, sizeof warning, xml_joined_lines(state->config, node, true).c_str());
        return warning;
    }
    return nullptr;
}

// Zero for recursive changes this element alone; nonzero also sets the options below it, including
// each member of an exclusive group.
void set_option_install(install_state *, xmlNodePtr option, const char *value, int recursive)
{
    if (recursive) {
        // An unticked component or group: its exclusive groups install
        // nothing either.
        set_install_recursive(option, value, true);
        return;
    }
    xmlSetProp(option, reinterpret_cast<const xmlChar *>("install"),
               reinterpret_cast<const xmlChar *>(value));
}

// Returns how many options matched, so 0 means the name is unknown or the description has no root.
// The name must equal the option's own untranslated text exactly, including case.
int enable_option_by_name(install_state *state, const char *name)
{
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    return root ? enable_options_below(state, root, name) : 0;
}
