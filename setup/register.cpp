// Product registration in the installed-product database.

#include "register.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "detect.h"
#include "install.h"
#include "install_log.h"
#include "md5.h"
#include "menu_items.h"
#include "product_db.h"
#include "product_xml.h"
#include "scripts.h"

#include <libintl.h>
// Naming the catalogue in each lookup makes it independent of the text domain the program has
// currently set.
#define _(text) dgettext("setup", text)

int product_registered = 0;
int product_created = 0;

namespace {

// Holds its own copy of the path, because the handle that owned the text is gone by the time
// unregistered_manifest is called.
std::string g_unregistered_manifest;

// Run by the uninstaller after it took the menu entries away, so the
// desktops forget them.
const char MENU_REFRESH_SCRIPT[] =
    "if type update-menus 2>&1 > /dev/null; then update-menus 2> /dev/null; fi\n"
    "if type kbuildsycoca 2>&1 > /dev/null; then kbuildsycoca 2>/dev/null; fi\n"
    "if type dtaction 2>&1 > /dev/null; then dtaction ReloadActions 2>/dev/null; fi\n";

constexpr int MESSAGE_SIZE = 8192;

// An all-zero digest is taken as no digest, and the file is then recorded without one.
bool digest_set(const uint8_t md5[16])
{
    for (int i = 0; i < 16; ++i)
        if (md5[i])
            return true;
    return false;
}

// The first remove_msg element for this host, its lines joined.
bool remove_message(install_state *state, char *out, size_t size)
{
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    for (xmlNodePtr node = xml_first_child(root, "remove_msg"); node;
         node = xml_next_sibling(node, "remove_msg")) {
        // Elements for other hosts are passed over; the first match ends the search even if its
        // text is empty.
        if (!match_element(state, node))
            continue;
        copy_text(out, static_cast<int>(size), xml_joined_lines(state->config, node, false).c_str());
        return true;
    }
    return false;
}

// A product script: the SETUP_* header and the named media file, stored
// under the component's scripts.
void store_script(install_state *state, db_component *component, const char *file, int type,
                  const char *name)
{
    char temp[] = "/tmp/setupXXXXXX";
    int fd = mkstemp(temp);
    if (fd < 0)
        log_fatal(_("Could not create temporary script"));
    // On success the stream takes over fd, and fclose closes both. On failure fd is still ours and
    // has to be closed by hand.
    FILE *out = fdopen(fd, "w");
    if (!out) {
        close(fd);
        unlink(temp);
        return;
    }
    // The header goes first so that the variables are set and exported before the first line of
    // the product's script runs.
    write_script_env(out, state, component);
    if (FILE *in = std::fopen(file, "rb")) {
        char block[4095];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0)
            std::fwrite(block, 1, got, out);
        std::fclose(in);
    }
    // Has to come before fclose, which closes fd.
    fchmod(fd, 0755);
    // Closing writes out what stdio still buffers. The script is handed on by path afterwards, so
    // registering it earlier could miss its tail.
    std::fclose(out);
    if (component)
        pdb_add_component_script_file(component, type, name, temp);
    unlink(temp);
}

}  // namespace

// Writes the same variables as the header in run_script plus the component's name and version,
// which are empty without a component. The media path comes from the first entry of the cdroms
// list, and a distro outside the table's range gives an empty value instead of an index past its
// end.
void write_script_env(FILE *file, install_state *state, db_component *component)
{
    const char *cdrom = state->cdroms && state->cdroms->mounted ? state->cdroms->mounted : "";
    const char *distro = state->distro > DISTRO_NONE && state->distro < DISTRO_COUNT
                             ? distro_table[state->distro].short_name
                             : "";
    // Single quotes: a "$", quote or backquote in a path is taken literally.
    std::fprintf(file,
                 "SETUP_PRODUCTNAME=%s\nSETUP_PRODUCTVER=%s\nSETUP_COMPONENTNAME=%s\n"
                 "SETUP_COMPONENTVER=%s\nSETUP_INSTALLPATH=%s\nSETUP_SYMLINKSPATH=%s\n"
                 "SETUP_CDROMPATH=%s\nSETUP_DISTRO=%s\n"
                 "export SETUP_PRODUCTNAME SETUP_PRODUCTVER SETUP_COMPONENTNAME "
                 "SETUP_COMPONENTVER\n"
                 "export SETUP_INSTALLPATH SETUP_SYMLINKSPATH SETUP_CDROMPATH SETUP_DISTRO\n",
                 shell_quote(state->name ? state->name : "").c_str(),
                 shell_quote(state->version ? state->version : "").c_str(),
                 shell_quote(component ? component->name.c_str() : "").c_str(),
                 shell_quote(component ? component->version.c_str() : "").c_str(),
                 shell_quote(state->install_path).c_str(),
                 shell_quote(state->symlinks_path).c_str(), shell_quote(cdrom).c_str(),
                 shell_quote(distro).c_str());
}

namespace {

// One file, folder or binary in one option is enough; components and options that are merely
// present do not count.
bool anything_recorded(const install_state *state)
{
    for (install_component *comp = state->components; comp; comp = comp->next)
        for (install_option *opt = comp->options; opt; opt = opt->next)
            if (opt->files || opt->dirs || opt->binaries)
                return true;
    return false;
}

}  // namespace

