// Error codes, the error log, the fatal stop and the crash report.
#include "zverror.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "zvapp.h"
#include "zvlinuxglobals.h"
#include "zvstring.h"

// ---- Error codes ---------------------------------------------------------

namespace {

int32_t LastGLError = 0;

struct KnownGLError {
  int32_t code;
  const char* text;
};

// Searched in order; the row with code 0 ends the table. The second row with
// code 6 is never reached, as in the original table.
const KnownGLError KnownGLErrors[] = {
    {1, "General error"},         {8, "Out of memory"},
    {14, "Out of memory"},        {6, "Invalid handle"},
    {6, "Invalid pointer"},       {0x2000000A, "Unexpected EOF"},
    {2, "File not found"},        {3, "Path not found"},
    {4, "Too many files open"},   {5, "Access denied"},
    {19, "Disk write protected"}, {25, "Seek error"},
    {29, "Write error"},          {30, "Read error"},
    {31, "General failure"},      {32, "Sharing violation"},
    {33, "File locked"},          {38, "Past EOF"},
    {39, "Disk full"},            {80, "File exists"},
    {82, "Can'nt create file"},   {108, "Drive locked"},
    {110, "Can't open file"},     {112, "Disk full"},
    {123, "Invalid name"},        {183, "File exists"},
    {0, "No Error"},
};

}  // namespace

int32_t SetGLError(int32_t code) {
  LastGLError = static_cast<int32_t>(static_cast<uint32_t>(code) | 0xC0000000u);
  return LastGLError;
}

int32_t GetLastGLError() { return LastGLError; }

const char* GetGLErrorStr(int32_t code) {
  const int32_t plain = static_cast<int32_t>(static_cast<uint32_t>(code) & 0x3FFFFFFFu);
  for (const KnownGLError& row : KnownGLErrors) {
    if (row.code == plain) return row.text;
    if (row.code == 0) break;
  }
  static char unknown[48];
  std::snprintf(unknown, sizeof unknown, "Unknown error %ld", static_cast<long>(plain));
  return unknown;
}

int32_t GetGLFILEError() {
  ZV_LINUX_STUB("GetGLFILEError");
  return -1;
}

void SetGLFILEError(int32_t code) {
  ZV_LINUX_STUB("SetGLFILEError");
  SetGLError(code);
}

// ---- Error log -----------------------------------------------------------

uint32_t GLErrLogLevel = 0;

namespace {

GLExternalErrLogProc sgpExternalOut = nullptr;

// Log files live in the home folder only; without one nothing is written.
std::string LogPath(int log) {
  if (!pLinuxHomeDirectory || !*pLinuxHomeDirectory) return std::string();
  std::string path = pLinuxHomeDirectory;
  if (path.back() != '/') path += '/';
  if (log == 0) {
    path += "err.log";
  } else if (log == 255) {
    path += "exe.log";
  } else {
    path += "err" + std::to_string(log) + ".log";
  }
  return path;
}

std::string BackupPath() {
  std::string path = LogPath(0);
  if (!path.empty()) path.replace(path.size() - 3, 3, "bak");
  return path;
}

// Opens a log read-write, creating it when missing; -1 when neither works.
int OpenLog(int log) {
  const std::string path = LogPath(log);
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return fd;
}

void WriteAll(int fd, const char* text, size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, text, n);
    if (done <= 0) return;
    text += done;
    n -= static_cast<size_t>(done);
  }
}

void AppendToLog(int fd, const char* text) {
  const size_t n = std::strlen(text);
  if (n == 0) return;
  if (::lseek(fd, 0, SEEK_END) < 0) return;
  WriteAll(fd, text, n);
}

// vsnprintf cuts texts at kGLErrLogTextSize - 1 characters.
void FormatText(char (&buffer)[kGLErrLogTextSize], const char* format, va_list ap) {
  std::vsnprintf(buffer, sizeof buffer, format, ap);
}

}  // namespace

