#pragma once
// The installer core around the copy: whether an installation may start,
// the install step itself, the undo after an abort and the start of the
// installed program. Also the abort request that signal handlers leave for
// the main path, and the express choice shared by the front ends.
// Single thread; the signal handlers only set the flag.

#include <csignal>
#include <cstdint>

#include "plugins.h"
#include "install_ui.h"

struct install_state;

// Set by the handlers of SIGINT, SIGHUP and SIGTERM; the abort with its undo
// runs from the main path (check_abort) where no allocation or stdio is
// interrupted half-way.
extern volatile sig_atomic_t abort_pending;
// Runs the abort path (request_abort) when a signal asked for it.
void check_abort();

// Express installation chosen (front ends' express slots set it, their
// setup slots read it).
extern int express_setup;

// True when the description has an option chosen for installing on this
// host (its `install` is "true"), where the copy would look for one.
bool install_has_selection(install_state *state);
// Whether the folder for the program links can take them. A missing folder
// is fine where it can be made (the install makes it, as it makes the
// install folder); otherwise *blocking receives the existing folder that
// stands in the way.
enum link_folder_check {
    LINK_FOLDER_USABLE,
    LINK_FOLDER_NOT_WRITABLE,  // exists, no write permission
    LINK_FOLDER_NOT_A_FOLDER,  // exists as something else
    LINK_FOLDER_MISSING,       // does not exist and cannot be made
};
link_folder_check check_link_folder(const char *path, char *blocking, int size);
// Null when the installation may start, else the reason (translated).
const char *check_install_ready(install_state *state);
// Copies, writes menu entries and registers: SETUP_WEBSITE or SETUP_COMPLETE.
setup_state install_product(install_state *state, progress_callback update);
// Removes what this run installed; nothing when no byte was installed.
void undo_install(install_state *state);
// An X display to start the installed program on (DISPLAY is set): the
// front ends offer the start only then.
bool display_available();
// Starts the installed program through the shell and waits: SETUP_EXIT.
setup_state launch_installed_program(install_state *state);

// Free megabytes of a path: free_space unless a test injected its own.
uint64_t install_free_space(const char *path);
void set_free_space_procedure(uint64_t (*proc)(const char *path));
