/*
 * Formats each message into a fixed buffer, echoes it if the threshold and any hold allow it, then
 * appends a copy to a linked list. The level functions pass through log_vlevel to the process log
 * in g_log, which log_init sets and log_free clears; log_print takes its log from the caller. A
 * hold remembers the first line added meanwhile, so that the release can walk the list from there.
 */
#include "install_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

install_log *g_log = nullptr;

// Appends a copy of text; -1 when memory ran out.
int log_keep(install_log *log, uint32_t level, const char *text)
{
    // Both allocations come before any link is changed, so a failure leaves the list as it was.
    log_line *line = static_cast<log_line *>(std::malloc(sizeof(log_line)));
    if (!line)
        return -1;
    line->text = strdup(text);
    if (!line->text) {
        std::free(line);
        return -1;
    }
    line->level = level;
    line->next = nullptr;
    // held points into the log's own list and owns nothing; only the first line of a hold sets it.
    if (log->holding && !log->held)
        log->held = line;
    if (log->last)
        log->last->next = line;
    else
        log->first = line;
    log->last = line;
    return 0;
}

int log_emit(install_log *log, uint32_t level, const char *text)
{
    if (!log)
        return 0;
    if (level >= log->level && (!log->holding || level >= LOG_FATAL)) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
    return log_keep(log, level, text);
}

void log_vlevel(uint32_t level, const char *fmt, va_list ap)
{
    char text[LOG_LINE_SIZE];
    std::vsnprintf(text, sizeof text, fmt, ap);
    // The finished text goes in as an argument, not as the format, so a percent sign in it is not
    // interpreted again.
    log_print(g_log, level, "%s\n", text);
}

}  // namespace

install_log *log_init(uint32_t threshold)
{
    install_log *log = static_cast<install_log *>(std::malloc(sizeof(install_log)));
    if (!log) {
        std::fputs("Out of memory\n", stderr);
        return nullptr;
    }
    log->level = threshold;
    log->first = log->last = nullptr;
    log->holding = 0;
    log->held = nullptr;
    g_log = log;
    return log;
}

install_log *log_current()
{
    return g_log;
}

int log_print(install_log *log, uint32_t level, const char *fmt, ...)
{
    if (!log)
        return 0;
    char text[LOG_LINE_SIZE];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return log_emit(log, level, text);
}

// A variadic function cannot hand on its ellipsis, so each of these needs a va_list of its own.
#define LOG_AT(fn, lvl)                  \
    void fn(const char *fmt, ...)        \
    {                                    \
        va_list ap;                      \
        va_start(ap, fmt);               \
        log_vlevel(lvl, fmt, ap);        \
        va_end(ap);                      \
    }

LOG_AT(log_debug, LOG_DEBUG)
LOG_AT(log_quiet, LOG_QUIET)
LOG_AT(log_normal, LOG_NORMAL)
LOG_AT(log_warning, LOG_WARNING)

void log_fatal(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    log_vlevel(LOG_FATAL, fmt, ap);
    va_end(ap);
    std::abort();
}

void log_hold_echo(install_log *log, int hold)
{
    if (!log)
        return;
    if (hold) {
        log->holding = 1;
        return;
    }
    if (!log->holding)
        return;
    // With a threshold of LOG_DEBUG (0) shown is 3, so held normal lines stay silent. With
    // LOG_FATAL (4) the loop prints nothing, since fatal lines were echoed when they were logged.
    const uint32_t shown = log->level > LOG_WARNING ? log->level : LOG_WARNING;
    for (const log_line *line = log->held; line; line = line->next)
        if (line->level >= shown && line->level < LOG_FATAL)
            std::fputs(line->text, stdout);
    std::fflush(stdout);
    log->holding = 0;
    log->held = nullptr;
}

int log_save(install_log *log, const char *path)
{
    if (!log)
        return 0;
    FILE *out = std::fopen(path, "w");
    if (!out)
        return -1;
    for (const log_line *line = log->first; line; line = line->next)
        std::fputs(line->text, out);
    return std::fclose(out) == 0 ? 0 : -1;
}

void log_free(install_log *log)
{
    if (!log)
        return;
    log_hold_echo(log, 0);
    for (log_line *line = log->first; line;) {
        log_line *next = line->next;
        std::free(line->text);
        std::free(line);
        line = next;
    }
    if (log == g_log)
        g_log = nullptr;
    std::free(log);
}
