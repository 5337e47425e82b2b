#pragma once
// The archive plugins linked into the installer (cpio and tar) and the rules
// they share for turning an archive's entry names into paths: an entry never
// lands outside the destination folder, whatever the archive says.

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "plugins.h"

extern const archive_plugin cpio_plugin;
extern const archive_plugin tar_plugin;

int64_t cpio_size(install_state *state, const char *path);
int64_t cpio_copy(install_state *state, const char *path, const char *dest, const char *label,
                  xmlNodePtr node, progress_callback update);
int64_t tar_size(install_state *state, const char *path);
int64_t tar_copy(install_state *state, const char *path, const char *dest, const char *label,
                 xmlNodePtr node, progress_callback update);

// "dest/name" into out when the entry stays inside dest: the name is
// relative, has no ".." part, and no folder on the way to it (as it exists
// now, links included) resolves outside dest. False otherwise.
bool archive_entry_path(const char *dest, const char *name, std::string *out);

// Checks made before an archive is unpacked; both end the installation
// through the abort path when they fail. Archives compressed with compress
// or bzip2 cannot be unpacked here and are refused.
void archive_refuse_unreadable(const char *path);
// The "md5sum" of the payload element, when given, must be the digest of
// the archive file as stored.
void archive_check_md5(const char *path, xmlNodePtr node);
// Write-stream mode for entries: "wm" when the element's "mutable" begins
// with "y".
const char *archive_write_mode(xmlNodePtr node);

// Permission bits an archive may set: no setuid, setgid or sticky bit.
constexpr mode_t ARCHIVE_MODE_MASK = 0777;
