#pragma once
// Names of the host (architecture, operating system, libc, distribution) and
// the user's home folder, shared by the installer and the uninstaller. The
// returned texts live in shared buffers or static storage: copy what you keep.

#include <cstddef>

struct distro_entry {
    int index;
    const char *name;        // shown to the user
    const char *short_name;  // what product descriptions and scripts use
};

enum {
    DISTRO_NONE = 0,
    DISTRO_REDHAT = 1,
    DISTRO_MANDRAKE = 2,
    DISTRO_SUSE = 3,
    DISTRO_DEBIAN = 4,
    DISTRO_SLACKWARE = 5,
    DISTRO_CALDERA = 6,
    DISTRO_LINUXPPC = 7,
    DISTRO_YELLOWDOG = 8,
    DISTRO_FREEBSD = 9,
    DISTRO_SOLARIS = 10,
    DISTRO_HPUX = 11,
    DISTRO_IRIX = 12,
    DISTRO_SCO = 13,
    DISTRO_AIX = 14,
    DISTRO_COUNT = 15,
};

extern const distro_entry distro_table[DISTRO_COUNT];

// SETUP_ARCH, else the architecture this program was built for
// ("x86_64", "x86", "ppc", ...).
const char *detect_arch();
// The kernel's system name; "OpenUNIX" reads as "SCO_SV".
const char *detect_os();
// SETUP_LIBC, else "glibc-2.1", "glibc-2.0" or "libc5" from the libc file.
const char *detect_libc();
// Home of the effective user from the password database, else HOME, else "".
// The first answer is kept for the life of the process.
const char *home_dir();
// Replaces the kept home folder (null forgets it, so the next call looks
// again). Lets an embedding program or a test run against another home.
void home_dir_set(const char *path);

// Release files and the libc file are looked up under this root ("" by
// default, meaning "/"), so a test can lay out its own /etc and /lib.
void detect_set_root(const char *root);

// The distribution index; on a hit the version is stored in the places,
// otherwise they are left alone.
int detect_distro(int *major, int *minor);
// First "%d.%d" of the first non-blank line; 0.0 when absent or unreadable.
void read_release_version(const char *file, int *major, int *minor);
// True when some line of the file contains text.
bool file_contains(const char *file, const char *text);
