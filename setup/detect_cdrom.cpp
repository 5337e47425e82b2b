// Finding the product's CD-ROMs, mounting the drives of the file-system
// table, and free space on a disk.

#include "detect_cdrom.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mntent.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "install.h"
#include "install_log.h"
#include "product_xml.h"
#include "scripts.h"

#include <libintl.h>

// Messages come from the installer's catalogue.
#define _(text) dgettext("setup", text)

namespace {

// A drive the installer mounted itself; unmounted again at the end.
struct mounted_drive {
    // Names as they stood in the file-system table, copied to the heap; unmount_cdroms frees both
    // together with the record.
    char *device;
    char *folder;
    mounted_drive *next;
};

// Newest first, so unmount_cdroms works in the reverse order of mounting. Null means the installer
// holds no drive.
mounted_drive *g_mounted = nullptr;
std::string g_fstab = "/etc/fstab";
// Serves two purposes: skipping drives that are mounted already, and collecting the mount folders
// once the mounting is done.
std::string g_mtab = "/etc/mtab";

// Mount table lines longer than this are read in pieces by the C library.
constexpr int MNT_LINE_SIZE = 4096;

// stat follows symbolic links, so a link such as /dev/cdrom counts when its target is there. A
// failure of another kind, such as a denied folder, also reads as absent.
bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Only disc file systems are mounted or searched: an "auto" entry may as
// well be a hard disk or a network share.
bool is_disc_type(const char *type)
{
    return std::strcmp(type, "iso9660") == 0 || std::strcmp(type, "udf") == 0;
}

// The value of option key ("fs=", "dev=") in a comma-separated list, up to
// the next comma; empty when absent.
std::string option_value(const char *options, const char *key)
{
    // The key is compared at the start of each option. For "ro,fs=iso9660,dev=/dev/cdrom" and
    // "fs=", "ro" is too short to match, then the second option yields "iso9660". The length test
    // keeps the comparison from running past the comma into the next option.
    size_t key_len = std::strlen(key);
    for (const char *p = options; p && *p;) {
        const char *comma = std::strchr(p, ',');
        size_t len = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        if (len >= key_len && std::strncmp(p, key, key_len) == 0)
            return std::string(p + key_len, len - key_len);
        p = comma ? comma + 1 : nullptr;
    }
    return std::string();
}

cdrom_entry *find_entry(install_state *state, const char *id)
{
    for (cdrom_entry *entry = state->cdroms; entry; entry = entry->next) {
        if (std::strcmp(entry->id, id) == 0)
            return entry;
    }
    return nullptr;
}

}  // namespace

void set_mount_tables(const char *fstab, const char *mtab)
{
    g_fstab = fstab ? fstab : "/etc/fstab";
    g_mtab = mtab ? mtab : "/etc/mtab";
}

// The element's first text line names a file on the disc; finding that file under a mount folder
// is what identifies the disc later. Missing attributes become empty texts.
int read_cdrom_elements(install_state *state)
{
    int count = 0;
    xmlNodePtr root = xmlDocGetRootElement(state->config);
    for (xmlNodePtr node = xml_first_child(root, "cdrom"); node;
         node = xml_next_sibling(node, "cdrom")) {
        xmlChar *id = xml_attr(node, "id");
        xmlChar *name = xml_attr(node, "name");
        char file[TEXT_PATH_SIZE];
        xml_first_line(state->config, node, file, sizeof file);
        add_cdrom_entry(state, id ? reinterpret_cast<const char *>(id) : "",
                        name ? reinterpret_cast<const char *>(name) : "", file);
        // The attribute texts end here, so the entry must not rely on these pointers after the
        // call above.
        xmlFree(id);
        xmlFree(name);
        ++count;
    }
    return count;
}

int detect_cdroms(install_state *state)
{
    int count = 0;
    // Forget earlier results first. locate_cdrom unmounts drives between two rounds, and a path
    // left from the last round would pass for a disc that is still there.
    for (cdrom_entry *entry = state->cdroms; entry; entry = entry->next)
        set_cdrom_path(entry, nullptr);
    for (cdrom_entry *entry = state->cdroms; entry; entry = entry->next) {
        // SETUP_CDROM applies to all entries and hides the per-disc variables, even when the
        // entry's file is not under it. Without it, an id of "disc2" is looked up as
        // SETUP_CDROM_DISC2.
        const char *value = std::getenv("SETUP_CDROM");
        if (!value) {
            std::string var = "SETUP_CDROM_";
            for (const char *p = entry->id; *p; ++p)
                var += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            value = std::getenv(var.c_str());
        }
        if (!value)
            continue;
        if (exists(std::string(value) + "/" + entry->file)) {
            set_cdrom_path(entry, value);
            ++count;
        }
    }
    // One hit from the environment is enough to skip mounting; entries without a hit then stay
    // without a path.
    if (count > 0)
        return count;

    // 16 folders of 4096 bytes make 64 KB, kept in static storage instead of on the stack.
    static char folders[MAX_CDROM_MOUNTS][4096];
    int mounts = mount_cdrom_drives(folders);
    for (int i = 0; i < mounts; ++i) {
        for (cdrom_entry *entry = state->cdroms; entry; entry = entry->next) {
            // A folder goes to the first entry that has no path yet and whose file it holds, then
            // the search moves to the next folder. Two entries naming the same file thus get two
            // different drives, in list order.
            if (!entry->mounted && exists(std::string(folders[i]) + "/" + entry->file)) {
                set_cdrom_path(entry, folders[i]);
                ++count;
                break;
            }
        }
    }
    return count;
}