int GLErrLog_IsOn() { return (GLErrLogLevel & GLERRLOG_ON) ? 1 : 0; }
void GLErrLog_On() { GLErrLogLevel |= GLERRLOG_ON; }
void GLErrLog_Off() { GLErrLogLevel &= ~GLERRLOG_ON; }
void GLErrLog_SetOptions(uint32_t bits) { GLErrLogLevel |= bits; }

uint32_t GLErrLog_ClearOptions(uint32_t bits) {
  GLErrLogLevel &= ~bits;
  return GLErrLogLevel;
}

void SetExternalErrLog(GLExternalErrLogProc proc) { sgpExternalOut = proc; }

void WriteErrLog(const char* format, ...) {
  if (!format || !GLErrLog_IsOn()) return;
  char text[kGLErrLogTextSize];
  va_list ap;
  va_start(ap, format);
  FormatText(text, format, ap);
  va_end(ap);
  if ((GLErrLogLevel & GLERRLOG_EXTERNAL) && sgpExternalOut) sgpExternalOut(text);
  // Off while writing so that a failure reported on the way does not re-enter.
  GLErrLog_Off();
  if (text[0]) {
    const int fd = OpenLog(0);
    if (fd >= 0) {
      AppendToLog(fd, text);
      ::close(fd);
    }
  }
  GLErrLog_On();
}

int WriteErrLog(int log, const char* format, ...) {
  if (!GLErrLog_IsOn()) return 0;
  const int fd = OpenLog(log);
  if (fd < 0) return 0;
  if (format) {
    char text[kGLErrLogTextSize];
    va_list ap;
    va_start(ap, format);
    FormatText(text, format, ap);
    va_end(ap);
    if (log != 255 && (GLErrLogLevel & GLERRLOG_EXTERNAL) && sgpExternalOut) sgpExternalOut(text);
    GLErrLog_Off();
    AppendToLog(fd, text);
    GLErrLog_On();
  }
  ::close(fd);
  return 0;
}

void ResetErrLogPosition(int log, int32_t position) {
  if (!GLErrLog_IsOn() || position < 0) return;
  GLErrLog_Off();
  const int fd = OpenLog(log);
  if (fd >= 0) {
    if (::ftruncate(fd, position) != 0) {
      // Nothing to report to: the log itself is what failed.
    }
    ::close(fd);
  }
  GLErrLog_On();
}

void ClearErrLog(int log) {
  if (!GLErrLog_IsOn()) return;
  GLErrLog_Off();
  const std::string path = LogPath(log);
  if (!path.empty()) {
    if (log == 0) {
      const std::string backup = BackupPath();
      ::unlink(backup.c_str());
      ::rename(path.c_str(), backup.c_str());
    }
    ::unlink(path.c_str());
  }
  GLErrLog_On();
}

void ClearErrLogLine() {
  if (!GLErrLog_IsOn()) return;
  GLErrLog_Off();
  const std::string path = LogPath(0);
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    off_t pos = ::lseek(fd, 0, SEEK_END);
    bool sawBreak = false;
    while (pos > 0) {
      char c = 0;
      if (::pread(fd, &c, 1, pos - 1) != 1) break;
      const bool isBreak = c == '\r' || c == '\n';
      if (isBreak) {
        sawBreak = true;
      } else if (sawBreak) {
        break;  // keep this byte: the end of the line before
      }
      --pos;
    }
    if (pos >= 0 && ::ftruncate(fd, pos) != 0) {
      // The log stays as it was.
    }
    ::close(fd);
  }
  GLErrLog_On();
}

void ErrorMsg(const char* format, ...) {
  if (!format) return;
  char text[kGLErrLogTextSize];
  va_list ap;
  va_start(ap, format);
  FormatText(text, format, ap);
  va_end(ap);
  WriteErrLog("%s", text);
  const ZVString body(text);
  ZVApp::Instance()->DoOSDialog(0, nullptr, &body, 1, 0);
}

// ---- Fatal stop and crash report -------------------------------------------

