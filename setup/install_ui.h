#pragma once
// Where the installer core and its front ends meet: the numbered install
// states the state machine runs through, and the table of procedures a front
// end fills (`ui_driver`). One record per process (`setup_ui`), filled by the
// first front-end probe that answers; the core and the copy engine call its
// slots. Single thread.

#include <cstdint>

struct install_state;

// Signed 32-bit state numbers; every state slot answers one of these.
enum setup_state : int32_t {
    SETUP_ABORT = -1,
    SETUP_INIT = 0,
    SETUP_CLASS = 1,
    SETUP_LICENSE = 2,
    SETUP_README = 3,
    SETUP_OPTIONS = 4,
    SETUP_INSTALL = 5,
    SETUP_WEBSITE = 6,
    SETUP_COMPLETE = 7,
    SETUP_PLAY = 8,
    SETUP_EXIT = 9,
};

// Kinds of prompt and their answers. RESPONSE_HELP belongs to the console
// front end's own questions; the prompt slot never takes or returns it.
enum prompt_response : int32_t {
    RESPONSE_INVALID = -1,
    RESPONSE_NO = 0,
    RESPONSE_YES = 1,
    RESPONSE_HELP = 2,
    RESPONSE_OK = 3,
};

// Optional slots (idle, exit, shutdown) may stay empty; callers skip them.
struct ui_driver {
    setup_state (*init)(install_state *state, int argc, char **argv, int noninteractive);
    setup_state (*express)(install_state *state);
    setup_state (*license)(install_state *state);
    setup_state (*readme)(install_state *state);
    setup_state (*setup)(install_state *state);
    // Progress of one item; label is at most 200 characters. Nonzero goes on,
    // zero stops copying the current item. Sizes are 64-bit so large payload
    // files cannot wrap.
    int (*update)(install_state *state, const char *path, uint64_t done, uint64_t size,
                  const char *label);
    void (*abort)(install_state *state);
    void (*idle)(install_state *state);
    prompt_response (*prompt)(const char *text, prompt_response kind);
    setup_state (*website)(install_state *state);
    setup_state (*complete)(install_state *state);
    int (*exit)(install_state *state);
    int (*shutdown)(install_state *state);
    int is_graphical;  // a flag word, not a procedure
};

// The chosen front end; all slots empty until a probe fills it.
extern ui_driver setup_ui;

// A front-end probe: fills the record and answers nonzero when its front end
// can run; may consume its own options from the argument vector.
typedef int (*ui_probe)(ui_driver *driver, int *argc, char ***argv);

// Aborting an installation (front-end abort slot, undo, exit status 3) lives
// with the program entry; the core reaches it through this procedure so the
// core library does not depend on the entry. Until the entry installs its
// own, the fallback ends the process with status 3.
void set_abort_procedure(void (*proc)());
[[noreturn]] void request_abort();
