// Records of the install state, product attribute accessors and the host
// filters of the product description.

#include "install.h"
#include "install_stream.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/utsname.h>

#include "detect.h"
#include "install_log.h"
#include "product_xml.h"

#include <libintl.h>

// Messages come from the installer's catalogue.
#define _(text) dgettext("setup", text)

// Starts zeroed, so a callback is null until a front end fills it in; install_product tests prompt
// before it calls it.
ui_driver setup_ui = {};
int install_path_given = 0;
int binary_path_given = 0;
install_component *current_component = nullptr;
// install_product points this at the documents' option while it copies the README and licence,
// then puts the walked one back.
install_option *current_option = nullptr;

namespace {

// Either null, when no locale variable is set, or a pointer into g_locale_text.
const char *g_locale = nullptr;
std::string g_locale_text;
std::string g_kernel_release;
// Kept apart from the text so that an empty override differs from no override.
bool g_kernel_release_set = false;

[[noreturn]] void fallback_abort()
{
    std::exit(3);
}

void (*g_abort_proc)() = nullptr;

// Takes null as an empty string. Running out of memory ends the process in log_fatal, so callers
// use the result without a check.
char *dup_or_die(const char *text)
{
    char *copy = strdup(text ? text : "");
    if (!copy)
        log_fatal(_("Out of memory"));
    return copy;
}

// For fields where null has a meaning of its own, such as a binary without a symlink.
char *dup_or_null(const char *text)
{
    return text ? dup_or_die(text) : nullptr;
}

// calloc clears the record, so fields the caller leaves alone read as null or 0. No constructor
// runs, so T must be a plain struct that is valid with all bytes zero.
template <typename T> T *alloc_or_die()
{
    T *record = static_cast<T *>(std::calloc(1, sizeof(T)));
    if (!record)
        log_fatal(_("Out of memory"));
    return record;
}

// Root attribute as a string kept on the state's document: libxml hands out
// copies, so the accessors return the attribute node's own text instead.
const char *root_attr(const install_state *state, const char *name)
{
    // The text returned below belongs to the document: callers must not free it, and it lasts no
    // longer than the document does.
    if (!state || !state->config)
        return nullptr;
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    if (!root)
        return nullptr;
    // Only attributes written on the element count; xmlHasProp would also
    // hand out declarations of a DTD, which are another kind of node.
    xmlAttrPtr attr = root->properties;
    // Attributes with a namespace prefix are passed over, so a prefixed one cannot stand in for
    // the plain name.
    while (attr && (attr->ns || std::strcmp(reinterpret_cast<const char *>(attr->name), name) != 0))
        attr = attr->next;
    if (!attr)
        return nullptr;
    // An attribute written as empty has no child nodes. It yields an empty string, which keeps it
    // distinct from an absent one, which is null.
    if (!attr->children)
        return "";
    if (attr->children->type == XML_TEXT_NODE && !attr->children->next && attr->children->content)
        return reinterpret_cast<const char *>(attr->children->content);
    // Entity references leave several nodes; fold them once into one text node.
    xmlChar *value = xmlNodeListGetString(state->config, attr->children, 1);
    // The joined value was taken first, because this frees the nodes it was built from. The state
    // is const, but its document changes here; the next call finds a single text node and returns
    // early.
    xmlFreeNodeList(attr->children);
    attr->children = xmlNewDocText(state->config, value ? value : reinterpret_cast<const xmlChar *>(""));
    attr->last = attr->children;
    // xmlNewDocText makes a node without a parent, so the link back to the attribute is set by
    // hand to keep the tree consistent.
    if (attr->children)
        attr->children->parent = reinterpret_cast<xmlNodePtr>(attr);
    xmlFree(value);
    return attr->children ? reinterpret_cast<const char *>(attr->children->content) : "";
}

const char *attr_or(const install_state *state, const char *name, const char *def)
{
    const char *value = root_attr(state, name);
    return value ? value : def;
}

const char *kernel_release()
{
    if (g_kernel_release_set)
        return g_kernel_release.c_str();
    // Static because the returned pointer refers into it after the call ends. If uname fails the
    // result is an empty string, in which read_major_minor finds no number.
    static struct utsname info;
    if (uname(&info) != 0)
        return "";
    return info.release;
}

// Reads a decimal number at *p into *out (clamped to INT_MAX); false when
// there is no digit.
bool read_number(const char **p, int *out)
{
    // The cast matters: isdigit is undefined for a negative char, which bytes above 127 can be.
    if (!std::isdigit(static_cast<unsigned char>(**p)))
        return false;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(**p))) {
        if (value < INT_MAX)
            value = value * 10 + (**p - '0');
        // Moves on even when the digit no longer counts, so the caller always resumes after the
        // whole number.
        ++*p;
    }
    *out = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    return true;
}