namespace {

const char strThisIsABug[] = "This is a BUG, please report it to support@orvalin-games.example\n";
const char strQuote0[] = "\"My service ends.....\"";

constexpr int kMaxFrames = 128;

// Async-signal-safe text helpers: no allocation, no stdio.
void SafeWrite(int fd, const char* text) {
  if (text) WriteAll(fd, text, std::strlen(text));
}

void SafeAppend(char* buffer, size_t size, const char* text) {
  size_t used = std::strlen(buffer);
  while (text && *text && used + 1 < size) buffer[used++] = *text++;
  buffer[used] = '\0';
}

// Writes a report without message to "<home>/backtrace.txt", if the home
// folder is known.
void WriteReportFile() {
  const char* home = pLinuxHomeDirectory;
  if (!home || !*home) return;
  static char path[4096];
  path[0] = '\0';
  SafeAppend(path, sizeof path, home);
  SafeAppend(path, sizeof path, "/backtrace.txt");
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  wkp_backtrace(fd, nullptr);
  ::close(fd);
}

char sCrashMessage[256];

void CrashHandler(int sig) {
  sCrashMessage[0] = '\0';
  const char* lead = nullptr;
  switch (sig) {
    case SIGQUIT: lead = "SIGQUIT caught: "; break;
    case SIGABRT: lead = "SIGABRT caught: "; break;
    case SIGFPE: lead = "SIGFPE caught: "; break;
    case SIGSEGV: lead = "Segmentation Fault: "; break;
    default: break;
  }
  if (lead) {
    SafeAppend(sCrashMessage, sizeof sCrashMessage, lead);
    SafeAppend(sCrashMessage, sizeof sCrashMessage, strQuote0);
    SafeAppend(sCrashMessage, sizeof sCrashMessage, "\n\n");
  }
  WriteReportFile();
  wkp_backtrace(STDERR_FILENO, lead ? sCrashMessage : nullptr);
  wkp_setsuicide();
  // A crash must never look like success to whoever started the game.
  ::_exit(128 + sig);
}

}  // namespace

void wkp_backtrace(int fd, const char* message) {
  SafeWrite(fd, strHostGameString);
  SafeWrite(fd, " ");
  SafeWrite(fd, strLinuxVersionString);
  SafeWrite(fd, ", built on ");
  SafeWrite(fd, strLinuxArch);
  SafeWrite(fd, "\n");
  if (message) SafeWrite(fd, message);
  SafeWrite(fd, strThisIsABug);
  SafeWrite(fd, "Stack dump:\n{\n");
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  // The first two frames are this function and its caller.
  for (int i = 2; i < count; ++i) {
    SafeWrite(fd, "\t");
    ::backtrace_symbols_fd(&frames[i], 1, fd);
  }
  SafeWrite(fd, "}\n\n");
}

int32_t wkp_setsuicide() {
  // An alarm in this process rather than a delayed kill of a process number
  // that may be reused by then: should ending the process hang, SIGALRM's
  // default action ends it within 10 seconds.
  ::signal(SIGALRM, SIG_DFL);
  ::alarm(10);
  return static_cast<int32_t>(::getpid());
}

void wkp_install_crash_handlers() {
  // backtrace() loads its unwinder on first use; do that now, outside any
  // signal handler.
  void* warm[2];
  ::backtrace(warm, 2);

  // An own stack, so that a stack overflow can still be reported.
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  ::sigaltstack(&ss, nullptr);

  struct sigaction sa {};
  sa.sa_handler = CrashHandler;
  sigemptyset(&sa.sa_mask);
  // A second crash inside the handler takes the default action.
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (int sig : {SIGFPE, SIGQUIT, SIGABRT, SIGSEGV}) ::sigaction(sig, &sa, nullptr);
}

void fatal(const char* format, ...) {
  char text[kGLErrLogTextSize];
  text[0] = '\0';
  if (format) {
    va_list ap;
    va_start(ap, format);
    FormatText(text, format, ap);
    va_end(ap);
  }
  WriteReportFile();
  wkp_backtrace(STDERR_FILENO, text);
  wkp_setsuicide();
  ::_exit(255);
}

void debugfail(int line, const char* file) { fatal("debug_chk, line %d, file %s", line, file); }
