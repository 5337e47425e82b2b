#pragma once
// The console front end: plain lines on standard output, answers read line
// by line from standard input, and a pager for the licence and README. Fills
// the front-end driver record when standard input is a terminal. End of
// input at any question aborts the installation. Single thread.

#include <cstddef>
#include <libxml/tree.h>

#include "install_ui.h"

struct install_state;

int console_ui_probe(ui_driver *driver, int *argc, char ***argv);

// Question primitives.
char console_prompt_line(const char *prompt, const char *def, char *buf, size_t size);
prompt_response console_prompt_yesno(const char *text, prompt_response kind);
// def is RESPONSE_YES or RESPONSE_NO; answers RESPONSE_HELP for "?".
prompt_response console_prompt_yesnohelp(const char *text, prompt_response def);
prompt_response console_prompt_continue(const char *text);
// 0 when the caller must stop asking in its exclusive group, else 1.
int console_ask_options(install_state *state, const char *component, xmlNodePtr option,
                        int exclusive);

// The slots.
setup_state console_init(install_state *state, int argc, char **argv, int noninteractive);
setup_state console_express(install_state *state);
setup_state console_license(install_state *state);
setup_state console_readme(install_state *state);
setup_state console_setup(install_state *state);
int console_update(install_state *state, const char *path, uint64_t current, uint64_t total,
                   const char *label);
void console_abort(install_state *state);
setup_state console_website(install_state *state);
setup_state console_complete(install_state *state);
