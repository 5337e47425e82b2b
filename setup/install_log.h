#pragma once
// The installer's log: every message has a level, is echoed on standard
// output when its level reaches the threshold chosen with -v, and is kept in
// memory in order so it can be saved later. One log per process, made after
// the command line is read; messages before that are dropped. Single thread.

#include <cstdint>

enum log_level : uint32_t {
    LOG_DEBUG = 0,
    LOG_QUIET = 1,
    LOG_NORMAL = 2,
    LOG_WARNING = 3,
    LOG_FATAL = 4,
};

// Longest message kept, terminator included; longer ones are cut.
constexpr int LOG_LINE_SIZE = 8192;

struct log_line {
    char *text;  // own copy
    uint32_t level;
    log_line *next;
};

struct install_log {
    uint32_t level;  // echo threshold
    log_line *first;
    log_line *last;
    int holding;     // echo held back (log_hold_echo)
    log_line *held;  // first line kept while holding, or null
};

// Creates the process log with the given threshold; on failure writes
// "Out of memory" on standard error and leaves the process without a log.
install_log *log_init(uint32_t threshold);
// The process log, or null before log_init / after it was freed.
install_log *log_current();

// 0, or -1 when the line could not be kept (the echo has happened then).
int log_print(install_log *log, uint32_t level, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Log on the process log with a line break added.
void log_debug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void log_quiet(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void log_normal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void log_warning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Logs, then ends the process with the abort signal; no undo runs.
[[noreturn]] void log_fatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// While a full-screen front end owns the terminal, lines are kept but not
// echoed (fatal ones still are: the process ends). Releasing echoes the
// held lines of warning level or worse that reach the threshold.
void log_hold_echo(install_log *log, int hold);

// Writes every kept line in order to path (replacing it): 0, or -1 when the
// file cannot be written. A null log writes nothing.
int log_save(install_log *log, const char *path);
// Frees the log (releasing held lines first); freeing the process log
// leaves the process without one.
void log_free(install_log *log);
