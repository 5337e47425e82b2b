// The install step, its readiness check, the undo and the program start.

#include "install_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "copy.h"
#include "detect_cdrom.h"
#include "install.h"
#include "install_log.h"
#include "install_stream.h"
#include "menu_items.h"
#include "product_db.h"
#include "product_xml.h"
#include "register.h"
#include "scripts.h"

#include <libintl.h>
#define _(text) dgettext("setup", text)

volatile sig_atomic_t abort_pending = 0;
int express_setup = 0;

namespace {

uint64_t (*g_free_space)(const char *) = nullptr;


bool attr_is(xmlNodePtr node, const char *name, const char *value)
{
    xmlChar *attr = xml_attr(node, name);
    bool equal = attr && std::strcmp(reinterpret_cast<const char *>(attr), value) == 0;
    xmlFree(attr);
    return equal;
}

// Every selected option's payload folders must be writable.
bool payload_writable(install_state *state, xmlNodePtr first)
{
    for (xmlNodePtr node = first; node; node = node->next) {
        if (!xml_is(node, "option") || !attr_is(node, "install", "true"))
            continue;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            xmlChar *path = xml_attr(child, "path");
            if (!path)
                continue;
            char entry[TEXT_PATH_SIZE];
            text_first_line(reinterpret_cast<const char *>(path), entry, sizeof entry);
            xmlFree(path);
            std::string where = entry;
            if (where.empty() || where[0] != '/')
                where = std::string(state->install_path) + "/" + where;
            if (!dir_is_writable(where.c_str()))
                return false;
        }
        if (!payload_writable(state, node->children))
            return false;
    }
    return true;
}

// The copy engine's walk: components for this host, exclusive groups and
// chosen options.
bool has_selection(install_state *state, xmlNodePtr first)
{
    for (xmlNodePtr node = first; node; node = node->next) {
        if (xml_is(node, "component")) {
            if (match_host(state, node) && has_selection(state, node->children))
                return true;
        } else if (xml_is(node, "exclusive")) {
            if (has_selection(state, node->children))
                return true;
        } else if (xml_is(node, "option") && attr_is(node, "install", "true")) {
            return true;
        }
    }
    return false;
}

// An installed binary that a menu entry can be made for.
bool has_menu_binary(const install_state *state)
{
    for (install_component *c = state->components; c; c = c->next)
        for (install_option *o = c->options; o; o = o->next)
            for (install_binary *b = o->binaries; b; b = b->next)
                if (b->icon && b->symlink && b->file)
                    return true;
    return false;
}

// This run made the install folder: the undo takes it away again.
bool g_made_install_folder = false;

std::vector<std::string> deepest_first(std::vector<std::string> paths)
{
    auto depth = [](const std::string &path) { return std::count(path.begin(), path.end(), '/'); };
    std::stable_sort(paths.begin(), paths.end(), [&](const std::string &a, const std::string &b) {
        return depth(a) > depth(b);
    });
    return paths;
}

// A folder this run made goes once it is empty; one that holds something
// else by now stays without a word.
void remove_if_empty(const std::string &path)
{
    if (rmdir(path.c_str()) != 0 && errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST)
        log_warning(_("Unable to remove '%s'"), path.c_str());
}

// Where an installed record lies: relative paths are under the install path.
std::string absolute_install_path(const install_state *state, const char *path)
{
    if (path[0] == '/')
        return path;
    return std::string(state->install_path) + "/" + path;
}