// "%d.%d" at the start of text, as the kernel release is read.
bool read_major_minor(const char *text, int *major, int *minor)
{
    // For example "5.15.0-91-generic" gives 5 and 15 and the rest is ignored, while "6" fails for
    // lack of a dot. On failure *major may already have been written.
    const char *p = text;
    if (!read_number(&p, major) || *p != '.')
        return false;
    ++p;
    return read_number(&p, minor);
}

}  // namespace

void set_abort_procedure(void (*proc)())
{
    // Null takes the procedure out again, and request_abort then just exits.
    g_abort_proc = proc;
}

void request_abort()
{
    // The undo reads and frees the records: their digests first.
    stream_wait_hashing();
    if (g_abort_proc)
        g_abort_proc();
    // Reached when no procedure is set and also when one returns, so request_abort never comes
    // back to its caller; the exit status is 3.
    fallback_abort();
}

const char *get_product_attr(const install_state *state, const char *name)
{
    return root_attr(state, name);
}

// Where updates are announced when the description names no address. No
// server address ships with the installer, so the default records none.
static const char *const DEFAULT_UPDATE_URL = "";

// The accessors built on attr_or give a default for an absent attribute, those built on root_attr
// give null. An attribute that is present but empty comes back as an empty string from both, not
// as the default.
const char *get_product_name(const install_state *s) { return attr_or(s, "product", ""); }
const char *get_product_description(const install_state *s) { return attr_or(s, "desc", ""); }
const char *get_product_version(const install_state *s) { return root_attr(s, "version"); }
const char *get_product_update_url(const install_state *s)
{
    return attr_or(s, "update_url", DEFAULT_UPDATE_URL);
}
const char *get_product_component(const install_state *s) { return root_attr(s, "component"); }
const char *get_default_install_path(const install_state *s)
{
    return attr_or(s, "path", "/usr/local/games");
}
const char *get_default_binary_path(const install_state *s)
{
    return attr_or(s, "binarypath", "/usr/local/bin");
}
const char *get_product_cdrom(const install_state *s) { return root_attr(s, "cdrom"); }
const char *get_product_cdromfile(const install_state *s) { return root_attr(s, "cdromfile"); }
// Tested for presence only: in check_install_ready any value, even an empty one, lets an
// installation with a size of 0 start, and install_product then skips the README and licence.
const char *get_product_meta(const install_state *s) { return root_attr(s, "meta"); }
const char *get_product_once(const install_state *s) { return root_attr(s, "once"); }
const char *get_product_superuser(const install_state *s) { return root_attr(s, "superuser"); }
const char *get_product_express(const install_state *s) { return root_attr(s, "express"); }
const char *get_product_nobinaries(const install_state *s) { return root_attr(s, "nobinaries"); }
const char *get_product_promptbinaries(const install_state *s)
{
    return root_attr(s, "promptbinaries");
}
const char *get_product_eula(const install_state *s) { return root_attr(s, "eula"); }
const char *get_product_readme(const install_state *s) { return root_attr(s, "readme"); }
// Any value but null makes install_product end with SETUP_WEBSITE instead of SETUP_COMPLETE.
const char *get_product_url(const install_state *s) { return root_attr(s, "url"); }
const char *get_product_website_text(const install_state *s)
{
    return root_attr(s, "website_text");
}
const char *get_product_localurl(const install_state *s) { return root_attr(s, "localurl"); }
// The default is the text "false", so callers must compare the string; a null test tells them
// nothing.
const char *get_product_auto_url(const install_state *s) { return attr_or(s, "auto_url", "false"); }
const char *get_product_reinstall(const install_state *s) { return root_attr(s, "reinstall"); }
const char *get_product_preinstall(const install_state *s) { return root_attr(s, "preinstall"); }
const char *get_product_postinstall(const install_state *s) { return root_attr(s, "postinstall"); }
const char *get_product_preuninstall(const install_state *s)
{
    return root_attr(s, "preuninstall");
}
const char *get_product_postuninstall(const install_state *s)
{
    return root_attr(s, "postuninstall");
}
// undo_install joins this name to the install folder and deletes the file there, but only if the
// name holds no slash.
const char *get_product_uninstall(const install_state *s)
{
    return attr_or(s, "uninstall", "uninstall");
}
const char *get_product_desktop(const install_state *s) { return root_attr(s, "desktop"); }
const char *get_product_args(const install_state *s) { return attr_or(s, "args", ""); }
// install_product looks only for null, so any written value, whatever it says, skips the
// registration.
const char *get_product_nouninstall(const install_state *s) { return root_attr(s, "nouninstall"); }

