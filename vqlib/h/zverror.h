#pragma once
// Error codes, the error log, the fatal stop and the crash report.
//
// Error codes are plain integers; SetGLError remembers the last one with its
// two top bits set. The error log is a family of text files in the per-user
// home folder, written only while bit 31 of GLErrLogLevel is set and filtered
// by topic bits. Everything here is used from the main thread, except the
// crash handler, which runs on whichever thread got the signal, and the
// lost-display handler's last log line (zvapp.h).

#include <cstdint>

// ---- Error codes ---------------------------------------------------------

// Stores code | 0xC0000000 as the last error and returns that value.
int32_t SetGLError(int32_t code);
int32_t GetLastGLError();
// Text of a known code (top two bits ignored); unknown codes give
// "Unknown error %ld" in a static buffer valid until the next such call.
const char* GetGLErrorStr(int32_t code);
int32_t GetGLFILEError();
void SetGLFILEError(int32_t code);

// ---- Error log -----------------------------------------------------------

// Topic bits of GLErrLogLevel.
enum : uint32_t {
  GLERRLOG_ON = 0x80000000u,        // logging switched on ("-debugout")
  GLERRLOG_FILE_ERRORS = 0x1u,      // file system failures
  GLERRLOG_FILE_TRACE = 0x2u,       // every open, create and close
  GLERRLOG_WRITE_TRACE = 0x8u,      // every file write
  GLERRLOG_STARTUP = 0x10u,         // manager and input queue start/stop notes
  GLERRLOG_EXTERNAL = 0x1000u,      // echo to the external output procedure
  GLERRLOG_WARNINGS = 0x2000u,      // "WARNING:" texts
  GLERRLOG_RESOURCE_TRACE = 0x8000u // every resource loaded
};

// Bit 31 switches logging on; the other bits select topics. 0 at start.
extern uint32_t GLErrLogLevel;

// Log texts are formatted into a buffer of this size; longer texts are cut.
constexpr int kGLErrLogTextSize = 1024;

int GLErrLog_IsOn();
void GLErrLog_On();
void GLErrLog_Off();
void GLErrLog_SetOptions(uint32_t bits);
uint32_t GLErrLog_ClearOptions(uint32_t bits);

using GLExternalErrLogProc = void (*)(const char* text);
// Installs the echo target of topic 0x1000 (nullptr removes it).
void SetExternalErrLog(GLExternalErrLogProc proc);

// Appends a formatted text to log 0 ("err.log").
void WriteErrLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends to log n: 0 "err.log", 255 "exe.log", otherwise "err<n>.log".
// Without a format only opens (or creates) and closes the log. Returns 0.
int WriteErrLog(int log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Cuts log n at the given byte position.
void ResetErrLogPosition(int log, int32_t position);
// Removes log n; log 0 is first moved to "err.bak" (the old backup goes).
void ClearErrLog(int log);
// Removes the last line of log 0 and the line breaks in front of it.
void ClearErrLogLine();
// Logs a user-facing message and shows it through the application object.
void ErrorMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Fatal stop and crash report -------------------------------------------

// Never returns: writes the crash report (home "backtrace.txt" and standard
// error) and ends the process at once with exit status 255.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Target of every failed internal check.
[[noreturn]] void debugfail(int line, const char* file);

// Writes one crash report to the file descriptor (message may be null).
// Uses only async-signal-safe calls, so the crash handler can use it too.
void wkp_backtrace(int fd, const char* message);
// Arms the in-process watchdog: an alarm that ends the process should the
// crash path hang. Returns the process number it will end.
int32_t wkp_setsuicide();
// Installs the crash handler for SIGFPE, SIGQUIT, SIGABRT and SIGSEGV.
void wkp_install_crash_handlers();

#define ZV_CHECK(cond) \
  do {                 \
    if (!(cond)) debugfail(__LINE__, __FILE__); \
  } while (0)