// Works in two modes. With state->component set, the records go under that component and
// state->product is used as it is. Otherwise the product is opened or created and each component
// with options is found or added by name. Then come the scripts, the removal message and the
// uninstaller, and closing the handle writes the manifest. The product is finally opened again by
// name to see whether the registration holds.
void register_product(install_state *state)
{
    // A record of nothing would point the registry at a manifest in a
    // folder that was never made.
    if (!anything_recorded(state)) {
        log_warning(_("Nothing was installed: the product is not registered"));
        return;
    }
    product_db *product = state->product;
    const bool component_install = state->component != nullptr;
    if (!component_install && !product) {
        // pdb_open reads a text with a "/" as the path of a manifest, so such a name must not be
        // looked up here.
        if (state->name[0] && !std::strchr(state->name, '/'))
            product = pdb_open(state->name);
        if (!product) {
            product = pdb_create(state->name, state->install_path, state->desc,
                                 state->update_url);
            if (product) {
                // Set only for a new record; adding to a product that was already registered
                // leaves it 0.
                product_created = 1;
                if (state->prefix[0])
                    pdb_set_prefix(product, state->prefix);
            }
        }
        state->product = product;
    }
    if (!product)
        log_fatal(_("Could not create install log"));
    product_registered = 1;

    db_component *last = state->component;
    for (install_component *comp = state->components; comp; comp = comp->next) {
        if (!comp->options)
            continue;
        // In a component install this stays the same for every round, so the options of all listed
        // components gather under one record.
        db_component *record = state->component;
        if (!component_install) {
            record = pdb_find_component(product, comp->name);
            if (!record)
                record = pdb_add_component(product, comp->name, comp->version);
            if (record && comp->is_default)
                pdb_set_default_component(record);
        }
        if (!record)
            continue;
        last = record;
        // Relative paths resolve against the install folder until pop_curdir. The skips above come
        // before the push, so pushes and pops stay paired.
        push_curdir(state->install_path);
        for (install_option *opt = comp->options; opt; opt = opt->next) {
            // Looking before adding lets a repeated install extend the existing option instead of
            // recording a second one of the same name.
            db_option *option = pdb_find_option(record, opt->name);
            if (!option)
                option = pdb_add_option(record, opt->name);
            if (!option)
                continue;
            for (install_file *file = opt->files; file; file = file->next) {
                // A symlink is recorded without a digest even when its md5 field is filled.
                bool with_digest = !file->symlink && digest_set(file->md5);
                pdb_add_file(option, file->path, with_digest ? md5_hex(file->md5) : nullptr);
            }
            for (install_binary *bin = opt->binaries; bin; bin = bin->next) {
                db_file *entry = nullptr;
                if (bin->file)
                    entry = pdb_add_file(option, bin->file->path,
                                         digest_set(bin->file->md5) ? md5_hex(bin->file->md5)
                                                                    : nullptr);
                // A binary without a file entry is not recorded, only reported, under its symlink
                // name if it has one. The others get mode 0755 in place of the default 0644.
                if (!entry)
                    log_warning(_("Could not register binary: %s"),
                                bin->file ? bin->file->path : (bin->symlink ? bin->symlink : ""));
                else
                    pdb_set_file_mode(entry, 0755);
            }
            for (install_directory *dir = opt->dirs; dir; dir = dir->next)
                pdb_add_file(option, dir->path, nullptr);
        }
        pop_curdir();
    }

    // Added once, to the last component that received records, however many components had menu
    // entries.
    if (menu_items_written && last)
        pdb_add_component_script(last, SCRIPT_POSTUNINSTALL, "update-menus", MENU_REFRESH_SCRIPT);

    // The message and both product scripts belong to the product as a whole, so they hang on its
    // default component.
    db_component *def = pdb_default_component(product);
    static char message[MESSAGE_SIZE];
    if (def && remove_message(state, message, sizeof message))
        pdb_set_component_message(def, message);

    if (const char *script = get_product_preuninstall(state))
        store_script(state, def, script, SCRIPT_PREUNINSTALL, "preun");
    if (const char *script = get_product_postuninstall(state))
        store_script(state, def, script, SCRIPT_POSTUNINSTALL, "postun");

    char program[INSTALL_PATH_SIZE];
    // The path is relative to the working folder, which is the one from before the loop only
    // because each push has been popped by now.
    std::snprintf(program, sizeof program, "setup.data/bin/%s/%s/uninstall", detect_os(),
                  detect_arch());
    // A failure is only remembered here, because the manifest still has to be written by the close
    // below.
    bool complete = pdb_install_uninstaller(product, program, "setup.data/locale") == 0;

    // free_install would close it again.
    state->product = nullptr;
    // The component record lives inside the product handle, so this pointer would dangle after the
    // close as well.
    state->component = nullptr;
    // Both texts are copied out while the handle exists; pdb_close frees it.
    const std::string manifest = product->registry_path;
    const std::string root = product->root;
    // The close stands on the left of && so that it runs even when complete is already false.
    complete = pdb_close(product) == 0 && complete;
    // Registered means the uninstaller finds the product by its name.
    product_db *found = state->name[0] && !std::strchr(state->name, '/')
                            ? pdb_open(state->name)
                            : nullptr;
    // Comparing the roots catches a name that leads to a product of the same name in another
    // folder.
    complete = complete && found && found->root == root;
    pdb_close(found);
    g_unregistered_manifest = complete ? "" : manifest;
    if (!complete)
        log_quiet(_("The product could not be registered: %s"), manifest.c_str());
}

const char *unregistered_manifest()
{
    // The pointer refers to the module's own string and holds until the next register_product
    // changes it.
    return g_unregistered_manifest.empty() ? nullptr : g_unregistered_manifest.c_str();
}