// Puts the new record at the head, so the list runs from newest to oldest; documents_option relies
// on that order. A null version stays null, and the strings are copies owned by the record.
install_component *add_component(install_state *state, const char *name, const char *version,
                                 int is_default)
{
    install_component *component = alloc_or_die<install_component>();
    component->name = dup_or_die(name);
    component->version = dup_or_null(version);
    component->is_default = is_default;
    component->next = state->components;
    state->components = component;
    return component;
}

// Options are also kept newest first, which is why documents_option walks to the end for the
// oldest. A null component ends the process, so the result is never null.
install_option *add_option(install_component *component, const char *name)
{
    if (!component) {
        std::fputs(_("Could not find default component. Make sure to define components for all "
                     "entries.\n"),
                   stderr);
        std::abort();
    }
    install_option *option = alloc_or_die<install_option>();
    option->name = dup_or_die(name);
    option->next = component->options;
    component->options = option;
    return option;
}

// Returns a pointer into path or path itself, never a new string. With install_path "/opt/game" (9
// characters), "/opt/game/bin/run" gives "bin/run". "/opt/gamedata/x" shares the prefix but has
// 'd' at index 9, not a slash, so it stays absolute.
const char *relative_install_path(const install_state *state, const char *path)
{
    size_t len = std::strlen(state->install_path);
    if (std::strcmp(path, state->install_path) == 0)
        return path;
    if (len > 0 && std::strncmp(path, state->install_path, len) == 0 && path[len] == '/')
        return path + len + 1;
    return path;
}

// The path is stored relative when it lies under the install folder; undo_install joins it to
// install_path again before it deletes the file. The option must not be null.
install_file *add_installed_file(install_state *state, install_option *option, const char *path,
                                 const char *symlink, int is_mutable)
{
    install_file *file = alloc_or_die<install_file>();
    file->path = dup_or_die(relative_install_path(state, path));
    file->symlink = dup_or_null(symlink);
    file->mutable_ = is_mutable;
    file->next = option->files;
    option->files = file;
    return file;
}

void add_installed_directory(install_state *state, install_option *option, const char *path)
{
    // The install folder itself gets no record. install_product notes separately whether this run
    // made it, and the undo removes it after its contents.
    if (std::strcmp(path, state->install_path) == 0)
        return;
    install_directory *dir = alloc_or_die<install_directory>();
    dir->path = dup_or_die(relative_install_path(state, path));
    dir->next = option->dirs;
    option->dirs = dir;
}

