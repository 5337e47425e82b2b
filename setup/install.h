#pragma once
// The install state: the one record that carries an installation from the
// product description to the end of the run. Made by create_install, freed
// by free_install; it owns every text, list and the parsed description.
// Lists are singly linked, newest first. Single thread.

#include <cstdint>
#include <libxml/tree.h>

#include "install_ui.h"

struct product_db;
struct db_component;
struct network_check;

// Path buffers hold at most 4094 characters and a terminator; the paths the
// user may type are cut at 4095 characters on the way in.
constexpr int INSTALL_PATH_SIZE = 4095;

struct install_file {
    char *path;         // relative to the install path when under it
    uint8_t md5[16];    // zero until the file's write stream closes
    char *symlink;      // link target, or null for anything but a link
    int32_t mutable_;   // may change after installation
    install_file *next;
};

struct install_directory {
    char *path;  // relative to the install path
    install_directory *next;
};

struct install_binary {
    install_file *file;  // owned by the option's file list
    char *symlink;       // the attributes of its binary element, or null
    char *desc;          // "" when absent
    char *menu;
    char *name;
    char *icon;
    install_binary *next;
};

struct install_option {
    char *name;  // the option's description text
    install_file *files;
    install_directory *dirs;
    install_binary *binaries;
    install_option *next;
};

struct install_component {
    char *name;
    char *version;
    int32_t is_default;
    install_option *options;
    install_component *next;
};

struct cdrom_entry {
    char *id;
    char *name;
    char *file;        // identifying file, relative to the disc's root
    char *mounted;     // mount path, null until found
    cdrom_entry *next;
};

struct install_state {
    char *name;        // product attribute, "" by default
    char *desc;        // "" by default
    char *version;     // null when absent
    char *update_url;
    char install_path[INSTALL_PATH_SIZE];
    char symlinks_path[INSTALL_PATH_SIZE];  // empty: no links
    char *play_binary;                       // symlink name of the play binary
    char play_command[INSTALL_PATH_SIZE];    // empty: nothing to start
    char origin[INSTALL_PATH_SIZE];          // working folder at load (the media)
    char prefix[INSTALL_PATH_SIZE];          // -p value
    xmlDocPtr config;
    char *arch;
    char *libc;
    int32_t distro;
    int32_t distro_major;
    int32_t distro_minor;
    int32_t options;  // bit 31: write desktop menu entries
    cdrom_entry *cdroms;
    uint64_t installed_bytes;  // 0: nothing installed yet
    uint64_t install_size;     // bytes of the selected options
    install_component *components;
    // Installed-product record, or null; free_install closes it, so whoever
    // closes it earlier sets the field to null.
    product_db *product;
    db_component *component;    // new component of a component installation
    char *args;
    network_check *network;
};

// Bit 31 of install_state::options.
constexpr uint32_t INSTALL_MENU_ITEMS = 0x80000000u;

// Command-line flags read by create_install and the front ends.
extern int install_path_given;  // -i
extern int binary_path_given;   // -b

// Where the copy engine adds new options and files.
extern install_component *current_component;
extern install_option *current_option;

// Set-up and teardown.
install_state *create_install(const char *config_file, const char *install_path,
                              const char *binary_path, const char *prefix);
void free_install(install_state *state);

// Product attributes: the value, or the default named in the comment.
const char *get_product_attr(const install_state *state, const char *name);  // null
const char *get_product_name(const install_state *state);       // ""
const char *get_product_description(const install_state *state); // ""
const char *get_product_version(const install_state *state);     // null
const char *get_product_update_url(const install_state *state);  // default server
const char *get_product_component(const install_state *state);   // null
const char *get_default_install_path(const install_state *state); // "/usr/local/games"
const char *get_default_binary_path(const install_state *state);  // "/usr/local/bin"
const char *get_product_cdrom(const install_state *state);
const char *get_product_cdromfile(const install_state *state);
const char *get_product_meta(const install_state *state);
const char *get_product_once(const install_state *state);
const char *get_product_superuser(const install_state *state);
const char *get_product_express(const install_state *state);
const char *get_product_nobinaries(const install_state *state);
const char *get_product_promptbinaries(const install_state *state);
const char *get_product_eula(const install_state *state);
const char *get_product_readme(const install_state *state);
const char *get_product_url(const install_state *state);
const char *get_product_website_text(const install_state *state);
const char *get_product_localurl(const install_state *state);
const char *get_product_auto_url(const install_state *state);    // "false"
const char *get_product_reinstall(const install_state *state);
const char *get_product_preinstall(const install_state *state);
const char *get_product_postinstall(const install_state *state);
const char *get_product_preuninstall(const install_state *state);
const char *get_product_postuninstall(const install_state *state);
const char *get_product_uninstall(const install_state *state);   // "uninstall"
const char *get_product_desktop(const install_state *state);
const char *get_product_args(const install_state *state);        // ""
const char *get_product_nouninstall(const install_state *state);

// Records of what was installed.
install_component *add_component(install_state *state, const char *name, const char *version,
                                 int is_default);
install_option *add_option(install_component *component, const char *name);
install_file *add_installed_file(install_state *state, install_option *option, const char *path,
                                 const char *symlink, int is_mutable);
void add_installed_directory(install_state *state, install_option *option, const char *path);
install_binary *add_installed_binary(install_state *state, install_option *option,
                                     install_file *file, const char *symlink, const char *desc,
                                     const char *menu, const char *name, const char *icon,
                                     const char *play);
// Points into path (or is path); never allocates.
const char *relative_install_path(const install_state *state, const char *path);

cdrom_entry *add_cdrom_entry(install_state *state, const char *id, const char *name,
                             const char *file);
void set_cdrom_path(cdrom_entry *entry, const char *path);

// Host filters: 1 when the description's value matches this machine. A null
// value (attribute absent) always matches.
void detect_locale();
const char *current_locale();  // null when no locale variable is set
int match_locale(const char *value);
int match_arch(const install_state *state, const char *value);
int match_libc(const install_state *state, const char *value);
int match_distro(const install_state *state, const char *value);
int match_version(const char *rule, int major, int minor);
// The element's host filters (arch, libc, distro) match.
int match_host(const install_state *state, xmlNodePtr node);
// All filter attributes of an element (lang, arch, libc, distro) match.
int match_element(const install_state *state, xmlNodePtr node);
// Reads a rule "%d.%d[-policy]": 0, or -1 when it is malformed; policy gets
// at most 19 characters ("up" when absent). Does not judge the policy word.
int parse_version_rule(const char *rule, int *major, int *minor, char policy[20]);
// The kernel release that the "linux" distribution rule reads; null goes back
// to asking the running system.
void set_kernel_release(const char *release);

// Description readers on the install state.
int expand_home(const install_state *state, const char *path, char *out, int size);
void expand_install_path(install_state *state, const char *path);
void expand_symlinks_path(install_state *state, const char *path);
const char *find_eula(const install_state *state);
const char *find_readme(const install_state *state);
const char *option_description(const install_state *state, xmlNodePtr option, char *buf,
                               int size);
const char *option_help(const install_state *state, xmlNodePtr option);
const char *option_warning(const install_state *state, xmlNodePtr option);
void set_option_install(install_state *state, xmlNodePtr option, const char *value,
                        int recursive);
int enable_option_by_name(install_state *state, const char *name);