int device_is_mounted(const char *device)
{
    // An unreadable mount table counts as "not mounted". Names are compared as text, so the caller
    // must pass the device as the table spells it.
    FILE *table = setmntent(g_mtab.c_str(), "r");
    if (!table)
        return 0;
    struct mntent entry;
    char line[MNT_LINE_SIZE];
    int found = 0;
    while (!found && getmntent_r(table, &entry, line, sizeof line))
        found = std::strcmp(entry.mnt_fsname, device) == 0;
    endmntent(table);
    return found;
}

int mount_cdrom_drives(char folders[MAX_CDROM_MOUNTS][4096])
{
    // getmntent_r leaves the entry's texts inside line. device_is_mounted reads another table
    // during this loop and has its own buffer, which keeps this entry intact.
    struct mntent entry;
    char line[MNT_LINE_SIZE];
    if (FILE *fstab = setmntent(g_fstab.c_str(), "r")) {
        while (getmntent_r(fstab, &entry, line, sizeof line)) {
            if (!is_disc_type(entry.mnt_type) || device_is_mounted(entry.mnt_fsname))
                continue;
            // A drive that fails to mount, for instance an empty one, is passed over. Successful
            // ones are recorded so that unmount_cdroms leaves drives mounted by others alone.
            if (run_command(nullptr, "mount", entry.mnt_fsname, 1) == 0) {
                remember_mounted_cdrom(entry.mnt_fsname, entry.mnt_dir);
                log_normal(_("Mounted device %s"), entry.mnt_fsname);
            }
        }
        endmntent(fstab);
    }

    int count = 0;
    // The mount table is read after the mounting, so it covers the new mounts as well as discs
    // that were mounted before.
    if (FILE *mtab = setmntent(g_mtab.c_str(), "r")) {
        while (count < MAX_CDROM_MOUNTS && getmntent_r(mtab, &entry, line, sizeof line)) {
            std::string device = entry.mnt_fsname;
            std::string type = entry.mnt_type;
            // A supermount line carries the real file system and device in its options, so both
            // are taken from there before the checks below.
            if (type == "supermount") {
                type = option_value(entry.mnt_opts, "fs=");
                device = option_value(entry.mnt_opts, "dev=");
            }
            if (device.compare(0, 4, "/dev") != 0 || !exists(device) ||
                !is_disc_type(type.c_str()))
                continue;
            copy_text(folders[count], 4096, entry.mnt_dir);
            ++count;
        }
        endmntent(mtab);
    }
    return count;
}

void remember_mounted_cdrom(const char *device, const char *folder)
{
    // The names are duplicated because the caller's texts sit in a line buffer that the next table
    // entry overwrites.
    mounted_drive *drive = static_cast<mounted_drive *>(std::calloc(1, sizeof(mounted_drive)));
    if (!drive || !(drive->device = strdup(device)) || !(drive->folder = strdup(folder)))
        log_fatal(_("Out of memory"));
    drive->next = g_mounted;
    g_mounted = drive;
}

void unmount_cdroms()
{
    while (g_mounted) {
        mounted_drive *drive = g_mounted;
        // The record leaves the list before umount runs, so a drive that fails to unmount gives
        // one warning and is not tried again.
        g_mounted = drive->next;
        log_normal(_("Unmounting device %s"), drive->device);
        if (run_command(nullptr, "umount", drive->folder, 1) != 0)
            log_warning(_("Failed to unmount device %s mounted on %s"), drive->device,
                        drive->folder);
        std::free(drive->device);
        std::free(drive->folder);
        std::free(drive);
    }
}

int installer_mounted_drives()
{
    return g_mounted != nullptr;
}

const char *locate_cdrom(install_state *state, const char *id)
{
    // Each round detects afresh, because the user may have changed the disc while the question was
    // shown. On success the drives stay mounted for the caller.
    for (;;) {
        detect_cdroms(state);
        cdrom_entry *entry = find_entry(state, id);
        if (entry && entry->mounted)
            return entry->mounted;
        const char *name = entry ? entry->name : state->desc;
        // Must be asked before unmount_cdroms empties the list. Unmounting frees the drive for
        // another disc, hence "insert"; if the installer had mounted nothing, the user is asked to
        // mount it.
        bool had_mounted = installer_mounted_drives();
        unmount_cdroms();
        char text[1024];
        std::snprintf(text, sizeof text,
                      had_mounted ? _("\nPlease insert the %s CDROM.\nChoose Yes to retry, No to cancel")
                                  : _("\nPlease mount the %s CDROM.\nChoose Yes to retry, No to cancel"),
                      name ? name : "");
        if (!setup_ui.prompt || setup_ui.prompt(text, RESPONSE_NO) != RESPONSE_YES)
            request_abort();
    }
}

// Cuts trailing components until something exists: with just /opt present, "/opt/game/data"
// becomes "/opt/game", then "/opt". Relative paths are copied unchanged. The root case writes
// out[1], so size must be at least 2.
void nearest_existing_path(char *out, int size, const char *path)
{
    copy_text(out, size, path);
    if (out[0] != '/')
        return;
    while (!exists(out)) {
        char *slash = std::strrchr(out, '/');
        if (!slash || slash == out) {
            out[1] = '\0';
            return;
        }
        *slash = '\0';
    }
}

uint64_t free_space(const char *path)
{
    if (!path || path[0] != '/')
        return 0;
    char folder[4096];
    // An install folder usually does not exist yet, so its nearest existing parent stands for the
    // file system.
    nearest_existing_path(folder, sizeof folder, path);
    struct statvfs info;
    if (statvfs(folder, &info) != 0) {
        std::perror("statfs");
        return 0;
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The cast makes the
    // product 64-bit: 262144 blocks of 4096 bytes give 1024. Part megabytes are dropped.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize / 1048576u;
}
