#include "uninstall.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libintl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "detect.h"
#include "md5.h"
#include "product_db.h"

#define _(text) dgettext("vexa-uninstall", text)

namespace {

constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 6;
constexpr int VERSION_PATCH = 1;

// Set by the signal handler; the removal checks it between entries and
// unwinds, so no file or XML work happens inside the handler.
volatile sig_atomic_t g_signal = 0;

void on_signal(int sig)
{
    g_signal = sig;
}

void install_signal_handlers()
{
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        sigaction(sig, &action, nullptr);
}

// Appends "name : message" to the user's uninstall log and standard error.
// The log lives in the user's own folder and is never followed through a
// link, so nobody else can make us write somewhere else.
void uninstall_log(const char *name, const char *message)
{
    std::string path = std::string(home_dir()) + "/.wkp/uninstall.log";
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (FILE *out = fdopen(fd, "a")) {
            std::fprintf(out, "%s : %s\n", name, message);
            std::fclose(out);
        } else {
            close(fd);
        }
    }
    std::fprintf(stderr, "%s : %s\n", name, message);
}

void usage(const char *program)
{
    std::printf(_("Usage: %s product to uninstall the product\n"
                  "       %s -l      to list all products\n"
                  "       %s product -l        to list all components\n"
                  "       %s product component to uninstall a single component\n"),
                program, program, program, program);
}

void list_products()
{
    std::printf("%s", _("Installed products:\n"));
    for (const char *name = pdb_first_product(); name; name = pdb_next_product()) {
        std::printf("\t%s: ", name);
        if (product_db *product = pdb_open(name)) {
            std::printf(_("installed in %s\n"), pdb_info(product)->root);
            pdb_close(product);
        } else {
            std::printf("%s", _(" Error while accessing product info\n"));
        }
    }
}

bool check_write_access(const product_info *info)
{
    if (access(info->root, W_OK) != 0) {
        std::fprintf(stderr, "%s", _("No write access to the installation directory.\nAborting.\n"));
        return false;
    }
    if (access(info->registry_path, W_OK) != 0) {
        std::fprintf(stderr, _("No write access to the registry file: %s.\nAborting.\n"),
                     info->registry_path);
        return false;
    }
    return true;
}

// The absolute path with "." parts and repeated "/" removed; "" when it is
// not absolute or has a ".." part, which could lead anywhere.
std::string clean_path(const std::string &path)
{
    if (path.empty() || path[0] != '/')
        return std::string();
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::string();
        out += "/" + part;
    }
    return out.empty() ? "/" : out;
}

