#pragma once
// The product's CD-ROMs: where each disc is mounted (from SETUP_CDROM and
// SETUP_CDROM_<ID>, else by mounting the drives of the file-system table and
// looking at the mounted ISO 9660 and UDF file systems), the drives the
// installer mounted itself, and free space on a disk.

#include <cstdint>

struct install_state;

constexpr int MAX_CDROM_MOUNTS = 16;

// Entries for the description's cdrom elements; the count added.
int read_cdrom_elements(install_state *state);
// Number of entries whose disc was found.
int detect_cdroms(install_state *state);
// Mount path of the disc; asks the user until it is there or aborts.
const char *locate_cdrom(install_state *state, const char *id);
// Mount folders of ISO 9660 and UDF file systems (at most 16); the count.
// Each folder holds at most 4095 characters.
int mount_cdrom_drives(char folders[MAX_CDROM_MOUNTS][4096]);
int device_is_mounted(const char *device);
void remember_mounted_cdrom(const char *device, const char *folder);
void unmount_cdroms();
int installer_mounted_drives();
// Free megabytes on the file system holding an absolute path; 0 otherwise.
uint64_t free_space(const char *path);
void nearest_existing_path(char *out, int size, const char *path);

// The file-system table and mount table read above; null restores
// "/etc/fstab" and "/etc/mtab".
void set_mount_tables(const char *fstab, const char *mtab);
