#pragma once
// The program's entry and exit: the command line (read before and after
// the INI text, so that it wins), usage and version output, the title and
// promotion pictures, and the start-up and shut-down in their fixed,
// logged order. GS_Main is the whole program; main only calls it, so tests
// can run its steps in process, with the process exits behind a hook.

#include <cstdint>
#include <functional>

class ZVOffport;

// Process-wide values set here (the others of the command line live with
// the subsystems that read them).
extern int32_t gUseThreadedCursor;  // [1]; start-up always clears it
extern int32_t gCheckVrks;          // [0]
extern int32_t gExtraCheats;        // [0]
extern int32_t gShowPromo;          // [0]
extern int32_t bRunInBackground;    // [0]
// strHostGameString, strLinuxVersionString, strLinuxArch: zvlinuxglobals.h.

// The whole program; the process's status: 0 after a normal end or a quit
// request, 1 when start-up failed (parameter error, window, memory, fonts,
// start-up libraries).
int GS_Main(int argc, char** argv);

// GS_Main's stages in their order, so tests can run them one by one.
// Process number, names, environment, application object, file system and
// preferences.
void GS_StartPlatform(int argc, char** argv);
// Command line, INI texts, command line again; 0 after a parameter error.
int32_t GS_ReadSettings(int argc, char** argv);
// Window, surfaces, memory, fonts, input, sound, caches, CD path, music and
// the title picture; 0 when the window, memory or font manager fails (only
// GS_ShutdownPlatform follows then).
int32_t GS_StartServices();
// Global data, libraries, built-ins, static data, cursor; 0 when the
// start-up libraries cannot be opened (GS_ShutdownBase follows then).
int32_t GS_StartGame();
// The main loop until state 9, then the promotion pictures.
void GS_RunGame();
// The game part of the shut-down, each step logged.
void GS_ShutdownGame();
// The services' shut-down.
void GS_ShutdownBase();
// Deletes the application object.
void GS_ShutdownPlatform();

// The command line's flags that only start-up reads.
struct GSStartupFlags {
  int32_t noSound = 0;              // "-nosound": a silent sound manager
  int32_t primaryBlit = 1;          // "-useglblit" / "-useddblit"
  int32_t noSuspend = 1;            // "-nosuspend" / "-suspend": bRunInBackground
  int32_t compatibleBlit = 0;       // "-compatibleblit" ORs in 4 (offport options)
  unsigned long blitterOptions = 0;  // "-noselfmodifying": 0x80000000, for ZVBlitter_Init
  int32_t noCineSound = 0;          // recorded, never read
  int32_t keepIntroResolution = 0;  // recorded, never read
  int32_t dib = 0;                  // recorded, never read
};
const GSStartupFlags& GS_GetStartupFlags();
// Back to the defaults (GS_StartPlatform does it too).
void GS_ResetStartupFlags();

// One pass over the options: 1, or 0 after a parameter error. "-h" and
// "-v" print and leave through GS_Exit with status 0.
int32_t ProcessCmdLine(int argc, char** argv);
void LinuxUsage();
void LinuxVersion();
// 1 when the file was read and was a BMP (shown at the screen's top-left);
// 0 for a missing, empty or unreadable file and for bytes that are no BMP.
int32_t LinuxShowBMP(const char* name);
// A new offport like the play surface (width x height, its pixel format)
// holding the BMP at its top-left corner over black; all black when the
// picture is missing or unreadable or the format is not a 16-bit one. Null
// without a play surface or memory. The caller releases it.
ZVOffport* LinuxLoadBackdrop(const char* name, const ZVOffport* like);
// Waits for a key, mouse or joystick press or a quit request (kept as the
// sticky request), at most ms milliseconds when ms > 0. Answers at once
// while a quit request is pending.
int32_t LinuxPauseForInput(int32_t ms);
// The four promotion pictures, each with its wait; none once a quit
// request is pending.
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
// The pause of a wait for input after an empty poll (LinuxPauseForInput,
// the title screen's passes): 10 ms, so a waiting program leaves the core
// alone. Tests install a hook that runs instead (none: the real pause).
void GS_PauseIdle();
void GS_SetPauseIdleHook(std::function<void()> hook);
