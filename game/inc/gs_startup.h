#pragma once
// The program's entry and exit: the command line (read before and after
// the INI text, so that it wins), usage and version output, the title and
// promotion pictures, and the start-up and shut-down in their fixed,
// logged order. GS_Main is the whole program; main only calls it, so tests
// can run its steps in process, with the process exits behind a hook.

#include <cstdint>
#include <functional>

// Process-wide values set here (the others of the command line live with
// the subsystems that read them).
extern int32_t gUseThreadedCursor;  // [1]; start-up always clears it
extern int32_t gCheckVrks;          // [0]
extern int32_t gExtraCheats;        // [0]
extern int32_t gShowPromo;          // [0]
extern int32_t bRunInBackground;    // [0]
// strHostGameString, strLinuxVersionString, strLinuxArch: zvlinuxglobals.h.

// The whole program; the process's status.
int GS_Main(int argc, char** argv);

// One pass over the options: 1, or 0 after a parameter error. "-h" and
// "-v" print and leave through GS_Exit with status 0.
int32_t ProcessCmdLine(int argc, char** argv);
void LinuxUsage();
void LinuxVersion();
// 1 when the file was read and was a BMP (shown at the screen's top-left).
int32_t LinuxShowBMP(const char* name);
// Waits for a key, mouse or joystick press or a quit request, at most ms
// milliseconds when ms > 0.
int32_t LinuxPauseForInput(int32_t ms);
void PromoScreens();
void SetDefaultDirToApp();
void GS_InstallOSSpecificWindowHandler();
void GS_RemoveOSSpecificWindowHandler();
int32_t GS_OSSpecific_NetworkLobbyStartup();
int32_t GS_OSSpecific_SetupGameFromLobby();
int32_t BreakupCmdLine(char* text, char** words, int32_t maxWords);

// Leaves the process with the status (std::exit), or calls the installed
// hook instead; a hook must not return (tests throw from it).
void GS_Exit(int status);
void GS_SetExitHook(std::function<void(int)> hook);
