#pragma once
// Product scripts and commands: generated shell scripts that carry the
// product's SETUP_* environment, plain child processes found through the
// search path, and the checks built on them (requirements, options decided
// by a command, options shown by a script). Also the stack of saved working
// folders. Child processes run one at a time and are waited for.

#include <string>

#include <libxml/tree.h>

struct install_state;

// 1 when every matching requirement holds; else shows the failing one's
// text and answers 0.
int check_requirements(install_state *state);
// Decides the options whose install attribute is "command" below element.
void resolve_command_options(install_state *state, xmlNodePtr element, int exclusive);
// 1 when the option is to be shown.
int option_is_shown(install_state *state, xmlNodePtr option);
// Status of the product's preinstall / postinstall script, 0 without one.
int run_preinstall(install_state *state);
int run_postinstall(install_state *state);
// The script's exit status, or -1 when no script file could be written. A
// negative arg passes the install path as the script's argument.
int run_script(install_state *state, const char *script, int arg);
// Runs program (looked up in PATH) with at most one argument; its exit
// status, or 1 when it could not be started or did not exit normally.
int run_command(install_state *state, const char *program, const char *arg, int report_errors);
// Text quoted for the shell: single quotes, an inner quote as '\''.
std::string shell_quote(const char *text);

void push_curdir(const char *folder);
void pop_curdir();