bool is_within(const std::string &path, const std::string &dir)
{
    if (dir == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
           path[dir.size()] == '/';
}

std::string parent_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string real_path(const std::string &path)
{
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string out = resolved;
    std::free(resolved);
    return out;
}

enum class place {
    inside,         // ours to delete
    outside_folder, // made by the installer elsewhere: deleted when empty
    root_or_above,  // the install root or a folder that holds it
    gone,           // nothing there any more
    refused,        // outside the product
    changed,        // made by the installer elsewhere, changed since
};

bool digest_set(const uint8_t md5[16])
{
    for (int i = 0; i < 16; ++i)
        if (md5[i])
            return true;
    return false;
}

// A regular file outside the root is still the one the installer wrote
// (a menu entry) when its content has the recorded digest; a file the user
// changed, or another program wrote under that name, is left alone.
place locate_outside_file(const std::string &path, db_file *entry)
{
    if (entry->type != DB_FILE || !digest_set(entry->md5))
        return place::refused;
    char hex[33];
    const uint8_t *digest = md5_file(path.c_str(), hex, false) == 0 ? md5_from_hex(hex) : nullptr;
    if (!digest)
        return place::refused;
    return std::memcmp(digest, entry->md5, sizeof entry->md5) == 0 ? place::inside
                                                                   : place::changed;
}

// Where an entry's node lies relative to the install root. Nodes inside the
// root are deleted, plus links elsewhere (the binary folder's) that point
// into it, and what the installer made elsewhere for the product (menu
// entries and their folders) while it is unchanged; a folder on the way
// that is a link leading out is caught by comparing the real parent folder.
place locate(const std::string &root, const std::string &real_root, db_file *entry,
             bool own_manifest, std::string *target)
{
    std::string full = clean_path(entry->path[0] == '/' ? entry->path : root + "/" + entry->path);
    if (full.empty())
        return place::refused;
    *target = full;
    if (full == root || is_within(root, full))
        return place::root_or_above;
    struct stat st;
    bool exists = lstat(full.c_str(), &st) == 0;
    if (is_within(full, root)) {
        if (!exists)
            return place::gone;
        std::string parent = real_path(parent_of(full));
        if (parent == real_root || is_within(parent, real_root))
            return place::inside;
        return place::refused;
    }
    if (!exists)
        return place::gone;
    if (entry->type == DB_SYMLINK && S_ISLNK(st.st_mode)) {
        char buffer[4096];
        ssize_t n = readlink(full.c_str(), buffer, sizeof buffer - 1);
        if (n > 0) {
            std::string dest(buffer, static_cast<size_t>(n));
            std::string resolved = clean_path(dest[0] == '/' ? dest : parent_of(full) + "/" + dest);
            if (!resolved.empty() && (resolved == root || is_within(resolved, root)))
                return place::inside;
        }
    }
    // Only a manifest of the user's own may name such nodes: one written by
    // somebody else could name any file whose content is known.
    if (!own_manifest)
        return place::refused;
    if (S_ISREG(st.st_mode))
        return locate_outside_file(full, entry);
    if (entry->type == DB_DIRECTORY && S_ISDIR(st.st_mode))
        return place::outside_folder;
    return place::refused;
}

struct pending_dir {
    db_file *entry;
    std::string path;
    size_t depth;
    bool outside;  // deleted only when empty, and not missed when it is not
};

size_t depth_of(const std::string &path)
{
    size_t depth = 1;
    for (char c : path)
        depth += c == '/';
    return depth;
}

enum class outcome {
    done,
    incomplete,
    no_root,
    interrupted,
    removed_with_errors,  // the handle is gone already
};

// Removes what one component recorded. Entries that could not be removed
// stay in the database so a later run can retry; the component goes only
// when nothing of it is left. Folders the installer made above the install
// root are handed to *above (when given), to go after the root.
outcome uninstall_component(db_component *component, product_db *product,
                            std::vector<std::string> *above)
{
    const product_info *info = pdb_info(product);
    std::string root = clean_path(info->root);
    std::string real_root = root.empty() ? std::string() : real_path(root);
    if (root.empty() || root == "/" || real_root.empty() || chdir(root.c_str()) != 0) {
        std::fprintf(stderr, _("Could not change to directory: %s\n"), info->root);
        return outcome::no_root;
    }
    pdb_run_scripts(component, SCRIPT_PREUNINSTALL);
    struct stat manifest;
    const bool own_manifest =
        stat(info->registry_path, &manifest) == 0 && manifest.st_uid == geteuid();

    bool left = false;
    std::vector<pending_dir> pending;  // deepest first
    for (db_option *option = component->options; option; option = option->next) {
        for (db_file *entry = option->files, *next; entry; entry = next) {
            next = entry->next;
            if (g_signal)
                return outcome::interrupted;
            if (entry->type == DB_SCRIPT)
                continue;
            if (entry->type == DB_RPM) {
                std::printf(_("Notice: the %s RPM was installed for this product.\n"), entry->path.c_str());
                pdb_remove_file(entry);
                continue;
            }
            std::string path;
            switch (locate(root, real_root, entry, own_manifest, &path)) {
            case place::refused:
                uninstall_log(entry->path.c_str(), _("Outside the installation directory, not removed"));
                left = true;
                continue;
            case place::changed:
                uninstall_log(entry->path.c_str(),
                              _("Outside the installation directory and changed since it was "
                                "installed, not removed"));
                left = true;
                continue;
            case place::outside_folder:
                pending.push_back(pending_dir{entry, path, depth_of(path), true});
                continue;
            case place::gone:
                pdb_remove_file(entry);
                continue;
            case place::root_or_above:
                // The root goes with the product's records, and the folders
                // above it that the installer made (only a manifest of the
                // user's own may name them) after it, when empty.
                if (path != root && above && own_manifest && entry->type == DB_DIRECTORY)
                    above->push_back(path);
                pdb_remove_file(entry);
                continue;
            case place::inside:
                break;
            }
            if (entry->type == DB_DIRECTORY) {
                pending.push_back(pending_dir{entry, path, depth_of(path), false});
                continue;
            }
            if (unlink(path.c_str()) != 0 && errno != ENOENT) {
                uninstall_log(path.c_str(), std::strerror(errno));
                left = true;
                continue;
            }
            pdb_remove_file(entry);
        }
    }
    // Deepest first; folders of one depth in recorded order. Sorted once,
    // so a long list of folders is not quadratic.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const pending_dir &a, const pending_dir &b) { return a.depth > b.depth; });
    for (pending_dir &dir : pending) {
        if (g_signal)
            return outcome::interrupted;
        if (rmdir(dir.path.c_str()) != 0 && errno != ENOENT) {
            // A menu folder outside the root may hold other programs'
            // entries: it stays and is no longer ours, unless something of
            // this component stays too, so a later run can take it.
            if (dir.outside && (errno == ENOTEMPTY || errno == EEXIST)) {
                if (!left)
                    pdb_remove_file(dir.entry);
                continue;
            }
            uninstall_log(dir.path.c_str(), std::strerror(errno));
            left = true;
            continue;
        }
        pdb_remove_file(dir.entry);
    }
    pdb_run_scripts(component, SCRIPT_POSTUNINSTALL);
    if (g_signal)
        return outcome::interrupted;
    if (left)
        return outcome::incomplete;
    if (!component->is_default)
        std::printf(_("Component %s has been successfully uninstalled.\n"), component->name.c_str());
    pdb_remove_component(component);
    return outcome::done;
}

// Takes the folders the installer made above the root once the root is
// gone, deepest first; a folder that holds anything else stays.
void remove_folders_above(std::vector<std::string> folders)
{
    std::stable_sort(folders.begin(), folders.end(), [](const std::string &a, const std::string &b) {
        return depth_of(a) > depth_of(b);
    });
    for (const std::string &folder : folders)
        if (rmdir(folder.c_str()) != 0 && errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST)
            uninstall_log(folder.c_str(), std::strerror(errno));
}

outcome uninstall_product(product_db *product)
{
    std::vector<std::string> above;
    std::vector<db_component *> order;
    for (db_component *c = product->components; c; c = c->next)
        if (!c->is_default)
            order.push_back(c);
    if (product->default_component)
        order.push_back(product->default_component);
    bool complete = true;
    for (db_component *component : order) {
        outcome result = uninstall_component(component, product, &above);
        if (result == outcome::no_root || result == outcome::interrupted)
            return result;
        if (result == outcome::incomplete)
            complete = false;
    }
    if (!complete || product->components)
        return outcome::incomplete;
    std::string script = std::string(pdb_info(product)->root) + "/uninstall";
    if (unlink(script.c_str()) != 0 && errno != ENOENT) {
        uninstall_log("uninstall", std::strerror(errno));
        return outcome::incomplete;
    }
    const bool removed = pdb_remove(product) == 0;
    remove_folders_above(above);
    return removed ? outcome::done : outcome::removed_with_errors;
}

int interrupted(product_db *product)
{
    std::fprintf(stderr, _("Signal %d caught. Aborting.\n"), static_cast<int>(g_signal));
    // Keep the removals done so far on record.
    pdb_close(product);
    return 1;
}

}  // namespace

