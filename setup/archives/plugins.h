#pragma once
// Archive plugins: payload files whose names end in an archive extension are
// unpacked by the plugin that claims the ending instead of being copied as
// they are. The registry is one process-wide list, newest first, filled at
// start-up with the plugins linked into the installer. Single thread.

#include <cstdint>
#include <cstdio>
#include <libxml/tree.h>

struct install_state;
struct plugin_link;

constexpr int MAX_PLUGIN_EXTENSIONS = 16;

// Progress of one item (a file, an archive entry, a link, a script): nonzero
// goes on, zero stops the current item. The front end's update slot.
typedef int (*progress_callback)(install_state *state, const char *path, uint64_t done,
                                 uint64_t size, const char *label);

struct archive_plugin {
    char description[256];
    char version[32];
    char author[128];
    int32_t num_extensions;  // at most MAX_PLUGIN_EXTENSIONS
    const char *extensions[MAX_PLUGIN_EXTENSIONS];  // each with its leading "."
    int (*init)(plugin_link *node);  // may be null
    int (*free)();                   // may be null
    // Installed size of an archive in bytes (negative when unreadable).
    int64_t (*size)(install_state *state, const char *path);
    // Unpacks path into dest; the bytes installed, negative when the
    // archive cannot be opened. node is the payload element (md5sum, mutable).
    int64_t (*copy)(install_state *state, const char *path, const char *dest,
                    const char *label, xmlNodePtr node, progress_callback update);
};

struct plugin_link {
    const archive_plugin *plugin;
    void *library;  // null for a plugin linked into the program
    plugin_link *next;
};

// The init operation's result, or 1 without one.
int register_archive_plugin(const archive_plugin *plugin, void *library);
// Registers the linked-in plugins (cpio, then tar, so tar is found first).
int register_static_plugins();
const archive_plugin *find_archive_plugin(const char *path);
// Sum of the free operations' results; empties the registry.
int free_archive_plugins();
void list_archive_plugins(FILE *out);
