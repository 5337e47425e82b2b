// The archive plugin registry.

#include "plugins.h"

#include <cstdlib>
#include <cstring>

#include "archives.h"
#include "install_log.h"

namespace {

// Keeps the registered archive plugins in a singly linked list that registration fills, file-name
// lookup searches and teardown empties. New nodes go in at the head, so lookup and listing meet
// the latest registration first: tar before cpio for the built-in pair. Until something is
// registered the list is null and every lookup finds nothing.
plugin_link *g_plugins = nullptr;

}  // namespace

// Stores the plugin pointer itself, so the descriptor must outlive its node. The result is that of
// init, or 1 without one; the node stays listed whatever init returns.
int register_archive_plugin(const archive_plugin *plugin, void *library)
{
    plugin_link *node = static_cast<plugin_link *>(std::calloc(1, sizeof(plugin_link)));
    if (!node)
        log_fatal("Out of memory");
    node->plugin = plugin;
    node->library = library;
    node->next = g_plugins;
    g_plugins = node;
    return plugin->init ? plugin->init(node) : 1;
}

int register_static_plugins()
{
    register_archive_plugin(&cpio_plugin, nullptr);
    register_archive_plugin(&tar_plugin, nullptr);
    return 1;
}

const archive_plugin *find_archive_plugin(const char *path)
{
    const char *last = std::strrchr(path, '/');
    // The dot must be in the last path component: "/opt/v1.2/data" is turned away here.
    if (!std::strchr(last ? last + 1 : path, '.'))
        return nullptr;
    for (const plugin_link *node = g_plugins; node; node = node->next) {
        const archive_plugin *plugin = node->plugin;
        int count = plugin->num_extensions;
        if (count > MAX_PLUGIN_EXTENSIONS)
            count = MAX_PLUGIN_EXTENSIONS;
        for (int i = 0; i < count; ++i) {
            // Only the first occurrence counts: "x.tar.y.tar" is not claimed.
            const char *at = std::strstr(path, plugin->extensions[i]);
            // The match must run to the end of the path: for "data.tar.gz", ".tar" finds ".tar.gz"
            // and fails, then the ".tar.gz" entry matches.
            if (at && std::strcmp(at, plugin->extensions[i]) == 0)
                return plugin;
        }
    }
    return nullptr;
}

int free_archive_plugins()
{
    int sum = 0;
    while (g_plugins) {
        // Read before the node is freed, since the link lives inside it.
        plugin_link *next = g_plugins->next;
        if (g_plugins->plugin->free)
            sum += g_plugins->plugin->free();
        std::free(g_plugins);
        g_plugins = next;
    }
    // The built-in pair gives 2; a second call finds an empty list and gives 0.
    return sum;
}

void list_archive_plugins(FILE *out)
{
    std::fprintf(out, "Registered plugins :\n\n");
    for (const plugin_link *node = g_plugins; node; node = node->next) {
        const archive_plugin *plugin = node->plugin;
        std::fprintf(out, "\tDescription: %s\n\tVersion: %s\n\tAuthor: %s\n",
                     plugin->description, plugin->version, plugin->author);
        if (!node->library)
            std::fprintf(out, "\tPlugin is statically linked.\n");
        int count = plugin->num_extensions;
        if (count > MAX_PLUGIN_EXTENSIONS)
            count = MAX_PLUGIN_EXTENSIONS;
        std::fprintf(out, "\tRecognizes %d extensions: ", plugin->num_extensions);
        for (int i = 0; i < count; ++i)
            std::fprintf(out, "%s ", plugin->extensions[i]);
        std::fprintf(out, "\n\n");
    }
}