int uninstall_main(int argc, char **argv)
{
    const char *program = argc > 0 ? argv[0] : "vexa-uninstall";
    std::setlocale(LC_ALL, "");
    std::string locale_dir = std::string(home_dir()) + "/.wkp/installed/locale";
    bindtextdomain("vexa-uninstall", locale_dir.c_str());
    textdomain("vexa-uninstall");
    g_signal = 0;

    if (argc < 2) {
        usage(program);
        return 1;
    }
    install_signal_handlers();

    const char *first = argv[1];
    if (std::strcmp(first, "-l") == 0) {
        list_products();
        return 0;
    }
    if (std::strcmp(first, "-v") == 0 || std::strcmp(first, "--version") == 0) {
        std::printf("%d.%d.%d\n", VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH);
        return 0;
    }

    product_db *product = pdb_open(first);
    if (!product) {
        std::fprintf(stderr, _("Could not open product information for %s\n"), first);
        return 1;
    }
    const product_info *info = pdb_info(product);
    std::printf(_("Product: %s\nInstalled in %s\n"), info->description, info->root);
    std::string display = *info->description ? info->description : info->name;

    if (argc == 3 && argv[2][0]) {
        if (std::strcmp(argv[2], "-l") == 0) {
            std::printf("%s", _("Components:\n"));
            for (db_component *c = product->components; c; c = c->next)
                std::printf("\t%s\n", c->name.c_str());
            pdb_close(product);
            return 0;
        }
        db_component *component = pdb_find_component(product, argv[2]);
        if (!component) {
            std::fprintf(stderr, _("Unable to find component %s\n"), argv[2]);
            pdb_close(product);
            return 1;
        }
        if (!check_write_access(info)) {
            pdb_close(product);
            return 1;
        }
        if (const char *message = pdb_component_message(component))
            std::printf("%s\n", message);
        outcome result = uninstall_component(component, product, nullptr);
        if (result == outcome::interrupted)
            return interrupted(product);
        int status = result == outcome::done ? 0 : 1;
        if (pdb_close(product) != 0)
            status = 1;
        return status;
    }
    if (argc > 3) {
        std::fprintf(stderr, "%s", _("Too many arguments for the command\n"));
        pdb_close(product);
        return 1;
    }
    if (!check_write_access(info)) {
        pdb_close(product);
        return 1;
    }
    outcome result = uninstall_product(product);
    if (result == outcome::interrupted)
        return interrupted(product);
    if (result == outcome::done) {
        std::printf(_("%s has been successfully uninstalled.\n"), display.c_str());
        return 0;
    }
    std::fprintf(stderr, "%s", _("An error occured during the uninstallation process.\n"));
    if (result != outcome::removed_with_errors)
        pdb_close(product);
    return 1;
}
