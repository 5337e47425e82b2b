#pragma once
// The installer's entry: command line, install state, choice of front end
// and the install state machine. Ends the process. Single thread.

#include <cstdio>

[[noreturn]] void setup_main(int argc, char **argv);
void print_usage(const char *program);
[[noreturn]] void exit_setup(int status);
// Handler of SIGINT, SIGHUP and SIGTERM: only records the request; the abort
// runs from the main path.
void abort_signal_handler(int signal_number);
// The abort path: front end's abort slot, undo, exit status 3; once the
// install step has finished, only the front end's exit slot and status 0.
[[noreturn]] void abort_install();