install_binary *add_installed_binary(install_state *state, install_option *option,
                                     install_file *file, const char *symlink, const char *desc,
                                     const char *menu, const char *name, const char *icon,
                                     const char *play)
{
    install_binary *binary = alloc_or_die<install_binary>();
    // Shared with the option's file list, not copied, so the file record must outlive this one.
    binary->file = file;
    binary->symlink = dup_or_null(symlink);
    binary->desc = dup_or_die(desc);
    binary->menu = dup_or_null(menu);
    binary->name = dup_or_null(name);
    binary->icon = dup_or_null(icon);
    binary->next = option->binaries;
    option->binaries = binary;

    bool set_command = false;
    if (!play) {
        // Without a play attribute, the first binary that has a symlink becomes the one to start,
        // and later ones leave that choice alone.
        if (!symlink || state->play_binary)
            return binary;
        set_command = true;
    } else if (std::strcmp(play, "no") == 0) {
        return binary;
    } else if (std::strcmp(play, "yes") == 0 || std::strcmp(play, "gui") == 0) {
        if (!symlink)
            log_fatal(_("You must use a 'symlink' attribute with 'play'"));
        if (state->play_binary)
            log_fatal(_("There can be only one binary with a 'play' attribute"));
        // Only "yes" and "gui" get here, so the first letter tells them apart. A "gui" program
        // under a text front end is recorded in play_binary but gets no command, and
        // launch_installed_program then starts nothing.
        set_command = play[0] == 'y' || setup_ui.is_graphical;
    } else {
        log_fatal(_("The only valid values for the 'play' attribute are yes, gui and no"));
    }
    // Every path that gets here has a symlink: the checks above return or end the process without
    // one.
    state->play_binary = dup_or_die(symlink);
    // The command is the link, not the installed file: "/usr/local/bin" and "game" give
    // "/usr/local/bin/game".
    if (set_command)
        copy_text(state->play_command, sizeof state->play_command,
                  (std::string(state->symlinks_path) + "/" + symlink).c_str());
    return binary;
}

// Newest first like the other lists. mounted starts as null and stays so until set_cdrom_path
// fills it.
cdrom_entry *add_cdrom_entry(install_state *state, const char *id, const char *name,
                             const char *file)
{
    cdrom_entry *entry = alloc_or_die<cdrom_entry>();
    entry->id = dup_or_die(id);
    entry->name = dup_or_die(name);
    entry->file = dup_or_die(file);
    entry->next = state->cdroms;
    state->cdroms = entry;
    return entry;
}

void set_cdrom_path(cdrom_entry *entry, const char *path)
{
    // The old text goes before the new is copied, so path must not point into it. A null path
    // leaves the entry without a mount point.
    std::free(entry->mounted);
    entry->mounted = dup_or_null(path);
}

void detect_locale()
{
    static const char *const vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    g_locale = nullptr;
    for (const char *var : vars) {
        const char *value = std::getenv(var);
        if (value) {
            // Copied because the text getenv returns may change or vanish when the environment is
            // modified.
            g_locale_text = value;
            g_locale = g_locale_text.c_str();
            return;
        }
    }
}

// Null if detect_locale has not run or found no variable. The pointer holds only until
// detect_locale runs again.
const char *current_locale()
{
    return g_locale;
}

int match_locale(const char *value)
{
    // No lang attribute means the element suits every locale.
    if (!value)
        return 1;
    // Without a real language only elements marked "none" are taken.
    if (!g_locale || std::strcmp(g_locale, "C") == 0 || std::strcmp(g_locale, "POSIX") == 0)
        return std::strcmp(value, "none") == 0;
    // A prefix is enough: "de" matches "de_DE.UTF-8", but "de_AT" does not.
    return std::strncmp(g_locale, value, std::strlen(value)) == 0;
}

int match_arch(const install_state *state, const char *value)
{
    if (!value || std::strcmp(value, "any") == 0)
        return 1;
    const char *arch = state->arch ? state->arch : "";
    std::string list(value);
    size_t start = 0;
    while (start <= list.size()) {
        size_t blank = list.find(' ', start);
        if (blank == std::string::npos)
            blank = list.size();
        // Compares whole words: in "x86 amd64" the second pass covers positions 4 to 8 and matches
        // "amd64", while "amd" would not. After the last word start becomes 10, past the size of
        // 9, and the loop ends.
        if (list.compare(start, blank - start, arch) == 0)
            return 1;
        start = blank + 1;
    }
    return 0;
}

int match_libc(const install_state *state, const char *value)
{
    if (!value || std::strcmp(value, "any") == 0)
        return 1;
    // Takes one name, not a list as match_arch does. An undetected libc matches only elements that
    // name none or "any".
    return state->libc && std::strcmp(value, state->libc) == 0;
}