bool same_folder(const char *a, const char *b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && S_ISDIR(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The product's uninstall scripts are files of the media; the undo runs them
// from the install folder, so they are named by their absolute path.
void run_uninstall_hook(install_state *state, const char *script)
{
    if (!script)
        return;
    std::string path = script;
    if (path[0] != '/' && state->origin[0])
        path = std::string(state->origin) + "/" + path;
    run_script(state, ("sh " + shell_quote(path.c_str())).c_str(), 0);
}

// Takes this run's records out of the database: the whole product when this
// run created it, else only the entries of the files this run installed.
void unregister_this_run(install_state *state)
{
    product_db *product = state->product;
    state->product = nullptr;
    state->component = nullptr;
    if (!product && state->name[0] && !std::strchr(state->name, '/'))
        product = pdb_open(state->name);
    if (!product)
        return;
    if (product_created) {
        pdb_remove(product);
        return;
    }
    // A component installation's component record was made by this run.
    const char *component = get_product_component(state);
    if (db_component *record = component ? pdb_find_component(product, component) : nullptr)
        pdb_remove_component(record);
    for (install_component *c = state->components; c; c = c->next)
        for (install_option *o = c->options; o; o = o->next) {
            for (install_file *f = o->files; f; f = f->next)
                if (db_file *entry = pdb_find_file(f->path, product))
                    pdb_remove_file(entry);
            for (install_directory *d = o->dirs; d; d = d->next)
                if (db_file *entry = pdb_find_file(d->path, product))
                    pdb_remove_file(entry);
        }
    pdb_close(product);
}

// The option that keeps the product's README and licence: the first option
// of the component the database takes as the default one, so removing
// another component leaves them.
install_option *documents_option(install_state *state)
{
    // A component installation records everything in its new component.
    if (state->component)
        return nullptr;
    install_component *chosen = nullptr;
    if (db_component *recorded = state->product ? pdb_default_component(state->product)
                                                : nullptr) {
        for (install_component *c = state->components; c && !chosen; c = c->next)
            if (recorded->name == c->name)
                chosen = c;
        if (!chosen)
            chosen = add_component(state, recorded->name.c_str(), recorded->version.c_str(), 0);
        if (!chosen->options) {
            // Options are kept newest first: the last is the oldest.
            const db_option *first = recorded->options;
            while (first && first->next)
                first = first->next;
            return add_option(chosen, first ? first->name.c_str() : recorded->name.c_str());
        }
    } else {
        // Registration makes the flagged component the default, else the
        // first one it adds (the newest with options).
        for (install_component *c = state->components; c && !chosen; c = c->next)
            if (c->options && c->is_default)
                chosen = c;
        for (install_component *c = state->components; c && !chosen; c = c->next)
            if (c->options)
                chosen = c;
    }
    install_option *option = chosen ? chosen->options : nullptr;
    while (option && option->next)
        option = option->next;
    return option;
}

}  // namespace

void check_abort()
{
    if (abort_pending)
        request_abort();
}

uint64_t install_free_space(const char *path)
{
    return g_free_space ? g_free_space(path) : free_space(path);
}

void set_free_space_procedure(uint64_t (*proc)(const char *path))
{
    g_free_space = proc;
}

bool install_has_selection(install_state *state)
{
    xmlNodePtr root = state->config ? xmlDocGetRootElement(state->config) : nullptr;
    return root && has_selection(state, root->children);
}

link_folder_check check_link_folder(const char *path, char *blocking, int size)
{
    copy_text(blocking, size, path);
    struct stat st;
    if (stat(path, &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return LINK_FOLDER_NOT_A_FOLDER;
        return access(path, W_OK) == 0 ? LINK_FOLDER_USABLE : LINK_FOLDER_NOT_WRITABLE;
    }
    if (path[0] != '/')
        return LINK_FOLDER_MISSING;
    nearest_existing_path(blocking, size, path);
    if (stat(blocking, &st) == 0 && S_ISDIR(st.st_mode) && access(blocking, W_OK) == 0)
        return LINK_FOLDER_USABLE;
    return LINK_FOLDER_MISSING;
}

const char *check_install_ready(install_state *state)
{
    if (!state->install_path[0])
        return _("No destination directory selected");
    if (state->install_size == 0) {
        if (get_product_meta(state))
            return nullptr;
        return _("Please select at least one option");
    }
    if (install_free_space(state->install_path) < state->install_size / 1048576 + 1)
        return _("Not enough free space for the selected options");
    char ancestor[INSTALL_PATH_SIZE];
    nearest_existing_path(ancestor, sizeof ancestor, state->install_path);
    struct stat st;
    if (stat(ancestor, &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return _("Install path is not a directory");
        if (access(ancestor, W_OK) != 0)
            return _("No write permissions on the install directory");
    }
    if (std::strcmp(state->symlinks_path, state->install_path) == 0)
        return _("Binary path and install path must be different");
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    if (root && !payload_writable(state, root->children))
        return _("No write permissions to install a selected package");
    char blocking[INSTALL_PATH_SIZE];
    if (state->symlinks_path[0] &&
        check_link_folder(state->symlinks_path, blocking, sizeof blocking) != LINK_FOLDER_USABLE)
        return _("No write permissions on the binary directory");
    return nullptr;
}

setup_state install_product(install_state *state, progress_callback update)
{
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    if (!xml_first_child(root, "component"))
        current_component =
            add_component(state, "Default", state->version ? state->version : "", 1);
    state->install_size = size_tree(state, root->children);
    struct stat st;
    g_made_install_folder = stat(state->install_path, &st) != 0;
    copy_tree(state, root->children, update);

    if (static_cast<uint32_t>(state->options) & INSTALL_MENU_ITEMS) {
        for (int kind = MENU_DEBIAN; kind <= MENU_TOOLCHEST; ++kind)
            if (install_menu_entries(state, kind))
                break;
        // The user asked for them: a silent nothing would look like an entry
        // that is somewhere.
        if (menu_entries_made == 0 && has_menu_binary(state) && setup_ui.prompt)
            setup_ui.prompt(_("No desktop menu folder was found, so no menu entry was made.\n"),
                            RESPONSE_OK);
    }

    if (!get_product_meta(state)) {
        // Both readers share one result buffer: copy before the next call.
        const char *found = find_readme(state);
        std::string readme = found ? found : "";
        const char *eula = find_eula(state);
        std::string licence = eula ? eula : "";
        install_option *walked = current_option;
        if (!readme.empty() || !licence.empty())
            if (install_option *option = documents_option(state))
                current_option = option;
        for (const std::string &file : {readme, licence}) {
            if (file.empty())
                continue;
            char final_path[INSTALL_PATH_SIZE];
            copy_file(state, nullptr, file.c_str(), state->install_path, final_path, 1, nullptr,
                      update, nullptr);
        }
        current_option = walked;
    }

    if (!get_product_nouninstall(state))
        register_product(state);
    return get_product_url(state) ? SETUP_WEBSITE : SETUP_COMPLETE;
}

void undo_install(install_state *state)
{
    if (state->installed_bytes == 0)
        return;
    run_uninstall_hook(state, get_product_preuninstall(state));

    // Deletions only from inside the install folder, by absolute paths, so a
    // failed change of folder can never turn them against another folder.
    bool entered = false;
    struct stat st;
    if (stat(state->install_path, &st) == 0 && S_ISDIR(st.st_mode)) {
        push_curdir(state->install_path);
        entered = same_folder(".", state->install_path);
        if (!entered)
            pop_curdir();
    }
    // Folders this run made outside the install folder (the folders above
    // it, the link folder, menu folders): they go last, once empty.
    std::vector<std::string> outside;
    if (entered) {
        std::vector<std::string> inside;
        for (install_component *c = state->components; c; c = c->next)
            for (install_option *o = c->options; o; o = o->next) {
                for (install_file *f = o->files; f; f = f->next) {
                    std::string path = absolute_install_path(state, f->path);
                    if (unlink(path.c_str()) != 0)
                        log_warning(_("Unable to remove '%s'"), path.c_str());
                }
                for (install_directory *d = o->dirs; d; d = d->next)
                    (d->path[0] == '/' ? outside : inside)
                        .push_back(absolute_install_path(state, d->path));
            }
        for (const std::string &path : deepest_first(inside))
            if (rmdir(path.c_str()) != 0)
                log_warning(_("Unable to remove '%s'"), path.c_str());
        // The script's name comes from the description: only a plain name in
        // the install folder is taken.
        const char *name = get_product_uninstall(state);
        if (name && name[0] && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 &&
            std::strcmp(name, "..") != 0) {
            std::string script = std::string(state->install_path) + "/" + name;
            if (lstat(script.c_str(), &st) == 0 && unlink(script.c_str()) != 0)
                log_warning(_("Unable to remove '%s'"), script.c_str());
        }
    } else {
        log_warning(_("Unable to remove '%s'"), state->install_path);
    }
    run_uninstall_hook(state, get_product_postuninstall(state));
    if (product_registered)
        unregister_this_run(state);
    if (entered)
        pop_curdir();
    if (entered && g_made_install_folder)
        remove_if_empty(state->install_path);
    for (const std::string &path : deepest_first(outside))
        remove_if_empty(path);
}

bool display_available()
{
    const char *display = std::getenv("DISPLAY");
    return display && display[0];
}

setup_state launch_installed_program(install_state *state)
{
    if (state->play_binary && state->symlinks_path[0] && state->play_command[0]) {
        // The program's path is the user's; the arguments are the product's
        // own command-line text.
        std::string command = shell_quote(state->play_command);
        const char *args = state->args ? state->args : "";
        if (args[0])
            command += std::string(" ") + args;
        int status = std::system(command.c_str());
        (void)status;  // the program's own status is not the installer's
    }
    return SETUP_EXIT;
}
