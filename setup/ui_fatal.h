#pragma once
// The fatal error of an installation in progress: unlike log_fatal, which
// stops the process at once, this one shows the message to the user and then
// takes the abort path, so the undo removes what was already installed.

// Formats the message (at most 8191 characters), shows it through the front
// end's prompt slot as an OK box, or on standard error without a front end,
// then aborts the installation (request_abort). Never returns.
[[noreturn]] void ui_fatal_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