int parse_version_rule(const char *rule, int *major, int *minor, char policy[20])
{
    // The default when no policy follows: "2.4" and "2.4-" both mean "up", while "2.4-exact"
    // replaces it.
    std::strcpy(policy, "up");
    const char *p = rule;
    if (!read_number(&p, major) || *p != '.')
        return -1;
    ++p;
    if (!read_number(&p, minor))
        return -1;
    if (*p == '-') {
        ++p;
        // Up to 19 characters that are not white space, as a %19s reads them.
        int n = 0;
        // 19 characters and the terminator fill the 20 bytes of policy exactly.
        while (p[n] && n < 19 && !std::isspace(static_cast<unsigned char>(p[n])))
            ++n;
        if (n > 0) {
            std::memcpy(policy, p, static_cast<size_t>(n));
            policy[n] = '\0';
        }
    }
    return 0;
}

int match_version(const char *rule, int major, int minor)
{
    int want_major = 0, want_minor = 0;
    char policy[20];
    // A rule without a readable major and minor matches nothing, whereas an unknown policy word
    // ends the process below.
    if (parse_version_rule(rule, &want_major, &want_minor, policy) != 0)
        return 0;
    // For "2.4", versions 2.4, 2.6 and 3.0 pass and 2.2 does not: the minor number counts only
    // when the majors are equal.
    if (std::strcmp(policy, "up") == 0)
        return major > want_major || (major == want_major && minor >= want_minor);
    if (std::strcmp(policy, "major") == 0)
        return major == want_major;
    if (std::strcmp(policy, "exact") == 0)
        return major == want_major && minor == want_minor;
    log_fatal(_("Invalid matching policy: %s"), policy);
}

void set_kernel_release(const char *release)
{
    // Null goes back to asking uname. An empty string is an override in which no version can be
    // read, so "linux" rules then fail.
    g_kernel_release_set = release != nullptr;
    g_kernel_release = release ? release : "";
}

int match_distro(const install_state *state, const char *value)
{
    if (!value || std::strcmp(value, "any") == 0)
        return 1;
    // Keeps the index into distro_table in range. It comes before the "linux" case, so even that
    // needs a recognised distribution.
    if (state->distro <= DISTRO_NONE || state->distro >= DISTRO_COUNT)
        return 0;
    std::string name(value);
    const char *rule = nullptr;
    // Only the first dash splits: "suse-9.1-exact" gives the name "suse" and the rule "9.1-exact".
    // rule points into value, so shortening name does not touch it.
    size_t dash = name.find('-');
    if (dash != std::string::npos) {
        rule = value + dash + 1;
        name.resize(dash);
    }
    if (name == "linux") {
        int major = 0, minor = 0;
        // The release must be readable even when "linux" comes without a rule.
        if (!read_major_minor(kernel_release(), &major, &minor))
            return 0;
        return !rule || match_version(rule, major, minor);
    }
    if (name != distro_table[state->distro].short_name)
        return 0;
    return !rule || match_version(rule, state->distro_major, state->distro_minor);
}

int match_host(const install_state *state, xmlNodePtr node)
{
    xmlChar *arch = xml_attr(node, "arch");
    xmlChar *libc = xml_attr(node, "libc");
    xmlChar *distro = xml_attr(node, "distro");
    // An absent attribute is null and matches. Evaluation stops at the first mismatch, so a bad
    // policy in distro is fatal only where arch and libc fit.
    int match = match_arch(state, reinterpret_cast<const char *>(arch)) &&
                match_libc(state, reinterpret_cast<const char *>(libc)) &&
                match_distro(state, reinterpret_cast<const char *>(distro));
    xmlFree(arch);
    xmlFree(libc);
    xmlFree(distro);
    return match;
}

// Adds the language to match_host. has_selection calls match_host alone, so a component's lang
// plays no part there.
int match_element(const install_state *state, xmlNodePtr node)
{
    xmlChar *lang = xml_attr(node, "lang");
    int match = match_locale(reinterpret_cast<const char *>(lang)) && match_host(state, node);
    xmlFree(lang);
    return match;
}
