#pragma once
// Process-wide state of the Linux platform layer: the game's names, its
// folders and the screen switches. Owned by the platform layer and kept
// until exit. The game shell sets gHostGame, gLinuxArgV0 and gLinuxPID before
// the application object exists; the application object fills the folders.
// Tests may point the folder texts at their own temporary folders.

#include <cstdint>

extern const char* gHostGame;            // "tlv_demo" in the demo build
extern const char* gLinuxArgV0;          // the program's first command-line word
extern int32_t gLinuxPID;                // the process the crash watchdog ends
extern const char* pLinuxHomeDirectory;  // "<home>/.wkp/<game>/", ends with "/"
extern const char* pLinuxSavePath;       // where files are created: the home folder
extern const char* pLinuxDataDirectory;  // the data folder, or null
extern int gbLinuxFullscreen;
extern int gbLinuxMouseGrab;
extern int gPlayExclusive;               // the game shell's full-screen request

// Texts of the crash report header.
extern const char* strHostGameString;
extern const char* strLinuxVersionString;
extern const char* strLinuxArch;

// Console helpers: "STUB: <file>:<line> <operation>()" lines for operations
// that have no effect on this platform.
void linux_stub(const char* text);
void linux_stub_char(char c);
void linux_stub_num(long n);
void ZVLinuxStubLine(const char* file, int line, const char* operation);
#define ZV_LINUX_STUB(op) ZVLinuxStubLine(__FILE__, __LINE__, op)
// The "%s [%s:%d]: " prefix of the platform layer's console messages.
void ZVLinuxConsolePrefix(const char* operation, const char* file, int line);
#define ZV_LINUX_PREFIX(op) ZVLinuxConsolePrefix(op, __FILE__, __LINE__)
