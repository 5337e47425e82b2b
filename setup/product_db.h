#pragma once
// The per-user installed-product database shared by the installer and the
// uninstaller: for every product a manifest (XML) in "<root>/.manifest", a
// registry link to it under "~/.wkp/installed/<base>", and its uninstall
// scripts. A product_db handle owns its parsed document and every record
// below it from pdb_open/pdb_create to pdb_close; nothing but script files,
// folders, the registry link and deletions reaches the disk before close.
// Single thread. Texts returned as const char * from shared buffers are
// valid until the next call of the same function.

#include <cstdint>
#include <string>

#include <libxml/tree.h>

struct product_db;
struct db_component;
struct db_option;

enum db_file_type {
    DB_FILE = 0,
    DB_DIRECTORY = 1,
    DB_SYMLINK = 2,
    DB_DEVICE = 3,  // block and character alike
    DB_FIFO = 5,
    DB_RPM = 6,
    DB_SCRIPT = 7,
    DB_OTHER = 8,  // an element this version does not know
};

enum script_type {
    SCRIPT_PREUNINSTALL = 0,
    SCRIPT_POSTUNINSTALL = 1,
};

constexpr uint32_t DB_FLAG_PATCHED = 1u << 31;
constexpr uint32_t DB_FLAG_MUTABLE = 1u << 30;

// Format version written into every manifest.
constexpr int PDB_VERSION_MAJOR = 1;
constexpr int PDB_VERSION_MINOR = 6;

struct db_file {
    xmlNodePtr node;
    db_component *component;  // owning component
    db_option *option;        // null for a component-level script
    std::string path;   // as stored: relative to the root when possible
    db_file_type type;
    uint32_t mode;      // 0644 unless the manifest says otherwise
    uint32_t flags;     // DB_FLAG_*
    uint8_t md5[16];    // content digest of a file entry
    int script_type;    // SCRIPT_* of a script entry
    db_file *next;
};

struct db_option {
    xmlNodePtr node;
    db_component *component;
    std::string name;
    db_file *files;  // document order (rpm and script-file entries at the head)
    db_option *next; // newest first
};

struct db_component {
    xmlNodePtr node;
    product_db *product;
    std::string name;
    std::string version;
    std::string update_url;
    bool has_update_url;
    bool is_default;
    db_option *options;  // newest first
    db_file *scripts;    // component-level scripts, newest first
    db_component *next;  // newest first
};

// Read-only view of a product for display and checks.
struct product_info {
    const char *name;
    const char *description;
    const char *root;
    const char *registry_path;  // the manifest's path
};

struct product_db {
    xmlDocPtr doc;
    std::string name;
    std::string description;
    std::string root;
    std::string update_url;
    std::string registry_path;  // the manifest's path
    std::string prefix;
    bool changed;  // the manifest is written on close only when set
    db_component *components;
    db_component *default_component;
    product_info info;
};

// Registry base: ZUROROZ_XML_BASE or "."; null when the variable holds a
// "/" or "..", which would lead outside the registry folder.
const char *registry_base();
// Text with & < > ' " replaced by their entities (shared buffer).
const char *xml_escape(const char *text);

// Enumerate registered product names (sorted); null at the end.
const char *pdb_first_product();
const char *pdb_next_product();

// A product by name (any case) or, when the text holds a "/", by the path
// of its manifest; null when not found or unreadable.
product_db *pdb_open(const char *name_or_path);
product_db *pdb_create(const char *name, const char *root, const char *description,
                       const char *update_url);
void pdb_set_prefix(product_db *product, const char *prefix);
const product_info *pdb_info(product_db *product);
// Writes the manifest when changed, then frees the handle: 0, or -1 when the
// manifest could not be written.
int pdb_close(product_db *product);
// Deletes the product's scripts, manifest, folders and registry link, then
// closes the handle. 0, or -1 when a step failed (the others still run).
int pdb_remove(product_db *product);
// Installs the uninstaller program and its catalogues under the home folder
// and writes "<root>/uninstall". 0, or -1 when the script could not be
// written or no runnable uninstaller is in the home folder afterwards.
int pdb_install_uninstaller(product_db *product, const char *program, const char *locale_dir);

// Components.
db_component *pdb_find_component(product_db *product, const char *name);
db_component *pdb_add_component(product_db *product, const char *name, const char *version);
db_component *pdb_default_component(product_db *product);
void pdb_set_default_component(db_component *component);
const char *pdb_component_message(db_component *component);  // shared buffer or null
void pdb_set_component_message(db_component *component, const char *text);
void pdb_remove_component(db_component *component);

// Options.
db_option *pdb_find_option(db_component *component, const char *name);
db_option *pdb_add_option(db_component *component, const char *name);

// Installed nodes.
db_file *pdb_add_file(db_option *option, const char *path, const char *md5);
db_file *pdb_register_file(db_option *option, const char *path, const char *md5);
void pdb_set_file_mode(db_file *entry, uint32_t mode);
db_file *pdb_register_rpm(db_option *option, const char *name, const char *version, int revision,
                          bool autoremove);
db_file *pdb_find_file(const char *path, product_db *product);
void pdb_remove_file(db_file *entry);
// The stored name of an rpm or script entry, else the full path (shared buffer).
const char *pdb_file_path(db_file *entry);

// Scripts. Names are file names: a name with "/" or equal to "." or ".." is
// refused (null / -1).
db_file *pdb_add_script(xmlNodePtr parent, int type, const char *name, const char *text,
                        product_db *product);
int pdb_add_component_script(db_component *component, int type, const char *name,
                             const char *text);
int pdb_add_component_script_file(db_component *component, int type, const char *name,
                                  const char *file);
int pdb_add_option_script_file(db_option *option, int type, const char *name, const char *file);
// Runs the component's scripts of that type; the number run.
int pdb_run_scripts(db_component *component, int type);
// The script file's path (shared buffer).
const char *pdb_script_path(product_db *product, const char *name);

// Path helpers: the path without a leading root and "/", then without "./"
// (points into the argument); an absolute path as it is, else "<root>/<path>"
// (shared buffer).
const char *pdb_relative_path(product_db *product, const char *path);
const char *pdb_full_path(product_db *product, const char *path);
